// The channel and image pages through the bridge against the simulator's
// record store: round trips, the one-channel operations, texts, the mask
// modes, regions of interest, analog channels, channel information and the
// device-wide records.
#include "ztbackend_util.h"

#include "param_page_registry.h"
#include "zt_sdk_wrapper.h"

#include "ZTNet.h"
#include "ZTPlay.h"

#include "zt_devsim/devsim.h"
#include "zt_devsim/features.h"
#include "zt_devsim/param_records.h"
#include "zt_devsim/profiles.h"
#include "zt_test_env.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

namespace {

// The data member starts out empty; Sim::query replaces it when a caller has text to pass. The
// type slot carries either a command number such as 1000 or 2000, or a channel number for the
// one-channel operations.
std::string request(int page, int type)
{
    return R"({"message":)" + std::to_string(page) + R"(,"type":)" + std::to_string(type) + R"(,"data":""})";
}

// Reads n bytes, lowest byte first, so the bytes 40 9C give 0x9C40. n may be at most 4, as a
// larger shift would not fit the 32-bit result. A read past the end throws through at() instead of
// returning stray memory.
uint32_t rd(const Bytes& b, size_t at, int n)
{
    uint32_t v = 0;
    for (int k = 0; k < n; ++k)
        v |= uint32_t(b.at(at + size_t(k))) << (8 * k);
    return v;
}

// Returns the positions at which two records differ. A position that exists in one of them alone
// counts as a difference, so an empty result proves equal length as well as equal content.
std::vector<size_t> diff(const Bytes& a, const Bytes& b)
{
    std::vector<size_t> out;
    for (size_t k = 0; k < a.size() || k < b.size(); ++k)
        if (k >= a.size() || k >= b.size() || a[k] != b[k])
            out.push_back(k);
    return out;
}

// Stops at the first zero byte or after width bytes, whichever comes first. A name that fills its
// field has no terminator, and the width keeps the read out of the field behind it.
std::string text_at(const Bytes& b, size_t at, size_t width)
{
    std::string s;
    for (size_t k = 0; k < width && b.at(at + k); ++k)
        s.push_back(char(b[at + k]));
    return s;
}

// A simulated recorder with the record store, logged in.
struct Sim {
    // The destructor body destroys the client device before the members go, so the simulator and
    // the recorder handed to the callbacks are both still alive during the teardown.
    std::unique_ptr<zt_devsim::Device> dev;
    void* device = nullptr;
    zttest::Recorder rec;
    explicit Sim(int channels = 4, int analog = 0)
    {
        // A local static runs its initializer once per process, so the libraries are set up by the
        // first Sim and left alone by the later ones.
        static const bool once = [] {
            ZTNetInit();
            ZTPlayInitPlayLib(4, 0, nullptr);
            return true;
        }();
        (void)once;
        // The channel count is set twice, in the configuration and in the reported number, and the
        // two must agree. Analog channels are counted within the total: Sim(4, 2) has four
        // channels, two of them analog.
        zt_devsim::Profile p = zt_devsim::make_profile("nvr");
        p.config.channels = channels;
        p.numbers["ChannelNum"] = uint64_t(channels);
        p.numbers["AnalogChNum"] = uint64_t(analog);
        dev = zt_devsim::start_profile_device(p);
        // The record store has to be on before the login, since the tests read and write pages as
        // soon as the constructor returns.
        dev->features().records().enable(true);
        device = zt_create_device();
        // The port is asked of the running device, so the request can only be built after the
        // start above.
        const std::string req = R"({"ip or id": "127.0.0.1", "media port": )" + std::to_string(dev->port()) +
                                R"(, "user": ")" + dev->config().user + R"(", "password": ")" +
                                dev->config().password + "\"}";
        // A constructor cannot use the ASSERT macros, which return from the function. A failed
        // login is therefore recorded and the test goes on, so later failures in the same test may
        // merely follow from this one.
        EXPECT_EQ(zt_device_login(device, req.c_str(), &zttest::Recorder::on_status, &zttest::Recorder::on_report, &rec), 0);
        // The return value of the login call does not yet mean a session; the status arrives
        // through the callback, and this waits up to 30 seconds for it.
        EXPECT_TRUE(rec.wait_status("success", 30s));
    }
    ~Sim() { zt_destroy_device(device); }
    zt_devsim::ParamRecords& store() { return dev->features().records(); }
    // Returns the bridge's result code unchanged, so tests can tell -18 from -1. On a nonzero
    // result the answer is emptied, and nothing left in the buffer can pass for an answer.
    int query(int page, int type, std::string& answer, const std::string& data = "")
    {
        // 4 << 20 is 4 MiB, held on the heap because that would be too much for many stacks.
        std::vector<char> b(4 << 20);
        std::string req = request(page, type);
        // The data is JSON text carried as a string inside JSON. Setting it through the parsed
        // value escapes its quotes; pasting it into the request text would break the request.
        if (!data.empty()) {
            Json::Value r = zttest::parse(req);
            r["data"] = data;
            req = zttest::compact(r);
        }
        const int r = zt_query_param(device, req.c_str(), b.data(), int(b.size()));
        answer = r == 0 ? std::string(b.data()) : std::string();
        return r;
    }
    // A failed query is reported with its page and type but does not stop the test; the parser
    // then gets an empty string. Type 1000 reads the whole page, a channel number reads that
    // channel.
    Json::Value get(int page, int type = 1000, const std::string& data = "")
    {
        std::string a;
        EXPECT_EQ(query(page, type, a, data), 0) << page << " " << type;
        return zttest::parse(a);
    }
    // The default type 2000 saves a whole page. The one-channel saves pass the channel number as
    // the type instead.
    int save(int page, const Json::Value& v, int type = 2000)
    {
        return zt_set_param(device, request(page, type).c_str(), zttest::compact(v).c_str());
    }
    // Sends the text exactly as given, without a pass through the JSON parser, so an answer can be
    // returned byte for byte and invalid input such as "null" can be tried.
    int save_text(int page, const std::string& t) { return zt_set_param(device, request(page, 2000).c_str(), t.c_str()); }
    // Counts the messages of type 216, the parameter sets, that the simulator has received since
    // it started. The count is never reset, so tests take it before and after a save and compare.
    size_t sets()
    {
        size_t n = 0;
        for (const auto& m : dev->messages())
            if (m.type == 216)
                ++n;
        return n;
    }
    // Copies the records of channels 0 to n - 1, so the result still shows the old state after a
    // later save.
    std::vector<Bytes> records(uint32_t type, int n)
    {
        std::vector<Bytes> out;
        for (int c = 0; c < n; ++c)
            out.push_back(store().record(type, c));
        return out;
    }
};

