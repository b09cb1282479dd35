// What the live page asks on a selection or a menu: the JSON messages
// "getMobileDevInfo" and "setMobileDevInfo" (the USB port's state), the push
// subscription ("getPushSubscribe", "setPushSubscribe") and the HTTP API's PTZ
// range of a channel, its PTZ commands and lens, and the lens modes
// ("getAfocusInfo", "setAfocusInfo").
#include "features_io.h"
#include "json_text.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <sstream>
#include <string>
#include <thread>

namespace zt_devsim {

namespace {

// Messages and HTTP requests are matched by their msgType text or path, and a handler returns
// false or nullopt for what is not its own. Answers are built as JSON text from state in
// Features::Impl, which connections share under f.mu. The handlers take that lock and the helpers
// do not, so a helper that touches f must be called with it held. Message replies go out after the
// lock is released. PTZ commands move a stored lens and set the time it comes to rest, which later
// Get and Progress requests compare with the clock.
constexpr uint16_t kJson = 429;

// The text value of "key" in a flat JSON text; empty when missing.
std::string text_of(const std::string& json, const std::string& key)
{
    // The quotes are part of the search, so a key that is merely the tail of a longer key does not
    // match. The first match at any depth wins, and the value must itself be quoted text without
    // escaped quotes.
    const std::string quoted = "\"" + key + "\"";
    size_t at = json.find(quoted);
    if (at == std::string::npos)
        return {};
    at = json.find(':', at + quoted.size());
    if (at == std::string::npos)
        return {};
    at = json.find('"', at);
    if (at == std::string::npos)
        return {};
    const size_t end = json.find('"', at + 1);
    return end == std::string::npos ? std::string() : json.substr(at + 1, end - at - 1);
}

// "CH3" (or the device's own id of that channel) to 2; -1 when unknown.
int channel_of(const DeviceConfig& cfg, const std::string& given)
{
    // Camera kits name their channels "IP_CH<n>".
    const std::string id = given.compare(0, 3, "IP_") == 0 ? given.substr(3) : given;
    // The configured ids are compared with the text as given, before the CH pattern is tried, so a
    // device's own naming takes precedence over the number in the name.
    for (size_t i = 0; i < cfg.http_channel_ids.size(); ++i)
        if (cfg.http_channel_ids[i] == given)
            return int(i);
    // At least one digit must follow "CH", or stoi would throw on empty text, and at most four
    // may, which keeps stoi within int. "IP_CH3" becomes "CH3", then 3 - 1 = 2, valid if the
    // device has three or more channels; "CH0" gives -1.
    if (id.size() > 2 && id.size() <= 6 && id.compare(0, 2, "CH") == 0 && id.find_first_not_of("0123456789", 2) == std::string::npos) {
        const int n = std::stoi(id.substr(2)) - 1;
        return n >= 0 && n < cfg.channels ? n : -1;
    }
    return -1;
}

// The object after "data" in a JSON text (braces balanced, strings
// skipped); empty when there is none.
std::string data_object(const std::string& json)
{
    size_t at = json.find("\"data\"");
    if (at == std::string::npos || (at = json.find('{', at)) == std::string::npos)
        return {};
    // Depth counts the open braces from the first one after "data". For {"a":{"b":1}} it runs 1,
    // 2, 1, 0, and the text is cut at that last brace. Input that ends before depth returns to 0
    // yields empty text, which callers treat as no data.
    int depth = 0;
    bool in_text = false;
    for (size_t i = at; i < json.size(); ++i) {
        const char c = json[i];
        // Inside a string a backslash skips the character after it, so an escaped quote does not
        // end the string and a brace in a name is not counted.
        if (in_text) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                in_text = false;
        } else if (c == '"') {
            in_text = true;
        } else if (c == '{') {
            ++depth;
        } else if (c == '}' && --depth == 0) {
            return json.substr(at, i - at + 1);
        }
    }
    return {};
}

// A JSON text without the blanks and line breaks outside its strings.
std::string compact(const std::string& json)
{
    // Works on the text rather than parsing and rewriting it, so the sender's key order and number
    // spelling survive in what is stored or logged.
    std::string out;
    bool in_text = false;
    for (size_t i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (in_text) {
            out += c;
            // The escaped character is copied together with its backslash; otherwise an escaped
            // quote would be taken for the end of the string and later blanks in it would be lost.
            if (c == '\\' && i + 1 < json.size())
                out += json[++i];
            else if (c == '"')
                in_text = false;
        } else if (c == '"') {
            in_text = true;
            out += c;
        } else if (c != ' ' && c != '\n' && c != '\r' && c != '\t') {
            out += c;
        }
    }
    return out;
}

bool parse_json(const std::string& text, Json::Value& out)
{
    Json::CharReaderBuilder rb;
    std::string errors;
    std::istringstream in(text);
    // Requiring an object matters because jsoncpp raises an error when a member is looked up by
    // name in an array or a number. Callers can index the root by key once this returns true.
    return Json::parseFromStream(rb, in, &out, &errors) && out.isObject();
}

int int_of(const Json::Value& v, int fallback)
{
    // A missing member reads as null and so gives the fallback, as does a number sent as text.
    // Callers pass the current value to mean "unchanged", or -1 to force a refusal.
    return v.isIntegral() ? v.asInt() : fallback;
}

// The lens modes of "getAfocusInfo": one element per channel.
std::string lens_modes_answer(Features::Impl& f)
{
    Json::Value list(Json::arrayValue);
    for (int ch = 0; ch < f.cfg.channels; ++ch) {
        // Looks with count first, so that asking for a channel never set reports the default modes
        // without adding an entry to the map. The caller holds f.mu.
        const Features::LensModes m = f.lens_modes.count(ch) ? f.lens_modes[ch] : Features::LensModes();
        Json::Value o(Json::objectValue);
        o["Channel"] = ch;
        o["FocusMode"] = m.focus_mode;
        o["PowerMode"] = m.power_mode;
        o["TDNAF"] = m.tdnaf;
        list.append(o);
    }
    Json::Value root(Json::objectValue);
    root["msgType"] = "getAfocusInfo";
    root["data"]["Channel"] = list;
    return json_text(root);
}

// Applies a "setAfocusInfo": every element must name a channel of the
// device and carry modes in range, or nothing is changed.
bool set_lens_modes(Features::Impl& f, const std::string& request)
{
    Json::Value root;
    if (!parse_json(request, root))
        return false;
    const Json::Value& list = root["data"]["Channel"];
    if (!list.isArray() || list.empty())
        return false;
    // Changes are gathered in a copy that replaces the real map after the last element has passed.
    // A bad third element therefore leaves the first two unapplied as well.
    std::map<int, Features::LensModes> next = f.lens_modes;
    for (const Json::Value& e : list) {
        const int ch = int_of(e["Channel"], -1);
        if (ch < 0 || ch >= f.cfg.channels)
            return false;
        // Starts from the gathered modes, so fields absent from the element keep their value, and
        // a channel named twice builds on its earlier element.
        Features::LensModes m = next.count(ch) ? next[ch] : Features::LensModes();
        m.focus_mode = int_of(e["FocusMode"], m.focus_mode);
        m.power_mode = int_of(e["PowerMode"], m.power_mode);
        m.tdnaf = int_of(e["TDNAF"], m.tdnaf);
        // Accepted ranges are 0 to 3 for FocusMode, 0 to 2 for PowerMode and 0 to 1 for TDNAF.
        if (m.focus_mode < 0 || m.focus_mode > 3 || m.power_mode < 0 || m.power_mode > 2 || m.tdnaf < 0 || m.tdnaf > 1)
            return false;
        next[ch] = m;
    }
    f.lens_modes = next;
    return true;
}

// The device's own subscription: one "ChnFlags" element per eight channels.
// A face device lists its face groups under "FaceAlarm", each alarming on
// every channel but the strangers' group.
std::string own_push_subscription(const DeviceConfig& cfg,
                                  const std::vector<std::pair<int64_t, std::string>>& face_groups)
{
    std::string flags = "[";
    // The channel count is rounded up to whole groups of eight: 8 channels give [0], 9 give [0,0].
    // The max keeps one element even for a device with no channels.
    for (int i = 0; i < std::max(1, (cfg.channels + 7) / 8); ++i)
        flags += i ? ",0" : "0";
    flags += "]";
    const std::string alarm = "{\"Enable\":1,\"ChnFlags\":" + flags + "}";
    std::string s = "{\"MotionAlarm\":" + alarm + ",\"IOAlarm\":" + alarm + ",\"VideoLoss\":" + alarm +
                    ",\"PIRAlarm\":" + alarm + ",\"SmartAlarm\":" + alarm;
    // The two shapes differ in their trailing members: the older one names a push server and a
    // version, the other one carries disk and low power alarms.
    if (cfg.push_older_shape)
        s += ",\"PushServer\":\"push.devsim.test\",\"Version\":2";
    else
        s += ",\"HddAlarm\":{\"Enable\":1},\"LowPower\":{\"Enable\":0}";
    std::string face = alarm;
    if (!face_groups.empty()) {
        Json::Value groups(Json::arrayValue);
        const int elements = std::max(1, (cfg.channels + 7) / 8);
        for (const auto& g : face_groups) {
            Json::Value o(Json::objectValue);
            o["Id"] = Json::Int64(g.first);
            o["Name"] = g.second;
            Json::Value chn(Json::arrayValue);
            for (int e = 0; e < elements; ++e) {
                const int left = cfg.channels - e * 8;
                // Sets one bit per existing channel in this group of eight. With 12 channels the
                // first element has 12 left and gives 255, the second has 4 left and gives (1 <<
                // 4) - 1 = 15. The group with id 1 gets 0 throughout.
                chn.append(g.first == 1 ? 0 : left >= 8 ? 255 : (1 << std::max(0, left)) - 1);
            }
            o["ChnFlags"] = chn;
            groups.append(o);
        }
        // The closing brace of the copied alarm object is removed so that "Group" can be added as
        // a further member, and the brace is put back after it.
        face.pop_back();
        face += ",\"Group\":" + json_text(groups) + "}";
    }
    s += ",\"HumanVehicle\":" + alarm + ",\"FaceAlarm\":" + face + "}";
    return s;
}

} // namespace

