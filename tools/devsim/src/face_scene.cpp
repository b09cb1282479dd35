// The people-counting scenario of the AI recorder (zt_devsim/face_scene.h).
#include "face_scene_impl.h"
#include "face_scene_stats.h"

#include "face_api_impl.h"
#include "json_text.h"
#include "zt_devsim/ai_alarm.h"
#include "zt_devsim/devsim.h"
#include "zt_devsim/face_scene.h"

#include <algorithm>
#include <ctime>

namespace zt_devsim {

namespace {

// Keeps entry and exit counters for channels and groups, moves them by numbered rounds and answers
// client requests about them in JSON. The state hangs on FaceApi::Impl and is created at first use
// with two channels and two groups. The outer functions take the API mutex and then call helpers
// that work on the state without locking. answer_scene picks the operation from the end of the
// path and hands statistics, maps and configuration to functions declared elsewhere. A round moves
// one channel first, and the groups holding it follow only if the channel really changed.
int hour_now()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local.tm_hour;
}

// The hours are cleared along with the totals, because today's statistics are read from them.
void zero(SceneCounter& c)
{
    c.enter = c.exit = 0;
    for (auto& h : c.hours)
        h = {0, 0};
}

// An exit counts only while somebody is inside, so enter minus exit never falls below zero: with 2
// in and 2 out, another exit changes nothing. The hour indexes a 24-element array unchecked and
// must be 0 to 23.
void count(SceneCounter& c, bool in, int hour)
{
    if (in) {
        ++c.enter;
        ++c.hours[hour].first;
    } else if (c.enter - c.exit > 0) {
        ++c.exit;
        ++c.hours[hour].second;
    }
}

// The stay is derived, not stored. It may exceed the capacity, and then the available count stops
// at zero: capacity 3 with 5 inside gives 0, not -2. The caller adds the id field.
Json::Value counts(const SceneCounter& c, int capacity, int obj_type)
{
    Json::Value o(Json::objectValue);
    const int stay = c.enter - c.exit;
    o["ObjType"] = obj_type;
    o["EnterCnt"] = c.enter;
    o["ExitCnt"] = c.exit;
    o["StayCnt"] = stay;
    o["AvailableCnt"] = std::max(0, capacity - stay);
    return o;
}

// The caller must hold the API mutex, since the first call creates the state and others may be
// reading the pointer.
SceneState& state(FaceApi::Impl& api)
{
    if (!api.scene) {
        api.scene = std::make_shared<SceneState>();
        api.scene->configure(2, 2);
    }
    return *api.scene;
}

// A channel's id is its index in the vector. Group totals come from the group's own counter while
// ChnDetail shows the channels' totals, so the two differ once only one side has been cleared.
Json::Value entry(const SceneState& s)
{
    Json::Value e(Json::objectValue);
    Json::Value chs(Json::arrayValue), grps(Json::arrayValue);
    for (size_t i = 0; i < s.channels.size(); ++i) {
        Json::Value o = counts(s.channels[i], s.channel_capacity, 1);
        o["ChnId"] = int(i);
        chs.append(o);
    }
    for (const SceneGroup& g : s.groups) {
        Json::Value o = counts(g.counter, g.capacity, g.obj_type);
        o["GroupId"] = g.id;
        Json::Value detail(Json::arrayValue);
        for (int m : g.members) {
            Json::Value d(Json::objectValue);
            d["ChnId"] = m;
            // Members index the channels directly; configure keeps them in range by building both
            // together.
            d["EnterCnt"] = s.channels[size_t(m)].enter;
            d["ExitCnt"] = s.channels[size_t(m)].exit;
            detail.append(d);
        }
        o["ChnDetail"] = detail;
        grps.append(o);
    }
    e["Channels"] = chs;
    e["Groups"] = grps;
    return e;
}

Json::Value counts_report(const SceneState& s)
{
    Json::Value r(Json::objectValue);
    Json::Value list(Json::arrayValue);
    Json::Value e = entry(s);
    if (s.split_entries) {
        // Firmware that reports its channels and its groups apart.
        Json::Value groups(Json::objectValue);
        // The groups are copied out before the member is removed from the shared entry, which
        // leaves the channels alone in the first entry.
        groups["Groups"] = e["Groups"];
        e.removeMember("Groups");
        list.append(e);
        list.append(groups);
    } else {
        list.append(e);
    }
    r["CCScenarioRTInfo"] = list;
    return r;
}

} // namespace