class ChannelPages : public ::testing::Test {
protected:
    // Runs before the test body, so the pages are registered by the time a Sim is built and
    // queried.
    void SetUp() override { ztbackend::add_landed_param_pages(); }
};

} // namespace

// Saves each page's own answer back unedited. Any byte that changes is one that the reading and
// the writing side treat differently.
TEST_F(ChannelPages, UnchangedSavesStoreIdenticalRecords)
{
    // With four analog channels out of four, the analog page covers all four records compared for
    // it.
    Sim s(4, 4);
    // The page asked for and the record type behind it are separate fields because they can
    // differ: the camera modes are queried on page 587 with type 900 but live in the records of
    // type 712.
    struct Case {
        const char* name;
        int page;
        uint32_t type;
        int records;
        int queryType;
        const char* data;
    } cases[] = {
        {"image", 587, 587, 4, 1000, ""},
        {"camera modes", 587, 712, 4, 900, R"({"isDefault": false})"},
        {"colour", 508, 508, 4, 1000, ""},
        {"on-screen text", 573, 573, 4, 1000, ""},
        {"privacy masks", 509, 509, 4, 1000, ""},
        {"regions of interest", 591, 591, 3, 1000, ""},
        {"analog channels", 597, 597, 4, 1000, ""},
        {"focus", 714, 714, 4, 1000, ""},
        {"fisheye", 711, 711, 1, 1000, ""},
        {"audio", 581, 581, 1, 1000, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Bytes> before = s.records(c.type, c.records);
        std::string a;
        ASSERT_EQ(s.query(c.page, c.queryType, a, c.data), 0);
        // Counted after the query and before the save, so the comparison below sees the save
        // alone: it must send one set for the whole page, not one per channel.
        const size_t sets = s.sets();
        ASSERT_EQ(s.save_text(c.page, a), 0) << a;
        EXPECT_EQ(s.sets(), sets + 1);
        const std::vector<Bytes> after = s.records(c.type, c.records);
        for (int k = 0; k < c.records; ++k)
            EXPECT_EQ(diff(before[size_t(k)], after[size_t(k)]), std::vector<size_t>()) << "record " << k;
    }
    // The live-view controls have only their one-channel save.
    const Bytes live = s.store().record(715, 2);
    std::string a;
    ASSERT_EQ(s.query(715, 2, a), 0);
    // Type 2 is the channel here, in the query as well as in the save.
    ASSERT_EQ(zt_set_param(s.device, request(715, 2).c_str(), a.c_str()), 0);
    EXPECT_EQ(diff(live, s.store().record(715, 2)), std::vector<size_t>());
}

// Ties the JSON members to their byte positions, then checks which records a save sends, which it
// changes, and what missing or oversized values become.
TEST_F(ChannelPages, ImageAnswersAndSaves)
{
    Sim s;
    const Json::Value img = s.get(587);
    ASSERT_EQ(img.size(), 4u);
    const Bytes r0 = s.store().record(587, 0);
    // The field is four bytes from byte 28, compared as a signed number; the next check makes sure
    // the sample value really is negative, without which the sign would go untested.
    EXPECT_EQ(img[0]["eShutterSpeed"].asInt(), int32_t(rd(r0, 28, 4))) << "signed";
    EXPECT_LT(img[0]["eShutterSpeed"].asInt(), 0);
    EXPECT_EQ(img[2]["StartTime"]["Hour"].asUInt(), 18u);
    EXPECT_EQ(img[2]["EndTime"]["Second"].asUInt(), 20u);
    const Json::Value modes = s.get(587, 900, R"({"isDefault": false})");
    ASSERT_EQ(modes.size(), 4u);
    for (const Json::Value& m : modes)
        EXPECT_EQ(m["item"].size(), 3u);
    const Bytes m1 = s.store().record(712, 1);
    // A record of type 712 has 24 bytes in front and then blocks of 104 bytes. Block 1 starts at
    // 128, so its IRCutMode at offset 8 is byte 136; block 2 starts at 232, and its eShutterSpeed
    // at offset 28 is byte 260.
    EXPECT_EQ(modes[1]["item"][1]["IRCutMode"].asUInt(), m1[136]);
    EXPECT_EQ(modes[1]["item"][2]["eShutterSpeed"].asInt(), int32_t(rd(m1, 260, 4)));
    std::string a;
    // Data that does not parse fails the query instead of falling back to some default.
    EXPECT_EQ(s.query(587, 900, a, "not json"), -1);

    // make gets the freshly queried page and builds the array to save. sent and changed are
    // separate because a set can carry records whose content stays as it was.
    struct Case {
        const char* name;
        std::function<Json::Value(const Json::Value&)> make;
        int result;
        size_t sent; // records of the set, 0 none
        std::vector<int> changed; // channels whose record changed
    } cases[] = {
        {"one element: its channel alone",
         [](const Json::Value& all) {
             // The array has one element, so its place in the array is 0; the channel must come
             // from the "ch" member that the query put there, which is 3.
             Json::Value v(Json::arrayValue);
             Json::Value e = all[3];
             e["Mirror"] = 1;
             e["StartTime"]["Hour"] = 7;
             v.append(e);
             return v;
         },
         0, 1, {3}},
        {"two elements: all sent",
         [](const Json::Value& all) {
             Json::Value v(Json::arrayValue);
             v.append(all[0]);
             v.append(all[1]);
             v[1]["Rgain"] = 300;
             return v;
         },
         0, 4, {1}},
        {"one element of channel -1",
         [](const Json::Value& all) {
             Json::Value v(Json::arrayValue);
             v.append(all[0]);
             v[0]["ch"] = -1;
             return v;
         },
         -1, 0, {}},
        {"one element past the cache",
         [](const Json::Value& all) {
             // With four channels the valid numbers are 0 to 3, so 4 is the first one outside.
             Json::Value v(Json::arrayValue);
             v.append(all[0]);
             v[0]["ch"] = 4;
             return v;
         },
         -1, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Json::Value all = s.get(587);
        const std::vector<Bytes> before = s.records(587, 4);
        // Remembering the message count lets the loop below look at messages of this save alone.
        // If none of type 216 follows, sent stays 0.
        const size_t msgs = s.dev->messages().size();
        EXPECT_EQ(s.save(587, c.make(all)), c.result);
        const auto messages = s.dev->messages();
        size_t sent = 0;
        // The length at byte 8 of the payload covers 104 bytes of record plus 4 bytes in front of
        // each. One record gives 108 / 108 = 1, four give 432 / 108 = 4.
        for (size_t k = msgs; k < messages.size(); ++k)
            if (messages[k].type == 216)
                sent = rd(messages[k].payload, 8, 4) / (104 + 4);
        EXPECT_EQ(sent, c.sent);
        const std::vector<Bytes> after = s.records(587, 4);
        for (int ch = 0; ch < 4; ++ch) {
            const bool changes = std::find(c.changed.begin(), c.changed.end(), ch) != c.changed.end();
            EXPECT_EQ(diff(before[size_t(ch)], after[size_t(ch)]).empty(), !changes) << ch;
        }
    }
    // Read after all the cases have run: the two refused saves wrote nothing, so the edits of
    // channels 3 and 1 are both still there.
    const Bytes r3 = s.store().record(587, 3), r1 = s.store().record(587, 1);
    EXPECT_EQ(r3[11], 1);
    EXPECT_EQ(r3[38], 7) << "the schedule time lands";
    // The field is one byte wide, and 300 - 256 = 44.
    EXPECT_EQ(r1[22], 44) << "300 stored as its low byte";
    // A missing only-when-present member keeps its byte; a missing written one stores 0.
    Json::Value all = s.get(587);
    // The two members follow different rules: IRLEDStrength at byte 63 is written only if the JSON
    // has it, while Mirror at byte 11 is written in any case.
    all[2].removeMember("IRLEDStrength");
    all[2].removeMember("Mirror");
    const Bytes before2 = s.store().record(587, 2);
    ASSERT_EQ(s.save(587, all), 0);
    const Bytes after2 = s.store().record(587, 2);
    EXPECT_EQ(after2[63], before2[63]);
    EXPECT_EQ(after2[11], 0);
    // Camera modes: "HideRotate" and the seconds of a block are the device's.
    Json::Value cm = s.get(587, 900, R"({"isDefault": false})");
    const Bytes c0 = s.store().record(712, 0);
    for (int k = 0; k < 3; ++k) {
        // These edits are sent along but must not reach the record. The comparison below would
        // list their bytes if they did.
        cm[0]["item"][k]["HideRotate"] = 9;
        cm[0]["item"][k]["StartTime"]["Second"] = 33;
    }
    cm[0]["item"][2]["Flip"] = 1;
    cm[0]["mode"] = 2;
    ASSERT_EQ(s.save(587, cm), 0);
    const Bytes c1 = s.store().record(712, 0);
    // Byte 8 is the mode. The other is Flip at offset 12 of block 2: 24 + 2 * 104 + 12 = 244.
    EXPECT_EQ(diff(c0, c1), (std::vector<size_t>{8, 24 + 208 + 12}));
    EXPECT_EQ(s.save_text(587, "null"), -1);
}

// Exercises reads and saves that name a single channel, and checks that each save sends one
// record, touches the expected bytes and leaves the next channel alone.
TEST_F(ChannelPages, OneChannelOperations)
{
    // Forty channels allow numbers on both sides of 32, where the channel field changes its form,
    // and leave a neighbour for channel 35, the highest one used.
    Sim s(40);
    // Without a full query before them.
    {
        const Json::Value c = s.get(508, 5);
        const Bytes r = s.store().record(508, 5);
        EXPECT_EQ(c["Brightness"].asUInt(), r[9]);
        // The mode takes the low two bits of byte 14; the load balancing case below uses bits of
        // the same 16-bit field.
        EXPECT_EQ(c["ColorMode"].asUInt(), r[14] & 3u);
        EXPECT_EQ(c["sound"].asInt(), -1);
        EXPECT_FALSE(c.isMember("Chroma2"));
        const Json::Value l = s.get(715, 5);
        EXPECT_EQ(l["chn"].asInt(), 5);
        EXPECT_EQ(l["OnvifVersion"].asString(), "2.6");
        EXPECT_FALSE(l.isMember("OperBtn"));
        const Json::Value f = s.get(714, 5);
        EXPECT_EQ(f["chn"].asInt(), 5);
        EXPECT_EQ(f["AFMode"].asUInt(), s.store().record(714, 5)[8]);
    }
    // changed lists the bytes that may differ, not those that must: a byte that already holds the
    // new value passes. Cases that need an exact value add a check, which gets the record before
    // and after the save.
    struct Case {
        const char* name;
        int page, channel;
        std::function<Json::Value(const Json::Value&)> make;
        std::vector<size_t> changed;
        std::function<void(const Bytes&, const Bytes&)> check;
    } cases[] = {
        {"brightness", 508, 3, [](const Json::Value& q) { Json::Value v; v["key"] = 1; v["Brightness"] = 40; (void)q; return v; }, {9},
         [](const Bytes& b, const Bytes& r) { EXPECT_EQ(r[9], 40); EXPECT_EQ(r[12], 0); (void)b; }},
        {"contrast", 508, 3, [](const Json::Value&) { Json::Value v; v["key"] = 2; v["contrast"] = 41; return v; }, {10}, nullptr},
        {"saturation", 508, 3, [](const Json::Value&) { Json::Value v; v["key"] = 3; v["saturation"] = 42; return v; }, {11}, nullptr},
        {"hue", 508, 3, [](const Json::Value&) { Json::Value v; v["key"] = 4; v["Chroma"] = 43; return v; }, {8}, nullptr},
        {"key 5 changes nothing", 508, 3, [](const Json::Value&) { Json::Value v; v["key"] = 5; v["Brightness"] = 1; return v; }, {}, nullptr},
        {"restore", 508, 4, [](const Json::Value&) { Json::Value v; v["key"] = 6; return v; }, {12},
         [](const Bytes&, const Bytes& r) { EXPECT_EQ(r[12], 1); }},
        {"sharpness", 508, 3, [](const Json::Value&) { Json::Value v; v["key"] = 7; v["Sharpness"] = 44; return v; }, {13}, nullptr},
        {"load balancing", 508, 3, [](const Json::Value&) { Json::Value v; v["key"] = 8; v["LoadBalancing"] = 7; return v; }, {15},
         [](const Bytes& b, const Bytes& r) { EXPECT_EQ(rd(r, 14, 2), (rd(b, 14, 2) & ~0x300u) | 0x300u); }},
        {"gamma", 508, 3, [](const Json::Value&) { Json::Value v; v["key"] = 9; v["Gamma"] = 45; return v; }, {16}, nullptr},
        {"night brightness", 508, 3, [](const Json::Value&) { Json::Value v; v["key"] = 10; v["ColorBright2"] = 46; return v; }, {18}, nullptr},
        {"night contrast", 508, 3, [](const Json::Value&) { Json::Value v; v["key"] = 11; v["contrast2"] = 47; return v; }, {19}, nullptr},
        {"night saturation", 508, 3, [](const Json::Value&) { Json::Value v; v["key"] = 12; v["saturation2"] = 48; return v; }, {20}, nullptr},
        {"night hue", 508, 3, [](const Json::Value&) { Json::Value v; v["key"] = 13; v["Chroma2"] = 49; return v; }, {17}, nullptr},
        {"night sharpness", 508, 3, [](const Json::Value&) { Json::Value v; v["key"] = 14; v["Sharpness2"] = 50; return v; }, {21}, nullptr},
        {"channel 31 (bit 31)", 508, 31, [](const Json::Value&) { Json::Value v; v["key"] = 1; v["Brightness"] = 60; return v; }, {9}, nullptr},
        {"channel 33 (high half set)", 508, 33, [](const Json::Value&) { Json::Value v; v["key"] = 1; v["Brightness"] = 61; return v; }, {9}, nullptr},
        {"flood light", 715, 2,
         [](const Json::Value& q) {
             Json::Value v = q;
             v["FloodLightMode"] = 1; v["FloodLightValue"] = 60; v["OperBtn"] = 2;
             // Five members are left out on purpose. Of their bytes only 17 is allowed to change,
             // and the check wants it to be 0.
             v.removeMember("IntCrossSwitch"); v.removeMember("AudioAlarmSwitch"); v.removeMember("FlashLight");
             v.removeMember("LineOutVolume"); v.removeMember("RedBlueLightSwitch");
             return v;
         },
         {13, 14, 17, 22},
         [](const Bytes&, const Bytes& r) { EXPECT_EQ(r[13], 1); EXPECT_EQ(r[14], 60); EXPECT_EQ(r[22], 2); EXPECT_EQ(r[17], 0); }},
        {"live controls on channel 35", 715, 35, [](const Json::Value& q) { Json::Value v = q; v["AudioAlarmSwitch"] = 1; return v; }, {15}, nullptr},
        {"focus", 714, 1, [](const Json::Value&) { Json::Value v; v["AFMode"] = 2; return v; }, {8, 9, 10},
         [](const Bytes&, const Bytes& r) { EXPECT_EQ(r[8], 2); EXPECT_EQ(r[9], 0); EXPECT_EQ(r[10], 0); }},
        {"focus on channel 32", 714, 32, [](const Json::Value& q) { Json::Value v = q; v["TDNAFSwitch"] = 1; return v; }, {10}, nullptr},
    };
    // The cases run in order on one device, so an edit stays in place for the later cases. Each
    // one therefore takes its own snapshot after its reads.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The caller passes the current times with every colour change.
        Json::Value q = s.get(c.page, c.channel);
        Json::Value v = c.make(q);
        // Without these two members a colour save would store zero hours and minutes, and the
        // bytes of the times would show up as unexpected changes.
        if (c.page == 508) {
            const Json::Value all = s.get(508);
            v["SunRiseTime"] = all[c.channel]["SunRiseTime"];
            v["SunSetTime"] = all[c.channel]["SunSetTime"];
        }
        const Bytes before = s.store().record(uint32_t(c.page), c.channel);
        const Bytes neighbour = s.store().record(uint32_t(c.page), c.channel + 1);
        const size_t sets = s.sets();
        ASSERT_EQ(s.save(c.page, v, c.channel), 0);
        EXPECT_EQ(s.sets(), sets + 1);
        const auto msgs = s.dev->messages();
        // One record in the set, its channel field naming the channel.
        Bytes p;
        // Messages pile up over the whole test, so the last set in the list is the one just sent.
        for (const auto& m : msgs)
            if (m.type == 216)
                p = m.payload;
        // Record sizes per page: 96 bytes for 508, 64 for 715 and 32 for 714. With 16 bytes in
        // front, the payload size alone shows that a single record was sent.
        const size_t recSize = c.page == 508 ? 96 : c.page == 715 ? 64 : 32;
        ASSERT_EQ(p.size(), 16 + recSize);
        // The channel field is at byte 4 of the record, hence 16 + 4 in the payload. Below 32 it
        // is a bit: channel 3 gives 8, channel 31 gives 0x80000000, which needs the unsigned 1u.
        // From 32 on it is the number with the high half set: channel 33 gives 0xFFFF0021.
        EXPECT_EQ(rd(p, 20, 4), c.channel < 32 ? 1u << c.channel : 0xFFFF0000u + uint32_t(c.channel));
        const Bytes after = s.store().record(uint32_t(c.page), c.channel);
        for (size_t k : diff(before, after))
            EXPECT_NE(std::find(c.changed.begin(), c.changed.end(), k), c.changed.end()) << "byte " << k;
        // The load balancing check shows the packing: 7 is cut to two bits, 3, and placed in bits
        // 8 and 9 of the field at byte 14. That is 0x300, so byte 15 changes and ColorMode in byte
        // 14 is kept.
        if (c.check)
            c.check(before, after);
        EXPECT_EQ(diff(neighbour, s.store().record(uint32_t(c.page), c.channel + 1)), std::vector<size_t>());
    }
    // Without the times, the hours and minutes are 0; the seconds stay.
    const Bytes b = s.store().record(508, 0);
    s.get(508, 0);
    Json::Value v;
    // Key 5 changes no colour value, so whatever differs afterwards comes from the absent times.
    v["key"] = 5;
    ASSERT_EQ(s.save(508, v, 0), 0);
    const Bytes r = s.store().record(508, 0);
    EXPECT_EQ(r[88], 0);
    EXPECT_EQ(r[93], 0);
    EXPECT_EQ(r[90], b[90]);
}

// A save is laid over records read before. With no query after the login there is nothing to lay
// it over, so it must fail with -1 before a message goes out.
TEST_F(ChannelPages, SavesOfADeviceNotQueriedFailUnsent)
{
    Sim s;
    const size_t before = s.sets();
    Json::Value one;
    one["key"] = 1;
    EXPECT_EQ(s.save(508, one, 1), -1);
    EXPECT_EQ(s.save(715, one, 1), -1);
    EXPECT_EQ(s.save(714, one, 1), -1);
    Json::Value obj(Json::objectValue);
    // These three pages take an object, while 597 below takes an array. Giving each its proper
    // JSON kind keeps the missing read as the reason for the failure.
    for (int page : {711, 581, 591})
        EXPECT_EQ(s.save(page, obj), -1) << page;
    EXPECT_EQ(s.save(597, Json::Value(Json::arrayValue)), -1);
    EXPECT_EQ(s.sets(), before);
}

// A one-channel read that the device refused or failed leaves nothing the
// next one-channel save could send: never a zeroed record over the channel.
TEST_F(ChannelPages, AFailedOneChannelReadLeavesNothingToSave)
{
    Sim s;
    struct Case {
        int page;
        uint16_t ack; // 50 the device refuses for rights, 7 it fails
        int result;
    };
    // Each page is tried with both codes, because a refusal and a failure reach the caller as
    // different results, -18 and -1, yet must have the same effect on the next save.
    for (const Case c : {Case{508, 50, -18}, Case{508, 7, -1}, Case{715, 50, -18}, Case{715, 7, -1},
                         Case{714, 50, -18}, Case{714, 7, -1}}) {
        SCOPED_TRACE(std::to_string(c.page) + " ack " + std::to_string(c.ack));
        Json::Value v = s.get(c.page, 2);
        // The colour save takes a key and one value. The other two pages can send their own answer
        // back.
        if (c.page == 508) {
            v = Json::Value(Json::objectValue);
            v["key"] = 1;
            v["Brightness"] = 40;
        }
        // Shows that this very value can be saved. The -1 for the same value further down is then
        // due to the failed read and nothing in the JSON.
        ASSERT_EQ(s.save(c.page, v, 2), 0) << "saves after a read the device answered";
        const Bytes kept = s.store().record(uint32_t(c.page), 2);
        s.store().refuse(uint32_t(c.page), false, c.ack);
        std::string a;
        EXPECT_EQ(s.query(c.page, 2, a), c.result);
        const size_t sets = s.sets();
        EXPECT_EQ(s.save(c.page, v, 2), -1);
        EXPECT_EQ(s.sets(), sets) << "nothing sent";
        EXPECT_EQ(s.store().record(uint32_t(c.page), 2), kept);
        // Code 0 ends the refusal, so the next case can start with a read that is answered.
        s.store().refuse(uint32_t(c.page), false, 0);
    }
}

// Covers text that fills or overflows its field, two modes that share a byte, and lists shorter
// than the record's.
TEST_F(ChannelPages, OnScreenTexts)
{
    Sim s;
    Json::Value v = s.get(573);
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v[1]["ChnName"].asString(), std::string(40, 'A')) << "a full-width field, not into the next field";
    EXPECT_EQ(v[2]["ChnName"].asString(), "\xE5\x89\x8D\xE9\x97\xA8\xE6\x91\x84\xE5\x83\x8F\xE6\x9C\xBA");
    EXPECT_EQ(v[0]["MulitRowOsdContent"].size(), 11u);
    EXPECT_EQ(v[0]["MulitRowOsdContent2"].size(), 9u);
    EXPECT_EQ(v[0]["MulitRowOsdContent"][0].asString(), "Line one");
    EXPECT_EQ(v[0]["ColorArr"][1][3].asUInt(), 255u);
    EXPECT_EQ(v[0]["DateMode"].asUInt(), 1u);

    std::string utf8;
    // Each character is 3 bytes long. 13 of them take 39 bytes, and the 14th would be split at
    // byte 40, so the stored name must end at 39 and leave a zero byte.
    for (int k = 0; k < 14; ++k)
        utf8 += "\xE9\x97\xA8"; // 42 bytes for a field of 40
    v[0]["ChnName"] = std::string(39, 'x');
    v[1]["ChnName"] = std::string(40, 'y');
    v[2]["ChnName"] = utf8;
    v[3]["NewChName"] = std::string(200, 'L');
    // Both modes share byte 58, the date in the high half and the time in the low half: date 2 and
    // time 1 give 0x21. On channel 1 the time is 0x13, of which just the 3 may be stored, or it
    // would spill into the date.
    v[0]["TimeMode"] = 1;
    v[0]["DateMode"] = 2;
    v[1]["TimeMode"] = 0x13;
    // ChnAlarmPosX, two bytes at 212, keeps its stored value when absent. ChnNamePos_X, two bytes
    // at 8, becomes 0.
    v[0].removeMember("ChnAlarmPosX");
    v[0].removeMember("ChnNamePos_X");
    // Three lines for a record with eleven: the other eight must be emptied, not left with their
    // old text.
    v[1]["MulitRowOsdContent"] = Json::Value(Json::arrayValue);
    for (const char* l : {"a", "b", "c"})
        v[1]["MulitRowOsdContent"].append(l);
    const Bytes b0 = s.store().record(573, 0), b1 = s.store().record(573, 1);
    ASSERT_EQ(s.save(573, v), 0);
    const Bytes r0 = s.store().record(573, 0), r1 = s.store().record(573, 1), r2 = s.store().record(573, 2),
                r3 = s.store().record(573, 3);
    EXPECT_EQ(text_at(r0, 16, 40), std::string(39, 'x'));
    EXPECT_EQ(r0[55], 0);
    EXPECT_EQ(text_at(r1, 16, 40), std::string(40, 'y'));
    EXPECT_EQ(r1[56], b1[56]) << "the flag after the name";
    EXPECT_EQ(text_at(r2, 16, 40), utf8.substr(0, 39)) << "cut on a character boundary";
    EXPECT_EQ(r2[55], 0);
    EXPECT_EQ(text_at(r3, 72, 128), std::string(128, 'L'));
    EXPECT_EQ(r0[58], 0x21);
    EXPECT_EQ(r1[58], (b1[58] & 0xF0) | 3) << "the date keeps its half";
    EXPECT_EQ(rd(r0, 212, 2), rd(b0, 212, 2)) << "only when present";
    EXPECT_EQ(rd(r0, 8, 2), 0u);
    // Lines are 64 bytes each and start at 264, so the third is at 392.
    EXPECT_EQ(text_at(r1, 264 + 2 * 64, 64), "c");
    for (int k = 3; k < 11; ++k)
        EXPECT_EQ(r1[264 + 64 * size_t(k)], 0) << "line " << k;
    // Read back whole.
    const Json::Value back = s.get(573);
    EXPECT_EQ(back[1]["ChnName"].asString(), std::string(40, 'y'));
    EXPECT_EQ(back[2]["ChnName"].asString(), utf8.substr(0, 39));
    EXPECT_EQ(back[3]["NewChName"].asString().size(), 128u);
    // A one-channel read answers the channel's object itself, not an array with one element.
    const Json::Value one = s.get(573, 2);
    EXPECT_EQ(one["ch"].asInt(), 2);
    EXPECT_EQ(one["ChnName"].asString(), utf8.substr(0, 39));
}