// Returns true once a reply has been sent, also for a refused request: refusal is told by "result"
// in the JSON, while the reply's code stays 0. False means that the message was not handled and
// nothing was sent.
bool handle_preview_menus(Features::Impl& f, FeatureIo& io, const Message& m)
{
    if (m.type != kJson)
        return false;
    const std::string request(m.payload.begin(), m.payload.end());
    const std::string type = text_of(request, "msgType");
    if (type == "setMobileDevInfo") {
        // The port follows the request; a value other than "0" or "1" is refused.
        const std::string value = text_of(request, "MobileDevEnable");
        const bool valid = value == "0" || value == "1";
        if (valid) {
            // The lock covers just the write; the answer depends on the local flag alone and is
            // built and sent without it.
            std::lock_guard<std::mutex> lk(f.mu);
            f.cfg.usb_enabled = value == "1";
        }
        const std::string answer = std::string("{\"msgType\":\"setMobileDevInfo\",\"data\":{\"result\":\"") +
                                   (valid ? "success" : "failed") + "\"}}";
        io.reply(0, Bytes(answer.begin(), answer.end()));
        return true;
    }
    if (type == "getAfocusInfo" || type == "setAfocusInfo") {
        std::string answer;
        {
            std::lock_guard<std::mutex> lk(f.mu);
            if (type == "getAfocusInfo") {
                answer = lens_modes_answer(f);
            } else {
                // The request's data is recorded before it is checked, so the list also shows
                // requests that are then refused. A request without a data object adds an empty
                // text.
                f.lens_mode_sets.push_back(compact(data_object(request)));
                const bool ok = set_lens_modes(f, request);
                answer = std::string("{\"msgType\":\"setAfocusInfo\",\"data\":{\"result\":\"") +
                         (ok ? "success" : "failed") + "\"}}";
            }
        }
        io.reply(0, Bytes(answer.begin(), answer.end()));
        return true;
    }
    if (type == "setPushSubscribe" || type == "getPushSubscribe") {
        std::string data;
        bool ok = true;
        {
            std::lock_guard<std::mutex> lk(f.mu);
            // The device's own subscription is built on the first get or set and then kept, so
            // face groups added later do not appear in it. face_groups_now runs with f.mu held and
            // must not lock it again, since std::mutex is not recursive.
            if (f.cfg.push_subscribe.empty())
                f.cfg.push_subscribe = own_push_subscription(
                    f.cfg, f.face_groups_now ? f.face_groups_now() : std::vector<std::pair<int64_t, std::string>>());
            if (type == "setPushSubscribe") {
                data = compact(data_object(request));
                // A set without a complete data object fails and leaves the stored subscription as
                // it was, but its empty text is still added to push_sets. A good one replaces the
                // whole subscription, with no merging of members.
                ok = !data.empty();
                f.push_sets.push_back(data);
                if (ok)
                    f.cfg.push_subscribe = data;
                if (f.cfg.print_live_log)
                    std::fprintf(stderr, "devsim %s: setPushSubscribe %s\n", f.cfg.name.c_str(), data.c_str());
            }
            // Copied while the lock is held, because another connection may replace the
            // subscription before the get answer below is put together.
            data = f.cfg.push_subscribe;
        }
        const std::string answer = type == "getPushSubscribe"
                                       ? "{\"msgType\":\"getPushSubscribe\",\"data\":" + data + "}"
                                       : std::string("{\"msgType\":\"setPushSubscribe\",\"data\":{\"result\":\"") +
                                             (ok ? "success" : "failed") + "\"}}";
        io.reply(0, Bytes(answer.begin(), answer.end()));
        return true;
    }
    if (type != "getMobileDevInfo")
        return false;
    bool enabled = false;
    {
        std::lock_guard<std::mutex> lk(f.mu);
        enabled = f.cfg.usb_enabled;
    }
    const std::string answer = std::string("{\"msgType\":\"getMobileDevInfo\",\"data\":{\"MobileDevEnable\":\"") +
                               (enabled ? "1" : "0") + "\"}}";
    io.reply(0, Bytes(answer.begin(), answer.end()));
    return true;
}

