// The face API and the face alarm pushes of a face device.
#include "face_api_impl.h"
#include "base64_text.h"
#include "face_database_impl.h"
#include "face_scene_impl.h"
#include "face_ai_counting.h"
#include "http_api.h"

#include "json_text.h"
#include "zt_devsim/ai_alarm.h"
#include "zt_devsim/devsim.h"
#include "media.h"

#include "zt_devsim/face_snapped.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace zt_devsim {

std::vector<FaceGroup> standard_face_groups()
{
    return {{1, "Stranger"}, {2, "Allow list"}, {3, "Block list"}, {4, "Internal"}, {5, "Visitors"}};
}

// The unique_ptr ties the life of the Impl to this object. The owner pointer lets own_answer hand
// the FaceApi on to write_library_file, and it holds good while this object stays at its address.
FaceApi::FaceApi() : d_(std::make_unique<Impl>())
{
    d_->groups = standard_face_groups();
    d_->owner = this;
}
FaceApi::~FaceApi() = default;

void FaceApi::set_groups(std::vector<FaceGroup> groups)
{
    std::lock_guard<std::mutex> lk(d_->mu);
    d_->groups = std::move(groups);
}

// The key is a path or a "msgType", and answer() looks for the path first. An entry of None is
// kept as well, so None set for a path hides a fault set for the type of the same request.
void FaceApi::set_fault(const std::string& path_or_type, FaceFault fault)
{
    std::lock_guard<std::mutex> lk(d_->mu);
    d_->faults[path_or_type] = fault;
}

// Success removes the entry instead of storing it, so a form set for the request's type applies
// again once the one for its path is gone. The remaining uses are counted down in answer().
void FaceApi::set_answer_form(const std::string& path_or_type, const AnswerFormSpec& spec)
{
    std::lock_guard<std::mutex> lk(d_->mu);
    if (spec.form == AnswerForm::Success)
        d_->forms.erase(path_or_type);
    else
        d_->forms[path_or_type] = spec;
}

void FaceApi::clear_answer_forms()
{
    std::lock_guard<std::mutex> lk(d_->mu);
    d_->forms.clear();
}

// Swapping hands the collected answers over and leaves the list empty in one step under the lock,
// so an answer is returned to just one caller.
std::vector<std::pair<std::chrono::steady_clock::time_point, std::string>> FaceApi::take_twice_answers()
{
    std::lock_guard<std::mutex> lk(d_->mu);
    std::vector<std::pair<std::chrono::steady_clock::time_point, std::string>> out;
    out.swap(d_->twice_answers);
    return out;
}

// The wait used by both the NoAnswer and the Late fault. answer() reads it per request, so a
// change does not affect one already under way.
void FaceApi::set_no_answer_ms(int ms)
{
    std::lock_guard<std::mutex> lk(d_->mu);
    d_->no_answer_ms = ms;
}

void FaceApi::set_log_file(const std::string& path)
{
    std::lock_guard<std::mutex> lk(d_->mu);
    d_->log_file = path;
}

// Returns a copy, so the caller can walk the list while new requests are being recorded.
std::vector<FaceRequest> FaceApi::requests() const
{
    std::lock_guard<std::mutex> lk(d_->mu);
    return d_->requests;
}

FaceDatabase& FaceApi::database()
{
    return d_->database;
}

AlarmLinkage& FaceApi::alarm_linkage()
{
    return d_->linkage;
}

AiSetup& FaceApi::ai_setup()
{
    return d_->setup;
}

namespace {

} // namespace