// Rectangles and grid share the bytes from 12 on, and the mode in the record says which of them is
// stored there. The test edits both kinds under each mode and checks that only the fitting one
// gets through.
TEST_F(ChannelPages, PrivacyMaskModes)
{
    Sim s;
    const Json::Value v = s.get(509);
    struct Case {
        int channel;
        int mode;
        bool rects, grid;
    } cases[] = {{0, 0, true, false}, {1, 1, false, true}, {2, 2, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channel);
        const Json::Value& o = v[c.channel];
        const Bytes r = s.store().record(509, c.channel);
        EXPECT_EQ(o["ShelterMode"].asInt(), c.mode);
        EXPECT_EQ(o.isMember("VideoCoverArea"), c.mode < 2);
        EXPECT_EQ(o.isMember("regionDozer"), c.mode < 2);
        EXPECT_EQ(o["VideoCoverArea2"].size(), 4u);
        if (c.mode < 2) {
            // The data of the kind not in use answers 0 instead of showing the shared bytes under
            // the wrong meaning. The x of the first rectangle is at byte 20, 8 bytes into it.
            EXPECT_EQ(o["VideoCoverArea"][0]["x"].asInt(), c.rects ? int(rd(r, 20, 4)) : 0);
            EXPECT_EQ(o["regionDozer"][0].asUInt(), c.grid ? r[12] : 0u);
        }
        // An edit of every kind of mask data changes only the mode's bytes.
        Json::Value all = s.get(509);
        // A reference into the full answer, so the edit is saved together with the unedited
        // channels.
        Json::Value& e = all[c.channel];
        // Both fields are two bits of byte 8. The switch is cut to fit, 5 & 3 = 1, while the mode
        // sent, 3, must be ignored: bits 2 and 3 keep the mode of the device.
        e["VideoCoverSwitch"] = 5;
        e["ShelterMode"] = 3;
        Json::Value rect(Json::objectValue);
        rect["CoverSwitch"] = 1;
        rect["x"] = -7;
        rect["y"] = 1;
        rect["w"] = 2;
        rect["h"] = 3;
        e["VideoCoverArea"] = Json::Value(Json::arrayValue);
        e["VideoCoverArea"].append(rect);
        e["regionDozer"] = Json::Value(Json::arrayValue);
        e["regionDozer"].append(0xFF);
        const Bytes before = s.store().record(509, c.channel);
        ASSERT_EQ(s.save(509, all), 0);
        const Bytes after = s.store().record(509, c.channel);
        EXPECT_EQ(after[8] & 3, 1);
        EXPECT_EQ((after[8] >> 2) & 3, c.mode);
        for (size_t k : diff(before, after)) {
            // A rectangle takes 24 bytes, so the single one sent covers bytes 12 to 35. The grid
            // takes 48 bytes, 12 to 59.
            const bool inRect = c.mode == 0 && k >= 12 && k < 36;
            const bool inGrid = c.mode == 1 && k >= 12 && k < 60;
            EXPECT_TRUE(k == 8 || inRect || inGrid) << "byte " << k;
        }
        if (c.mode == 0) {
            EXPECT_EQ(int32_t(rd(after, 20, 4)), -7);
            EXPECT_EQ(diff(Bytes(before.begin() + 36, before.begin() + 204), Bytes(after.begin() + 36, after.begin() + 204)),
                      std::vector<size_t>()) << "rectangles 1 to 7 kept";
        }
        // The two kinds treat missing entries differently: rectangles that are not sent keep their
        // content, grid bytes that are not sent are cleared.
        if (c.mode == 1) {
            EXPECT_EQ(after[12], 0xFF);
            EXPECT_EQ(after[13], 0) << "a missing grid entry stores 0";
        }
    }
}

