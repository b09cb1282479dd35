// The AI recorder's people-counting statistics and group maps, from the
// device's side: bucket counts per report kind, the same figures whichever
// kind sums them, today from the live hours, the maps' Set stored as sent.
#include "face_scene_impl.h"
#include "face_scene_stats.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

Json::Value ask(const char* kind, const char* date, std::initializer_list<int> channels, std::initializer_list<int> groups)
{
    Json::Value d(Json::objectValue);
    d["ReportType"] = kind;
    d["Date"] = date;
    d["Channels"] = Json::Value(Json::arrayValue);
    for (int c : channels)
        d["Channels"].append(c);
    d["Groups"] = Json::Value(Json::arrayValue);
    for (int g : groups)
        d["Groups"].append(g);
    return d;
}

int sum(const Json::Value& num, const char* key)
{
    int s = 0;
    for (const Json::Value& b : num)
        s += b[key].asInt();
    return s;
}

std::string today()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

} // namespace

TEST(DevsimScene, StatisticsBucketsAgreeAcrossKinds)
{
    zt_devsim::SceneState s;
    s.configure(3, 2);
    struct Case {
        const char* kind;
        const char* date;
        unsigned buckets;
    };
    const Case cases[] = {{"Day", "2024-02-10", 24}, {"Week", "2024-02-14", 7}, {"Month", "2024-02-10", 29},
                          {"Month", "2023-02-10", 28}, {"Year", "2024-02-10", 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.date);
        Json::Value out(Json::objectValue);
        zt_devsim::scene_statistics(s, ask(c.kind, c.date, {0, 2, 9}, {1, 5}), out);
        ASSERT_EQ(out["data"]["Channels"].size(), 2u); // channel 9 is not the scene's
        ASSERT_EQ(out["data"]["Groups"].size(), 1u);
        EXPECT_EQ(out["data"]["Channels"][1]["ChnId"].asInt(), 2);
        EXPECT_EQ(out["data"]["Channels"][0]["Num"].size(), c.buckets);
    }
    // The day 2024-02-14 (a Wednesday) is the third bucket of its week, the
    // fourteenth of its month, and in February's bucket of the year.
    auto num = [&](const char* kind, const char* date) {
        Json::Value out(Json::objectValue);
        zt_devsim::scene_statistics(s, ask(kind, date, {1}, {0}), out);
        return out["data"]["Channels"][0]["Num"];
    };
    const Json::Value day = num("Day", "2024-02-14");
    EXPECT_GT(sum(day, "EnterCnt"), 0);
    EXPECT_EQ(sum(day, "EnterCnt"), sum(day, "ExitCnt")); // all gone by the night
    EXPECT_EQ(num("Week", "2024-02-18")[2]["EnterCnt"].asInt(), sum(day, "EnterCnt"));
    EXPECT_EQ(num("Month", "2024-02-01")[13]["EnterCnt"].asInt(), sum(day, "EnterCnt"));
    EXPECT_EQ(num("Year", "2024-12-31")[1]["EnterCnt"].asInt(), sum(num("Month", "2024-02-29"), "EnterCnt"));
    EXPECT_EQ(num("Day", "2024-02-14"), day); // fixed per channel and date
    EXPECT_NE(num("Day", "2024-02-15"), day);
    // Days to come count nothing; today is the live hours.
    EXPECT_EQ(sum(num("Year", "2999-01-01"), "EnterCnt"), 0);
    s.channels[1].hours[3] = {4, 1};
    const Json::Value now = num("Day", today().c_str());
    EXPECT_EQ(now[3]["EnterCnt"].asInt(), 4);
    EXPECT_EQ(now[3]["StayCnt"].asInt(), 3);
    EXPECT_EQ(sum(now, "EnterCnt"), 4);
    // A group sums its members.
    Json::Value out(Json::objectValue);
    zt_devsim::scene_statistics(s, ask("Month", "2024-02-01", {0, 1, 2}, {0}), out);
    int members = 0;
    for (const Json::Value& c : out["data"]["Channels"])
        members += sum(c["Num"], "EnterCnt");
    EXPECT_EQ(sum(out["data"]["Groups"][0]["Num"], "EnterCnt"), members);
    // Refused: a date that is none, a kind that is none.
    for (const Json::Value& bad : {ask("Month", "2024-02-30", {0}, {}), ask("Hour", "2024-02-01", {0}, {})}) {
        Json::Value no(Json::objectValue);
        zt_devsim::scene_statistics(s, bad, no);
        EXPECT_EQ(no["result"].asString(), "failed");
    }
}

