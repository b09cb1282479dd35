// The parameter mappers through ZTOnvifQueryParam, ZTOnvifQueryParamEx and
// ZTOnvifSetParam against the simulated camera: records by offset, sets
// that change the camera's state, vendor extensions kept, and the login's
// clock, zone and users probe.
#include "device/CZTOnvifDevice.h"
#include "event/ZTAlarm.h"
#include "event_support.h"
#include "params/CZTParamMainStream.h"
#include "params/CZTParamMotion.h"
#include "params/CZTParamSystemTime.h"
#include "params/param_helpers.h"
#include "params/mappers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

using Bytes = std::vector<uint8_t>;

// Low byte first: 0x00 0x10 reads as 4096. The readers check no bounds, so the tests assert the
// record size before using them.
uint16_t u16(const Bytes& b, size_t o) { return static_cast<uint16_t>(b[o] | (b[o + 1] << 8)); }
// The top byte is widened first, since a value of 0x80 or more shifted by 24 would not fit a
// signed int.
uint32_t u32(const Bytes& b, size_t o) { return b[o] | (b[o + 1] << 8) | (b[o + 2] << 16) | (uint32_t(b[o + 3]) << 24); }
void put16(Bytes& b, size_t o, unsigned v)
{
    b[o] = static_cast<uint8_t>(v);
    b[o + 1] = static_cast<uint8_t>(v >> 8);
}
// Stops at the first zero byte or after n bytes, so a field filled to its end without a terminator
// is read correctly.
std::string text(const Bytes& b, size_t o, size_t n) { return std::string(reinterpret_cast<const char*>(&b[o]), strnlen(reinterpret_cast<const char*>(&b[o]), n)); }

// Collects what the query callbacks deliver. Each record is copied inside the callback, so the
// checks do not depend on how long the sender keeps its memory.
struct Got {
    std::vector<Bytes> items;
    size_t size = 0;
    static void on_list(void* item, void* user)
    {
        auto* g = static_cast<Got*>(user);
        uint32_t len;
        // The list callback is given no size, so the length comes from the first four bytes of the
        // record itself, such as 132 for type 570.
        std::memcpy(&len, item, 4);
        g->items.emplace_back(static_cast<uint8_t*>(item), static_cast<uint8_t*>(item) + len);
    }
    static void on_struct(void* rec, void* user, uint32_t size)
    {
        auto* g = static_cast<Got*>(user);
        g->items.emplace_back(static_cast<uint8_t*>(rec), static_cast<uint8_t*>(rec) + size);
        g->size = size;
    }
};

// A test calls start() to get a simulator and a logged-in session, then compares what query(),
// query_ex() and set() return with what state() and ops() say the camera received. The library and
// the zone are set up once for the suite, while the simulator, the reports and the handle belong
// to one test.
class Params : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // A scale of 20 turns a 5 s time-out into 0.25 s; the delays given to the simulator as
        // op_delay are real seconds and are chosen to fit. The environment is set before the
        // library starts.
        setenv("ZT_TIME_SCALE", "20", 1);
        setenv("TZ", "CST-8", 1); // this computer at UTC+8
        tzset();
        ZTOnvifInit();
    }
    static void TearDownTestSuite() { ZTOnvifRelease(); }

    void start(const std::string& cfg)
    {
        {
            // The session's callbacks fill the same reports, hence the lock. Clearing them keeps a
            // test that starts several sessions from counting the events or statuses of an earlier
            // one.
            std::lock_guard<std::mutex> l(rep.m);
            rep.items.clear();
            rep.statuses.clear();
        }
        // This also destroys the previous simulator, and the next line overwrites the handle, so a
        // test that calls start() again has to stop its session first.
        sim.reset(new OnvifSim(cfg));
        h = start_session(*sim, rep);
        ASSERT_NE(h, nullptr) << cfg;
    }
    void TearDown() override
    {
        // Tests that stop the session themselves pass &h as well; this check relies on the stop
        // having cleared the handle. Stopping comes before the members are destroyed, as the
        // session reports into rep.
        if (h)
            ZTOnvifConnectionStop(&h);
        if (sim) {
            // Covers just the last simulator. Tests that start more than one make the same check
            // at the end of each round.
            EXPECT_EQ(schema_failures(*sim), "");
        }
    }
    // A query through the list or struct callback; empty when it failed.
    Bytes query(uint32_t type, bool list = true, int* result = nullptr)
    {
        Got g;
        // Zero-initialised, so the callback that is not chosen below stays null.
        ZTNetQueryParamParam q{};
        q.type = type;
        q.user = &g;
        if (list)
            q.list_callback = &Got::on_list;
        else
            q.struct_callback = &Got::on_struct;
        int r = ZTOnvifQueryParam(h, &q);
        // Both 0 (no usable answer) and -1 (refused) give empty bytes, so a test that must tell
        // them apart passes a result pointer.
        if (result)
            *result = r;
        EXPECT_LE(g.items.size(), 1u);
        return r == 1 && !g.items.empty() ? g.items[0] : Bytes();
    }
    // The buffer's size is passed on as the record size, so the caller picks the record by
    // allocating exactly its length. Many tests prefill it with 0xEE to make bytes that were not
    // written stand out.
    int query_ex(uint32_t type, Bytes& buf, bool list = false)
    {
        ZTNetQueryParamParamEx q{};
        q.type = type;
        if (list) {
            q.list_buffer = buf.data();
            q.list_item_size = static_cast<uint32_t>(buf.size());
            q.list_capacity = 1;
        } else {
            q.struct_buffer = buf.data();
            q.struct_size = static_cast<uint32_t>(buf.size());
        }
        return ZTOnvifQueryParamEx(h, &q);
    }
    // Returns the library's result unchanged: 1 for done, 0 for failed or not sent, -1 for refused
    // by the camera. With several records, rec holds them back to back and count tells how many.
    // The record is not const, because a set may write results into it.
    int set(uint32_t type, Bytes& rec, bool list = true, uint32_t count = 1)
    {
        ZTNetSetParamParam s{};
        s.type = type;
        if (list) {
            s.list = rec.data();
            s.list_count = count;
        } else {
            s.record = rec.data();
        }
        return ZTOnvifSetParam(h, &s);
    }
    Json::Value state()
    {
        // An empty command object changes no setting; the reply carries the camera's present
        // state, of which the tests need the "params" part.
        Json::Value v;
        std::string out = sim_control(*sim, "{}", "/state");
        Json::CharReaderBuilder b;
        std::string err;
        std::istringstream is(out);
        Json::parseFromStream(b, is, &v, &err);
        return v["params"];
    }
    int ops(const char* op) { return count_ops(*sim, op); }

    std::unique_ptr<OnvifSim> sim;
    Reports rep;
    // The session handle. Some tests cast it to CZTOnvifDevice to take the profile that a mapper
    // of their own needs.
    void* h = nullptr;
};

} // namespace