namespace {

// The device's own answer to a request, or its fault's.
FaceAnswer own_answer(FaceApi::Impl& api, const std::string& path, const std::string& body, FaceFault fault, int hold)
{
    Json::Value request;
    // isObject() matters here: jsoncpp does not allow looking up a name in an array or a plain
    // value.
    const bool json = json_parse(body, request) && request.isObject();
    const std::string type = json && request["msgType"].isString() ? request["msgType"].asString() : std::string();
    AiSetup& setup = api.setup;
    AlarmLinkage& linkage = api.linkage;
    FaceDatabase& database = api.database;
    FaceApi* owner = api.owner;
    FaceAnswer a;
    // Late sets the wait and nothing else; the request is then carried out as if there were no
    // fault.
    if (fault == FaceFault::Late)
        a.hold_ms = hold;
    // Tested before the body is judged, so an unreadable request goes unanswered too. Nothing is
    // carried out.
    if (fault == FaceFault::NoAnswer) {
        a.answered = false;
        a.hold_ms = hold;
        return a;
    }
    // A body that cannot be read gets the same text as the fault, and both leave before any
    // handler runs.
    if (fault == FaceFault::NotJson || !json) {
        a.text = "this is not JSON";
        return a;
    }
    // The handlers from here down to the face statistics own their whole path and return at once.
    // Those that take a yes or no learn of ResultError alone, so under a fault such as FailedWord
    // they answer as usual. The object and heat map statistics get the fault itself.
    if (path.rfind("/API/AI/Model/", 0) == 0) {
        a.text = answer_models(api, path, request, fault == FaceFault::ResultError);
        return a;
    }
    if (path.rfind("/API/AI/Scenario/CC/", 0) == 0) {
        a.text = answer_scene(api, path, request, fault == FaceFault::ResultError);
        return a;
    }
    if (path.rfind("/API/AI/CCStatistics/", 0) == 0) {
        a.text = answer_cc_statistics(path, request, fault == FaceFault::ResultError);
        return a;
    }
    if (path == "/API/AI/ObjectStatistics/Get") {
        a.text = answer_object_statistics(request, fault);
        return a;
    }
    if (path.rfind("/API/AI/HeatMapStatistics/", 0) == 0) {
        a.text = answer_heat_map_statistics(path, request, fault);
        return a;
    }
    if (path.rfind("/API/AI/FaceStatistics/", 0) == 0) {
        a.text = answer_face_statistics(api, path, request, fault == FaceFault::ResultError);
        return a;
    }
    // "MsgId" inside "data" for most pages, at the top level for some.
    const Json::Value& data = request["data"];
    // Sent back in the answer. The one inside "data" wins, and it stays empty when the request has
    // none.
    std::string msg_id;
    if (data.isObject() && data["MsgId"].isString())
        msg_id = data["MsgId"].asString();
    else if (request["MsgId"].isString())
        msg_id = request["MsgId"].asString();
    // True means the path was one of its own and a.text is filled. The channels it reports for a
    // reset are handled before the answer leaves, so a client that reads the counts next finds the
    // reset done.
    if (setup.answer(path, body, fault == FaceFault::ResultError, a.text)) {
        for (int c : setup.take_resets())
            counting_reset_scene(api, c);
        return a;
    }
    // Also true for a refusal. False lets the request go on to the face library below.
    if (linkage.answer(path, body, fault == FaceFault::ResultError, a.text))
        return a;
    Json::Value out(Json::objectValue);
    out["version"] = "1.0";
    out["result"] = "success";
    out["msgType"] = type;
    Json::Value d(Json::objectValue);
    d["MsgId"] = msg_id;
    // A starting value: the handlers below get "d" and can put their own "Result" in its place.
    d["Result"] = fault == FaceFault::ResultError ? 1 : 0;
    if (fault == FaceFault::FailedWord) {
        // Refused by its word alone: nothing done, a zero per item beside it.
        out["result"] = "failed";
        // One zero per item sent: two entries in "FaceInfo" give [0,0], and a request without
        // items gives [0].
        Json::Value zeros(Json::arrayValue);
        for (const char* k : {"Group", "FaceInfo", "ExtFaceInfo"})
            if (data.isObject() && data[k].isArray())
                for (Json::ArrayIndex i = 0; i < data[k].size(); ++i)
                    zeros.append(0);
        if (zeros.empty())
            zeros.append(0);
        d["Result"] = zeros;
        out["data"] = d;
        a.text = json_text(out);
        return a;
    }
    // ResultError skips all the work, so "Result" stays 1 and the library is unchanged.
    // answers_carry_result relies on this to probe a path without effect.
    if (fault != FaceFault::ResultError) {
        const std::string op = face_operation(path, type);
        face_library_answer(api, op, data, d);
        if (owner)
            write_library_file(*owner, op);
        // The settings form of a group add or removal answers one code.
        if (type.empty() && (op == "AI_addGroup" || op == "AI_deleteGroup") && d["Result"].isArray()) {
            int code = 0;
            // Keeps the first code that is not zero: [0,3,5] becomes 3, and all zeros become 0.
            for (const Json::Value& c : d["Result"])
                if (code == 0 && c.asInt() != 0)
                    code = c.asInt();
            d["Result"] = code;
        }
        answer_snapped(api, op, data, d);
        if (op == "AI_maintainDB" && data.isObject())
            answer_maintain_db(database, data, d);
        // Applied after the work, so the request has taken full effect and just the answer is
        // short: [0,0,0] goes out as [0,0]. A single code or an empty array is left as it is.
        if (fault == FaceFault::ShortResult && d["Result"].isArray() && d["Result"].size() > 0) {
            Json::Value dropped;
            d["Result"].removeIndex(d["Result"].size() - 1, &dropped);
        } else if (fault == FaceFault::ScalarResult) {
            d["Result"] = 0;
        }
    }
    // Stands outside the block above so that it removes the member last, after the handlers have
    // had their turn.
    if (fault == FaceFault::NoResult)
        d.removeMember("Result");
    out["data"] = d;
    a.text = json_text(out);
    return a;
}

// The item list of a write ("Group", "FaceInfo" or "ExtFaceInfo" of its "data"); empty for none.
std::string item_key(const Json::Value& request)
{
    const Json::Value& data = request["data"];
    if (!data.isObject())
        return std::string();
    // The first array in this order is taken when a request holds more than one.
    for (const char* k : {"Group", "FaceInfo", "ExtFaceInfo"})
        if (data[k].isArray())
            return k;
    return std::string();
}

// Whether the device's answers on this path carry a "Result": its own
// refusal, which changes nothing, has one exactly where its success has.
bool answers_carry_result(FaceApi::Impl& api, const std::string& path, const std::string& body)
{
    Json::Value out;
    // An answer that is not a JSON object counts as carrying a "Result". formed_answer then takes
    // its refusing way and does not carry the request out.
    if (!json_parse(own_answer(api, path, body, FaceFault::ResultError, 0).text, out) || !out.isObject())
        return true;
    return out.isMember("Result") || (out["data"].isObject() && out["data"].isMember("Result"));
}

// The request answered in a form other than the device's own.
FaceAnswer formed_answer(FaceApi::Impl& api, const std::string& path, const std::string& body,
                         const Json::Value& request, const AnswerFormSpec& spec, int hold)
{
    const AnswerForm f = spec.form;
    // Where the device's success carries no "Result", an answer without one
    // is that success: the request is carried out.
    if (f == AnswerForm::NoResult && !answers_carry_result(api, path, body))
        return own_answer(api, path, body, FaceFault::None, hold);
    // Leaves before own_answer is called, so the request has no effect on the device.
    if (f == AnswerForm::Http500) {
        FaceAnswer a;
        a.status = 500;
        a.text = "500 Internal Server Error: " + spec.reason;
        return a;
    }
    if (answer_form_refuses(f)) {
        // Nothing is carried out, but for an array of several items: all of
        // them save the last, which is refused.
        const std::string key = f == AnswerForm::ArrayResult ? item_key(request) : std::string();
        // Zero when the request has no item list. The trimming below needs at least two items,
        // because with one there would be nothing left to carry out.
        const Json::ArrayIndex items = key.empty() ? 0 : request["data"][key].size();
        FaceAnswer a;
        if (items > 1) {
            // A copy, because the request is const. With three items, resize keeps the first two,
            // and those are carried out.
            Json::Value trimmed = request;
            trimmed["data"][key].resize(items - 1);
            a = own_answer(api, path, json_text(trimmed), FaceFault::None, hold);
        } else {
            a = own_answer(api, path, body, FaceFault::ResultError, hold);
        }
        Json::Value out;
        // Some paths may answer with plain text; a fresh object then takes its place so that the
        // form can still be built.
        if (!json_parse(a.text, out) || !out.isObject()) {
            out = Json::Value(Json::objectValue);
            out["version"] = "1.0";
        }
        Json::Value data = out["data"].isObject() ? out["data"] : Json::Value(Json::objectValue);
        // Not all handlers put a "MsgId" in, so it is taken from the request in the same order as
        // in own_answer: "data" first, then the top level.
        if (!data.isMember("MsgId")) {
            const Json::Value& rd = request["data"];
            if (rd.isObject() && rd["MsgId"].isString())
                data["MsgId"] = rd["MsgId"];
            else if (request["MsgId"].isString())
                data["MsgId"] = request["MsgId"];
        }
        // Just the Failed form says so by its word. The others claim "success", and a client has
        // to notice the refusal by the "Result" or by its absence.
        out["result"] = f == AnswerForm::Failed ? "failed" : "success";
        switch (f) {
        case AnswerForm::Failed:
            data.removeMember("Result");
            data["reason"] = spec.reason;
            break;
        case AnswerForm::ScalarResult:
            data["Result"] = 1;
            break;
        case AnswerForm::ArrayResult: {
            // The codes of the items carried out are kept and a 1 is added for the last: three
            // items give [0,0,1] when the first two succeed. With a single item the list starts
            // empty, which drops the refusal's own code and gives [1].
            Json::Value codes = items > 1 && data["Result"].isArray() ? data["Result"] : Json::Value(Json::arrayValue);
            codes.append(1);
            data["Result"] = codes;
            break;
        }
        default: // NoResult
            data.removeMember("Result");
            break;
        }
        out["data"] = data;
        a.text = json_text(out);
        a.hold_ms = 0;
        a.answered = true;
        return a;
    }
    // The remaining forms carry the request out in full; they differ in how the answer is
    // delivered or how long it is.
    FaceAnswer a = own_answer(api, path, body, FaceFault::None, hold);
    switch (f) {
    case AnswerForm::Cut:
        a.delivery = FaceAnswer::Delivery::Cut;
        break;
    case AnswerForm::Twice:
        a.delivery = FaceAnswer::Delivery::Twice;
        break;
    case AnswerForm::Held:
        // The wait of the form itself, not the shared one set through set_no_answer_ms.
        a.hold_ms = spec.hold_ms;
        break;
    case AnswerForm::Sized: {
        Json::Value out;
        if (!json_parse(a.text, out) || !out.isObject())
            break;
        const size_t want = std::min(spec.bytes, kMaxAnswerFormBytes);
        // The empty member goes in before measuring, so that base already counts its name and
        // quotes. With a base of 300 bytes and 1000 wanted, 700 letters are added. An "x" needs no
        // escaping, so each adds exactly one byte.
        out["Filler"] = "";
        const size_t base = json_text(out).size();
        if (want > base) {
            out["Filler"] = std::string(want - base, 'x');
            a.text = json_text(out);
        } else {
            // The answer is already as long as asked, or longer. It goes out at its natural
            // length, since nothing is cut from it.
            out.removeMember("Filler");
            a.text = json_text(out);
        }
        break;
    }
    default:
        break;
    }
    return a;
}

} // namespace

