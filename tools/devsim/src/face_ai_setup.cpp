// The AI rule settings and AI schedules of an AI recorder, from the
// device's side: what it reports it can do, what it runs, and what it takes.
#include "zt_devsim/face_ai_setup.h"

#include "face_ai_counting.h"
#include "json_text.h"

#include <json/json.h>

#include <map>
#include <mutex>
#include <set>

namespace zt_devsim {

// All state of AiSetup; mu guards every field, and each public method that touches them takes it.
struct AiSetup::Impl {
    mutable std::mutex mu;
    int channels = 4;
    std::set<int> offline;
    int sets = 0;
    // Function name to the functions it clashes with; an entry makes each Set of that function
    // fail.
    std::map<std::string, std::vector<std::string>> conflicts;
    // function -> channel key -> channel object
    std::map<std::string, Json::Value> stored;
    // Passed to setup_schedule_shaped() on a Get: 0 answers the schedule as stored, 1 a longer
    // one, other values a halved one.
    int schedule_shape = 0;
    // Resets per channel since the start. This total stays when take_resets() empties the list
    // below.
    std::map<int, int> resets;
    // Channels whose reset was accepted but not yet fetched by take_resets(), in order of arrival;
    // a channel can be in it twice.
    std::vector<int> pending_resets;
};

namespace {

// Only names in this list are taken from a setup path; any other makes answer() return false. A
// new name also needs its place in the choice of builders in answer(), or it falls through to
// setup_first().
const char* const kSetupFunctions[] = {"FD", "PVD", "PID", "LCD", "CrossCount", "HeatMap"};

// This is the key under which a channel is stored and sent, "CH3" for 3. answer() gets the number
// back by skipping the first two letters.
std::string setup_ch(int c)
{
    return "CH" + std::to_string(c);
}

Json::Value setup_words(std::initializer_list<const char*> items)
{
    Json::Value o(Json::objectValue);
    Json::Value a(Json::arrayValue);
    for (const char* s : items)
        a.append(s);
    o["items"] = a;
    return o;
}

Json::Value setup_span(int lo, int hi)
{
    Json::Value o(Json::objectValue);
    o["min"] = lo;
    o["max"] = hi;
    return o;
}

// Corner and end ranges of a rule, device coordinates 0 to 1000.
Json::Value setup_points(int n)
{
    Json::Value items(Json::objectValue);
    for (int i = 1; i <= n; ++i) {
        items["x" + std::to_string(i)] = setup_span(0, 1000);
        items["y" + std::to_string(i)] = setup_span(0, 1000);
    }
    Json::Value o(Json::objectValue);
    o["items"] = items;
    return o;
}

// Wraps the rule's limits in the items, rule_number1, items layers that the stored settings do not
// have.
Json::Value setup_rule_range(const std::string& fn)
{
    Json::Value rule(Json::objectValue);
    if (fn == "FD") {
        rule["rule_kind"] = setup_words({"Rect", "Line"});
        rule["detection_range"] = setup_words({"FullScreen", "Customize"});
        rule["rule_type"] = setup_words({"A->B", "B->A"});
    } else {
        rule["rule_type"] = setup_words({"A->B", "B->A", "A<->B"});
    }
    rule["rule_rect"] = setup_points(4);
    rule["rule_line"] = setup_points(2);
    Json::Value first(Json::objectValue);
    first["items"] = rule;
    Json::Value numbers(Json::objectValue);
    numbers["rule_number1"] = first;
    Json::Value o(Json::objectValue);
    o["items"] = numbers;
    return o;
}

// Declared ahead because setup_drawn_first() uses it before its definition.
Json::Value setup_rect(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);

// These two functions have several numbered rules and go through the setup_drawn builders.
bool setup_drawn(const std::string& fn)
{
    return fn == "LCD" || fn == "PID";
}

// Like setup_words(), but the choices are JSON numbers, to match settings stored as numbers.
Json::Value setup_list(std::initializer_list<int> items)
{
    Json::Value o(Json::objectValue);
    Json::Value a(Json::arrayValue);
    for (int v : items)
        a.append(v);
    o["items"] = a;
    return o;
}

// Line-crossing and intrusion rules: four numbered rules (two on channel 3),
// each with the three crossing directions and its line or area extents.
Json::Value setup_drawn_range(const std::string& fn, int c)
{
    Json::Value k(Json::objectValue);
    k["switch"] = Json::Value(Json::objectValue);
    k["iva_lines"] = Json::Value(Json::objectValue);
    k["sensitivity"] = setup_list({1, 2, 3, 4, 5});
    k["scene"] = setup_words({"Indoor", "Outdoor"});
    k["detection_type"] = setup_words({"Off", "Pedestrian", "Vehicle", "Pedestrian & Vehicle"});
    Json::Value numbers(Json::objectValue);
    // setup_drawn_first() has the same count; both must change together, or a channel would hold
    // rules its range does not describe.
    const int rules = c == 3 ? 2 : 4;
    for (int n = 1; n <= rules; ++n) {
        Json::Value rule(Json::objectValue);
        rule["rule_switch"] = Json::Value(Json::objectValue);
        rule["rule_type"] = setup_words({"A->B", "B->A", "A<-->B"});
        // A rule has either a line or an area, never both: LCD gets two end points, PID four
        // corners.
        if (fn == "LCD")
            rule["rule_line"] = setup_points(2);
        else
            rule["rule_rect"] = setup_points(4);
        Json::Value one(Json::objectValue);
        one["items"] = rule;
        numbers["rule_number" + std::to_string(n)] = one;
    }
    Json::Value info(Json::objectValue);
    info["items"] = numbers;
    k["rule_info"] = info;
    Json::Value o(Json::objectValue);
    o["items"] = k;
    return o;
}

// First settings of an LCD or PID channel. Channel 2 is switched off as a whole, and only channel
// 1 has rules that are on or drawn.
Json::Value setup_drawn_first(const std::string& fn, int c)
{
    Json::Value v(Json::objectValue);
    v["switch"] = c != 2;
    v["iva_lines"] = c == 1;
    v["sensitivity"] = 3;
    // Channel 4 runs a scene and a target kind of a newer firmware.
    v["scene"] = c == 4 ? "Tunnel" : "Outdoor";
    // Neither "Animal" nor the scene "Tunnel" is among the words setup_drawn_range() lists, so
    // channel 4 answers values outside its own range.
    v["detection_type"] = c == 4 ? "Animal" : "Pedestrian & Vehicle";
    Json::Value numbers(Json::objectValue);
    const int rules = c == 3 ? 2 : 4;
    for (int n = 1; n <= rules; ++n) {
        Json::Value rule(Json::objectValue);
        // On channel 1 rules 1, 3 and 4 are on and rule 2 is off.
        rule["rule_switch"] = c == 1 && n != 2;
        rule["rule_type"] = n == 3 ? "A<-->B" : "A->B";
        if (fn == "LCD") {
            Json::Value line(Json::objectValue);
            // Rule 1 runs from 150,400 to 850,450 and rule 3 from 300,150 to 700,850. Rule 4 of
            // channel 1 is on but has its line at zero, so a rule that is on need not be drawn.
            const bool drawn = c == 1 && (n == 1 || n == 3);
            line["x1"] = drawn ? (n == 1 ? 150 : 300) : 0;
            line["y1"] = drawn ? (n == 1 ? 400 : 150) : 0;
            line["x2"] = drawn ? (n == 1 ? 850 : 700) : 0;
            line["y2"] = drawn ? (n == 1 ? 450 : 850) : 0;
            rule["rule_line"] = line;
        } else {
            // For areas only rule 1 of channel 1 is drawn; all others have their corners at zero.
            rule["rule_rect"] = c == 1 && n == 1 ? setup_rect(250, 250, 750, 200, 800, 800, 200, 750)
                                                 : setup_rect(0, 0, 0, 0, 0, 0, 0, 0);
        }
        numbers["rule_number" + std::to_string(n)] = rule;
    }
    v["rule_info"] = numbers;
    return v;
}

// Takes no channel, since the limits are the same on each one.
Json::Value setup_channel_range(const std::string& fn)
{
    Json::Value k(Json::objectValue);
    // An empty object lists a setting that is there but has no limits or choices to report.
    k["switch"] = Json::Value(Json::objectValue);
    if (fn == "FD") {
        k["iva_lines"] = Json::Value(Json::objectValue);
        k["face_enhance"] = Json::Value(Json::objectValue);
        k["face_attribute"] = Json::Value(Json::objectValue);
        k["snap_mode"] = setup_words({"RealTimeMode", "OptimalMode", "IntervalMode"});
        k["snap_num"] = setup_words({"1", "2", "3", "Unlimited"});
        k["snap_frequency"] = setup_span(1, 10);
        k["apply_mode"] = setup_words({"FrontalView", "MultiiView", "Customize"});
        k["roll_range"] = setup_span(0, 90);
        k["pitch_range"] = setup_span(0, 90);
        k["yaw_range"] = setup_span(0, 90);
        k["picture_quality"] = setup_span(0, 100);
        k["min_pixel"] = setup_span(32, 1080);
        k["max_pixel"] = setup_span(32, 1080);
        k["detection_mode"] = setup_words({"StaticMode", "MotionMode"});
    } else {
        k["sensitivity"] = setup_span(1, 100);
    }
    if (fn != "HeatMap")
        k["rule_info"] = setup_rule_range(fn);
    Json::Value o(Json::objectValue);
    o["items"] = k;
    return o;
}

Json::Value setup_rect(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    Json::Value r(Json::objectValue);
    const int v[] = {x1, y1, x2, y2, x3, y3, x4, y4};
    for (int i = 0; i < 4; ++i) {
        // The flat list holds pairs: point i takes entries 2i and 2i + 1, so x3 is v[4] and y3 is
        // v[5].
        r["x" + std::to_string(i + 1)] = v[2 * i];
        r["y" + std::to_string(i + 1)] = v[2 * i + 1];
    }
    return r;
}

// First settings for functions that neither setup_drawn() nor counting_function() claims. Only
// channel 1 is switched on.
Json::Value setup_first(const std::string& fn, int c)
{
    Json::Value v(Json::objectValue);
    v["switch"] = c == 1;
    if (fn == "FD") {
        v["iva_lines"] = false;
        v["face_enhance"] = true;
        v["face_attribute"] = false;
        v["snap_mode"] = c == 1 ? "IntervalMode" : "RealTimeMode";
        v["snap_num"] = "2";
        v["snap_frequency"] = 3;
        v["apply_mode"] = "FrontalView";
        v["roll_range"] = 30;
        v["pitch_range"] = 30;
        v["yaw_range"] = 45;
        v["picture_quality"] = 80;
        v["min_pixel"] = 64;
        v["max_pixel"] = 640;
        v["detection_mode"] = "MotionMode";
    } else {
        v["sensitivity"] = 50;
    }
    if (fn != "HeatMap") {
        Json::Value rule(Json::objectValue);
        if (fn == "FD") {
            rule["rule_kind"] = "Rect";
            rule["detection_range"] = "Customize";
        }
        rule["rule_type"] = "A->B";
        // Channel 1 has an area and a line; the others start empty.
        rule["rule_rect"] = c == 1 ? setup_rect(200, 200, 800, 200, 800, 800, 200, 800) : setup_rect(0, 0, 0, 0, 0, 0, 0, 0);
        Json::Value line(Json::objectValue);
        // A level line at y 500 from x 200 to 800, which cuts channel 1's area of 200 to 800 in
        // half.
        line["x1"] = c == 1 ? 200 : 0;
        line["y1"] = c == 1 ? 500 : 0;
        line["x2"] = c == 1 ? 800 : 0;
        line["y2"] = c == 1 ? 500 : 0;
        rule["rule_line"] = line;
        Json::Value numbers(Json::objectValue);
        numbers["rule_number1"] = rule;
        v["rule_info"] = numbers;
    }
    return v;
}

// The first entry matters: setup_schedule_first() tests k == 0 for face detection and loops over
// exactly six kinds. The Range answer spells the same words again, so a change here is needed
// there too.
const char* const kScheduleKinds[] = {"fd", "pvd", "pld_lcd", "cc", "cd", "qd"};
// The week starts on Sunday, so days 1 to 5 are Monday to Friday.
const char* const kScheduleDays[] = {"Sun.", "Mon.", "Tue.", "Wed.", "Thu.", "Fri.", "Sat."};

// Every kind of channels 1 and 2 runs working hours (Monday to Friday,
// 08:00 to 18:00); the other channels run face detection all week.
Json::Value setup_schedule_first(int c)
{
    Json::Value categories(Json::arrayValue);
    for (int k = 0; k < 6; ++k) {
        Json::Value category(Json::objectValue);
        category["schedule_type"] = kScheduleKinds[k];
        Json::Value week(Json::arrayValue);
        for (int d = 0; d < 7; ++d) {
            Json::Value day(Json::objectValue);
            day["day"] = kScheduleDays[d];
            Json::Value time(Json::arrayValue);
            for (int h = 0; h < 48; ++h) {
                // A day is 48 half hours. Slot 16 starts at 08:00 and slot 35 ends at 18:00, so a
                // working day has 20 slots on.
                const bool on = c <= 2 ? (d >= 1 && d <= 5 && h >= 16 && h < 36) : k == 0;
                time.append(on ? 1 : 0);
            }
            day["time"] = time;
            week.append(day);
        }
        category["week"] = week;
        categories.append(category);
    }
    Json::Value v(Json::objectValue);
    v["category"] = categories;
    return v;
}

// The stored schedule of a channel as a Get of the given shape answers it:
// 1 adds a kind, a day and half hours past the usual; 2 halves every day.
Json::Value setup_schedule_shaped(const Json::Value& stored, int shape)
{
    // A Set may have stored any JSON, so the type is checked before the key is looked up: jsoncpp
    // throws on a key lookup in a value such as a string or number.
    if (shape == 0 || !stored.isObject() || !stored["category"].isArray())
        return stored;
    // Works on a copy; the stored schedule keeps its usual form and a later Get can ask for
    // another shape.
    Json::Value out = stored;
    Json::Value& categories = out["category"];
    for (Json::Value& category : categories) {
        Json::Value& week = category["week"];
        for (Json::Value& day : week) {
            Json::Value& time = day["time"];
            if (shape == 1) {
                // One half hour on and one off, so a day of 48 slots becomes 50.
                time.append(1);
                time.append(0);
            } else if (time.isArray() && time.size() > 24) {
                Json::Value half(Json::arrayValue);
                for (Json::ArrayIndex i = 0; i < 24; ++i)
                    half.append(time[i]);
                time = half;
            }
        }
        if (shape == 1 && week.isArray() && week.size() > 0) {
            // Copied after the loop over the days, so the extra day also has the longer time list:
            // the week goes from 7 to 8 days.
            Json::Value extra = week[0];
            extra["day"] = "Hol.";
            week.append(extra);
        }
    }
    if (shape == 1 && categories.isArray() && categories.size() > 0) {
        // Likewise copied last, so the seventh kind brings the eight longer days with it.
        Json::Value extra = categories[0];
        extra["schedule_type"] = "xd";
        categories.append(extra);
    }
    return out;
}

// "FD" for "/API/AI/Setup/FD/Get", "Schedules" for "/API/Schedules/AI/Get".
std::string setup_function_of(const std::string& path, std::string& op)
{
    const std::string sched = "/API/Schedules/AI/";
    // rfind() with position 0 matches only at the start of the path, so this is a prefix test.
    if (path.rfind(sched, 0) == 0) {
        op = path.substr(sched.size());
        return "Schedules";
    }
    const std::string pre = "/API/AI/Setup/";
    if (path.rfind(pre, 0) != 0)
        return {};
    const std::string rest = path.substr(pre.size());
    const size_t slash = rest.find('/');
    // A path without an operation after the function is not taken.
    if (slash == std::string::npos)
        return {};
    const std::string fn = rest.substr(0, slash);
    for (const char* f : kSetupFunctions)
        if (fn == f) {
            // Everything after the first slash, so "FD/Get/x" gives "Get/x", which answer() turns
            // down as an unknown operation.
            op = rest.substr(slash + 1);
            return fn;
        }
    return {};
}

} // namespace

AiSetup::AiSetup() : d_(std::make_unique<Impl>()) {}
// Defined here, where Impl is complete, because the owning pointer needs the full type to delete
// it.
AiSetup::~AiSetup() = default;

void AiSetup::set_channels(int n)
{
    std::lock_guard<std::mutex> lk(d_->mu);
    d_->channels = n;
    // Drops all settings, also those a client has Set; the next request for a function fills it
    // again for the new number of channels. Offline channels, conflicts and counters stay.
    d_->stored.clear();
}

// Replaces the whole list rather than adding to it. Only a Get looks at it: Range and Set treat an
// offline channel like any other.
void AiSetup::set_offline(std::vector<int> channels)
{
    std::lock_guard<std::mutex> lk(d_->mu);
    d_->offline = std::set<int>(channels.begin(), channels.end());
}

void AiSetup::set_conflict(const std::string& function, std::vector<std::string> functions)
{
    std::lock_guard<std::mutex> lk(d_->mu);
    // An empty list takes the conflict away, so Sets of the function succeed again.
    if (functions.empty())
        d_->conflicts.erase(function);
    else
        d_->conflicts[function] = std::move(functions);
}

// Gives "null" for a function until answer() has first served it, since the first settings are
// made only then, and for a channel without an entry.
std::string AiSetup::stored(const std::string& function, int channel) const
{
    std::lock_guard<std::mutex> lk(d_->mu);
    auto it = d_->stored.find(function);
    if (it == d_->stored.end() || !it->second.isMember(setup_ch(channel)))
        return "null";
    return json_text(it->second[setup_ch(channel)]);
}

void AiSetup::set_schedule_shape(int shape)
{
    std::lock_guard<std::mutex> lk(d_->mu);
    d_->schedule_shape = shape;
}

// Counts accepted Set requests over all functions, not channels: one Set for three channels adds
// one, a failed one nothing.
int AiSetup::sets() const
{
    std::lock_guard<std::mutex> lk(d_->mu);
    return d_->sets;
}

int AiSetup::resets(int channel) const
{
    std::lock_guard<std::mutex> lk(d_->mu);
    auto it = d_->resets.find(channel);
    return it == d_->resets.end() ? 0 : it->second;
}

std::vector<int> AiSetup::take_resets()
{
    std::lock_guard<std::mutex> lk(d_->mu);
    std::vector<int> out;
    // Swapping under the lock hands each reset out exactly once; one that arrives later waits for
    // the next call.
    out.swap(d_->pending_resets);
    return out;
}

// Returns true with the reply in out, also when the reply reports a failed Set. False means the
// request is not for this class, by path, page or operation, and leaves out as it was.
bool AiSetup::answer(const std::string& path, const std::string& body, bool refuse, std::string& out)
{
    std::string op;
    const std::string fn = setup_function_of(path, op);
    if (fn.empty())
        return false;
    Json::Value request;
    {
        Json::CharReaderBuilder b;
        std::unique_ptr<Json::CharReader> r(b.newCharReader());
        std::string errors;
        // A body that is not a JSON object counts as an empty one. A schedule Get without a body
        // is therefore answered, while a rule request fails the page test below.
        if (!r->parse(body.data(), body.data() + body.size(), &request, &errors) || !request.isObject())
            request = Json::Value(Json::objectValue);
    }
    // Points into request; a missing "data" reads as null, so its type is checked before any key
    // is looked up.
    const Json::Value& data = request["data"];
    // The rule settings live under the "ChannelConfig" page; the alarm
    // linkage of the same functions is another page of the device.
    if (fn != "Schedules" && !(data.isObject() && data["page_type"].isString() &&
                               data["page_type"].asString() == "ChannelConfig"))
        return false;
    std::lock_guard<std::mutex> lk(d_->mu);
    // The lookup creates a null entry the first time, which is the sign to fill in the first
    // settings. Any operation does this, so a Set that comes first changes complete settings and
    // leaves the channels it does not name at theirs.
    Json::Value& store = d_->stored[fn];
    if (store.isNull()) {
        store = Json::Value(Json::objectValue);
        for (int c = 1; c <= d_->channels; ++c)
            store[setup_ch(c)] = fn == "Schedules"            ? setup_schedule_first(c)
                                 : setup_drawn(fn)        ? setup_drawn_first(fn, c)
                                 : counting_function(fn) ? counting_first(fn, c)
                                                          : setup_first(fn, c);
    }
    Json::Value reply(Json::objectValue);
    // Success is assumed here; only the Set branch below turns it into "failed".
    reply["version"] = "1.0";
    reply["result"] = "success";
    Json::Value d(Json::objectValue);
    // Built from the channel count alone: stored settings and offline channels do not affect it.
    if (op == "Range") {
        Json::Value items(Json::objectValue);
        for (int c = 1; c <= d_->channels; ++c) {
            if (fn == "Schedules") {
                Json::Value kinds(Json::objectValue);
                kinds["schedule_type"] = setup_words({"fd", "pvd", "pld_lcd", "cc", "cd", "qd"});
                // Unlike the rule settings, the schedule's items are an array, with one object
                // that describes every category.
                Json::Value list(Json::arrayValue);
                list.append(kinds);
                Json::Value category(Json::objectValue);
                category["items"] = list;
                Json::Value k(Json::objectValue);
                k["category"] = category;
                Json::Value o(Json::objectValue);
                o["items"] = k;
                items[setup_ch(c)] = o;
            } else {
                items[setup_ch(c)] = setup_drawn(fn)          ? setup_drawn_range(fn, c)
                                     : counting_function(fn) ? counting_range(fn, c)
                                                             : setup_channel_range(fn);
            }
        }
        Json::Value info(Json::objectValue);
        info["items"] = items;
        d["channel_info"] = info;
    } else if (op == "Get") {
        Json::Value info(Json::objectValue);
        // Goes over the stored keys, not 1 to channels, so a key that a Set has added is answered
        // as well.
        for (const std::string& key : store.getMemberNames()) {
            const int c = std::atoi(key.c_str() + 2);
            if (d_->offline.count(c)) {
                // An offline channel keeps its key but carries only the reason; its stored
                // settings show again once it is back online.
                Json::Value off(Json::objectValue);
                off["reason"] = "channel offline";
                info[key] = off;
            } else {
                info[key] = fn == "Schedules" ? setup_schedule_shaped(store[key], d_->schedule_shape) : store[key];
            }
        }
        d["channel_info"] = info;
    } else if (op == "Set") {
        auto conflict = d_->conflicts.find(fn);
        // Comes before the conflict, so a Set that is refused or lacks channel_info fails without
        // naming other functions.
        if (refuse || !data.isObject() || !data["channel_info"].isObject()) {
            reply["result"] = "failed";
        } else if (conflict != d_->conflicts.end()) {
            reply["result"] = "failed";
            Json::Value names(Json::arrayValue);
            for (const std::string& s : conflict->second)
                names.append(s);
            // The clash is reported as an array with one object, whose mutual_array holds the
            // names given to set_conflict(). Nothing is stored.
            Json::Value first(Json::objectValue);
            first["mutual_array"] = names;
            Json::Value codes(Json::arrayValue);
            codes.append(first);
            reply["ch_error_code"] = codes;
        } else {
            const Json::Value& info = data["channel_info"];
            for (const std::string& key : info.getMemberNames()) {
                // Replaces the channel's whole object, with no merging: a setting the client
                // leaves out is gone from the next Get. Channels not named keep theirs.
                store[key] = info[key];
                // A reset is done at once; what is kept says no reset is due.
                if (fn == "CrossCount" && store[key].isObject() && store[key]["reset_count"].isBool()) {
                    if (store[key]["reset_count"].asBool()) {
                        const int c = std::atoi(key.c_str() + 2);
                        // Counts and queues the reset only; the scene's counters are not touched
                        // here, and the caller learns of the channel through take_resets().
                        ++d_->resets[c];
                        d_->pending_resets.push_back(c);
                    }
                    // Cleared for true and false alike, so a client that sends back what it got
                    // from a Get does not reset the counters again.
                    store[key]["reset_count"] = false;
                }
            }
            ++d_->sets;
        }
    } else {
        return false;
    }
    // For a Set this is an empty object, whether it succeeded or failed.
    reply["data"] = d;
    out = json_text(reply);
    return true;
}

} // namespace zt_devsim