// Follows one set of values through the record, the camera's XML, a second query and finally a
// mapper used without any record, so the later steps depend on the earlier sets.
TEST_F(Params, StreamEncoding)
{
    start(R"({"profiles": 2})");
    Bytes m = query(570);
    ASSERT_EQ(m.size(), 132u);
    // The resolution entries begin at offset 32 and take four bytes each, width then height, so 32
    // + 4 is entry 1. Byte 15 holds how many entries there are and byte 18 the index of the
    // current one.
    struct Field {
        size_t off, width;
        uint32_t want;
    } fields[] = {
        {0, 4, 132}, {8, 1, 1}, {10, 2, 4096}, {12, 1, 1}, {13, 1, 5}, {15, 1, 4}, {16, 1, 25}, {17, 1, 25},
        {18, 1, 0},  {20, 1, 1}, {21, 1, 30}, {24, 2, 1920}, {26, 2, 1080}, {28, 4, 0x3FFE00}, // codes 9..21
        {32 + 4, 2, 1280}, {32 + 6, 2, 720}, {119, 1, 0xB1}, {120, 1, 1},
    };
    for (const Field& f : fields) {
        uint32_t got = f.width == 1 ? m[f.off] : f.width == 2 ? u16(m, f.off) : u32(m, f.off);
        EXPECT_EQ(got, f.want) << "offset " << f.off;
    }
    Bytes s = query(571);
    ASSERT_EQ(s.size(), 132u);
    EXPECT_EQ(s[18], 2) << "704x576 is the third entry";

    // A set of the main stream: entry 1, quality 7, 15 fps, 2048 kbit/s, GOP 50, High.
    m[18] = 1;
    m[13] = 7;
    m[17] = 15;
    // 2048 is 0x0800, so both bytes change: 0x00 at offset 10 and 0x08 at 11.
    put16(m, 10, 2048);
    m[16] = 50;
    m[119] = 0xB3;
    ASSERT_EQ(set(570, m), 1);
    std::string vec = state()["vecs"]["vec_profile_1"].asString();
    // The session time-out, the vendor element and the multicast part were never edited in the
    // record. Finding them shows that the set changes the camera's own configuration and does not
    // build a new one.
    for (const char* want : {"<tt:Width>1280</tt:Width>", "<tt:Height>720</tt:Height>", "<tt:Quality>7</tt:Quality>",
                             "<tt:FrameRateLimit>15</tt:FrameRateLimit>", "<tt:BitrateLimit>2048</tt:BitrateLimit>",
                             "<tt:GovLength>50</tt:GovLength>", "<tt:H264Profile>High</tt:H264Profile>",
                             "<tt:SessionTimeout>PT60S</tt:SessionTimeout>", "kept</vnd:Tuning>", "<tt:Multicast>"})
        EXPECT_NE(vec.find(want), std::string::npos) << want << "\n" << vec;
    Bytes again = query(570);
    ASSERT_EQ(again.size(), 132u);
    EXPECT_EQ(again[18], 1);
    EXPECT_EQ(again[13], 7);
    EXPECT_EQ(again[16], 50);
    EXPECT_EQ(again[119], 0xB3);
    // The sub stream keeps its encoding and H.264 settings.
    s[16] = 99;
    // The record asks for GOP 99 and another profile byte. The set still succeeds, but the camera
    // must keep 25 and Main.
    s[119] = 0xB0;
    ASSERT_EQ(set(571, s), 1);
    std::string sub = state()["vecs"]["vec_profile_2"].asString();
    EXPECT_NE(sub.find("<tt:GovLength>25</tt:GovLength>"), std::string::npos) << sub;
    EXPECT_NE(sub.find("<tt:H264Profile>Main</tt:H264Profile>"), std::string::npos) << sub;
    // An entry index of 8 or more is refused before anything is sent.
    int sets = ops("SetVideoEncoderConfiguration");
    m[18] = 8;
    EXPECT_EQ(set(570, m), 0);
    EXPECT_EQ(ops("SetVideoEncoderConfiguration"), sets);

    // The preview's question: size and frame rate, no record.
    auto* dev = static_cast<CZTOnvifDevice*>(h);
    // Built and initialised by hand, with no session call in between, so that QueryParam can be
    // run without a parameter record.
    auto mapper = make_mapper(ParamKind::MainStream, 0, 0);
    mapper->init(dev->media_xaddr().empty() ? "" : "http://127.0.0.1:" + std::to_string(sim->port()) + "/onvif/media",
                 "127.0.0.1", sim->port(), "admin", "123456", dev->profile(0), false);
    // A null record only makes the mapper fetch and remember; GetParams then hands out the values,
    // here the 1280x720 at 15 fps that the main-stream set left behind.
    EXPECT_TRUE(mapper->QueryParam(nullptr));
    int w = 0, hh = 0, fps = 0;
    EXPECT_TRUE(mapper->GetParams(w, hh, fps));
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(hh, 720);
    EXPECT_EQ(fps, 15);
}