// Records the request, picks its fault or form under the lock, then builds the answer after the
// lock is released. Handlers may therefore take "mu" themselves, and a slow one does not hold up
// other requests here.
FaceAnswer FaceApi::Impl::answer(const std::string& device, const std::string& transport, const std::string& path,
                                 const std::string& body)
{
    Json::Value request;
    const bool json = json_parse(body, request) && request.isObject();
    const std::string type = json && request["msgType"].isString() ? request["msgType"].asString() : std::string();
    FaceFault fault = FaceFault::None;
    int hold = 0;
    std::optional<AnswerFormSpec> form;
    {
        std::lock_guard<std::mutex> lk(mu);
        // Recorded before the fault is looked up, so requests that are never answered are listed
        // as well.
        requests.push_back({device, transport, path, body});
        if (!log_file.empty()) {
            Json::Value line(Json::objectValue);
            line["device"] = device;
            line["transport"] = transport;
            line["path"] = path;
            line["body"] = body;
            // When it came, for a reader lining requests up with what a client showed.
            line["wall_ms"] = Json::Int64(std::chrono::duration_cast<std::chrono::milliseconds>(
                                              std::chrono::system_clock::now().time_since_epoch())
                                              .count());
            // Opened for appending on each request and closed at the end of the block, so a line
            // is on file before the request is answered. One JSON object per line.
            std::ofstream out(log_file, std::ios::app);
            out << json_text(line) << "\n";
        }
        // The path wins over the type, and the type is tried just when the request has one. The
        // forms below are looked up the same way.
        auto f = faults.find(path);
        if (f == faults.end() && !type.empty())
            f = faults.find(type);
        if (f != faults.end())
            fault = f->second;
        hold = no_answer_ms;
        auto af = forms.find(path);
        if (af == forms.end() && !type.empty())
            af = forms.find(type);
        if (af != forms.end()) {
            // Copied first, because the entry may be erased two lines down. With times at 2, the
            // first request leaves 1, the second brings it to 0 and removes the entry, and the
            // third gets the device's own answer. A times of 0 is never counted down, so that form
            // stays until cleared.
            form = af->second;
            if (af->second.times > 0 && --af->second.times == 0)
                forms.erase(af);
        }
    }
    // A fault has an effect on this way alone. Once a form applies, formed_answer does not get the
    // fault at all.
    if (!form || form->form == AnswerForm::Success)
        return own_answer(*this, path, body, fault, hold);
    return formed_answer(*this, path, body, request, *form, hold);
}

