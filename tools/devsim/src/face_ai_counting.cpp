/*
 * Builds the JSON for the three counting functions and clears the counters of a simulated scene.
 * For a function and a 1-based channel, counting_range() gives the limits and counting_first() the
 * starting values; both end in a rule_info with the single rule rule_number1. Limits wrap each
 * level in an "items" object, while settings name their members directly, so a field added to one
 * usually needs its match in the other. These two keep no state, and only counting_reset_scene()
 * works on shared state, under the lock of the face API.
 */
#include "face_ai_counting.h"

#include "face_api_impl.h"
#include "face_scene_impl.h"
#include "json_text.h"

#include <fstream>

#include <initializer_list>

namespace zt_devsim {

namespace {

// Choices go out as an object with one "items" array, in the order given here.
Json::Value words(std::initializer_list<const char*> items)
{
    Json::Value a(Json::arrayValue);
    for (const char* s : items)
        a.append(s);
    Json::Value o(Json::objectValue);
    o["items"] = a;
    return o;
}

Json::Value span(int lo, int hi)
{
    Json::Value o(Json::objectValue);
    o["min"] = lo;
    o["max"] = hi;
    return o;
}

// Corner or end extents; a non-positive extent gives no "max" at all.
Json::Value points(int n, int extent)
{
    // With n = 2 and extent 1000 this gives x1, y1, x2 and y2, each with min 0 and max 1000. With
    // extent 0 the same four keys have only their min.
    Json::Value items(Json::objectValue);
    for (int i = 1; i <= n; ++i) {
        for (const char* axis : {"x", "y"}) {
            Json::Value o(Json::objectValue);
            o["min"] = 0;
            if (extent > 0)
                o["max"] = extent;
            items[axis + std::to_string(i)] = o;
        }
    }
    Json::Value o(Json::objectValue);
    o["items"] = items;
    return o;
}

// The result is items, then rule_number1, then items, then the rule itself.
Json::Value wrap_rule(const Json::Value& rule)
{
    Json::Value first(Json::objectValue);
    first["items"] = rule;
    Json::Value numbers(Json::objectValue);
    numbers["rule_number1"] = first;
    Json::Value o(Json::objectValue);
    o["items"] = numbers;
    return o;
}

Json::Value rect(std::initializer_list<int> v)
{
    Json::Value r(Json::objectValue);
    int i = 0;
    for (int x : v) {
        // Values are taken as x and y in turn: index 0 is x1, index 1 is y1, index 2 is x2, so
        // eight values end with y4.
        r[(i % 2 ? "y" : "x") + std::to_string(i / 2 + 1)] = x;
        ++i;
    }
    return r;
}

Json::Value line(int x1, int y1, int x2, int y2)
{
    Json::Value l(Json::objectValue);
    l["x1"] = x1;
    l["y1"] = y1;
    l["x2"] = x2;
    l["y2"] = y2;
    return l;
}

} // namespace

bool counting_function(const std::string& fn)
{
    return fn == "PVD" || fn == "CrossCount" || fn == "HeatMap";
}

// PVD and HeatMap get the same limits on each channel; c matters only in the last branch. That
// branch takes any other name as CrossCount, so callers ask counting_function() first.
Json::Value counting_range(const std::string& fn, int c)
{
    Json::Value k(Json::objectValue);
    k["switch"] = Json::Value(Json::objectValue);
    Json::Value rule(Json::objectValue);
    if (fn == "PVD") {
        k["sensitivity"] = span(1, 100);
        k["iva_lines"] = Json::Value(Json::objectValue);
        k["snap_mode"] = words({"Default", "RealTimeMode", "IntervalMode"});
        k["snap_num"] = words({"1", "2", "3", "Unlimited"});
        k["snap_frequency"] = span(1, 10);
        k["min_pixel"] = span(32, 1080);
        k["max_pixel"] = span(32, 1080);
        k["detection_type"] = words({"Off", "Pedestrian", "Vehicle", "Pedestrian & Vehicle"});
        k["detection_mode"] = words({"StaticMode", "MotionMode"});
        rule["detection_range"] = words({"FullScreen", "Customize"});
        rule["rule_rect"] = points(4, 1000);
    } else if (fn == "HeatMap") {
        rule["rule_switch"] = Json::Value(Json::objectValue);
        rule["rule_rect"] = points(4, 1000);
    } else {
        k["iva_lines"] = Json::Value(Json::objectValue);
        k["reset_count"] = Json::Value(Json::objectValue);
        k["type"] = words({"Person", "Vehicle", "Motion"});
        Json::Value sens(Json::arrayValue);
        for (int s = 1; s <= 5; ++s)
            sens.append(s);
        // Counting lists its sensitivities one by one, 1 to 5, where PVD gives a span of 1 to 100.
        k["sensitivity"]["items"] = sens;
        k["alarm_num"] = span(1, 100);
        k["start_time"] = Json::Value(Json::objectValue);
        k["end_time"] = Json::Value(Json::objectValue);
        rule["rule_switch"] = Json::Value(Json::objectValue);
        rule["rule_type"] = words({"A->B", "B->A"});
        // Channel 2 places its line on a finer grid; channel 3 gives none.
        const int area = c == 3 ? 0 : 1000;
        rule["rule_rect"] = points(4, area);
        // Channel 2's line may go up to 2000 while its area ends at 1000. On channel 3 the area is
        // 0, so points() leaves out max for both.
        rule["rule_line"] = points(2, c == 2 ? 2000 : area);
    }
    k["rule_info"] = wrap_rule(rule);
    Json::Value o(Json::objectValue);
    o["items"] = k;
    return o;
}

// The values mostly fit counting_range(), but channel 2's "Bicycle" is not among the types listed
// there.
Json::Value counting_first(const std::string& fn, int c)
{
    Json::Value v(Json::objectValue);
    Json::Value rule(Json::objectValue);
    // All corners at zero stand until a channel below has a drawn area.
    rule["rule_rect"] = rect({0, 0, 0, 0, 0, 0, 0, 0});
    if (fn == "PVD") {
        v["switch"] = c == 3;
        v["sensitivity"] = 50;
        v["iva_lines"] = false;
        v["snap_mode"] = c == 3 ? "IntervalMode" : "RealTimeMode";
        // Text, not a number, because the choices also hold "Unlimited".
        v["snap_num"] = "2";
        v["snap_frequency"] = 3;
        v["min_pixel"] = 64;
        v["max_pixel"] = 640;
        v["detection_type"] = "Pedestrian & Vehicle";
        v["detection_mode"] = "MotionMode";
        rule["detection_range"] = "Customize";
        if (c == 3)
            rule["rule_rect"] = rect({250, 200, 750, 250, 700, 800, 200, 750});
    } else if (fn == "HeatMap") {
        v["switch"] = c == 2;
        rule["rule_switch"] = c == 2;
        if (c == 2)
            rule["rule_rect"] = rect({150, 150, 850, 150, 850, 850, 150, 850});
    } else {
        v["switch"] = c <= 2;
        v["iva_lines"] = c == 1;
        v["reset_count"] = false;
        // Channel 2 counts a kind of a newer firmware.
        v["type"] = c == 2 ? "Bicycle" : "Person";
        v["sensitivity"] = 3;
        v["alarm_num"] = 20;
        v["start_time"] = "00:00:00";
        v["end_time"] = "23:59:59";
        rule["rule_switch"] = c <= 2;
        rule["rule_type"] = "A->B";
        rule["rule_line"] = line(0, 0, 0, 0);
        if (c == 1) {
            rule["rule_line"] = line(200, 500, 800, 500);
            rule["rule_rect"] = rect({725, 575, 275, 575, 275, 425, 725, 425});
        } else if (c == 2) {
            // On the line's 2000 grid y 600 is 300 on the area's 1000 grid, midway between the
            // area's 225 and 375. Changing either grid moves the line out of its area.
            rule["rule_line"] = line(400, 600, 1600, 600);
            rule["rule_rect"] = rect({725, 375, 275, 375, 275, 225, 725, 225});
        }
    }
    Json::Value numbers(Json::objectValue);
    numbers["rule_number1"] = rule;
    v["rule_info"] = numbers;
    return v;
}

void counting_reset_scene(FaceApi::Impl& api, int channel)
{
    // Held until the log line is written, so two resets cannot mix their lines.
    std::lock_guard<std::mutex> lk(api.mu);
    int enter = 0, exit = 0, before = 0;
    // With no scene, or a channel outside 1 to the scene's size, nothing is cleared, but a log
    // line with zeros is still written.
    if (api.scene && channel >= 1 && channel <= int(api.scene->channels.size())) {
        SceneCounter& c = api.scene->channels[size_t(channel - 1)];
        // Taken before the counters are cleared, since the log reports it: 7 in and 5 out give 12.
        before = c.enter + c.exit;
        c.enter = c.exit = 0;
        c.hours = {};
        // Read back after the clearing, so the log shows what the counters hold now.
        enter = c.enter;
        exit = c.exit;
    }
    // The request log tells what the device did with the reset.
    if (!api.log_file.empty()) {
        Json::Value line(Json::objectValue);
        line["event"] = "reset_count";
        line["channel"] = channel;
        line["enter"] = enter;
        line["exit"] = exit;
        line["counted_before"] = before;
        std::ofstream out(api.log_file, std::ios::app);
        out << json_text(line) << "\n";
    }
}

} // namespace zt_devsim