// Regions are stored per stream: eight of 24 bytes each, from byte 8 to byte 199 of the record.
TEST_F(ChannelPages, RegionsOfInterest)
{
    Sim s;
    Json::Value v = s.get(591);
    ASSERT_EQ(v["data"].size(), 3u);
    for (const Json::Value& e : v["data"])
        EXPECT_EQ(e["roi"].size(), 8u);
    EXPECT_EQ(v["data"][1]["StreamType"].asUInt(), 2u);
    EXPECT_EQ(v["data"][2]["roi"][0]["Rect_h"].asUInt(), 0x80000010u) << "unsigned";
    EXPECT_EQ(zttest::compact(s.get(591, 1200)), zttest::compact(v)) << "defaults answer the current values";
    // A region's number is its place; a save with one element writes zeros
    // into the other streams' regions, which still name their stream.
    Json::Value one(Json::objectValue);
    one["data"] = Json::Value(Json::arrayValue);
    one["data"].append(v["data"][0]);
    // The number 5 is sent for the region in place 2. The record must hold 2, as the place decides
    // and not the member.
    one["data"][0]["roi"][2]["RoiIndex"] = 5;
    one["data"][0]["roi"][2]["RoiSwitch"] = 1;
    const Bytes s1 = s.store().record(591, 1);
    ASSERT_EQ(s.save(591, one), 0);
    const Bytes r0 = s.store().record(591, 0), r1 = s.store().record(591, 1);
    // Region 2 starts at 8 + 2 * 24 = 56, with its number first and its switch in the byte after
    // it.
    EXPECT_EQ(r0[8 + 48], 2);
    EXPECT_EQ(r0[8 + 48 + 1], 1);
    EXPECT_EQ(rd(r1, 4, 4), 2u);
    EXPECT_EQ(r1[9], 0) << "region 0 of the sub stream disabled";
    EXPECT_EQ(rd(r1, 28, 4), 0u);
    EXPECT_EQ(r1[200], 0);
    EXPECT_EQ(r1[8 + 24 * 3], 3) << "numbers rewritten";
    EXPECT_EQ(r1[205], s1[205]) << "bytes not interpreted are kept";
}