// Returns nullopt for a path that is not answered here. Waits are slept through in the calling
// thread, so that thread is busy until the answer is due.
std::optional<HttpFeatureAnswer> http_face_api(FaceApi& api, const std::string& device, const std::string& path,
                                               const std::string& body)
{
    if ((path.rfind("/API/AI/", 0) != 0 && path.rfind("/API/Schedules/AI/", 0) != 0) ||
        path == "/API/AI/processAlarm/Get")
        return std::nullopt;
    // The client adds "?" and its time to every path.
    const std::string bare = path.substr(0, path.find('?'));
    FaceAnswer a = api.impl().answer(device, "http", bare, body);
    // An HTTP caller has to get something back in the end: after the wait it is an empty body with
    // status 200.
    if (!a.answered) {
        std::this_thread::sleep_for(std::chrono::milliseconds(a.hold_ms));
        return HttpFeatureAnswer{200, std::string()};
    }
    if (a.hold_ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(a.hold_ms));
    // The constant goes where the status would be and tells the HTTP side how to send the text;
    // a.status is not passed on.
    if (a.delivery == FaceAnswer::Delivery::Cut)
        return HttpFeatureAnswer{kFeatureAnswerCut, a.text};
    if (a.delivery == FaceAnswer::Delivery::Twice) {
        std::lock_guard<std::mutex> lk(api.impl().mu);
        // The time is taken before the answer is returned, so it marks when the answer was handed
        // over, not when it reached the client. take_twice_answers collects these.
        api.impl().twice_answers.emplace_back(std::chrono::steady_clock::now(), a.text);
        return HttpFeatureAnswer{kFeatureAnswerTwice, a.text};
    }
    return HttpFeatureAnswer{a.status, a.text};
}