std::optional<HttpFeatureAnswer> http_ptz_range(Features::Impl& f, const std::string& path, const std::string& body)
{
    if (path != "/API/PreviewChannel/PTZ/Range")
        return std::nullopt;
    DeviceConfig cfg;
    {
        std::lock_guard<std::mutex> lk(f.mu);
        // Takes a copy of the whole configuration so that the channel lookup and the list search
        // below work on one consistent state without holding the lock.
        cfg = f.cfg;
    }
    const int ch = channel_of(cfg, text_of(body, "channel"));
    // An unknown channel is refused inside the JSON; the HTTP status remains 200.
    if (ch < 0)
        return HttpFeatureAnswer{200, "{\"version\":\"1.0\",\"result\":\"failed\",\"data\":{\"reason\":\"invalid channel\"}}"};
    // An empty list means that all channels have full PTZ. Otherwise a channel outside the list is
    // offered just the lens controls, without direction, iris, speed or presets.
    const bool full = cfg.http_ptz_channels.empty() ||
                      std::find(cfg.http_ptz_channels.begin(), cfg.http_ptz_channels.end(), ch) != cfg.http_ptz_channels.end();
    const std::string lens = "\"zoom_minus_add\":{\"type\":\"button\"},\"focus_minus_add\":{\"type\":\"button\"},"
                             "\"btn_autofocus\":{\"type\":\"button\"},\"btn_refresh\":{\"type\":\"button\"},"
                             "\"btn_default\":{\"type\":\"button\"},"
                             "\"zoom_slider\":{\"type\":\"int32\",\"min\":0,\"max\":100},"
                             "\"focus_slider\":{\"type\":\"int32\",\"min\":0,\"max\":100},"
                             "\"zoom_step\":{\"type\":\"int32\",\"items\":[1,5,20]},"
                             "\"focus_step\":{\"type\":\"int32\",\"items\":[1,5,20]}";
    std::string data;
    if (full)
        data = "\"ptz_direction_control\":{\"type\":\"button\"}," + lens +
               ",\"iris_minus_add\":{\"type\":\"button\"},\"speed\":{\"type\":\"int32\",\"min\":1,\"max\":8},"
               "\"preset_point\":{\"type\":\"int32\",\"min\":1,\"max\":255}";
    else
        data = lens;
    return HttpFeatureAnswer{200, "{\"version\":\"1.0\",\"result\":\"success\",\"data\":{" + data + "}}"};
}

