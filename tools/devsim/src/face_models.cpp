// The face device's recognition model per channel, and the members of its
// groups it keeps as they were sent.
#include "face_api_impl.h"

#include "json_text.h"

namespace zt_devsim {

namespace {

Json::Value model_row(const RecognitionModel& m)
{
    Json::Value o(Json::objectValue);
    if (m.numeric_channel) {
        // Written as the number the text spells, whatever it is: "7", "7.5",
        // "1e300" or an integer past what a double holds.
        Json::Value number;
        if (!json_parse(m.channel.empty() ? std::string("0") : m.channel, number) || !number.isNumeric())
            number = Json::Int64(0);
        o["channel"] = number;
    } else
        o["channel"] = m.channel;
    o["face_recognition"] = m.recognition;
    o["face_detection"] = m.detection;
    o["enable_face_recognition"] = m.enabled;
    return o;
}

// A row the device takes: a channel it has, the model names unchanged, a switch.
bool takes_row(const Json::Value& have, const Json::Value& sent)
{
    return sent.isObject() && sent["channel"] == have["channel"] &&
           sent["face_recognition"] == have["face_recognition"] && sent["face_detection"] == have["face_detection"] &&
           sent["enable_face_recognition"].isBool();
}

} // namespace

std::string answer_models(FaceApi::Impl& api, const std::string& path, const Json::Value& request, bool fail)
{
    std::lock_guard<std::mutex> lk(api.mu);
    Json::Value out(Json::objectValue);
    out["version"] = "1.0";
    out["result"] = fail ? "failed" : "success";
    Json::Value data(Json::objectValue);
    if (!fail && path == "/API/AI/Model/Get") {
        data["rows"] = api.model_rows;
        if (api.auto_select >= 0)
            data["auto_select_enable"] = api.auto_select != 0;
    } else if (!fail && path == "/API/AI/Model/Set") {
        // Every row in the device's channel order, each channel once; anything
        // else changes nothing.
        const Json::Value& d = request["data"];
        const Json::Value& rows = d.isObject() ? d["rows"] : Json::Value();
        bool ok = rows.isArray() && rows.size() == api.model_rows.size();
        for (Json::ArrayIndex i = 0; ok && i < rows.size(); ++i)
            ok = takes_row(api.model_rows[i], rows[i]);
        const Json::Value& automatic = d.isObject() ? d["auto_select_enable"] : Json::Value();
        if (ok && !automatic.isNull())
            ok = automatic.isBool() && api.auto_select >= 0;
        if (ok) {
            for (Json::ArrayIndex i = 0; i < rows.size(); ++i)
                api.model_rows[i]["enable_face_recognition"] = rows[i]["enable_face_recognition"];
            if (!automatic.isNull())
                api.auto_select = automatic.asBool() ? 1 : 0;
        } else {
            out["result"] = "failed";
        }
    } else if (!fail) {
        out["result"] = "failed";
    }
    out["data"] = data;
    return json_text(out);
}

void FaceApi::set_recognition_models(std::vector<RecognitionModel> rows, bool offer_auto_select, bool auto_select)
{
    std::lock_guard<std::mutex> lk(d_->mu);
    d_->model_rows = Json::Value(Json::arrayValue);
    for (const RecognitionModel& m : rows)
        d_->model_rows.append(model_row(m));
    d_->auto_select = offer_auto_select ? (auto_select ? 1 : 0) : -1;
}

std::string FaceApi::recognition_rows_json() const
{
    std::lock_guard<std::mutex> lk(d_->mu);
    return json_text(d_->model_rows);
}

int FaceApi::auto_select() const
{
    std::lock_guard<std::mutex> lk(d_->mu);
    return d_->auto_select;
}

void FaceApi::set_group_member(int64_t id, const std::string& key, const std::string& json_value)
{
    Json::Value v;
    Json::CharReaderBuilder b;
    std::unique_ptr<Json::CharReader> r(b.newCharReader());
    std::string errors;
    if (!r->parse(json_value.data(), json_value.data() + json_value.size(), &v, &errors))
        v = json_value;
    std::lock_guard<std::mutex> lk(d_->mu);
    d_->group_members[id][key] = v;
}

void FaceApi::set_group_count(int count)
{
    std::lock_guard<std::mutex> lk(d_->mu);
    d_->group_count = count;
}

} // namespace zt_devsim
