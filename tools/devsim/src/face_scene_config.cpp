// The scene configuration of the AI recorder, from the device's view: field
// descriptions (Config/Range), the stored values (Config/Get) and their
// replacement by the client's Config/Set.
#include "face_scene_impl.h"

#include "face_api_impl.h"
#include "json_text.h"
#include "zt_devsim/face_scene.h"

namespace zt_devsim {

namespace {

// Builds the stored scene configuration, describes its fields and lets a client replace it. The
// three outer functions first call ensure, which fills in the defaults once, so they work in
// whichever order they are called. The channel and group records are kept as plain JSON in
// SceneState, while the board settings are ordinary fields that join them only in the reply. A
// replacement is not compared with the described ranges. Nothing here locks; the callers hold the
// API mutex.
constexpr int kConfigChannels = 12;
constexpr int kConfigGroups = 11;

Json::Value texts(std::initializer_list<const char*> list)
{
    Json::Value a(Json::arrayValue);
    for (const char* t : list)
        a.append(t);
    return a;
}

// Ten names in all: the two local outputs, then CH1 to CH8.
Json::Value outputs()
{
    Json::Value a = texts({"Local->1", "Local->2"});
    for (int c = 1; c <= 8; ++c)
        a.append("CH" + std::to_string(c));
    return a;
}

// Without items the key is left out altogether rather than sent as null.
Json::Value described(const char* type, Json::Value items = Json::Value())
{
    Json::Value d(Json::objectValue);
    d["type"] = type;
    if (!items.isNull())
        d["items"] = items;
    return d;
}

Json::Value number(int min, int max)
{
    Json::Value d = described("int");
    d["min"] = min;
    d["max"] = max;
    return d;
}

// Two levels: the outer type says array, and its items describe one element, a string out of the
// output names.
Json::Value output_field()
{
    Json::Value inner(Json::objectValue);
    inner["type"] = "string";
    inner["items"] = outputs();
    return described("array", inner);
}

// Some stored values lie outside what scene_config_range describes: capacity 70000 on CH7 against
// a maximum of 65535, buzzer "30" on CH2, latch time "5" on CH3 and alarm type "motion" on Group3.
// A client that reads both must cope with that.
void build(SceneState& s)
{
    s.config_channels = Json::Value(Json::objectValue);
    s.config_groups = Json::Value(Json::objectValue);
    for (int c = 1; c <= kConfigChannels; ++c) {
        Json::Value o(Json::objectValue);
        // Channels 1 and 2 are in the first group, 3 in the second; 4 and 12
        // count on their own; the rest are free.
        o["channel_group"] = c <= 2 ? 0 : c == 3 ? 1 : -1;
        o["channel_switch"] = c == 4 || c == 12;
        o["chn_set_enable"] = c != 11;
        o["channel_capacity"] = c == 7 ? 70000 : 20;
        // CH5 has no chn_buzzer key at all, although the range describes one for it.
        if (c != 5)
            o["chn_buzzer"] = c == 2 ? "30" : "10";
        o["chn_latch_time"] = c == 3 ? "5" : "20";
        o["chn_alarm_out"] = c == 1 ? texts({"Local->1"}) : Json::Value(Json::arrayValue);
        s.config_channels["CH" + std::to_string(c)] = o;
    }
    for (int g = 1; g <= kConfigGroups; ++g) {
        Json::Value o(Json::objectValue);
        o["group_switch"] = g <= 2;
        o["group_capacity"] = g == 1 ? 40 : g == 2 ? 3 : 10;
        o["start_time"] = "08:00:00";
        o["end_time"] = g == 2 ? "18:30:00" : "20:00:00";
        o["alarm_type"] = g == 2 ? "Vehicle" : g == 3 ? "motion" : "Person";
        o["grp_buzzer"] = g == 4 ? "15" : "0";
        o["grp_latch_time"] = "10";
        o["grp_alarm_out"] = g == 1 ? texts({"Local->2", "CH3"}) : Json::Value(Json::arrayValue);
        s.config_groups["Group" + std::to_string(g)] = o;
    }
}

// Null means never built. scene_config_set stores only objects, and even an empty object is not
// null, so the defaults do not come back over a client's values.
void ensure(SceneState& s)
{
    if (s.config_channels.isNull())
        build(s);
}

} // namespace

Json::Value scene_config_range(SceneState& s)
{
    ensure(s);
    Json::Value d(Json::objectValue);
    Json::Value chs(Json::objectValue), grps(Json::objectValue);
    // The keys come from the stored records, so after a Config/Set the range describes exactly the
    // channels and groups the client sent.
    for (const std::string& key : s.config_channels.getMemberNames()) {
        Json::Value f(Json::objectValue);
        f["channel_switch"] = described("bool");
        // Group numbers count from 0 here, giving -1 to 10, while the record names run from Group1
        // to Group11; -1 stands for no group.
        f["channel_group"] = number(-1, kConfigGroups - 1);
        f["channel_capacity"] = number(1, 65535);
        f["chn_set_enable"] = described("bool");
        f["chn_buzzer"] = described("string", texts({"0", "10", "20", "40", "60"}));
        f["chn_latch_time"] = described("string", texts({"10", "20", "40", "60"}));
        f["chn_alarm_out"] = output_field();
        chs[key]["items"] = f;
    }
    for (const std::string& key : s.config_groups.getMemberNames()) {
        Json::Value f(Json::objectValue);
        f["group_switch"] = described("bool");
        f["group_capacity"] = number(1, 65535);
        f["start_time"] = described("time");
        f["end_time"] = described("time");
        // The last group counts persons only.
        f["alarm_type"] = described("string", key == "Group" + std::to_string(kConfigGroups)
                                                  ? texts({"Person"})
                                                  : texts({"Person", "Vehicle"}));
        f["grp_buzzer"] = described("string", texts({"0", "10", "20", "40", "60"}));
        f["grp_latch_time"] = described("string", texts({"10", "20", "40", "60"}));
        f["grp_alarm_out"] = output_field();
        grps[key]["items"] = f;
    }
    d["channel_info"]["items"] = chs;
    d["group_info"]["items"] = grps;
    return d;
}

Json::Value scene_config_get(SceneState& s)
{
    ensure(s);
    Json::Value d(Json::objectValue);
    d["adSwitch"] = s.board;
    d["ad_displayMode"] = s.board_stretched;
    d["ad_seqTime"] = s.board_seconds;
    d["channel_info"] = s.config_channels;
    d["group_info"] = s.config_groups;
    return d;
}

// Both record sets are required and replace the old ones whole: a channel or field the client
// leaves out is gone afterwards, not merged.
bool scene_config_set(SceneState& s, const Json::Value& data)
{
    ensure(s);
    // Checked before anything is stored, so a refused request changes no value. The object test
    // comes first because looking up a key in a string or number would throw.
    if (!data.isObject() || !data["channel_info"].isObject() || !data["group_info"].isObject())
        return false;
    s.config_channels = data["channel_info"];
    s.config_groups = data["group_info"];
    // The board settings are optional; one that is absent or of another type keeps its value.
    if (data["adSwitch"].isBool())
        s.board = data["adSwitch"].asBool();
    if (data["ad_displayMode"].isBool())
        s.board_stretched = data["ad_displayMode"].asBool();
    if (data["ad_seqTime"].isIntegral())
        s.board_seconds = data["ad_seqTime"].asInt();
    return true;
}

} // namespace zt_devsim