// Starts all counters afresh. At least one channel is kept, because step_at takes the round modulo
// the channel count. Pictures, maps and the stored configuration are not touched.
void SceneState::configure(int nchannels, int ngroups)
{
    channels.assign(size_t(std::max(nchannels, 1)), SceneCounter{});
    groups.clear();
    for (int g = 0; g < ngroups; ++g) {
        SceneGroup grp;
        grp.id = g;
        if (g == 0) {
            // Group 0 holds every channel, so it sees each movement in the scene.
            for (int c = 0; c < int(channels.size()); ++c)
                grp.members.push_back(c);
            grp.capacity = 40;
            grp.obj_type = 1;
        } else {
            // The other groups hold one channel each, in turn: with two channels, groups 1, 2 and
            // 3 get channels 0, 1 and 0.
            grp.members.push_back((g - 1) % int(channels.size()));
            grp.capacity = 3;
            grp.obj_type = 2;
        }
        groups.push_back(grp);
    }
}

void SceneState::step(unsigned round)
{
    step_at(round, hour_now());
}

// One round is one movement on one channel. With two channels, rounds 0 to 5 are: 0 in, 1 in, 0
// out, 1 in, 0 in, 1 out.
void SceneState::step_at(unsigned round, int hour)
{
    const int ch = int(round % channels.size());
    // Two in, one out: the scene fills up over the day.
    const bool in = round % 3 != 2;
    // count may refuse an exit from an empty channel. Comparing the exit total before and after
    // tells whether somebody really left, so that a group does not lose a visitor its channel
    // never let out.
    const int before = channels[size_t(ch)].exit;
    count(channels[size_t(ch)], in, hour);
    const bool left = channels[size_t(ch)].exit != before;
    for (SceneGroup& g : groups)
        if (std::find(g.members.begin(), g.members.end(), ch) != g.members.end() && (in || left))
            count(g.counter, in, hour);
}