// Makes a plain picture of one colour with ffmpeg, or reuses the one in the cache directory.
// Returns an empty string when ffmpeg or the rename fails, and the alarm body then carries an
// empty picture.
std::string colour_jpeg_base64(uint32_t rgb, int w, int h, const std::string& cache_dir)
{
    char name[96];
    // 0xFF8000 at 96 by 112 gives "/face_ff8000_96x112.jpg". The top byte is masked off, so
    // colours that differ just there share a file.
    std::snprintf(name, sizeof name, "/face_%06x_%dx%d.jpg", unsigned(rgb & 0xFFFFFF), w, h);
    const std::string dir = media_cache_dir(cache_dir);
    const std::string target = dir + name;
    struct stat st;
    if (::stat(target.c_str(), &st) != 0) {
        // The process id keeps two processes from writing the same temporary file. It must still
        // end in ".jpg", because ffmpeg picks the output format by the ending.
        const std::string tmp = target + ".tmp" + std::to_string(::getpid()) + ".jpg";
        char colour[16];
        std::snprintf(colour, sizeof colour, "0x%06x", unsigned(rgb & 0xFFFFFF));
        // The colour source never ends by itself, so "-frames:v 1" is what makes ffmpeg stop.
        // "-nostdin" and /dev/null keep it away from the simulator's own input.
        const std::string cmd = "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i color=c=" +
                                std::string(colour) + ":s=" + std::to_string(w) + "x" + std::to_string(h) +
                                ":r=1 -frames:v 1 -q:v 4 '" + tmp + "' </dev/null";
        // The rename runs after a successful ffmpeg alone, so a file under the target name is a
        // finished picture and the stat above can rely on its presence.
        if (std::system(cmd.c_str()) != 0 || ::rename(tmp.c_str(), target.c_str()) != 0) {
            ::unlink(tmp.c_str());
            return std::string();
        }
    }
    std::ifstream in(target, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return base64_text(bytes);
}

// Builds one report from records of one sort. If any face is among them the objects are left out
// of the body, which is why push_face_alarms splits mixed lists first. An empty list gives an
// empty "SnapedObjInfo".
std::string face_alarm_body(const std::vector<FaceAlarmRecord>& records, const std::string& cache_dir)
{
    // The device's clock is its wall clock: local time written as if UTC.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // timegm reads the local fields as UTC. At 09:00 local time, two hours ahead of UTC, the
    // result is 7200 more than "now".
    const int64_t wall = int64_t(timegm(&local));
    Json::Value faces(Json::arrayValue), objects(Json::arrayValue);
    for (const FaceAlarmRecord& r : records) {
        Json::Value o(Json::objectValue);
        o["Chn"] = r.channel;
        // A time of 0 or less stands for the present moment.
        const int64_t at = r.time > 0 ? r.time : wall;
        o["StartTime"] = Json::Int64(at - 1);
        o["EndTime"] = Json::Int64(at);
        o["SnapId"] = Json::UInt(uint32_t(now & 0x7FFFFFFF));
        // The short form is for matched faces alone. Other kinds go on below and get their
        // pictures whatever this flag says.
        if (!r.pictures && r.kind == FaceAlarmRecord::MatchedFace) {
            o["GrpId"] = Json::Int64(r.group);
            o["Id"] = Json::Int64(r.face_id);
            o["Name"] = r.name;
            o["Similarity"] = r.similarity;
            faces.append(o);
            continue;
        }
        const std::string picture = colour_jpeg_base64(r.colour, 96, 112, cache_dir);
        if (r.kind == FaceAlarmRecord::Object) {
            o["Type"] = r.object_type;
            o["ObjectImage"] = picture;
            objects.append(o);
            continue;
        }
        o["Image2"] = picture;
        o["Image3"] = colour_jpeg_base64(r.colour, 320, 180, cache_dir);
        o["Feature"] = "AAAAAAAAAAA=";
        o["Gender"] = r.channel % 2;
        // Taken from the colour, so the same colour shows the same age each time: 45 gives 20 + 5
        // = 25.
        o["fAttrAge"] = 20 + int(r.colour % 40);
        o["MouthMask"] = r.kind == FaceAlarmRecord::MatchedFace ? 0 : 1;
        o["GlassesType"] = -1;
        if (r.kind == FaceAlarmRecord::MatchedFace) {
            o["GrpId"] = Json::Int64(r.group);
            o["Id"] = Json::Int64(r.face_id);
            o["Name"] = r.name;
            o["Similarity"] = r.similarity;
            // The exclusive-or flips one bit in each colour byte, so this picture differs from
            // "Image2" and a client that mixes them up shows it: 0x000000 becomes 0x202020.
            o["Image1"] = colour_jpeg_base64(r.colour ^ 0x202020, 96, 112, cache_dir);
        } else {
            o["GrpId"] = 1; // "Stranger"
            // A face without a match carries no "Name" and no "Similarity".
            o["Id"] = -1;
        }
        faces.append(o);
    }
    Json::Value body(Json::objectValue);
    if (!faces.empty())
        body["FaceInfo"] = faces;
    else
        body["SnapedObjInfo"] = objects;
    return json_text(body);
}

// Builds many reports of one person spread over a span of time. An end of 0 or less means now, in
// the same local-as-UTC clock as face_alarm_body. A negative count gives an empty list.
std::vector<FaceAlarmRecord> face_storm_records(const FaceStorm& storm, int64_t end)
{
    if (end <= 0) {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        end = int64_t(timegm(&local));
    }
    std::vector<FaceAlarmRecord> out;
    const int n = std::max(0, storm.records);
    out.reserve(size_t(n));
    // Four records over 60 seconds lie at end-45, end-30, end-15 and end, so the first is one step
    // short of the full span. The span is widened to 64 bits before it is multiplied, which keeps
    // long storms from overflowing an int.
    for (int i = 0; i < n; ++i) {
        FaceAlarmRecord r;
        r.kind = FaceAlarmRecord::MatchedFace;
        r.channel = storm.channel;
        r.group = storm.group;
        r.face_id = storm.face_id;
        r.name = storm.name;
        r.similarity = 95;
        // Selects the short form in face_alarm_body, so no picture is made for a storm, and keeps
        // these records out of the snapped faces in push_face_alarms.
        r.pictures = false;
        // Oldest first, the last one at `end`.
        r.time = end - int64_t(storm.span_s) * (n - 1 - i) / std::max(1, n);
        out.push_back(std::move(r));
    }
    return out;
}

// Returns the number of reports pushed, not of records: neighbours of the same sort share one
// report. An empty list returns 0.
int push_face_alarms(Device& device, const std::vector<FaceAlarmRecord>& records)
{
    // What a camera saw and pushed its search finds too. A storm's records
    // without pictures are a recorder's burst of one person, not kept.
    static std::atomic<uint64_t> pushed{0};
    std::vector<SnappedFace> seen;
    const int64_t wall = device_wall_now(std::time(nullptr));
    for (const FaceAlarmRecord& r : records) {
        if (r.kind == FaceAlarmRecord::Object || !r.pictures)
            continue;
        SnappedFace f;
        // The counter is shared by all devices in the process and is atomic, so two threads
        // pushing at once get different ids.
        f.uuid = "push-" + std::to_string(++pushed);
        f.channel = r.channel;
        // The same second that face_alarm_body gives as "StartTime" for a record with its own
        // time, so the search result and the push agree.
        f.start = (r.time > 0 ? r.time : wall) - 1;
        f.colour = r.colour;
        // Without a match these fields keep the defaults of SnappedFace.
        if (r.kind == FaceAlarmRecord::MatchedFace) {
            f.person = r.face_id;
            f.person_group = r.group;
            f.similarity = r.similarity;
        }
        seen.push_back(std::move(f));
    }
    if (!seen.empty())
        schedule_snapped_faces(device, std::move(seen));
    int pushes = 0;
    // The loop header has no step because the inner loop moves "i". Its first test always holds
    // for the record that set "object", so each round takes at least one. Face, face, object, face
    // makes three reports, in that order.
    for (size_t i = 0; i < records.size();) {
        const bool object = records[i].kind == FaceAlarmRecord::Object;
        std::vector<FaceAlarmRecord> run;
        while (i < records.size() && (records[i].kind == FaceAlarmRecord::Object) == object)
            run.push_back(records[i++]);
        const std::string body = face_alarm_body(run, device.config().media_cache_dir);
        // Objects go out as type 2 and faces as type 1. When push_report returns 0, the same body
        // is queued as an HTTP answer instead. It is JSON text already, so it is put in without
        // quotes.
        if (device.ai_alarm().push_report(object ? 2 : 1, body) == 0)
            device.ai_alarm().queue_http_answer({200, "{\"version\":\"1.0\",\"result\":\"success\",\"data\":" + body + "}"});
        // Counted also when the report was queued and not pushed.
        ++pushes;
    }
    return pushes;
}

// Passes on what push_report returns. Unlike push_face_alarms, it queues no HTTP answer when that
// is 0.
int push_scene_report(Device& device, int channel, int enter, int exit)
{
    return device.ai_alarm().push_report(6, scene_report_body(channel, enter, exit));
}

std::string scene_report_body(int channel, int enter, int exit)
{
    Json::Value v(Json::objectValue);
    v["Chn"] = channel;
    v["Enter"] = enter;
    v["Exit"] = exit;
    // Worked out here and not passed in: 12 entered and 5 left gives 7.
    v["Stay"] = enter - exit;
    return json_text(v);
}

} // namespace zt_devsim