TEST(DevsimScene, MapsStartWithTheGroupsCamerasAndKeepWhatASetSends)
{
    zt_devsim::SceneState s;
    s.configure(3, 2);
    Json::Value get(Json::objectValue);
    get["GroupId"] = 0;
    Json::Value map(Json::objectValue);
    ASSERT_TRUE(zt_devsim::scene_map_get(s, get, map));
    EXPECT_EQ(map["RefWidth"].asInt(), 1920);
    ASSERT_EQ(map["CamPos"].size(), 4u); // three members and one camera that counts nothing
    EXPECT_EQ(map["CamPos"][3]["ChnId"].asInt(), 3);
    const std::string picture = map["MapImage"].asString();
    EXPECT_EQ(picture.rfind("iVBORw0KGgo", 0), 0u); // a PNG
    get["GroupId"] = 7;
    Json::Value none(Json::objectValue);
    EXPECT_FALSE(zt_devsim::scene_map_get(s, get, none));

    Json::Value set(Json::objectValue);
    set["GroupId"] = 0;
    set["RefWidth"] = 640;
    set["RefHeight"] = 360;
    Json::Value cam(Json::objectValue);
    cam["ChnId"] = 1;
    cam["XPos"] = 103.125;
    cam["YPos"] = 20;
    set["CamPos"].append(cam);
    ASSERT_TRUE(zt_devsim::scene_map_set(s, set));
    get["GroupId"] = 0;
    Json::Value again(Json::objectValue);
    ASSERT_TRUE(zt_devsim::scene_map_get(s, get, again));
    EXPECT_EQ(again["RefWidth"].asInt(), 640);
    EXPECT_EQ(again["CamPos"].size(), 1u);
    EXPECT_DOUBLE_EQ(again["CamPos"][0]["XPos"].asDouble(), 103.125); // as received
    EXPECT_EQ(again["MapImage"].asString(), picture);                  // no picture sent: kept
    set["MapImage"] = "Qk0=";
    ASSERT_TRUE(zt_devsim::scene_map_set(s, set));
    Json::Value last(Json::objectValue);
    zt_devsim::scene_map_get(s, get, last);
    EXPECT_EQ(last["MapImage"].asString(), "Qk0=");
}

// A day is sent as 24 wall-clock hours, or as its elapsed hours in the
// device's zone (23 or 25 where the clocks change, 24 elsewhere, as under
// a zone without daylight saving): the same visitors either way.
TEST(DevsimScene, ADayAsWallClockOrElapsedHours)
{
    zt_devsim::SceneState s;
    s.configure(2, 1);
    auto elapsedHours = [](int y, int m, int d) {
        std::tm a{}, b{};
        a.tm_year = b.tm_year = y - 1900;
        a.tm_mon = b.tm_mon = m - 1;
        a.tm_mday = d;
        b.tm_mday = d + 1;
        a.tm_isdst = b.tm_isdst = -1;
        return int((std::mktime(&b) - std::mktime(&a) + 1800) / 3600);
    };
    const struct {
        const char* date;
        int y, m, d;
    } days[] = {{"2026-03-29", 2026, 3, 29}, {"2026-10-25", 2026, 10, 25}, {"2026-04-05", 2026, 4, 5},
                {"2026-10-04", 2026, 10, 4}, {"2026-05-01", 2026, 5, 1}};
    for (const auto& day : days) {
        SCOPED_TRACE(day.date);
        Json::Value wall(Json::objectValue), elapsed(Json::objectValue), month(Json::objectValue);
        s.elapsed_hours = false;
        zt_devsim::scene_statistics(s, ask("Day", day.date, {0}, {0}), wall);
        zt_devsim::scene_statistics(s, ask("Month", day.date, {0}, {}), month);
        s.elapsed_hours = true;
        zt_devsim::scene_statistics(s, ask("Day", day.date, {0}, {0}), elapsed);
        const Json::Value& w = wall["data"]["Channels"][0]["Num"];
        const Json::Value& e = elapsed["data"]["Channels"][0]["Num"];
        EXPECT_EQ(w.size(), 24u);
        EXPECT_EQ(int(e.size()), elapsedHours(day.y, day.m, day.d));
        for (const char* key : {"EnterCnt", "ExitCnt"}) {
            EXPECT_GT(sum(w, key), 0);
            EXPECT_EQ(sum(w, key), sum(e, key)) << key;
            EXPECT_EQ(sum(w, key), month["data"]["Channels"][0]["Num"][day.d - 1][key].asInt()) << key;
        }
        EXPECT_EQ(sum(w, "EnterCnt"), sum(w, "ExitCnt")); // all gone by the night
        EXPECT_EQ(sum(wall["data"]["Groups"][0]["Num"], "EnterCnt"), sum(elapsed["data"]["Groups"][0]["Num"], "EnterCnt"));
    }
}
