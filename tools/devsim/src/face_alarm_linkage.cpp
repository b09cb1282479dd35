// The AI alarm linkage and face-attendance paths of an AI recorder. Channel
// 2 is not reported ("reason" with a text); channel 3 comes with an empty
// "reason" that sorts among its keys. A refusal asked for answers a read
// or a write with "failed".
#include "zt_devsim/face_alarm_linkage.h"

#include "json_text.h"

#include <json/json.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>

namespace zt_devsim {

// Holds the state behind AlarmLinkage. "mu" guards the other members: the public methods take it,
// and write_store expects it held already. A second lock inside write_store would hang, since
// std::mutex does not let one thread lock it twice.
struct AlarmLinkage::Impl {
    mutable std::mutex mu;
    int channels = 4;
    // Changes just what a "Get" shows: the stored "buzzer" stays text, so switching this back
    // restores the text form.
    bool time_as_number = false;
    // Counts accepted writes, of alarm pages and of attendance together. A refused write leaves it
    // alone.
    int sets = 0;
    // function + "|" + page type -> channel key -> channel object
    std::map<std::string, Json::Value> stored;
    // Filled by the constructor and replaced whole by an accepted attendance write; set_channels
    // does not touch it.
    Json::Value attendance;
    // While this is empty, write_store does nothing.
    std::string store_file;
    void write_store() const;
};

namespace {

const char* const kFunctions[] = {"AttributeDetect", "PVD", "PID", "LCD", "CrossCount"};
// Shared by range_of and first_values, so a switch added here appears both in the range and in the
// first values of a page.
const char* const kSwitches[] = {"send_email", "show_message", "full_screen", "ftp_picture_upload", "ftp_video_upload",
                                 "picture_to_cloud", "video_to_cloud", "record_enable"};

Json::Value strings(std::initializer_list<const char*> items)
{
    Json::Value a(Json::arrayValue);
    for (const char* s : items)
        a.append(s);
    return a;
}

// Wraps a list for a field that takes several values: {"type":"list","items":{"items":[...]}}.
// Fields with a single choice carry their list one level higher, as "buzzer" does in range_of.
Json::Value nested(const Json::Value& items)
{
    Json::Value inner(Json::objectValue);
    inner["items"] = items;
    Json::Value outer(Json::objectValue);
    outer["type"] = "list";
    outer["items"] = inner;
    return outer;
}

// Channel numbers start at 1, so 3 gives "CH3". Stored pages, ranges and answers share this key.
std::string chn(int c)
{
    return "CH" + std::to_string(c);
}

Json::Value channel_keys(int n)
{
    Json::Value a(Json::arrayValue);
    for (int c = 1; c <= n; ++c)
        a.append(chn(c));
    return a;
}

Json::Value range_of(const std::string& function, int channels)
{
    Json::Value items(Json::objectValue);
    for (int c = 1; c <= channels; ++c) {
        Json::Value keys(Json::objectValue);
        // One object serves for three keys. Assigning a Json::Value copies it, so "buzzer" keeps
        // its list when "items" is replaced for "latch_time".
        Json::Value t(Json::objectValue);
        t["items"] = strings({"0", "10", "20", "60", "90"});
        keys["buzzer"] = t;
        t["items"] = strings({"5", "10", "30", "60"});
        keys["latch_time"] = t;
        t["items"] = strings({"10", "30", "60", "120", "300"});
        keys["post_recording"] = t;
        if (function == "AttributeDetect")
            keys["alarm_type"] = Json::Value(Json::objectValue);
        for (const char* s : kSwitches)
            keys[s] = Json::Value(Json::objectValue);
        keys["record_channel"] = nested(channel_keys(channels));
        // With 4 channels the list has six outputs: the two local ones, then "CH1-1" to "CH4-1".
        Json::Value outs = strings({"Local->1", "Local->2"});
        for (int o = 1; o <= channels; ++o)
            outs.append(chn(o) + "-1");
        keys["alarm_out"] = nested(outs);
        Json::Value ch(Json::objectValue);
        ch["items"] = keys;
        items[chn(c)] = ch;
    }
    Json::Value info(Json::objectValue);
    info["items"] = items;
    return info;
}

// Values a page starts with until a write replaces them. Each channel records itself, and just
// channel 1 has a buzzer time other than "0".
Json::Value first_values(const std::string& function, int c)
{
    Json::Value v(Json::objectValue);
    v["buzzer"] = c == 1 ? "10" : "0";
    v["latch_time"] = "10";
    v["post_recording"] = "30";
    if (function == "AttributeDetect")
        v["alarm_type"] = "NO Mask";
    // The loop must come before the two assignments of true below, or it would switch them off
    // again.
    for (const char* s : kSwitches)
        v[s] = false;
    v["show_message"] = true;
    v["record_enable"] = true;
    Json::Value rec(Json::arrayValue);
    rec.append(chn(c));
    v["record_channel"] = rec;
    v["alarm_out"] = strings({"Local->1"});
    return v;
}

// Splits a page path into its function and operation: "/API/AI/Setup/PVD/Get" returns "PVD" with
// "Get" in op. An empty return means the path is no such page, and op is then left as it was.
std::string function_of(const std::string& path, std::string& op)
{
    static const char* const prefixes[] = {"/API/AI/Alarm/", "/API/AI/Setup/"};
    for (const char* p : prefixes) {
        const std::string pre(p);
        // rfind from position 0 can match at the start alone, so this tests for a prefix.
        if (path.rfind(pre, 0) != 0)
            continue;
        const std::string rest = path.substr(pre.size());
        const size_t slash = rest.find('/');
        if (slash == std::string::npos)
            return {};
        const std::string fn = rest.substr(0, slash);
        // "AttributeDetect" is taken under both prefixes, the other functions under Setup alone.
        // The prefix is not returned, so both "AttributeDetect" paths reach the same stored pages.
        for (const char* f : kFunctions)
            if (fn == f && (pre != "/API/AI/Alarm/" || fn == "AttributeDetect")) {
                // The operation is the whole rest of the path. "Get/x" stays "Get/x", which
                // answer() does not know and turns down.
                op = rest.substr(slash + 1);
                return fn;
            }
    }
    return {};
}

// Lists the same keys as attendance_first; keep the two in step when adding a field.
Json::Value attendance_range(int channels)
{
    Json::Value items(Json::objectValue);
    for (const char* k : {"enable", "mode", "mode_week", "send_email", "on_duty_time", "off_duty_time"})
        items[k] = Json::Value(Json::objectValue);
    Json::Value days(Json::objectValue);
    Json::Value d(Json::arrayValue);
    // Day 28 is the last one that occurs in all months.
    for (int i = 1; i <= 28; ++i)
        d.append(std::to_string(i));
    days["items"] = d;
    items["mode_month_day"] = days;
    items["working_days"] = nested(strings({"Mon.", "Tue.", "Wed.", "Thu.", "Fri.", "Sat.", "Sun."}));
    items["channel"] = nested(channel_keys(channels));
    items["group"] = nested(strings({"1", "2", "3", "4", "5"}));
    Json::Value info(Json::objectValue);
    info["items"] = items;
    return info;
}

Json::Value attendance_first()
{
    Json::Value v(Json::objectValue);
    v["enable"] = true;
    v["mode"] = "Week";
    v["mode_week"] = "Wed.";
    v["mode_month_day"] = "1";
    v["send_email"] = "18:30:00";
    v["on_duty_time"] = "09:00:00";
    v["off_duty_time"] = "17:30:00";
    v["working_days"] = strings({"Mon.", "Tue.", "Wed.", "Thu.", "Fri."});
    v["channel"] = strings({"CH1"});
    v["group"] = strings({"2", "3"});
    return v;
}

} // namespace

AlarmLinkage::AlarmLinkage() : d_(std::make_unique<Impl>()) { d_->attendance = attendance_first(); }
AlarmLinkage::~AlarmLinkage() = default;

// Drops the stored pages, because they were filled for the old channel count. The next request for
// a page fills it again with first values, so earlier alarm writes are lost, while the attendance
// and the write count stay.
void AlarmLinkage::set_channels(int n)
{
    std::lock_guard<std::mutex> lk(d_->mu);
    d_->channels = n;
    d_->stored.clear();
}

int AlarmLinkage::channels() const
{
    std::lock_guard<std::mutex> lk(d_->mu);
    return d_->channels;
}

void AlarmLinkage::set_time_as_number(bool on)
{
    std::lock_guard<std::mutex> lk(d_->mu);
    d_->time_as_number = on;
}

// Returns "null" as text when the page has not been asked for yet or lacks the channel. A request
// without a page type is kept under an empty one, so pass an empty string to find it.
std::string AlarmLinkage::stored(const std::string& function, const std::string& page_type, int channel) const
{
    std::lock_guard<std::mutex> lk(d_->mu);
    // find() is used because operator[] would add an empty page, which a const method must not do.
    auto it = d_->stored.find(function + "|" + page_type);
    if (it == d_->stored.end() || !it->second.isMember(chn(channel)))
        return "null";
    return json_text(it->second[chn(channel)]);
}

std::string AlarmLinkage::attendance() const
{
    std::lock_guard<std::mutex> lk(d_->mu);
    return json_text(d_->attendance);
}

// Just notes the path. The file is written at the next accepted write, not here.
void AlarmLinkage::set_store_file(const std::string& path)
{
    std::lock_guard<std::mutex> lk(d_->mu);
    d_->store_file = path;
}

void AlarmLinkage::Impl::write_store() const
{
    if (store_file.empty())
        return;
    // One object holds all pages under their "function|page type" keys. The attendance key has no
    // "|", so it cannot collide with a page.
    Json::Value all(Json::objectValue);
    for (const auto& kv : stored)
        all[kv.first] = kv.second;
    all["fd_atd_info"] = attendance;
    // Whole or not at all: a reader never sees half a file.
    const std::string part = store_file + ".part";
    {
        // The stream lives in its own block so that it is flushed and closed before the rename
        // below.
        std::ofstream out(part, std::ios::trunc);
        out << json_text(all);
    }
    std::rename(part.c_str(), store_file.c_str());
}

int AlarmLinkage::sets() const
{
    std::lock_guard<std::mutex> lk(d_->mu);
    return d_->sets;
}

// Returns true when the path belongs here, also for a refusal, with the reply in out. False leaves
// out untouched, so the caller can try another handler.
bool AlarmLinkage::answer(const std::string& path, const std::string& body, bool refuse, std::string& out)
{
    Json::Value request;
    {
        Json::CharReaderBuilder b;
        std::unique_ptr<Json::CharReader> r(b.newCharReader());
        std::string errors;
        // An unreadable body counts as an empty request: reads are still answered, while writes
        // fail for want of their "data".
        if (!r->parse(body.data(), body.data() + body.size(), &request, &errors) || !request.isObject())
            request = Json::Value(Json::objectValue);
    }
    const Json::Value& data = request["data"];
    Json::Value reply(Json::objectValue);
    reply["version"] = "1.0";
    reply["result"] = "success";
    Json::Value d(Json::objectValue);
    // Held to the end, file write included, so two writes cannot mix in the store or in the file.
    std::lock_guard<std::mutex> lk(d_->mu);
    std::string op;
    const std::string fn = function_of(path, op);
    if (!fn.empty()) {
        const std::string page = data.isObject() && data["page_type"].isString() ? data["page_type"].asString() : "";
        // operator[] creates a null entry for a page not seen before, and the block below fills
        // it. This happens before the operation is looked at, so even a refused request creates
        // the page.
        Json::Value& store = d_->stored[fn + "|" + page];
        if (store.isNull()) {
            store = Json::Value(Json::objectValue);
            for (int c = 1; c <= d_->channels; ++c)
                store[chn(c)] = first_values(fn, c);
        }
        if (refuse && (op == "Range" || op == "Get")) {
            // A read refused on request: "failed" and nothing in it.
            reply["result"] = "failed";
        } else if (op == "Range") {
            d["channel_info"] = range_of(fn, d_->channels);
        } else if (op == "Get") {
            Json::Value info(Json::objectValue);
            for (const std::string& key : store.getMemberNames()) {
                // A copy, so the changes below shape the answer and leave the store as it is.
                Json::Value ch = store[key];
                if (d_->time_as_number && ch["buzzer"].isString())
                    ch["buzzer"] = std::atoi(ch["buzzer"].asCString());
                // The comma keeps both assignments under the one if. What was stored for CH2
                // remains and can still be read through stored(). With the first values, the
                // "reason" of CH3 sorts between "post_recording" and "record_channel".
                if (key == "CH2")
                    ch = Json::Value(Json::objectValue), ch["reason"] = "channel offline";
                else if (key == "CH3")
                    ch["reason"] = "";
                info[key] = ch;
            }
            d["channel_info"] = info;
        } else if (op == "Set") {
            if (refuse || !data.isObject() || !data["channel_info"].isObject()) {
                reply["result"] = "failed";
            } else {
                const Json::Value& info = data["channel_info"];
                // A channel named in the write is replaced whole, not merged: a key left out of it
                // is gone from later answers. Channels not named keep their values.
                for (const std::string& key : info.getMemberNames()) {
                    Json::Value ch = info[key];
                    // Not kept, so a later "Get" does not send it back.
                    ch.removeMember("chn_index");
                    store[key] = ch;
                }
                // One per request, however many channels it named.
                ++d_->sets;
                d_->write_store();
            }
        } else {
            return false;
        }
    } else if (refuse && (path == "/API/AI/FDAttendance/Range" || path == "/API/AI/FDAttendance/Get")) {
        reply["result"] = "failed";
    } else if (path == "/API/AI/FDAttendance/Range") {
        d["fd_atd_info"] = attendance_range(d_->channels);
    } else if (path == "/API/AI/FDAttendance/Get") {
        d["fd_atd_info"] = d_->attendance;
    } else if (path == "/API/AI/FDAttendance/Set") {
        if (refuse || !data.isObject() || !data["fd_atd_info"].isObject()) {
            reply["result"] = "failed";
        } else {
            d_->attendance = data["fd_atd_info"];
            ++d_->sets;
            d_->write_store();
        }
    } else {
        return false;
    }
    // After a refusal this is still the empty object.
    reply["data"] = d;
    out = json_text(reply);
    return true;
}

} // namespace zt_devsim