TEST_F(ChannelPages, AnalogChannelsAndChannelInformation)
{
    // Channels 0 and 1 are analog, 2 and 3 are not, so one save can show both what is written and
    // what is left alone.
    Sim s(4, 2);
    const Json::Value a = s.get(597);
    ASSERT_EQ(a.size(), 2u) << "only the analog channels";
    EXPECT_EQ(a[0]["ChnName"].asString(), std::string(20, 'B'));
    EXPECT_EQ(a[1]["NewNameFlag"].asUInt(), 1u);
    const std::vector<Bytes> before = s.records(597, 4);
    Json::Value save(Json::arrayValue);
    // Four elements are sent although the page lists two channels; the surplus ones must not reach
    // the records of channels 2 and 3.
    for (int k = 0; k < 4; ++k) {
        Json::Value e(Json::objectValue);
        e["Status"] = 1;
        e["ChnName"] = "renamed";
        save.append(e);
    }
    save[0].removeMember("Status");
    const size_t sets = s.sets();
    ASSERT_EQ(s.save(597, save), 0);
    EXPECT_EQ(s.sets(), sets + 1);
    const std::vector<Bytes> after = s.records(597, 4);
    // Byte 28 is the status. It is the sole difference although a new name was sent as well, so
    // the name is not stored by this save.
    EXPECT_EQ(diff(before[0], after[0]), std::vector<size_t>{28}) << "without Status: off";
    EXPECT_EQ(after[0][28], 0);
    EXPECT_EQ(after[1][28], 1);
    EXPECT_EQ(diff(before[2], after[2]), std::vector<size_t>()) << "IP channels untouched";
    EXPECT_EQ(diff(before[3], after[3]), std::vector<size_t>());

    const Json::Value info = s.get(701);
    ASSERT_EQ(info.size(), 4u);
    EXPECT_EQ(info[0]["Mainstream"].asString(), "1920 x 1080,25Fps,4096Kbps");
    EXPECT_EQ(info[0]["MotionDetection"].asUInt(), 1u);
    EXPECT_EQ(info[0]["PrivacyZone"].asUInt(), 1u);
    // A stream without a text answers the number 0, not an empty string, so the JSON type of this
    // member varies between channels.
    EXPECT_TRUE(info[1]["Substream"].isInt()) << zttest::compact(info[1]);
    EXPECT_EQ(info[1]["Substream"].asInt(), 0);
    EXPECT_EQ(info[1]["Mobilestream"].asInt(), 0);
    EXPECT_EQ(info[1]["ChnNo"].asInt(), 1);
    EXPECT_EQ(info[3].size(), 1u) << "a record of no channel: ch alone";
    EXPECT_EQ(zttest::compact(s.get(701, 1200)), zttest::compact(info));
    const size_t infoSets = s.sets();
    // The page is read-only in effect: the save reports success, and the count below shows that no
    // set was sent.
    EXPECT_EQ(s.save(701, info), 0) << "answered without the device";
    EXPECT_EQ(s.sets(), infoSets);
}