// The path must begin with the prefix cut off below: only its length is used, and substr throws if
// the path is shorter. A refused request gets its failure before the state is created or read.
std::string answer_scene(FaceApi::Impl& api, const std::string& path, const Json::Value& request, bool refused)
{
    std::lock_guard<std::mutex> lk(api.mu);
    if (refused) {
        Json::Value no(Json::objectValue);
        no["result"] = "failed";
        no["reason"] = "Operation failed!";
        no["data"] = Json::Value(Json::objectValue);
        return json_text(no);
    }
    SceneState& s = state(api);
    // A missing key read through a const Json::Value gives null, so absent fields become empty
    // strings or fail the type checks below.
    const Json::Value& data = request["data"];
    Json::Value out(Json::objectValue);
    out["result"] = "success";
    Json::Value d(Json::objectValue);
    const std::string op = path.substr(std::string("/API/AI/Scenario/CC/").size());
    if (op == "RealTime/Get") {
        d = counts_report(s);
    } else if (op == "RealTime/Set") {
        const std::string kind = data["clear_type"].asString();
        if (kind == "All Channels") {
            for (auto& c : s.channels)
                zero(c);
        } else if (kind == "All Groups") {
            for (auto& g : s.groups)
                zero(g.counter);
        } else if (kind == "Channel" && data["chnId"].isIntegral()) {
            // The number is checked as 64 bits before it becomes an index. An unknown channel or
            // group clears nothing, and the reply still says success.
            const int64_t c = data["chnId"].asInt64();
            if (c >= 0 && size_t(c) < s.channels.size())
                zero(s.channels[size_t(c)]);
        } else if (kind == "Group" && data["groupId"].isIntegral()) {
            for (auto& g : s.groups)
                if (g.id == data["groupId"].asInt64())
                    zero(g.counter);
        } else {
            out["result"] = "failed";
            out["reason"] = "Unknown clear_type!";
        }
    } else if (op == "Statistics/Set") {
        scene_statistics(s, data, out);
        // scene_statistics has already written result and reason; returning here leaves the reply
        // without a data member.
        if (out["result"] == "failed")
            return json_text(out);
        // The statistics sit in out, but the common ending overwrites out["data"] with d, so they
        // are carried over.
        d = out["data"];
    } else if (op == "MapConfig/Get") {
        if (!scene_map_get(s, data, d)) {
            out["result"] = "failed";
            out["reason"] = "Invalid GroupId!";
        }
    } else if (op == "MapConfig/Set") {
        if (!scene_map_set(s, data)) {
            out["result"] = "failed";
            out["reason"] = "Invalid map!";
        }
    } else if (op == "Config/Range") {
        d = scene_config_range(s);
    } else if (op == "Config/Get") {
        d = scene_config_get(s);
    } else if (op == "Config/Set") {
        if (!scene_config_set(s, data)) {
            out["result"] = "failed";
            out["reason"] = "Invalid configuration!";
        }
    } else if (op == "Config/ImageManage") {
        const std::string operate = data["operate"].asString();
        if (operate == "GetImageList") {
            Json::Value list(Json::arrayValue);
            // Names are listed whatever their colour, so lost.jpg appears here although fetching
            // it fails.
            for (const auto& p : s.pictures)
                list.append(p.first);
            d["image_list"] = list;
        } else if (operate == "GetImageData") {
            const std::string name = data["image_name"].asString();
            const auto it = std::find_if(s.pictures.begin(), s.pictures.end(),
                                         [&](const std::pair<std::string, uint32_t>& p) { return p.first == name; });
            if (it == s.pictures.end() || it->second == 0) {
                out["result"] = "failed";
                out["reason"] = "Image not exist!";
            } else {
                d["image_name"] = name;
                // The client's own bytes win; otherwise a 320 by 180 picture is drawn from the
                // stored colour.
                const auto sent = s.added.find(name);
                d["image_data"] = sent != s.added.end() ? sent->second
                                                        : colour_jpeg_base64(it->second, 320, 180, std::string());
            }
        } else if (operate == "AddImage") {
            const std::string name = data["image_name"].asString();
            const std::string bytes = data["image_data"].asString();
            if (name.empty() || bytes.empty() || name.find('/') != std::string::npos) {
                out["result"] = "failed";
                out["reason"] = "Invalid image!";
            } else {
                auto it = std::find_if(s.pictures.begin(), s.pictures.end(),
                                       [&](const std::pair<std::string, uint32_t>& p) { return p.first == name; });
                // Colour 1 merely marks the picture as present, since 0 means missing. Adding
                // lost.jpg therefore makes it readable, and adding a known name replaces it
                // without a second listing.
                if (it == s.pictures.end())
                    s.pictures.emplace_back(name, 1u);
                else
                    it->second = 1u;
                s.added[name] = bytes;
            }
        } else if (operate == "DeleteImage") {
            // Each name gets its own verdict in the data while the overall result stays success. A
            // name sent twice is deleted first and reported as not existing the second time; a
            // picture of colour 0 stays listed.
            for (const Json::Value& v : data["image_list"]) {
                const std::string name = v.asString();
                auto it = std::find_if(s.pictures.begin(), s.pictures.end(),
                                       [&](const std::pair<std::string, uint32_t>& p) { return p.first == name; });
                if (it == s.pictures.end() || it->second == 0) {
                    d[name] = "File not exist!";
                } else {
                    s.pictures.erase(it);
                    s.added.erase(name);
                    d[name] = "Delete success!";
                }
            }
        } else {
            out["result"] = "failed";
            out["reason"] = "Unsupported operate!";
        }
    } else {
        out["result"] = "failed";
        out["reason"] = "Unsupported request!";
    }
    out["data"] = d;
    return json_text(out);
}