// Each case runs against its own simulator, whose encoder options alone differ, and checks the
// entry count, the bitrate mask and the current index.
TEST_F(Params, StreamOptionsTable)
{
    struct Case {
        const char* name;
        const char* options;
        int profiles;
        // The mask has one bit for each bitrate code: 0x1FFFFFFF is bits 0 to 28, 0x3FFE00 bits 9
        // to 21 and 0x3FFFFF bits 0 to 21. The count stops at 8, so twelve offered sizes still
        // give 8, in line with the refusal of index 8 in StreamEncoding.
        uint32_t num, mask;
        int index;
        bool ok;
    } cases[] = {
        {"32 to 3072", R"({"bitrate": [32, 3072]})", 1, 4, 0x1FFFFFFF, 0, true},
        {"twelve resolutions",
         R"({"resolutions": [[1920,1080],[1600,900],[1280,960],[1280,720],[1024,768],[960,540],[800,600],[704,576],[640,480],[640,360],[352,288],[320,240]]})",
         1, 8, 0x3FFE00, 0, true},
        {"current size not offered", R"({"resolutions": [[1280,720],[640,360]]})", 1, 2, 0x3FFE00, 0, true},
        {"value not in the table", R"({"bitrate": [100, 2048]})", 1, 4, 0x3FFFFF, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(std::string(R"({"profiles": )") + std::to_string(c.profiles) + R"(, "encoder_options": )" + c.options + "}");
        Bytes m = query(570);
        ASSERT_EQ(m.size(), c.ok ? 132u : 0u);
        EXPECT_EQ(m[15], c.num);
        EXPECT_EQ(u32(m, 28), c.mask);
        EXPECT_EQ(m[18], c.index);
        // The record shows index 0 both for a match on the first entry and for no match at all.
        // GetParams does tell them apart: it returns false and sets the width to 0, which is why w
        // starts at 1.
        if (std::string(c.name) == "current size not offered") {
            auto* dev = static_cast<CZTOnvifDevice*>(h);
            auto mapper = make_mapper(ParamKind::MainStream, 0, 0);
            mapper->init("http://127.0.0.1:" + std::to_string(sim->port()) + "/onvif/media", "127.0.0.1", sim->port(),
                         "admin", "123456", dev->profile(0), false);
            int w = 1, hh = 1, fps = 0;
            mapper->QueryParam(nullptr);
            EXPECT_FALSE(mapper->GetParams(w, hh, fps));
            EXPECT_EQ(w, 0);
        }
        // One profile: no sub stream.
        int r = -1;
        EXPECT_TRUE(query(571, true, &r).empty());
        // A stream that does not exist counts as a plain failure, not as a refusal by the camera,
        // which would be -1.
        EXPECT_EQ(r, 0);
        // Stop before the next round replaces the simulator, and look at its schema failures now,
        // while its records still exist.
        ZTOnvifConnectionStop(&h);
        EXPECT_EQ(schema_failures(*sim), "");
    }
}

// The query still delivers a full record when a part is missing; it is the set that gives up, and
// it does so before anything reaches the camera.
TEST_F(Params, EncoderConfigurationIncomplete)
{
    // Both are optional in the schema; a main-stream set needs them.
    for (const char* missing : {"H264", "RateControl"}) {
        SCOPED_TRACE(missing);
        start(std::string(R"({"profiles": 2, "vec_without": [")") + missing + "\"]}");
        Bytes m = query(570);
        ASSERT_EQ(m.size(), 132u);
        EXPECT_EQ(set(570, m), 0);
        EXPECT_EQ(ops("SetVideoEncoderConfiguration"), 0);
        // The sub stream needs no H.264 part.
        Bytes s = query(571);
        ASSERT_EQ(s.size(), 132u);
        // Without H264 the sub-stream set succeeds, since it leaves that part alone. Without
        // RateControl it fails as well, having nowhere to put frame rate and bitrate.
        EXPECT_EQ(set(571, s), std::string(missing) == "H264" ? 1 : 0);
        ZTOnvifConnectionStop(&h);
        EXPECT_EQ(schema_failures(*sim), "");
    }
}

TEST_F(Params, PreviewAsksWithShortTimeOuts)
{
    // Options answered after 0.5 s: past the preview's 5 s (0.25 s scaled),
    // within a page query's 30 s (1.5 s scaled).
    start(R"({"profiles": 1, "op_delay": {"GetVideoEncoderConfigurationOptions": 0.5}})");
    auto* dev = static_cast<CZTOnvifDevice*>(h);
    auto mapper = make_mapper(ParamKind::MainStream, 0, 0);
    mapper->init("http://127.0.0.1:" + std::to_string(sim->port()) + "/onvif/media", "127.0.0.1", sim->port(), "admin",
                 "123456", dev->profile(0), false);
    // A query that ran out of time leaves nothing behind, so GetParams has to fail too and not
    // report old or zero values as a success.
    EXPECT_FALSE(mapper->QueryParam(nullptr));
    int w = 0, hh = 0, fps = 0;
    EXPECT_FALSE(mapper->GetParams(w, hh, fps));
    // The same camera with the same delay answers the page query, which shows that the failure
    // above came from the shorter time-out alone.
    EXPECT_EQ(query(570).size(), 132u);
}

// The steps build on each other: the login's clock and zone, an event in local time, a manual set
// read back, two refused sets and last a change to NTP.
TEST_F(Params, ClockZoneAndNtp)
{
    // The login set the device clock from this computer (UTC+8) and read the zone back.
    start(R"({"tz": "EST5"})");
    // The clock is set once the login has read the camera's mode, just
    // after the online status.
    Json::Value st;
    // Polled, because start() may return before the login has written the clock. The text replaces
    // the EST5 that the camera began with.
    EXPECT_TRUE(wait_until([&] { st = state(); return st["tz"].asString() == "CST-08:00"; })) << st["tz"];
    EXPECT_LE(std::abs(st["clock_offset"].asInt()), 2);
    // The zone reached the subscription: event times are local. Events
    // raised before the pull point exists are the camera's to drop.
    ASSERT_TRUE(wait_until([&] { return ops("PullMessages") >= 1; }));
    sim_control(*sim, R"({"motion": true, "utc": "2024-03-01T10:20:30Z"})");
    ASSERT_TRUE(wait_until([&] { return rep.size() == 1; }));
    // 10:20:30 UTC is 18:20:30 at UTC+8.
    EXPECT_EQ(rep.copy()[0].motion.hour, 18);

    Bytes t(96, 0xEE);
    ASSERT_EQ(query_ex(524, t), 1);
    ZTNet_SysTemDateAndTime_s r;
    std::memcpy(&r, t.data(), 96);
    // The zone field has 16 bytes and may be full without a terminator, so its length is bounded.
    EXPECT_EQ(std::string(r.TimeZone, strnlen(r.TimeZone, 16)), "CST-08:00");
    EXPECT_EQ(r.DateTimeType, 0);
    EXPECT_EQ(r.HostMode, 0);
    EXPECT_EQ(std::string(r.NTPServer), "10.0.0.1");
    // Shifting by eight hours and splitting with gmtime_r gives the wall clock at UTC+8 without
    // using this process's own zone.
    std::time_t now = std::time(nullptr) + 8 * 3600;
    std::tm want{};
    gmtime_r(&now, &want);
    EXPECT_EQ(r.Year, uint32_t(want.tm_year + 1900));
    EXPECT_EQ(r.Hour, want.tm_hour) << "local time of the device";

    // Manual time from the record, read under the zone as the query reads it.
    std::memset(&r, 0, sizeof r);
    std::strcpy(r.TimeZone, "CST-8");
    r.SyncTime = 0;
    r.Year = 2024;
    r.Month = 3;
    r.Day = 1;
    r.Hour = 18;
    r.Minute = 0;
    r.Second = 30;
    // The checks take the structure as exactly 96 bytes; it is copied into a byte vector because
    // set() works on raw records.
    Bytes rec(reinterpret_cast<uint8_t*>(&r), reinterpret_cast<uint8_t*>(&r) + 96);
    ASSERT_EQ(set(524, rec, false), 1);
    st = state();
    // The zone is stored letter for letter as the record had it, not rewritten into the
    // "CST-08:00" form that the login uses.
    EXPECT_EQ(st["tz"].asString(), "CST-8") << "the zone went back changed";
    std::tm utc{};
    // Years count from 1900 and months from 0, so 124 and 2 mean March 2024. 18:00:30 at UTC+8 is
    // 10:00:30 UTC.
    utc.tm_year = 124;
    utc.tm_mon = 2;
    utc.tm_mday = 1;
    utc.tm_hour = 10;
    utc.tm_sec = 30;
    long expect = static_cast<long>(timegm(&utc) - std::time(nullptr));
    // clock_offset is the camera's clock minus this computer's in seconds, a large negative number
    // here. Three seconds allow for the time that passes between the set and this check.
    EXPECT_NEAR(st["clock_offset"].asDouble(), double(expect), 3.0);
    ASSERT_EQ(query_ex(524, t), 1);
    std::memcpy(&r, t.data(), 96);
    EXPECT_EQ(r.Year, 2024u);
    EXPECT_EQ(r.Month, 3);
    EXPECT_EQ(r.Hour, 18);
    EXPECT_EQ(r.Minute, 0);

    // A local time in a daylight-saving gap, and a SyncTime of 2: refused, nothing sent.
    int sets = ops("SetSystemDateAndTime");
    std::memset(&r, 0, sizeof r);
    // These 16 characters fill the field with no room for a terminator, so reading it as a C
    // string would run on into the next field. J90 is 31 March in every year, as the J form never
    // counts 29 February; the change is at 02:00 by default, which makes 02:30 a time that does
    // not exist.
    std::memcpy(r.TimeZone, "CET-1CES,J90,J99", 16); // 2024-03-31 02:00 skips to 03:00
    r.Year = 2024;
    r.Month = 3;
    r.Day = 31;
    r.Hour = 2;
    r.Minute = 30;
    std::memcpy(rec.data(), &r, 96);
    EXPECT_EQ(set(524, rec, false), 0);
    // Noon exists on that day, so the SyncTime of 2 is the only thing left to refuse.
    r.Hour = 12;
    r.SyncTime = 2;
    std::memcpy(rec.data(), &r, 96);
    EXPECT_EQ(set(524, rec, false), 0);
    EXPECT_EQ(ops("SetSystemDateAndTime"), sets);

    // NTP: no time or zone in the request, then SetNTP by name.
    std::memset(&r, 0, sizeof r);
    std::strcpy(r.TimeZone, "CST-8");
    r.DateTimeType = 1;
    // HostMode 2 marks the server as a name; the camera receives it as "DNS" together with the
    // text.
    r.HostMode = 2;
    std::strcpy(r.NTPServer, "pool.ntp.example");
    std::memcpy(rec.data(), &r, 96);
    ASSERT_EQ(set(524, rec, false), 1);
    st = state();
    EXPECT_EQ(st["date_time_type"].asString(), "NTP");
    EXPECT_EQ(st["ntp"][0].asString(), "DNS");
    EXPECT_EQ(st["ntp"][1].asString(), "pool.ntp.example");
    // The newest entry in the camera's list of clock changes; its element 3 says whether the
    // request carried a time.
    const Json::Value& last = st["changes"][st["changes"].size() - 1];
    EXPECT_FALSE(last[3].asBool()) << "a time went with an NTP set";
}

// The sign follows the POSIX way of writing zones, where places east of Greenwich are negative:
// UTC+8 is "-08:00" and EST5 is "+05:00". The letters come from the argument, not from the
// computer's zone, and an offset of zero gives an empty text.
TEST_F(Params, ZoneTextOfThisComputer)
{
    struct Case {
        const char* tz;
        const char* want;
    } cases[] = {{"CST-8", "CST-08:00"}, {"EST5", "CST+05:00"}, {"NST3:30", "CST+03:30"}, {"IST-5:30", "CST-05:30"},
                 {"UTC0", ""}};
    for (const Case& c : cases) {
        setenv("TZ", c.tz, 1);
        tzset();
        EXPECT_EQ(CZTParamSystemTime::local_zone_text("CST"), c.want) << c.tz;
    }
    // The zone belongs to the whole process, and the suite sets it only once, so the tests that
    // run after this one need it back.
    setenv("TZ", "CST-8", 1);
    tzset();
}

// The camera reports UTC only, so the hour in the record has to come from the UTC time and the
// zone.
TEST_F(Params, DeviceReplyWithoutLocalTime)
{
    start(R"({"local_time": false})");
    Bytes t(96, 0);
    ASSERT_EQ(query_ex(524, t), 1);
    ZTNet_SysTemDateAndTime_s r;
    std::memcpy(&r, t.data(), 96);
    std::time_t now = std::time(nullptr) + 8 * 3600;
    std::tm want{};
    gmtime_r(&now, &want);
    EXPECT_EQ(r.Hour, want.tm_hour) << "UTC turned into the zone's local time";
}

TEST_F(Params, UsersAndFirmware)
{
    start(R"({})");
    Bytes u(65, 0xEE);
    ASSERT_EQ(query_ex(505, u), 1);
    EXPECT_EQ(text(u, 0, 32), "admin");
    EXPECT_EQ(text(u, 32, 32), "123456");
    EXPECT_EQ(u[64], 1);
    ONVIF_PAGE_S pages;
    ASSERT_EQ(ZTOnvifGetDevPages(h, &pages), 1);
    EXPECT_EQ(pages.admin_login, 1) << "the users probe";

    // A user takes 65 bytes: name at 0, password at 32, level at 64. The second one follows
    // without padding, so its fields are at 65, 97 and 129. Level 1 becomes Administrator and 0
    // becomes User.
    Bytes two(130, 0);
    std::memcpy(&two[0], "admin", 5);
    std::memcpy(&two[32], "n3wpass", 7);
    two[64] = 1;
    std::memcpy(&two[65], "op", 2);
    std::memcpy(&two[97], "oppass", 6);
    two[129] = 0;
    ASSERT_EQ(set(505, two, true, 2), 1);
    Json::Value st = state();
    EXPECT_EQ(st["users"][1][1].asString(), "User");
    EXPECT_EQ(st["users"][0][1].asString(), "Administrator");
    Bytes none;
    // A count of 0 is refused even though the list pointer is valid.
    EXPECT_EQ(set(505, two, true, 0), 0);

    // Opening the firmware page starts nothing: the query answers an empty
    // record without asking the camera; only the set starts the upgrade and
    // learns where to upload.
    Bytes f = query(331);
    ASSERT_EQ(f.size(), 280u);
    // 0x18 0x01 is 280 with the low byte first, the record's own size; the other bytes must be
    // zero.
    EXPECT_EQ(f, [] { Bytes z(280, 0); z[0] = 0x18; z[1] = 0x01; return z; }());
    EXPECT_EQ(ops("StartFirmwareUpgrade"), 0);
    Bytes up(280, 0);
    up[0] = 0x18;
    up[1] = 0x01;
    ASSERT_EQ(set(331, up, false), 1);
    EXPECT_EQ(ops("StartFirmwareUpgrade"), 1);
    uint64_t delay, down;
    // The set answers through the caller's record: two 64-bit numbers at 8 and 16, then the upload
    // address from 24 to the end, 24 + 256 = 280.
    std::memcpy(&delay, &up[8], 8);
    std::memcpy(&down, &up[16], 8);
    EXPECT_EQ(delay, 5000u);
    EXPECT_EQ(down, 150000u);
    EXPECT_EQ(text(up, 24, 256), "http://127.0.0.1:" + std::to_string(sim->port()) + "/upload/firmware");
}

TEST_F(Params, UserNotOnTheDeviceAndRefusedUpgrade)
{
    // Logs in as a user that the camera's own list lacks, so the connection is made here with its
    // own parameters.
    sim.reset(new OnvifSim(R"({"user": "viewer", "password": "vpw", "users": [["admin", "Administrator"]],
                                "firmware_upgrade": false})"));
    ZTNetConnectionParam p{};
    p.address = "127.0.0.1";
    p.port = sim->port();
    p.user = "viewer";
    p.password = "vpw";
    Reports r2;
    p.user_data = &r2;
    p.status_callback_old = &Reports::on_status;
    h = ZTOnvifConnectionStart(&p);
    ASSERT_TRUE(wait_until([&] { return r2.online(); }));
    Bytes u(65, 0xEE);
    EXPECT_EQ(query_ex(505, u), 1);
    // The query reports success though it found no matching user, and the prefilled 0xEE shows
    // that it wrote nothing.
    EXPECT_EQ(u, Bytes(65, 0xEE)) << "the buffer changed";
    Bytes up(280, 0);
    up[0] = 0x18;
    up[1] = 0x01;
    EXPECT_EQ(set(331, up, false), -1) << "the camera refused the upgrade";
}

// A refusal is told from a silence: a SOAP fault, an HTTP refusal (4xx) or
// a missing service is -1; no answer in time or a server error without a
// fault (5xx) is 0; the next call starts clear.
TEST_F(Params, RefusalsAreToldFromSilence)
{
    struct Case {
        const char* name;
        const char* cfg;
        int type; // 502 query, 516 query ex
        int result;
    } cases[] = {
        {"answered", R"({})", 502, 1},
        {"not supported", R"({"refuse": ["GetDeviceInformation"]})", 502, -1},
        {"no analytics service", R"({"analytics": false})", 516, -1},
        {"too slow", R"({"op_delay": {"GetDeviceInformation": 4}})", 502, 0},
        {"HTTP 403 without a fault", R"({"http_error": {"GetDeviceInformation": 403}})", 502, -1},
        {"HTTP 500 without a fault", R"({"http_error": {"GetDeviceInformation": 500}})", 502, 0},
        {"HTTP 503 without a fault", R"({"http_error": {"GetDeviceInformation": 503}})", 502, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first round has no session yet. The last one is left for TearDown to stop.
        if (h)
            ZTOnvifConnectionStop(&h);
        start(c.cfg);
        if (c.type == 502) {
            int result = 7;
            // Type 502 goes through the struct callback and the rest of the table through
            // query_ex, so both ways are checked for passing on the -1.
            query(502, false, &result);
            EXPECT_EQ(result, c.result);
        } else {
            Bytes m(1024, 0);
            EXPECT_EQ(query_ex(516, m), c.result);
        }
        // What came before does not colour the next call's result.
        Bytes t(96, 0);
        // No case disturbs the date and time request, so this must succeed after a refusal as well
        // as after a time-out.
        EXPECT_EQ(query_ex(524, t), 1);
    }
}

// Checks the fixed offsets of the device record, then the two sets that need no data, and last
// that calls without an implementation stay off the network.
TEST_F(Params, DeviceInformationAndMaintenance)
{
    start(R"({})");
    Bytes i = query(502, false);
    ASSERT_EQ(i.size(), 620u);
    EXPECT_EQ(u32(i, 0), 620u);
    EXPECT_EQ(text(i, 4, 36), "Example Optics");
    EXPECT_EQ(text(i, 81, 36), "00-11-22-aa-bb-cc");
    EXPECT_EQ(text(i, 117, 36), "V5.6.1 build 230301");
    EXPECT_EQ(text(i, 153, 36), "HW-88");
    EXPECT_EQ(text(i, 225, 16), "127.0.0.1");
    EXPECT_EQ(u32(i, 252), uint32_t(sim->port()));
    EXPECT_EQ(text(i, 517, 32), "EO200-0123456789");

    // Restart (303) and soft factory reset (521) take nothing from the record; the four bytes only
    // provide a valid pointer.
    Bytes none(4, 0);
    ASSERT_EQ(set(303, none, false), 1);
    ASSERT_EQ(set(521, none, false), 1);
    Json::Value st = state();
    EXPECT_EQ(st["reboots"].asInt(), 1);
    EXPECT_EQ(st["factory"][0].asString(), "Soft");
    // The reboot mapper has no remote test: nothing is sent.
    size_t before = sim->requests().size();
    ZTNetRemoteTestParam t{};
    t.type = 303;
    EXPECT_EQ(ZTOnvifRemoteTest(h, &t), 0);
    // An operation a mapper does not override sends nothing either.
    auto mapper = make_mapper(ParamKind::Info, 0, 0);
    mapper->init("http://127.0.0.1:" + std::to_string(sim->port()) + "/onvif/device_service", "127.0.0.1", sim->port(),
                 "admin", "123456", Profile_info_s{}, false);
    ZTNetSetParamParam s{};
    EXPECT_FALSE(mapper->SetParam(&s));
    ZTNetQueryParamParamEx qx{};
    EXPECT_FALSE(mapper->QueryParamEx(&qx));
    int sent = 0;
    auto reqs = sim->requests();
    // The session stays connected meanwhile, so its clock reads and event polls are left out and
    // only other device requests count.
    for (size_t k = before; k < reqs.size(); ++k)
        if (reqs[k]["service"].asString() == "device" && reqs[k]["op"].asString() != "GetSystemDateAndTime" &&
            reqs[k]["op"].asString() != "PullMessages")
            ++sent;
    EXPECT_EQ(sent, 0);
}

TEST_F(Params, NetworkQueryTable)
{
    struct Case {
        const char* net;
        // A prefix of 20 fills two bytes and four bits of the third, hence 255.255.240.0. 32 is
        // still accepted, while 40 is more than an IPv4 address has and gives 255.255.0.0.
        uint8_t addr[4], mask[4];
        uint8_t fixed, dhcp;
    } cases[] = {
        {R"({"address": "192.168.1.10", "prefix": 20})", {192, 168, 1, 10}, {255, 255, 240, 0}, 1, 0},
        {R"({"address": "10.0.0.7", "prefix": 8})", {10, 0, 0, 7}, {255, 0, 0, 0}, 1, 0},
        {R"({"address": "172.16.5.9", "prefix": 32})", {172, 16, 5, 9}, {255, 255, 255, 255}, 1, 0},
        {R"({"address": "172.16.5.9", "prefix": 40})", {172, 16, 5, 9}, {255, 255, 0, 0}, 1, 0},
        {R"({"dhcp": true, "address": "192.168.3.50", "prefix": 24})", {192, 168, 3, 50}, {255, 255, 255, 0}, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.net);
        start(std::string(R"({"network": )") + c.net + "}");
        Bytes n(280, 0xEE);
        ASSERT_EQ(query_ex(511, n), 1);
        EXPECT_EQ(u32(n, 0), 280u);
        // Addresses are stored in the order they are written, 192 first, while the size and the
        // ports in the same record have their low byte first.
        EXPECT_EQ(Bytes(n.begin() + 4, n.begin() + 8), Bytes(c.addr, c.addr + 4));
        EXPECT_EQ(Bytes(n.begin() + 8, n.begin() + 12), Bytes(c.mask, c.mask + 4));
        EXPECT_EQ(Bytes(n.begin() + 12, n.begin() + 16), (Bytes{192, 168, 1, 1}));
        EXPECT_EQ(u32(n, 16), 554u);
        EXPECT_EQ(u32(n, 20), 80u);
        // Byte 24 (fixed address) and byte 268 (DHCP) are opposites: exactly one of them is 1 in
        // each case.
        EXPECT_EQ(n[24], c.fixed);
        EXPECT_EQ(Bytes(n.begin() + 28, n.begin() + 32), (Bytes{8, 8, 8, 8}));
        EXPECT_EQ(n[268], c.dhcp);
        ZTOnvifConnectionStop(&h);
        EXPECT_EQ(schema_failures(*sim), "");
    }
}

// Begins with a queried record and changes only some fields, so what it leaves alone, such as the
// RTSP port, must come through the set unharmed.
TEST_F(Params, NetworkSet)
{
    // RTSP listed first: the ports stay with their names.
    start(R"({"protocols": [["RTSP", 554], ["HTTP", 80], ["HTTPS", 443]], "reboot_needed": true})");
    Bytes n(280, 0);
    ASSERT_EQ(query_ex(511, n), 1);
    n[4] = 10; n[5] = 1; n[6] = 2; n[7] = 3;
    n[8] = 255; n[9] = 255; n[10] = 255; n[11] = 0;
    n[12] = 10; n[13] = 1; n[14] = 2; n[15] = 1;
    n[28] = 1; n[29] = 1; n[30] = 1; n[31] = 1;
    // 8080 is 0x1F90, low byte first.
    n[20] = 0x90; n[21] = 0x1F; // HTTP 8080
    ASSERT_EQ(set(511, n, false), 1);
    Json::Value st = state();
    EXPECT_EQ(st["net"]["address"].asString(), "10.1.2.3");
    EXPECT_EQ(st["net"]["prefix"].asInt(), 24);
    EXPECT_FALSE(st["net"]["dhcp"].asBool());
    EXPECT_EQ(st["net"]["gateway"].asString(), "10.1.2.1");
    EXPECT_EQ(st["net"]["dns"].asString(), "1.1.1.1");
    EXPECT_EQ(st["reboots"].asInt(), 1) << "the device asked for a reboot";
    ASSERT_EQ(st["protocols"].size(), 3u);
    // The camera's list has RTSP before HTTP, so a port written by position and not by name would
    // end up in the wrong entry.
    EXPECT_NE(st["protocols"][0].asString().find("<tt:Name>RTSP</tt:Name>"), std::string::npos);
    EXPECT_NE(st["protocols"][0].asString().find("<tt:Port>554</tt:Port>"), std::string::npos) << st["protocols"][0];
    EXPECT_NE(st["protocols"][1].asString().find("<tt:Port>8080</tt:Port>"), std::string::npos) << st["protocols"][1];
    EXPECT_NE(st["protocols"][2].asString().find("<tt:Port>443</tt:Port>"), std::string::npos);
    EXPECT_NE(st["protocols"][2].asString().find("kept</vnd:Tuning>"), std::string::npos) << "vendor extension lost";
    Bytes back(280, 0);
    ASSERT_EQ(query_ex(511, back), 1);
    EXPECT_EQ(u32(back, 20), 8080u);
    EXPECT_EQ(u32(back, 16), 554u);

    // Same ports: no SetNetworkProtocols. DHCP: neither gateway nor DNS.
    int protocols = ops("SetNetworkProtocols"), gateways = ops("SetNetworkDefaultGateway"), dns = ops("SetDNS");
    back[24] = 0;
    back[268] = 1;
    ASSERT_EQ(set(511, back, false), 1);
    EXPECT_EQ(ops("SetNetworkProtocols"), protocols);
    EXPECT_EQ(ops("SetNetworkDefaultGateway"), gateways);
    EXPECT_EQ(ops("SetDNS"), dns);
    EXPECT_TRUE(state()["net"]["dhcp"].asBool());
}

// Wide dynamic range and backlight compensation both start as ON, and sharpness has a maximum of
// 0, so one start covers the conflict between the modes and the scaling without a range.
TEST_F(Params, ImageControlAndColour)
{
    start(R"({"imaging": {"WideDynamicRange": "ON", "Backlight": "ON"}, "imaging_max": {"Sharpness": 0}})");
    Bytes ic = query(587);
    ASSERT_EQ(ic.size(), 104u);
    EXPECT_EQ(ic[8], 2);  // IR cut AUTO
    EXPECT_EQ(ic[14], 1); // backlight ON
    EXPECT_EQ(ic[18], 1); // WDR ON
    EXPECT_EQ(ic[21], 0); // white balance AUTO
    // No parameter type leads to the image-control set: the mapper itself.
    auto* dev = static_cast<CZTOnvifDevice*>(h);
    auto mapper = make_mapper(ParamKind::ImageControl, 0, 0);
    mapper->init("http://127.0.0.1:" + std::to_string(sim->port()) + "/onvif/imaging", "127.0.0.1", sim->port(),
                 "admin", "123456", dev->profile(0), false);
    // IR cut uses 0 for ON and 2 for AUTO, whereas white balance uses 0 for AUTO and 1 for MANUAL,
    // so the two codes cannot be swapped.
    ic[8] = 0;  // ON
    ic[21] = 1; // MANUAL
    ZTNetSetParamParam s{};
    // The type stays unset, since the call goes to the mapper directly and nothing has to be
    // looked up.
    s.list = ic.data();
    s.list_count = 1;
    ASSERT_TRUE(mapper->SetParam(&s));
    std::string img = state()["imaging"].asString();
    EXPECT_NE(img.find("<tt:BacklightCompensation><tt:Mode>OFF</tt:Mode>"), std::string::npos)
        << "wide dynamic range and backlight compensation together\n" << img;
    EXPECT_NE(img.find("<tt:IrCutFilter>ON</tt:IrCutFilter>"), std::string::npos) << img;
    EXPECT_NE(img.find("<tt:WhiteBalance><tt:Mode>MANUAL</tt:Mode>"), std::string::npos) << img;
    // The record was not edited for exposure; the value must survive from the settings the camera
    // had.
    EXPECT_NE(img.find("<tt:MaxExposureTime>40000</tt:MaxExposureTime>"), std::string::npos) << img;
    EXPECT_NE(img.find("kept</vnd:Tuning>"), std::string::npos) << "vendor extension lost\n" << img;

    // Colour: brightness 64 of 128 is 50 %; a maximum of 0 is never divided by.
    Bytes c = query(508);
    ASSERT_EQ(c.size(), 24u);
    EXPECT_EQ(c[9], 50);
    EXPECT_EQ(c[10], 50);
    EXPECT_EQ(c[11], 50);
    EXPECT_EQ(c[13], 0);
    // Percentages are scaled to the camera's range: 25 % of 128 is written as 32 and reads back as
    // 25. Sharpness has no usable range, so the 90 set below is dropped and the camera keeps 30.
    c[9] = 25;
    c[10] = 80;
    c[13] = 90;
    ASSERT_EQ(set(508, c), 1);
    img = state()["imaging"].asString();
    EXPECT_NE(img.find("<tt:Brightness>32</tt:Brightness>"), std::string::npos) << img;
    EXPECT_NE(img.find("<tt:Contrast>80</tt:Contrast>"), std::string::npos) << img;
    EXPECT_NE(img.find("<tt:Sharpness>30</tt:Sharpness>"), std::string::npos) << "written without a maximum\n" << img;
    EXPECT_NE(img.find("kept</vnd:Tuning>"), std::string::npos);
    c = query(508);
    EXPECT_EQ(c[9], 25);
}

// The record holds the grid as a bit mask and the sensitivity as a level, the camera as packed
// Base64 text and a number from 0 to 100; the test checks both conversions in both directions.
TEST_F(Params, MotionCells)
{
    start(R"({"sensitivity": 75, "cells": [22, 18]})");
    Bytes m(440, 0xEE);
    ASSERT_EQ(query_ex(516, m, true), 1);
    EXPECT_EQ(u32(m, 0), 440u);
    EXPECT_EQ(m[8], 2) << "75 is level 2";
    EXPECT_EQ(m[9], 1);
    EXPECT_EQ(m[52], 0);
    EXPECT_EQ(m[53], 0);
    // The camera's mask 0xFF 0x00 0x0F ... arrives with each byte's bits reversed.
    EXPECT_EQ(m[72], 0xFF);
    EXPECT_EQ(m[73], 0x00);
    EXPECT_EQ(m[74], 0xF0);
    EXPECT_EQ(m[72 + 49], 0x00) << "past the 50 bytes of a 22 x 18 grid";

    for (int i = 0; i < 200; ++i)
        m[72 + i] = 0;
    // Reversed bit by bit, 0x01 becomes 0x80 and 0x80 becomes 0x01, so the camera should get 0x80
    // 0x80 0x80 0x01. The grid of 22 x 18 is 396 cells, which need 50 bytes.
    m[72] = 0x01;
    m[73] = 0x01;
    m[74] = 0x01;
    m[75] = 0x80;
    m[52] = 22;
    m[53] = 18;
    // Levels run against the device's scale: 0 is the most sensitive and is written as 100.
    m[8] = 0;
    ASSERT_EQ(set(516, m, true), 1);
    Json::Value st = state();
    std::string rule = st["rule"].asString(), module = st["module"].asString();
    EXPECT_NE(module.find("Name=\"Sensitivity\" Value=\"100\""), std::string::npos) << module;
    EXPECT_NE(module.find("CellLayout"), std::string::npos) << "the element item was lost\n" << module;
    EXPECT_NE(rule.find("kept</vnd:Tuning>"), std::string::npos) << rule;
    size_t p = rule.find("Name=\"ActiveCells\" Value=\"");
    ASSERT_NE(p, std::string::npos) << rule;
    p += std::strlen("Name=\"ActiveCells\" Value=\"");
    std::string b64 = rule.substr(p, rule.find('"', p) - p);
    // Decoded with command-line tools, so the check does not lean on the library's own Base64
    // code. tr removes the line breaks that xxd adds.
    std::string decoded = zt_test::command_output("printf %s " + zt_test::shell_quote(b64) + " | base64 -d | xxd -p | tr -d '\\n'");
    // PackBits of 0x80 0x80 0x80 0x01 and 46 zero bytes.
    EXPECT_EQ(decoded, "fe800001d300") << b64;
    // Level 2 writes 75; a device value of 90 reads as level 0.
    m[8] = 2;
    ASSERT_EQ(set(516, m, true), 1);
    EXPECT_NE(state()["module"].asString().find("Value=\"75\""), std::string::npos);
    // The pairs sit on both sides of each limit: 88 and up is level 0, 76 to 87 is 1, 63 to 75 is
    // 2, and so on down to 0 to 12 for level 7.
    for (auto lv : {std::pair<int, int>{100, 0}, {90, 0}, {88, 0}, {87, 1}, {76, 1}, {75, 2}, {63, 2}, {62, 3}, {51, 3},
                    {50, 4}, {38, 4}, {37, 5}, {26, 5}, {25, 6}, {13, 6}, {12, 7}, {0, 7}})
        EXPECT_EQ(CZTParamMotion::level_of(lv.first), lv.second) << lv.first;
    // A level outside 0 to 7 gives 0.
    EXPECT_EQ(CZTParamMotion::sensitivity_of(8), 0);
}

TEST(ParamHelpers, PackBitsAndBitOrder)
{
    // A header of n up to 127 is followed by n + 1 literal bytes; above 128 the next byte is
    // repeated 257 - n times. A run ends at 128, so 130 sevens become 0x81 (128 times) and 0xFF
    // (twice).
    struct Case {
        Bytes in, packed;
    } cases[] = {
        {{1, 1, 1, 2}, {0xFE, 1, 0, 2}},
        {{1, 2, 3}, {2, 1, 2, 3}},
        {{1, 2, 2}, {0, 1, 0xFF, 2}},
        {{}, {}},
        {Bytes(130, 7), {0x81, 7, 0xFF, 7}},
    };
    for (const Case& c : cases) {
        // Room for the worst case: the data, one header for each started group of 128 literals and
        // the closing zero.
        Bytes out(c.in.size() + c.in.size() / 128 + 2, 0xEE);
        int n = tiff6_PackBits(c.in.data(), static_cast<int>(c.in.size()), out.data());
        EXPECT_EQ(Bytes(out.begin(), out.begin() + n), c.packed);
        EXPECT_EQ(out[n], 0) << "no zero after the packed bytes";
        // Without a destination the function only counts, so a caller can learn the size before
        // allocating.
        EXPECT_EQ(tiff6_unPackBits(c.packed.data(), static_cast<int>(c.packed.size()), nullptr), int(c.in.size()));
        // The extra byte keeps the vector from being empty in the case with no input.
        Bytes back(c.in.size() + 1, 0);
        EXPECT_EQ(tiff6_unPackBits(c.packed.data(), static_cast<int>(c.packed.size()), back.data()), int(c.in.size()));
        EXPECT_EQ(Bytes(back.begin(), back.begin() + c.in.size()), c.in);
    }
    // 200 literal bytes: two literal packets; a -128 header is skipped.
    Bytes lit(200);
    for (int i = 0; i < 200; ++i)
        lit[i] = static_cast<uint8_t>(i);
    Bytes out(204);
    // 200 literals split into 128 and 72, and each packet adds a header: 202.
    EXPECT_EQ(tiff6_PackBits(lit.data(), 200, out.data()), 202);
    Bytes skip = {0x80, 0, 9};
    uint8_t one[2] = {0, 0};
    EXPECT_EQ(tiff6_unPackBits(skip.data(), 3, one), 1);
    EXPECT_EQ(one[0], 9);
    // Never past the destination.
    Bytes big = {0x81, 5};
    uint8_t small[4] = {0};
    // The header asks for 128 copies, but the limit of 4 ends the output, and the result is the
    // number of bytes written.
    EXPECT_EQ(tiff6_unPackBits(big.data(), 2, small, 4), 4);
    EXPECT_EQ(Byte_Change(1), 128);
    EXPECT_EQ(Byte_Change(0xF0), 0x0F);
    // 0xA5 is 10100101, the same from both ends.
    EXPECT_EQ(Byte_Change(0xA5), 0xA5);
    // Zone rules: a local time skipped by daylight saving has no UTC.
    namespace pt = boost::posix_time;
    // Boost reads the sign the other way round from TZ: "CET+1" is one hour ahead of UTC. Summer
    // time starts on the last Sunday of March, in 2024 the 31st.
    boost::local_time::time_zone_ptr cet(new boost::local_time::posix_time_zone("CET+1CEST,M3.5.0,M10.5.0/3"));
    EXPECT_TRUE(get_local_to_utc(pt::time_from_string("2024-03-31 02:30:00"), cet).is_not_a_date_time());
    // In July the zone is two hours ahead, in January one.
    EXPECT_EQ(get_local_to_utc(pt::time_from_string("2024-07-01 12:00:00"), cet), pt::time_from_string("2024-07-01 10:00:00"));
    EXPECT_EQ(get_utc_to_local(pt::time_from_string("2024-01-01 10:00:00"), cet), pt::time_from_string("2024-01-01 11:00:00"));
    // An invalid time is passed through as invalid and not converted.
    EXPECT_TRUE(get_utc_to_local(pt::ptime(pt::not_a_date_time), cet).is_not_a_date_time());
}

// A source token without a source configuration is ignored, while the encoder token does not
// depend on it. The second init on the same mapper shows that a new profile takes effect.
TEST(ParamHelpers, InitTakesTokensOnlyWithTheirConfiguration)
{
    Profile_info_s p{};
    std::strcpy(p.vs_source_token, "vs0");
    std::strcpy(p.ve_token, "ve1");
    auto m = make_mapper(ParamKind::Color, 0, 0);
    m->init("u", "a", 1, "x", "y", p, false);
    EXPECT_EQ(m->video_source_token(), "");
    EXPECT_EQ(m->source_configuration_token(), "");
    EXPECT_EQ(m->encoder_token(), "ve1");
    std::strcpy(p.vs_token, "vsc0");
    m->init("u", "a", 1, "x", "y", p, false);
    EXPECT_EQ(m->video_source_token(), "vs0");
    EXPECT_EQ(m->source_configuration_token(), "vsc0");
}

// Positions in the record are pixels on a 704 x 576 area with the origin at the top left. The
// camera uses -1 to 1 with y pointing up, so (0, 0) becomes (352, 288).
TEST_F(Params, OnScreenTexts)
{
    start(R"({"osds": "both", "date_formats": ["MM/dd/yyyy", "dd/MM/yyyy", "yyyy/MM/dd", "yyyy-MM-dd"]})");
    Bytes l = query(573);
    ASSERT_EQ(l.size(), 1552u);
    EXPECT_EQ(u16(l, 8), 0);     // name at (-1, 1): top left
    EXPECT_EQ(u16(l, 10), 0);
    EXPECT_EQ(u16(l, 12), 352);  // date at (0, 0): centre
    EXPECT_EQ(u16(l, 14), 288);
    EXPECT_EQ(text(l, 16, 40), "Front door");
    EXPECT_EQ(l[56], 1);
    EXPECT_EQ(l[57], 1);
    // The upper four bits are the date format, the lower four the time format. The date number is
    // a fixed code and no index into the camera's list: 2 is dd/MM/yyyy although the camera offers
    // it second, and 1 is yyyy-MM-dd although it comes fourth.
    EXPECT_EQ(l[58], (2 << 4) | 1) << "dd/MM/yyyy with hh:mm:ss tt";
    // The offered formats follow from offset 264 in slots of 64 bytes, in the camera's order; a
    // slot that starts with zero ends the list.
    EXPECT_EQ(text(l, 264, 64), "MM/dd/yyyy");
    EXPECT_EQ(text(l, 264 + 3 * 64, 64), "yyyy-MM-dd");
    EXPECT_EQ(l[264 + 4 * 64], 0);

    // Move and rename, date format 1 with 24-hour time.
    put16(l, 8, 100);
    put16(l, 10, 50);
    // Cleared first, as "Gate" is shorter than "Front door" and would leave the old ending behind.
    std::memset(&l[16], 0, 40);
    std::memcpy(&l[16], "Gate", 4);
    put16(l, 12, 352);
    put16(l, 14, 0);
    l[58] = (1 << 4) | 0;
    ASSERT_EQ(set(573, l), 1);
    Json::Value st = state();
    ASSERT_EQ(st["osds"].size(), 2u);
    std::string date = st["osds"][0].asString(), name = st["osds"][1].asString();
    EXPECT_NE(date.find("<tt:DateFormat>yyyy-MM-dd</tt:DateFormat>"), std::string::npos) << date;
    EXPECT_NE(date.find("<tt:TimeFormat>HH:mm:ss</tt:TimeFormat>"), std::string::npos) << date;
    EXPECT_NE(date.find("<tt:FontSize>32</tt:FontSize>"), std::string::npos) << date;
    EXPECT_NE(date.find("x=\"0\" y=\"1\""), std::string::npos) << date;
    EXPECT_NE(date.find("kept</vnd:Tuning>"), std::string::npos) << "vendor extension lost\n" << date;
    EXPECT_NE(name.find("<tt:PlainText>Gate</tt:PlainText>"), std::string::npos) << name;
    // 100 / 352 - 1 is -0.7159, and 1 - 50 / 288 is 0.8264.
    EXPECT_NE(name.find("x=\"-0.715909"), std::string::npos) << name;
    EXPECT_NE(name.find("y=\"0.826388"), std::string::npos) << name;
    Bytes again = query(573);
    EXPECT_EQ(u16(again, 8), 100);
    EXPECT_EQ(u16(again, 10), 50);
    EXPECT_EQ(again[58], 1 << 4);

    // Both off: both removed. Then both on: created anew.
    l[56] = 0;
    l[57] = 0;
    ASSERT_EQ(set(573, l), 1);
    EXPECT_EQ(state()["osds"].size(), 0u);
    int before = ops("GetOSDs");
    ASSERT_EQ(set(573, l), 1);
    EXPECT_EQ(ops("GetOSDs"), before + 1);
    // The four are two SetOSD calls from the first set and two DeleteOSD calls from switching both
    // texts off. The repeated set may only read the list.
    EXPECT_EQ(ops("CreateOSD") + ops("DeleteOSD") + ops("SetOSD"), 4) << "a set with nothing to do sent more";
    l[56] = 1;
    l[57] = 1;
    ASSERT_EQ(set(573, l), 1);
    st = state();
    ASSERT_EQ(st["osds"].size(), 2u);
    EXPECT_NE(st["osds"][0].asString().find("token=\"osdtoken_"), std::string::npos) << st["osds"][0];
    EXPECT_NE(st["osds"][1].asString().find("<tt:Type>Plain</tt:Type>"), std::string::npos) << st["osds"][1];
}

TEST_F(Params, OnScreenTextEdgeCases)
{
    // A plain text marked "ChannelName false" is not the name, even after one that is.
    start(R"({"osds": "name-false", "date_formats": ["a","b","c","d","e","f","g","h","i","j","k","l","m","n","o"]})");
    Bytes l = query(573);
    ASSERT_EQ(l.size(), 1552u);
    EXPECT_EQ(text(l, 16, 40), "Front door");
    EXPECT_EQ(u16(l, 8), 0);
    EXPECT_EQ(l[57], 0);
    // The eleventh of fifteen formats, to show that the table goes on past ten entries.
    EXPECT_EQ(text(l, 264 + 10 * 64, 64), "k");
    ZTOnvifConnectionStop(&h);
    EXPECT_EQ(schema_failures(*sim), "");
    // A name text without coordinates gets a custom position on a set.
    start(R"({"osds": "noposition"})");
    l = query(573);
    ASSERT_EQ(l.size(), 1552u);
    EXPECT_EQ(l[56], 1);
    // 352 and 288 are the centre, written as 0 and -0, which is the same position.
    put16(l, 8, 352);
    put16(l, 10, 288);
    ASSERT_EQ(set(573, l), 1);
    std::string name = state()["osds"][0].asString();
    EXPECT_NE(name.find("<tt:Type>Custom</tt:Type><tt:Pos x=\"0\" y=\"-0\""), std::string::npos) << name;
}