// These two pages have one record for the whole device and answer an object instead of an array.
// In both halves the read before the first save is the one of type 1200, which is enough for a
// save to work.
TEST_F(ChannelPages, DeviceWideRecords)
{
    Sim s;
    const Json::Value f = s.get(711, 1200);
    ASSERT_TRUE(f.isObject());
    EXPECT_EQ(f["pos"].size(), 4u);
    EXPECT_EQ(f["pos"][1]["y"].asInt(), -5);
    EXPECT_EQ(f["show_mode_1"].asUInt(), 3u);
    Json::Value e = f;
    // One view is sent in place of four, and without its w. Missing parts are stored as 0, not
    // kept.
    e["pos"] = Json::Value(Json::arrayValue);
    Json::Value p(Json::objectValue);
    p["x"] = 40000;
    p["y"] = -5;
    e["pos"].append(p);
    const Bytes fb = s.store().record(711, 0);
    ASSERT_EQ(s.save(711, e), 0);
    const Bytes fa = s.store().record(711, 0);
    // Coordinates are 16 bits wide: 40000 is 0x9C40 and -5 is 0xFFFB. Read back as signed, the
    // first becomes 40000 - 65536 = -25536, as checked further down.
    EXPECT_EQ(rd(fa, 48, 2), 0x9C40u);
    EXPECT_EQ(rd(fa, 50, 2), 0xFFFBu);
    EXPECT_EQ(rd(fa, 52, 2), 0u) << "w of view 0 missing";
    // A view takes 8 bytes from byte 48 on, so views 1 to 3 are bytes 56 to 79.
    for (size_t k = 56; k < 80; ++k)
        EXPECT_EQ(fa[k], 0) << "views 1 to 3 missing, byte " << k;
    EXPECT_EQ(fa[10], fb[10]) << "reserved kept";
    EXPECT_EQ(s.get(711)["pos"][0]["x"].asInt(), -25536);

    const Json::Value a = s.get(581, 1200);
    ASSERT_TRUE(a.isObject());
    EXPECT_FALSE(a.isMember("ch"));
    EXPECT_EQ(a["AdecEncodingSupport"].asUInt(), 0xFBu);
    Json::Value w = a;
    // The volume is one byte, so 266 is stored as 266 - 256 = 10.
    w["MicInVolume"] = 266;
    w.removeMember("AudioSampleRate");
    // A value the device reports about itself: the edit is sent, but byte 12 must keep 0xFB.
    w["AdecEncodingSupport"] = 1;
    const Bytes ab = s.store().record(581, 0);
    ASSERT_EQ(s.save(581, w), 0);
    const Bytes aa = s.store().record(581, 0);
    EXPECT_EQ(aa[5], 10);
    EXPECT_EQ(aa[10], 0);
    EXPECT_EQ(aa[12], 0xFB) << "never written back";
    EXPECT_EQ(rd(aa, 8, 2), rd(ab, 8, 2));
}