std::optional<HttpFeatureAnswer> http_ptz_control(Features::Impl& f, const std::string& path, const std::string& body)
{
    const bool control = path == "/API/PreviewChannel/PTZ/Control";
    const bool progress = path == "/API/PreviewChannel/PTZ/Control/Progress";
    // The clock request shares this handler with the PTZ paths and is answered first, before the
    // body is looked at.
    if (!control && !progress && path != "/API/PreviewChannel/PTZ/Get" && path != "/API/SystemConfig/DateTime/Get")
        return std::nullopt;
    // Left open after "data": on purpose. Each use appends the data object and then one more
    // closing brace for the whole answer.
    const std::string ok = "{\"version\":\"1.0\",\"result\":\"success\",\"data\":";
    if (path == "/API/SystemConfig/DateTime/Get") {
        // The device's clock, in the date format it is set to.
        const std::time_t now = std::time(nullptr);
        std::tm t{};
        localtime_r(&now, &t);
        std::string format;
        {
            std::lock_guard<std::mutex> lk(f.mu);
            format = f.http_date_format;
        }
        char date[16], clock[16];
        if (format == "YYYY-MM-DD")
            std::strftime(date, sizeof date, "%Y-%m-%d", &t);
        else if (format == "DD/MM/YYYY")
            std::strftime(date, sizeof date, "%d/%m/%Y", &t);
        else
            std::strftime(date, sizeof date, "%m/%d/%Y", &t);
        std::strftime(clock, sizeof clock, "%H:%M:%S", &t);
        return HttpFeatureAnswer{200, ok + "{\"date\":\"" + date + "\",\"time\":\"" + clock +
                                          "\",\"date_format\":\"" + format + "\"}}"};
    }
    Json::Value req;
    // An empty body is allowed, since a Progress request needs no channel. req then stays null,
    // and data below is null rather than an object.
    if (!body.empty() && !parse_json(body, req))
        return HttpFeatureAnswer{200, "{\"version\":\"1.0\",\"result\":\"failed\",\"error_code\":\"param_error\"}"};
    const Json::Value& data = req["data"];
    // The configured delay applies to a Control request with state "Start". It is slept through
    // without the lock, so other requests, such as the matching "Stop", can be served meanwhile.
    if (control && data.isObject() && data["state"].isString() && data["state"].asString() == "Start") {
        int delay_ms = 0;
        {
            std::lock_guard<std::mutex> lk(f.mu);
            delay_ms = f.http_ptz_start_delay_ms;
        }
        if (delay_ms > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
    }
    // Read after the delay, so that a lens movement is timed from when the command takes effect.
    // From the next line the lock is held until return, as lenses are used by reference.
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard<std::mutex> lk(f.mu);
    // "isctl" is present just when the lens is at rest; a moving lens reports its positions
    // without it.
    auto positions = [&](const Features::Impl::Lens& lens, bool idle) {
        Json::Value d(Json::objectValue);
        d["zoom_slider"] = lens.zoom;
        d["focus_slider"] = lens.focus;
        if (idle)
            d["isctl"] = true;
        return ok + json_text(d) + "}";
    };
    if (progress) {
        // Progress names no channel, so it reports the lens that the latest moving command used.
        // Before any such command, looking it up creates a lens with default values.
        const Features::Impl::Lens& lens = f.lenses[f.last_lens];
        const bool busy = now < lens.idle_at;
        f.lens_polls.push_back(busy);
        return HttpFeatureAnswer{200, positions(lens, !busy)};
    }
    // A missing or non-text channel becomes empty text, which does not fit the CH pattern and so
    // normally ends in the refusal below.
    const std::string channel = data.isObject() && data["channel"].isString() ? data["channel"].asString() : "";
    if (channel_of(f.cfg, channel) < 0)
        return HttpFeatureAnswer{200, "{\"version\":\"1.0\",\"result\":\"failed\",\"error_code\":\"invalid_channel\"}"};
    Features::Impl::Lens& lens = f.lenses[channel];
    if (!control) {
        // A lens still moving has no position to tell yet.
        if (now < lens.idle_at)
            return HttpFeatureAnswer{200, ok + "{}}"};
        return HttpFeatureAnswer{200, positions(lens, true)};
    }
    Features::HttpPtzCommand c;
    c.channel = channel;
    c.cmd = data["cmd"].isString() ? data["cmd"].asString() : "";
    c.state = data["state"].isString() ? data["state"].asString() : "";
    c.utc_cmd = data["utc_cmd"].isString() ? data["utc_cmd"].asString() : "";
    // Recorded before it is carried out, so "Start" and unknown commands are kept too, although
    // neither changes a lens.
    f.http_ptz_commands.push_back(c);
    std::fprintf(stderr, "http ptz %s %s %s\n", c.cmd.empty() ? c.utc_cmd.c_str() : c.cmd.c_str(), c.state.c_str(),
                 c.channel.c_str());
    // Keeps positions within 0 to 100, the slider limits that the range answer announces.
    auto clamp = [](int v) { return std::max(0, std::min(100, v)); };
    bool moves = true;
    if (c.cmd == "Ptz_Btn_Default") {
        lens.zoom = lens.focus = 50;
    } else if (c.cmd == "Ptz_Btn_AutoFocus") {
        // Focus is derived from zoom, so the result is repeatable: zoom 50 gives focus 40, and
        // zoom 5 gives -5, raised to 0.
        lens.focus = clamp(lens.zoom - 10);
    } else if (c.cmd == "Ptz_Zoom_Position") {
        // Without a whole number in "zoom_slider" the lens stays where it is, yet the command
        // still counts as a movement.
        lens.zoom = clamp(int_of(data["zoom_slider"], lens.zoom));
    } else if (c.cmd == "Ptz_Focus_Position") {
        lens.focus = clamp(int_of(data["focus_slider"], lens.focus));
    } else if ((c.cmd == "Ptz_Cmd_ZoomAdd" || c.cmd == "Ptz_Cmd_ZoomMinus") && c.state == "Stop") {
        const int step = int_of(data["zoom_step"], 1);
        lens.zoom = clamp(lens.zoom + (c.cmd == "Ptz_Cmd_ZoomAdd" ? step : -step));
    } else if ((c.cmd == "Ptz_Cmd_FocusAdd" || c.cmd == "Ptz_Cmd_FocusMinus") && c.state == "Stop") {
        const int step = int_of(data["focus_step"], 1);
        lens.focus = clamp(lens.focus + (c.cmd == "Ptz_Cmd_FocusAdd" ? step : -step));
    } else {
        moves = false;
    }
    if (moves) {
        // The new position is stored at once and just its arrival is simulated: until idle_at, Get
        // answers with empty data and Progress without "isctl".
        lens.idle_at = now + std::chrono::milliseconds(f.lens_move_ms);
        f.last_lens = channel;
    }
    return HttpFeatureAnswer{200, ok + "{}}"};
}

} // namespace zt_devsim