void scene_configure(FaceApi& api, int channels, int groups)
{
    std::lock_guard<std::mutex> lk(api.impl().mu);
    state(api.impl()).configure(channels, groups);
}

// Sets the same three fields that Config/Get reports and Config/Set may change.
void scene_board(FaceApi& api, bool on, bool stretched, int seconds)
{
    std::lock_guard<std::mutex> lk(api.impl().mu);
    SceneState& s = state(api.impl());
    s.board = on;
    s.board_stretched = stretched;
    s.board_seconds = seconds;
}

// The round is taken by reference and moved on, so the caller's later steps continue the same in
// and out pattern. Hour 7 gets 3 + 3 = 6 rounds and hour 8 gets 3 + 0 = 3; up to 07:59 nothing is
// added.
void scene_fill_past_hours(FaceApi& api, unsigned& round)
{
    std::lock_guard<std::mutex> lk(api.impl().mu);
    SceneState& s = state(api.impl());
    // Opening hours from 07:00 up to the hour now, a few visitors each.
    for (int h = 7; h < hour_now(); ++h)
        for (unsigned k = 0; k < 3 + unsigned(h % 4); ++k)
            s.step_at(round++, h);
}

void scene_split_entries(FaceApi& api, bool split)
{
    std::lock_guard<std::mutex> lk(api.impl().mu);
    state(api.impl()).split_entries = split;
}

void scene_elapsed_hours(FaceApi& api, bool elapsed)
{
    std::lock_guard<std::mutex> lk(api.impl().mu);
    state(api.impl()).elapsed_hours = elapsed;
}

void scene_step(FaceApi& api, unsigned round)
{
    std::lock_guard<std::mutex> lk(api.impl().mu);
    state(api.impl()).step(round);
}

std::string scene_counts_report(FaceApi& api)
{
    std::lock_guard<std::mutex> lk(api.impl().mu);
    return json_text(counts_report(state(api.impl())));
}

std::string scene_config_text(FaceApi& api)
{
    std::lock_guard<std::mutex> lk(api.impl().mu);
    return json_text(scene_config_get(state(api.impl())));
}

// Gives the map without its bulky picture, replaced by a flag, or an empty string when the group
// is unknown. Asking for a map creates it if it was not there yet.
std::string scene_map_json(FaceApi& api, int64_t group)
{
    std::lock_guard<std::mutex> lk(api.impl().mu);
    SceneState& s = state(api.impl());
    Json::Value d(Json::objectValue);
    Json::Value ask(Json::objectValue);
    ask["GroupId"] = Json::Int64(group);
    if (!scene_map_get(s, ask, d))
        return std::string();
    d.removeMember("MapImage");
    // scene_map_get has succeeded, so the map entry exists and this lookup adds nothing.
    d["HasImage"] = !s.maps[group].image.empty();
    return json_text(d);
}

// The counts are taken as text first, so the scene's mutex is already free when the alarm side is
// called. A result of zero means the report went into the HTTP queue instead.
int push_cc_report(Device& device)
{
    const std::string counts = scene_counts_report(device.face_api());
    const int pushed = device.ai_alarm().push_report(6, counts);
    // Over the HTTP API the counts answer the alarm poll.
    if (pushed == 0)
        device.ai_alarm().queue_http_state("\"CCScenarioRTInfo\"",
                                           {200, "{\"version\":\"1.0\",\"result\":\"success\",\"data\":" + counts + "}"});
    return pushed;
}

} // namespace zt_devsim