TEST_F(ChannelPages, DeviceWideRecordsKeptAcrossStarts)
{
    // The demo's recorders keep their settings in a folder: the fisheye and
    // audio records too, although they are no per-channel list.
    const std::string dir = zt_test::short_temp_dir() + "/channel_pages_keep";
    Bytes audio;
    {
        // The inner scope ends the first store before the second is opened on the same folder, so
        // the record can only come from what was kept there.
        zt_devsim::ParamRecords r(4, dir);
        r.keep_in(dir);
        audio = r.record(581, 0);
        audio[5] = 3;
        // A stored payload is the record with its size in front, four bytes, lowest first. Only
        // the first of them is filled, which is enough for a record of up to 255 bytes.
        Bytes payload = {uint8_t(audio.size()), 0, 0, 0};
        payload.reserve(4 + audio.size());
        payload.insert(payload.end(), audio.begin(), audio.end());
        ASSERT_TRUE(r.store(581, payload));
    }
    zt_devsim::ParamRecords again(4, dir);
    again.keep_in(dir);
    EXPECT_EQ(again.record(581, 0), audio);
}

// Refuses first the reads and then the saves, and expects -18 for both, so that a caller can tell
// missing rights from other failures, which give -1.
TEST_F(ChannelPages, RefusalsAnswerNoRight)
{
    Sim s;
    // Read first, so that the saves below are sent and refused by the device.
    s.get(587);
    s.get(508, 1);
    s.get(711);
    s.get(581);
    zt_devsim::Script refuse;
    refuse.ack = 50;
    // Message type 211 is the read request and 216 the set, so each script hits one direction and
    // leaves the other working.
    s.dev->features().script(211, refuse);
    struct Query {
        int page, type;
    } queries[] = {{587, 1000}, {587, 2}, {508, 1000}, {508, 1}, {573, 1000}, {509, 1000}, {591, 1000},
                   {597, 1000}, {701, 1000}, {714, 1}, {715, 1}, {711, 1000}, {581, 1000}};
    for (const Query& q : queries) {
        std::string a;
        EXPECT_EQ(s.query(q.page, q.type, a), -18) << q.page << " " << q.type;
    }
    // Lifted before the next read, which has to be answered for the colour save to get as far as
    // the device.
    s.dev->features().clear_scripts();
    // The refused one-channel read dropped the colour record: read it again.
    s.get(508, 1);
    s.dev->features().script(216, refuse);
    Json::Value one;
    one["key"] = 1;
    // Expecting -18 also proves that the save was sent: one stopped for want of a record would
    // give -1.
    EXPECT_EQ(s.save(508, one, 1), -18);
    EXPECT_EQ(s.save_text(711, R"({"code_mode": 1})"), -18);
    EXPECT_EQ(s.save_text(581, R"({"VoiceCtrl": 0})"), -18);
    s.dev->features().clear_scripts();
}
