// The landed parameter pages through the bridge against the simulator's
// record store: dispatch, round trips at the record's own offsets, edits that
// change only their bytes, records kept per device, bounds and refusals.
#include "param_sim.h"
#include "ztbackend_util.h"

#include "param_page_registry.h"
#include "zt_sdk_wrapper.h"

#include "ZTNet.h"
#include "ZTPlay.h"

#include "zt_devsim/devsim.h"
#include "zt_devsim/features.h"
#include "zt_devsim/param_records.h"
#include "zt_devsim/profiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

class ZtBackendParamPages : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for every test, so this runs before each body. When several
    // tests share one process the call is repeated, and it has to tolerate pages that were added
    // before.
    void SetUp() override { ztbackend::add_landed_param_pages(); }
};

} // namespace

// Three passes over one device: a table of result codes, a comparison of answered fields with raw
// record bytes, and a save of the default settings. The last pass rewrites all four motion
// records, so checks on their first values have to stay ahead of it.
TEST_F(ZtBackendParamPages, DispatchOfLandedPages)
{
    Sim s;
    // The flag "set" picks the call: true goes through zt_set_param with an empty array, false
    // through a query. In this table -11 marks a page that is not registered, while -1 marks a
    // registered page with a type it does not serve.
    struct Case {
        const char* name;
        int page, type;
        bool set;
        int result;
    } cases[] = {
        {"motion all", 516, 1000, false, 0},
        {"motion defaults", 516, 1200, false, 0},
        {"motion channel 2", 516, 2, false, 0},
        {"motion channel beyond the cache", 516, 9, false, -1},
        {"motion by type", 516, 300, false, -1},
        {"motion type 255", 516, 255, false, -1},
        {"motion text query", 516, 900, false, -1},
        {"main stream", 570, 1000, false, 0},
        {"sub stream", 571, 1000, false, 0},
        {"third stream", 572, 1000, false, 0},
        {"alarm stream", 815, 1000, false, 0},
        {"page not landed", 9, 1000, false, -11},
        {"record schedule", 520, 1000, false, 0},
        {"set 801 does nothing", 516, 801, true, 0},
        {"set of a channel without SaveOne", 516, 3, true, 0},
        {"set type 255", 516, 255, true, -1},
        {"set of a page not landed", 9, 2000, true, -11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.set) {
            // Counted afresh for each set case, because some of them return 0. The unchanged
            // counter is what tells an accepted call that does nothing from one that reached the
            // device.
            const size_t before = s.sets();
            EXPECT_EQ(zt_set_param(s.device, request(c.page, c.type).c_str(), "[]"), c.result);
            EXPECT_EQ(s.sets(), before) << "nothing sent";
        } else {
            std::string a;
            EXPECT_EQ(s.query(c.page, c.type, a), c.result);
        }
    }
    // The answer carries the device's values at the record's offsets.
    const Json::Value motion = s.all(516);
    ASSERT_EQ(motion.size(), 4u);
    for (int c = 0; c < 4; ++c) {
        const Bytes r = s.store().record(516, c);
        const Json::Value& o = motion[c];
        EXPECT_EQ(o["ch"].asInt(), c);
        EXPECT_EQ(o["Sensitivity"].asUInt(), r[8]);
        EXPECT_EQ(o["ChnSwitch"].asUInt(), r[9]);
        EXPECT_EQ(o["RecordChannel"].asUInt(), rd(r, 12, 4));
        EXPECT_EQ(o["MbRow"].asUInt(), r[52]);
        // The area begins at byte 72, so cell 5 is byte 77. The first rectangle's x below is read
        // from bytes 76 and 77: grid and rectangles are two views of the same bytes.
        EXPECT_EQ(o["BlockRegion"][5].asUInt(), r[77]);
        EXPECT_EQ(o["Snapshot"].asUInt(), r[294]);
        EXPECT_EQ(o["AlarmOutManager"].size(), 4u);
        // The extended outputs are rows of 32 bytes starting at 344, so row 1, entry 3 is byte 344
        // + 32 + 3 = 379.
        EXPECT_EQ(o["AlarmOutManagerEx"][1][3].asUInt(), r[344 + 32 + 3]);
        // The cast to int16_t matters: the page answers coordinates as signed 16-bit numbers, so a
        // stored 0xFFFF would be expected as -1 and not as 65535.
        EXPECT_EQ(o["RectRegion"]["Rect"][0]["x"].asInt(), int16_t(rd(r, 76, 2)));
    }
    // Defaults are the device's defaults; saved, they reach the device as such.
    std::string d;
    // Type 1200 asks for defaults where 1000 asks for current values. The answer is saved as the
    // text it came in, so the comparison below also covers every field the page carries from
    // answer to save.
    ASSERT_EQ(s.query(516, 1200, d), 0);
    EXPECT_EQ(zttest::parse(d)[0]["Sensitivity"].asUInt(), s.store().default_record(516, 0)[8]);
    ASSERT_EQ(s.save_text(516, d), 0);
    for (int c = 0; c < 4; ++c) {
        const Bytes want = s.store().default_record(516, c);
        const Bytes got = s.store().record(516, c);
        EXPECT_EQ(diff(want, got), std::vector<size_t>()) << "channel " << c;
    }
    const Json::Value enc = s.all(570);
    const Bytes e0 = s.store().record(570, 0);
    EXPECT_EQ(enc[0]["Fps"].asUInt(), e0[17]);
    // Entries of 12 bytes start at byte 20. Entry 1 therefore starts at 32 and its width, 4 bytes
    // in, is at 36. The bitrate range sits 8 bytes into an entry, which puts that of entry 0 at
    // byte 28.
    EXPECT_EQ(enc[0]["ResolutionWidth"][1]["item"].asUInt(), rd(e0, 20 + 12 + 4, 2));
    EXPECT_EQ(enc[0]["BitrateRange"][0]["item"].asUInt(), rd(e0, 28, 4)) << "bit 31 unsigned";
    EXPECT_EQ(enc[0]["BitrateRange"].size(), 8u);
    EXPECT_EQ(enc[0]["reserver4"].asUInt(), e0[129]);
    // The audio encoding is left out of the answer here, yet a save accepts the key when the text
    // contains it; the edit table in a later test relies on that.
    EXPECT_FALSE(enc[0].isMember("AudioEncType"));
    EXPECT_EQ(s.all(572)[0]["TvSystem"].asInt(), 1);
}

// A query followed by a save of the very same text has to leave the records as they were,
// including bytes the JSON does not show. A field written at a wrong offset or width shows up here
// as a list of byte numbers.
TEST_F(ZtBackendParamPages, UnchangedSavesStoreIdenticalBytes)
{
    Sim s;
    for (int page : {516, 570, 571, 572, 815}) {
        SCOPED_TRACE(page);
        std::vector<Bytes> before;
        for (int c = 0; c < 4; ++c) {
            before.push_back(s.store().record(uint32_t(page), c));
            // Page 815 covers two records per channel, its own and the main stream's 570, so both
            // are captured.
            if (page == 815)
                before.push_back(s.store().record(570, c));
        }
        std::string a;
        ASSERT_EQ(s.query(page, 1000, a), 0);
        ASSERT_EQ(s.save_text(page, a), 0);
        // Walks the captured records in the order they were pushed. For page 815 that is 815 then
        // 570 for channel 0, then the same pair for channel 1, so both loops have to keep the same
        // nesting.
        size_t i = 0;
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(diff(before[i++], s.store().record(uint32_t(page), c)), std::vector<size_t>()) << c;
            if (page == 815) {
                EXPECT_EQ(diff(before[i++], s.store().record(570, c)), std::vector<size_t>()) << c;
            }
        }
    }
}

// Each row edits one thing in channel 1, saves the whole page, and compares the raw record before
// and after. Channel 2 serves as the witness that the edit did not spill into a neighbour.
TEST_F(ZtBackendParamPages, EachEditChangesOnlyItsBytes)
{
    Sim s;
    struct Case {
        const char* name;
        int page;
        // Differs from the page only for "main under alarm", where page 815 is saved but the byte
        // that moves is in record 570.
        uint32_t type; // of the record that changes
        std::function<void(Json::Value&)> edit;
        std::vector<size_t> changed; // offsets in the record of channel 1
        // Left null where the edit must be ignored and there is no new value to look at. Elsewhere
        // it pins the stored value: an Fps of 300 is cut to its low byte, 300 - 256 = 44.
        std::function<void(const Bytes&)> check;
    } cases[] = {
        {"sensitivity", 516, 516, [](Json::Value& o) { o["Sensitivity"] = 6; }, {8},
         [](const Bytes& r) { EXPECT_EQ(r[8], 6); }},
        {"record mask -1", 516, 516, [](Json::Value& o) { o["RecordChannel"] = -1; }, {12, 13, 14, 15},
         [](const Bytes& r) { EXPECT_EQ(rd(r, 12, 4), 0xFFFFFFFFu); }},
        {"area cell", 516, 516, [](Json::Value& o) { o["BlockRegion"][0] = 255; }, {72},
         [](const Bytes& r) { EXPECT_EQ(r[72], 255); }},
        {"snapshot absent keeps", 516, 516, [](Json::Value& o) { o.removeMember("Snapshot"); }, {}, nullptr},
        {"snapshot null keeps", 516, 516, [](Json::Value& o) { o["Snapshot"] = Json::Value(); }, {}, nullptr},
        {"read-only row count", 516, 516, [](Json::Value& o) { o["MbRow"] = 3; }, {}, nullptr},
        {"second output", 516, 516, [](Json::Value& o) { o["AlarmOutManager"][1] = 1; }, {57},
         [](const Bytes& r) { EXPECT_EQ(r[57], 1); }},
        {"fps 300 low byte", 570, 570, [](Json::Value& o) { o["Fps"] = 300; }, {17},
         [](const Bytes& r) { EXPECT_EQ(r[17], 44); }},
        {"reserved byte", 570, 570, [](Json::Value& o) { o["reserver4"] = 7; }, {129},
         [](const Bytes& r) { EXPECT_EQ(r[129], 7); }},
        {"no custom bitrate writes 0", 570, 570, [](Json::Value& o) { o.removeMember("CustomBitrate"); }, {10, 11},
         [](const Bytes& r) { EXPECT_EQ(rd(r, 10, 2), 0u); }},
        {"audio encoding absent keeps", 570, 570, [](Json::Value& o) { o.removeMember("AudioEncType"); }, {}, nullptr},
        {"audio encoding given", 570, 570, [](Json::Value& o) { o["AudioEncType"] = 3; }, {117},
         [](const Bytes& r) { EXPECT_EQ(r[117], 3); }},
        {"sub stream switch", 571, 571, [](Json::Value& o) { o["VideoSwitch"] = 0; }, {116},
         [](const Bytes& r) { EXPECT_EQ(r[116], 0); }},
        {"alarm stream fps", 815, 815, [](Json::Value& o) { o["AlarmStream"]["Fps"] = 5; }, {17},
         [](const Bytes& r) { EXPECT_EQ(r[17], 5); }},
        {"main under alarm", 815, 570, [](Json::Value& o) { o["Fps"] = 6; }, {17},
         [](const Bytes& r) { EXPECT_EQ(r[17], 6); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Queried again for every row, since all rows share one simulator and the edits of earlier
        // rows stay in its store.
        Json::Value v = s.all(c.page);
        ASSERT_EQ(v.size(), 4u);
        const Bytes before = s.store().record(c.type, 1);
        const Bytes other = s.store().record(c.type, 2);
        c.edit(v[1]);
        ASSERT_EQ(s.save(c.page, v), 0);
        const Bytes after = s.store().record(c.type, 1);
        std::vector<size_t> want = c.changed;
        // A value equal to the old one changes nothing.
        std::vector<size_t> got = diff(before, after);
        // The listed offsets are an upper bound, so a byte that already held the new value does
        // not fail the row. With an empty list any difference at all fails, which is how the rows
        // named "keeps" and "read-only" work.
        for (size_t k : got)
            EXPECT_NE(std::find(want.begin(), want.end(), k), want.end()) << "byte " << k;
        if (c.check)
            c.check(after);
        EXPECT_EQ(diff(other, s.store().record(c.type, 2)), std::vector<size_t>());
        // The change shows when read again.
        if (c.check) {
            EXPECT_EQ(diff(after, s.store().record(c.type, 1)), std::vector<size_t>());
        }
    }
}

// The record's own row count decides which form of the area a save writes. Channel 3 holds 201
// there and takes rectangles; channel 0 takes grid cells. Edits to the form that is not in use
// have to be dropped, as both forms share the same bytes.
TEST_F(ZtBackendParamPages, AreaFormFollowsTheRecord)
{
    Sim s;
    Json::Value v = s.all(516);
    ASSERT_EQ(v[3]["MbRow"].asUInt(), 201u) << "the store's rectangle channel";
    const Bytes grid = s.store().record(516, 0), rect = s.store().record(516, 3);
    // Grid channel: a rectangle in the text changes nothing; rectangle
    // channel: a grid byte in the text changes nothing.
    v[0]["RectRegion"]["Rect"][0]["x"] = 7;
    // Cell 10 would land on byte 82, inside the rectangles of this channel, so writing it would
    // corrupt a coordinate.
    v[3]["BlockRegion"][10] = 99;
    ASSERT_EQ(s.save(516, v), 0);
    EXPECT_EQ(diff(grid, s.store().record(516, 0)), std::vector<size_t>());
    EXPECT_EQ(diff(rect, s.store().record(516, 3)), std::vector<size_t>());
    v = s.all(516);
    // Rectangles are 8 bytes each from byte 76, with the width 4 bytes in: rectangle 1 has its
    // width at 76 + 8 + 4 = 88. Saving -1 stores 0xFFFF, and the query at the end has to give -1
    // back.
    v[3]["RectRegion"]["Rect"][1]["w"] = -1;
    v[3]["RectRegion"]["Sensitivities"][2] = 9;
    ASSERT_EQ(s.save(516, v), 0);
    const Bytes r = s.store().record(516, 3);
    EXPECT_EQ(rd(r, 76 + 8 + 4, 2), 0xFFFFu);
    // Four rectangles take bytes 76 to 107, so the sensitivities start at 108 and the third is
    // byte 110.
    EXPECT_EQ(r[110], 9);
    EXPECT_EQ(s.all(516)[3]["RectRegion"]["Rect"][1]["w"].asInt(), -1);
}

// Covers devices with no outputs and with more than the record has room for, then texts that must
// be refused as a whole, and last arrays that are too long but accepted and cut.
TEST_F(ZtBackendParamPages, OutputCountsAndBounds)
{
    {
        // The arguments are the channel count and the output count. With no outputs the answer has
        // no list, and saving that answer must not read the missing list as zeros.
        Sim none(4, 0);
        Json::Value v = none.all(516);
        EXPECT_FALSE(v[0].isMember("AlarmOutManager"));
        const Bytes before = none.store().record(516, 0);
        ASSERT_EQ(none.save(516, v), 0);
        EXPECT_EQ(diff(before, none.store().record(516, 0)), std::vector<size_t>()) << "bytes 56 to 71 kept";
    }
    Sim many(4, 20);
    Json::Value v = many.all(516);
    // The record keeps one byte per output in bytes 56 to 71, which is room for 16; counting all
    // 20 would run into the area at byte 72.
    EXPECT_EQ(v[0]["AlarmOutManager"].size(), 16u) << "over 16 outputs count as 16";
    const Bytes before = many.store().record(516, 1);
    // Taken before the refused saves, so the single comparison after them covers the whole batch.
    const size_t sets = many.sets();
    struct Case {
        const char* name;
        // Receives the whole array, not one channel as in the other edit table, so that a row can
        // also append an element or replace one by a number.
        std::function<void(Json::Value&)> edit;
    } refused[] = {
        {"longer than the cache", [](Json::Value& a) { a.append(a[0]); }},
        {"text where a number goes", [](Json::Value& a) { a[1]["Sensitivity"] = "high"; }},
        {"array where a number goes", [](Json::Value& a) { a[1]["Record"] = Json::Value(Json::arrayValue); }},
        {"object where an array goes", [](Json::Value& a) { a[1]["BlockRegion"] = Json::Value(Json::objectValue); }},
        {"element not an object", [](Json::Value& a) { a[1] = 5; }},
        {"double out of range", [](Json::Value& a) { a[1]["Distance"] = 1e12; }},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        // Each row starts from a copy of the good answer; otherwise a bad value from one row would
        // make the next rows fail for the wrong reason.
        Json::Value a = v;
        c.edit(a);
        EXPECT_EQ(many.save(516, a), -1);
    }
    // Three texts fail for different reasons: valid JSON that is null, text that does not parse,
    // and an object where the page expects an array.
    EXPECT_EQ(many.save_text(516, "null"), -1);
    EXPECT_EQ(many.save_text(516, "{not json"), -1);
    EXPECT_EQ(many.save_text(516, R"({"ch":0})"), -1);
    EXPECT_EQ(many.sets(), sets) << "refused saves send nothing";
    EXPECT_EQ(diff(before, many.store().record(516, 1)), std::vector<size_t>());
    // Arrays longer than their field are cut at it.
    Json::Value a = v;
    // The area spans bytes 72 to 271, so 200 of the 300 elements are used. The checks look at the
    // last byte inside the field and the first one after it, where an overrun would show first.
    for (int k = 0; k < 300; ++k)
        a[1]["BlockRegion"][k] = 1;
    for (int k = 0; k < 40; ++k)
        a[1]["RegionSetting"][k] = 2;
    ASSERT_EQ(many.save(516, a), 0);
    const Bytes r = many.store().record(516, 1);
    EXPECT_EQ(r[271], 1);
    EXPECT_EQ(r[272], before[272]) << "nothing past the area";
    EXPECT_EQ(r[51], 2);
    EXPECT_EQ(r[52], before[52]) << "nothing past the second area field";
}

// A save is built on the records cached by an earlier query of the same device. The test mixes two
// devices with different channel counts, first in turn and then from two threads, to show that one
// device's cache does not serve the other.
TEST_F(ZtBackendParamPages, RecordsStayWithTheirDevice)
{
    Sim a(4), b(2);
    // No query yet for this device: the save fails unsent.
    const size_t sent = b.sets();
    EXPECT_EQ(b.save_text(516, R"([{"Sensitivity":1}])"), -1);
    EXPECT_EQ(b.sets(), sent);
    Json::Value va = a.all(516);
    // The order is the point: B's query has to come between A's query and A's save. A cache shared
    // by page number would then hold B's two records when A saves.
    Json::Value vb = b.all(516);
    EXPECT_EQ(vb.size(), 2u);
    // A's save after B's query: A's own records go to A.
    va[0]["Sensitivity"] = 2;
    const Bytes b0 = b.store().record(516, 0);
    ASSERT_EQ(a.save(516, va), 0);
    EXPECT_EQ(a.store().record(516, 0)[8], 2);
    EXPECT_EQ(diff(b0, b.store().record(516, 0)), std::vector<size_t>());
    EXPECT_EQ(a.all(516).size(), 4u);

    // Two threads, two devices: each answer its own.
    std::atomic<int> wrong{0};
    // The array length is enough to tell the devices apart, 4 channels against 2, so an answer
    // taken from the wrong device counts as wrong.
    auto run = [&wrong](Sim& s, unsigned n) {
        for (int i = 0; i < 10; ++i) {
            std::string ans;
            if (s.query(570, 1000, ans) != 0 || zttest::parse(ans).size() != n)
                ++wrong;
        }
    };
    // std::thread copies its arguments, so std::ref is needed for both threads to work on the
    // simulators declared above.
    std::thread ta(run, std::ref(a), 4u), tb(run, std::ref(b), 2u);
    ta.join();
    tb.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST_F(ZtBackendParamPages, RefusalsAndFailures)
{
    Sim s;
    Json::Value v = s.all(516);
    zt_devsim::Script refuse;
    refuse.ack = 50;
    // Command 211 carries the query and 216 the save in this test. An acknowledgement of 50 on
    // either one comes back to the caller as -18.
    s.dev->features().script(211, refuse);
    std::string a;
    EXPECT_EQ(s.query(516, 1000, a), -18);
    s.dev->features().clear_scripts();
    // Queried again once the script is cleared, so the refused save below starts from a good
    // answer and its -18 can only come from the save.
    v = s.all(516);
    s.dev->features().script(216, refuse);
    EXPECT_EQ(s.save(516, v), -18);
    // The alarm stream is refused first: the main stream is not sent.
    Json::Value e = s.all(815);
    const size_t sets = s.sets();
    EXPECT_EQ(s.save(815, e), -18);
    // The refused attempt itself is counted, so one more set means that one of the page's two
    // records was sent and the other was not.
    EXPECT_EQ(s.sets(), sets + 1);
    s.dev->features().clear_scripts();
}

// With bit 4 set in the third argument, page 572 works on record 704. That record puts the
// resolution and a rectangle first and the stream settings at byte 20, so Fps moves from byte 17
// to 20 + 17 = 37.
TEST_F(ZtBackendParamPages, ThirdStreamArea)
{
    Sim s(4, 4, 1u << 4);
    std::string a;
    ASSERT_EQ(s.query(572, 1200, a), 0) << "the area form answers current values even for defaults";
    Json::Value v = zttest::parse(a);
    const Bytes r0 = s.store().record(704, 0);
    EXPECT_EQ(v[0]["res_w"].asInt(), int16_t(rd(r0, 8, 2)));
    EXPECT_EQ(v[0]["rect"]["w"].asInt(), int16_t(rd(r0, 16, 2)));
    EXPECT_EQ(v[0]["Fps"].asUInt(), r0[20 + 17]);
    // 65535 does not fit a signed 16-bit value but has the same bits as -1. The save stores
    // 0xFFFF, and the last query answers -1.
    v[0]["rect"]["x"] = 65535;
    v[0]["Fps"] = 12;
    ASSERT_EQ(s.save(572, v), 0);
    const Bytes r = s.store().record(704, 0);
    EXPECT_EQ(rd(r, 12, 2), 0xFFFFu);
    EXPECT_EQ(r[37], 12);
    // The first four bytes must still read 160 after the save, although the edits touch fields
    // close behind them.
    EXPECT_EQ(rd(r, 0, 4), 160u);
    EXPECT_EQ(s.all(572)[0]["rect"]["x"].asInt(), -1);
}

// A save writes as many outputs as the saved device has, whichever device
// the page answered last.
TEST_F(ZtBackendParamPages, OutputCountIsTheSavedDevices)
{
    Sim four(2, 4), one(2, 1);
    zt_devsim::add_sound_occlusion_records(four.store());
    zt_devsim::add_sound_occlusion_records(one.store());
    struct Page {
        // "offset" is the byte of the first output's switch in that page's record; the next 15
        // bytes belong to the other outputs.
        int page, offset;
    };
    for (const Page p : {Page{516, 56}, Page{518, 20}, Page{592, 56}, Page{723, 56}, Page{861, 442}}) {
        SCOPED_TRACE(p.page);
        Json::Value v = four.all(p.page);
        ASSERT_EQ(v[0]["AlarmOutManager"].size(), 4u);
        // Has to stay between the query and the save of the four-output device. It makes the
        // one-output device the last to answer the page, so a count remembered per page would be 1
        // and the fourth switch would be lost.
        const Json::Value o = one.all(p.page);
        // Accepts a list of one as well as no list, since the size of a missing JSON member is 0.
        EXPECT_LT(o[0]["AlarmOutManager"].size(), 2u) << "one output";
        const Bytes before = four.store().record(uint32_t(p.page), 0);
        // Flips the switch that is stored now, so the save has a real change to make whatever the
        // store starts with.
        const uint8_t now = before[size_t(p.offset + 3)] ? 0 : 1;
        v[0]["AlarmOutManager"][3] = now;
        ASSERT_EQ(four.save(p.page, v), 0);
        const Bytes after = four.store().record(uint32_t(p.page), 0);
        EXPECT_EQ(after[size_t(p.offset + 3)], now) << "the fourth output's switch saved";
        for (int k = 0; k < 16; ++k)
            if (k != 3) {
                EXPECT_EQ(after[size_t(p.offset + k)], before[size_t(p.offset + k)]) << "output " << k;
            }
    }
}

// This page is indexed by kind of fault and not by channel, and its element order differs from the
// record order. The steps build on each other: "want" is the state after the first save, and later
// saves are measured against it.
TEST_F(ZtBackendParamPages, AbnormityOrderOutputsAndRefusal)
{
    Sim s(2, 4);
    Json::Value v = s.all(517);
    ASSERT_EQ(v.size(), 6u) << "six kinds whatever the channel count";
    // Element 0 is the device's record 2 and element 2 its record 0.
    const int record_of[6] = {2, 1, 0, 3, 4, 5};
    for (int i = 0; i < 6; ++i) {
        const Bytes r = s.store().record(517, record_of[i]);
        EXPECT_EQ(v[i]["Enable"].asUInt(), r[8]) << i;
        EXPECT_EQ(v[i]["BuzzerMooTime"].asUInt(), r[9]) << i;
        EXPECT_EQ(v[i]["AlarmOutManager"][1]["item"].asUInt(), r[17]) << i;
        EXPECT_EQ(v[i]["StructSize"].asUInt(), 128u);
    }
    const Bytes r0 = s.store().record(517, 0), r2 = s.store().record(517, 2);
    v[0]["BuzzerMooTime"] = 4;
    ASSERT_EQ(s.save(517, v), 0);
    Bytes want = r2;
    want[9] = 4;
    EXPECT_EQ(s.store().record(517, 2), want) << "element 0 writes record 2";
    EXPECT_EQ(s.store().record(517, 0), r0);
    // An empty array sends the six cached records unchanged.
    ASSERT_EQ(s.save_text(517, "[]"), 0);
    EXPECT_EQ(s.store().record(517, 2), want);
    // Cuts the closing bracket off the good text and adds an empty object, which makes seven
    // elements for six records.
    EXPECT_EQ(s.save_text(517, zttest::compact(v).substr(0, zttest::compact(v).size() - 1) + ",{}]"), -1)
        << "more than six kinds";
    // A refused query answers no settings (zeros saved back would clear them).
    zt_devsim::Script refuse;
    refuse.ack = 50;
    s.dev->features().script(211, refuse);
    std::string a;
    EXPECT_EQ(s.query(517, 1000, a), -18);
    s.dev->features().clear_scripts();
    // So is a refused defaults query: no zeroed kinds shown, and Save sends
    // the records the device answered before.
    s.store().refuse(517, false, 50);
    EXPECT_EQ(s.query(517, 1200, a), -18);
    EXPECT_TRUE(a.empty()) << a;
    s.store().refuse(517, false, 0);
    ASSERT_EQ(s.save_text(517, "[]"), 0);
    EXPECT_EQ(s.store().record(517, 2), want);
    EXPECT_EQ(s.store().record(517, 0), r0);
    // The blocking alarm page exists but never reaches the device.
    const size_t sets = s.sets();
    EXPECT_EQ(s.query(582, 1000, a), -1);
    EXPECT_EQ(s.query(582, 1200, a), -1);
    EXPECT_EQ(s.save_text(582, "[{}]"), -1);
    EXPECT_EQ(s.sets(), sets);

    Sim one(2, 1);
    Json::Value w = one.all(517);
    EXPECT_FALSE(w[0].isMember("AlarmOutManager")) << "one output: no list";
    // Record 2 is the one element 0 writes, so it shows whether the missing list was taken as
    // zeros.
    const Bytes before = one.store().record(517, 2);
    ASSERT_EQ(one.save(517, w), 0);
    EXPECT_EQ(one.store().record(517, 2), before) << "bytes 16 to 31 kept";
}

// The answer is an object with two parts: one row per channel, and a table of 256 by 256 preset
// flags. A save takes only the array of rows, so the test passes "AllChData" and not the whole
// answer.
TEST_F(ZtBackendParamPages, PtzLinkageRowsAndPresetTable)
{
    Sim s(4);
    std::string a;
    ASSERT_EQ(s.query(814, 1000, a), 0);
    Json::Value v = zttest::parse(a);
    ASSERT_EQ(v["AllChData"].size(), 4u);
    ASSERT_EQ(v["NoChData"].size(), 256u);
    EXPECT_EQ(v["NoChData"][255].size(), 256u);
    // Channel 2 has presets 1 to 4 (entries 0 to 3).
    EXPECT_EQ(v["NoChData"][2][3].asUInt(), 1u);
    EXPECT_EQ(v["NoChData"][2][4].asUInt(), 0u);
    const Bytes r1 = s.store().record(814, 1);
    EXPECT_EQ(v["AllChData"][1]["IOLinkage"].asUInt(), 255u);
    // Three arrays of 32 bytes follow each other in the record: linked channels from 16, preset
    // indexes from 48 and enable flags from 80. Index 1 of the second is therefore byte 49.
    EXPECT_EQ(v["AllChData"][1]["AlarmLinkagePtzChn"][0].asUInt(), r1[16]);
    EXPECT_EQ(v["AllChData"][1]["LinkagePtzPointIndex"][1].asUInt(), r1[49]);
    // The unchanged rows go back as they were; 255 survives.
    ASSERT_EQ(s.save(814, v["AllChData"]), 0);
    EXPECT_EQ(s.store().record(814, 1), r1);
    // Only "ChnSwitch": the other fields and all rows are cleared.
    Json::Value only(Json::arrayValue);
    only.append(Json::Value(Json::objectValue));
    only[0]["ChnSwitch"] = 1;
    Json::Value rows = v["AllChData"];
    // Row 0 is replaced by an object that has one key. Unlike the fields that keep their old value
    // when absent, the missing ones here are written as 0.
    rows[0] = only[0];
    for (int k = 0; k < 40; ++k)
        rows[2]["AlarmLinkPtzEnable"][k] = 1;
    const Bytes r2 = s.store().record(814, 2);
    ASSERT_EQ(s.save(814, rows), 0);
    const Bytes r0 = s.store().record(814, 0);
    EXPECT_EQ(r0[8], 1);
    // Looks at bytes 9 to 12 and 16 to 111. Bytes 13 to 15 are left out of the check.
    for (size_t k = 9; k < 112; ++k)
        if (k < 13 || k >= 16) {
            EXPECT_EQ(r0[k], 0) << k;
        }
    const Bytes n2 = s.store().record(814, 2);
    for (size_t k = 80; k < 112; ++k)
        EXPECT_EQ(n2[k], 1) << "only 32 row entries read";
    // Entries 0 and 1 were enabled already, so the difference starts at byte 82 and runs for 30
    // bytes up to 111.
    EXPECT_EQ(diff(r2, n2), range(82, 30)) << "rows 2 to 31 newly enabled";
}

TEST_F(ZtBackendParamPages, AlarmInputsAndSensorNames)
{
    Sim s(4, 1);
    Json::Value v = s.all(518);
    ASSERT_EQ(v.size(), 4u);
    const Bytes r2 = s.store().record(518, 2);
    EXPECT_EQ(v[2]["RecordChannel"].asUInt(), rd(r2, 12, 4));
    EXPECT_EQ(v[2]["AlarmIO"].asUInt(), r2[37]);
    EXPECT_EQ(v[2]["StructSize"].asUInt(), 136u);
    EXPECT_FALSE(v[2].isMember("AlarmOutManager")) << "one output: no list";
    // One output: the save still writes byte 20 from the list it is sent.
    v[2]["AlarmOutManager"] = Json::Value(Json::arrayValue);
    v[2]["AlarmOutManager"].append(0);
    // Written as a double because the value is too large for an int. Element 3 of the 4-byte masks
    // is bytes 52 to 55, and all four are expected to change.
    v[2]["RecordChannel_EX"][3] = 4294967295.0;
    v[2].removeMember("Snapshot");
    ASSERT_EQ(s.save(518, v), 0);
    const Bytes n2 = s.store().record(518, 2);
    std::vector<size_t> want{20};
    for (size_t k = 52; k < 56; ++k)
        want.push_back(k);
    // An exact comparison, unlike the subset checks elsewhere. It also proves that removing
    // "Snapshot" kept the stored value, because no byte of that field appears in the list.
    EXPECT_EQ(diff(r2, n2), want);
    EXPECT_EQ(rd(n2, 52, 4), 0xFFFFFFFFu);

    std::string a;
    ASSERT_EQ(s.query(818, 1000, a), 0);
    Json::Value n = zttest::parse(a);
    ASSERT_TRUE(n.isObject());
    EXPECT_EQ(n["SensorName"].size(), 16u);
    EXPECT_EQ(n["SensorName"][0].asString(), "Front door");
    // A name of 64 characters fills its field and leaves no room for a terminating zero, so
    // reading has to stop at the field's length or it would run on into the next name.
    EXPECT_EQ(n["SensorName"][5].asString(), std::string(64, 'N')) << "a full field read inside it";
    EXPECT_EQ(n["ChangeDispatched"][3].asUInt(), 1u);
    const Bytes before = s.store().record(818, 0);
    // Names are 64 bytes each from byte 32, so name 1 is bytes 96 to 159. Of the 70 characters 64
    // are stored, and byte 160 already belongs to name 2.
    n["SensorName"][1] = std::string(70, 'x');
    n["ChangeDispatched"][7] = 1;
    ASSERT_EQ(s.save(818, n), 0);
    const Bytes after = s.store().record(818, 0);
    EXPECT_EQ(std::string(after.begin() + 96, after.begin() + 160), std::string(64, 'x')) << "cut to its field";
    EXPECT_EQ(after[23], 1);
    EXPECT_EQ(std::string(after.begin() + 32, after.begin() + 42), "Front door");
    EXPECT_EQ(after[160], before[160]) << "the next name untouched";
    // A refused read answers no settings, never zeros.
    zt_devsim::Script refuse;
    refuse.ack = 50;
    s.dev->features().script(211, refuse);
    EXPECT_EQ(s.query(818, 1000, a), -18);
    EXPECT_EQ(s.query(518, 1000, a), -18);
    s.dev->features().clear_scripts();
}

namespace {

// Collects the texts handed to a result callback and lets the test wait for the first. The mutex
// guards "texts", as the callback may run on another thread than the waiting test.
struct TestResult {
    std::mutex mu;
    std::condition_variable cv;
    std::vector<std::string> texts;
    static void on_result(int, const char* text, void* user)
    {
        auto* r = static_cast<TestResult*>(user);
        std::lock_guard<std::mutex> lk(r->mu);
        // A null text is stored as the word "null", since a std::string cannot be built from a
        // null pointer. The waiting test wakes up in that case too.
        r->texts.emplace_back(text ? text : "null");
        r->cv.notify_all();
    }
    bool wait(std::string& out)
    {
        std::unique_lock<std::mutex> lk(mu);
        // The predicate is checked before sleeping, so a result that arrived before the wait began
        // is not missed, and a spurious wake-up does not end the wait early. After 15 seconds
        // without a result it returns false and leaves "out" untouched.
        if (!cv.wait_for(lk, 15s, [this] { return !texts.empty(); }))
            return false;
        out = texts.front();
        return true;
    }
};

} // namespace

// Compares answered fields with raw bytes, saves the answer unchanged, then runs an edit table
// like the motion page's but with a channel per row, since channels 0, 1 and 2 are used for
// different area forms.
TEST_F(ZtBackendParamPages, PirRecordsAtTheirOffsetsAndEditsOnlyTheirBytes)
{
    Sim s;
    const Json::Value v = s.all(723);
    ASSERT_EQ(v.size(), 4u);
    for (int c = 0; c < 4; ++c) {
        const Bytes r = s.store().record(723, c);
        ASSERT_EQ(r.size(), 472u);
        const Json::Value& o = v[c];
        EXPECT_EQ(o["Sensitivity"].asUInt(), r[8]);
        EXPECT_EQ(o["PIRFlag"].asUInt(), r[280]);
        EXPECT_EQ(o["LightLinkage"].asUInt(), r[283]);
        EXPECT_EQ(o["sendToFTP"].asUInt(), r[288]);
        EXPECT_EQ(o["Snapshot"].asUInt(), r[289]);
        // The polygon has points of 4 bytes from byte 440, x first and y 2 bytes later. Point 2
        // has its x at 448 and point 5 its y at 440 + 5 * 4 + 2 = 462.
        EXPECT_EQ(o["DetectArea"][2]["x"].asUInt(), rd(r, 440 + 8, 2));
        EXPECT_EQ(o["DetectArea"][5]["y"].asUInt(), rd(r, 440 + 22, 2));
        EXPECT_FALSE(o.isMember("Pirflag")) << "the motion record's key is not the PIR record's";
        EXPECT_FALSE(o.isMember("HumanDetect"));
    }
    // Unchanged, every byte stays (the unused 281, 282 and 290 to 311 too).
    std::vector<Bytes> before;
    for (int c = 0; c < 4; ++c)
        before.push_back(s.store().record(723, c));
    ASSERT_EQ(s.save(723, v), 0);
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(diff(before[size_t(c)], s.store().record(723, c)), std::vector<size_t>()) << c;

    struct Case {
        const char* name;
        // The channel to edit. Channel 3 is not used by any row, because it is the untouched
        // record each row compares at the end.
        int channel;
        std::function<void(Json::Value&)> edit;
        std::vector<size_t> changed;
        std::function<void(const Bytes&)> check;
    } cases[] = {
        {"sensitivity", 0, [](Json::Value& o) { o["Sensitivity"] = 7; }, {8}, [](const Bytes& r) { EXPECT_EQ(r[8], 7); }},
        {"snapshot absent keeps", 0, [](Json::Value& o) { o.removeMember("Snapshot"); }, {}, nullptr},
        {"record absent writes 0", 0, [](Json::Value& o) { o.removeMember("Record"); }, {17},
         [](const Bytes& r) { EXPECT_EQ(r[17], 0); }},
        {"loudspeaker at 284", 0, [](Json::Value& o) { o["LoudSpeaker"] = 9; }, {284},
         [](const Bytes& r) { EXPECT_EQ(r[284], 9); }},
        {"sensor flag read only", 0, [](Json::Value& o) { o["PIRFlag"] = 0; }, {}, nullptr},
        {"bit 31 alone", 0, [](Json::Value& o) { o["RecordChannel"] = -2147483648.0; }, {12, 13, 14, 15},
         [](const Bytes& r) { EXPECT_EQ(rd(r, 12, 4), 0x80000000u); }},
        {"polygon point low 16 bits", 0, [](Json::Value& o) { o["DetectArea"][0]["x"] = 70000; o["DetectArea"][0]["y"] = 5; },
         {440, 441, 442, 443},
         [](const Bytes& r) {
             // A coordinate keeps its low 16 bits: 70000 - 65536 = 4464.
             EXPECT_EQ(rd(r, 440, 2), 4464u);
             EXPECT_EQ(rd(r, 442, 2), 5u);
         }},
        {"polygon of twelve points ends at the record", 0,
         [](Json::Value& o) {
             // Bytes 440 to 471 hold eight points and the record ends there, so points 8 to 11
             // must be dropped instead of written past its end.
             for (int k = 0; k < 12; ++k) {
                 o["DetectArea"][k]["x"] = 1;
                 o["DetectArea"][k]["y"] = 2;
             }
         },
         range(440, 32),
         [](const Bytes& r) {
             ASSERT_EQ(r.size(), 472u);
             EXPECT_EQ(rd(r, 440 + 28, 2), 1u);
         }},
        {"grid cell (2, 3) of 22 columns is byte 77 bit 7", 1,
         [](Json::Value& o) {
             const unsigned b = o["BlockRegion"][5].asUInt();
             // With 22 columns, row 2 and column 3 give bit 2 * 22 + 3 = 47, which is bit 7 of
             // area byte 5, record byte 72 + 5 = 77. Flipping it with an exclusive or guarantees a
             // change and leaves the other seven cells of that byte alone.
             o["BlockRegion"][5] = b ^ 0x80u;
         },
         {77}, nullptr},
        {"rectangle channel takes the rectangles", 2,
         [](Json::Value& o) {
             o["RectRegion"]["Rect"][3]["h"] = 99;
             o["RectRegion"]["Rect"][3]["Select"] = true;
             // This cell lies in the grid form, which a rectangle channel ignores. Only the two
             // bytes of the height, at 106 and 107, may differ.
             o["BlockRegion"][60] = 1;
         },
         {72 + 4 + 24 + 6, 72 + 4 + 24 + 7}, [](const Bytes& r) { EXPECT_EQ(rd(r, 106, 2), 99u); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json::Value a = s.all(723);
        const Bytes was = s.store().record(723, c.channel);
        const Bytes other = s.store().record(723, 3);
        c.edit(a[c.channel]);
        ASSERT_EQ(s.save(723, a), 0);
        const Bytes now = s.store().record(723, c.channel);
        for (size_t k : diff(was, now))
            EXPECT_NE(std::find(c.changed.begin(), c.changed.end(), k), c.changed.end()) << "byte " << k;
        if (c.check)
            c.check(now);
        EXPECT_EQ(diff(other, s.store().record(723, 3)), std::vector<size_t>());
    }
    // More elements than records and wrong types fail unsent.
    const size_t sets = s.sets();
    Json::Value five = s.all(723);
    five.append(five[0]);
    EXPECT_EQ(s.save(723, five), -1);
    Json::Value wrong = s.all(723);
    wrong[0]["DetectArea"] = "hexagon";
    EXPECT_EQ(s.save(723, wrong), -1);
    EXPECT_EQ(s.sets(), sets);
    // One channel: the device's record replaces only that cached one.
    Bytes r2 = s.store().record(723, 2);
    r2[8] = 1;
    // Changes the record on the device behind the bridge's back, so the query below shows the new
    // value only if it really asks the device again.
    s.store().set_record(723, 2, r2);
    std::string one;
    // A type equal to a channel number answers that channel alone, as a plain object and not as an
    // array of one.
    ASSERT_EQ(s.query(723, 2, one), 0);
    EXPECT_EQ(zttest::parse(one)["Sensitivity"].asUInt(), 1u);
    EXPECT_EQ(zttest::parse(one)["ch"].asInt(), 2);
}

TEST_F(ZtBackendParamPages, PirFlagTestReadsThePirRecords)
{
    Sim s;
    // The remote test sends an empty mask; the device answers every channel.
    TestResult got;
    // The return value 0 only says that the test was started; the outcome comes through the
    // callback, so the text is read after the wait.
    ASSERT_EQ(zt_remote_test(s.device, 723, "{}", &TestResult::on_result, &got), 0);
    std::string text;
    ASSERT_TRUE(got.wait(text));
    EXPECT_EQ(zttest::compact(zttest::parse(text)["PirFlag"]), "[1,0,1,1]") << text;
}

// One record holds three inputs of a channel, but the page lists all first inputs, then all
// second, then all third. With four channels element a belongs to channel a % 4 and input a / 4.
TEST_F(ZtBackendParamPages, NewerAlarmInputsThreePerChannel)
{
    Sim s;
    const Json::Value v = s.all(808);
    ASSERT_EQ(v.size(), 12u) << "three inputs of four channels";
    for (int a = 0; a < 12; ++a) {
        const Bytes r = s.store().record(808, a % 4);
        // Each input's settings are a block of 152 bytes, so element 5 reads record 1 from byte
        // 152 and element 9 reads record 1 from byte 304.
        const size_t at = 152 * size_t(a / 4);
        EXPECT_EQ(v[a]["IoAlarmSet"].asUInt(), r[at + 8]) << a;
        EXPECT_EQ(v[a]["LinkFlag"].asUInt(), r[at + 13]) << a;
        EXPECT_EQ(v[a]["AlarmOutManager"][1][0].asUInt(), r[at + 48 + 32]) << a;
        // The preset indexes lie outside the blocks, in tables of 256 bytes per input that start
        // at byte 560.
        EXPECT_EQ(v[a]["LinkagePtzPresetIndex"][a % 4].asUInt(), r[560 + 256 * size_t(a / 4) + size_t(a % 4)]) << a;
        EXPECT_FALSE(v[a].isMember("ch"));
    }
    EXPECT_EQ(v[5]["IoAlarmSet"].asUInt(), 1u) << "element 5: the first camera input of channel 1";
    std::vector<Bytes> before;
    for (int c = 0; c < 4; ++c)
        before.push_back(s.store().record(808, c));
    ASSERT_EQ(s.save(808, v), 0);
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(diff(before[size_t(c)], s.store().record(808, c)), std::vector<size_t>()) << c;
    // Element 9 is input 2 of record 1: only its bytes change.
    Json::Value e = v;
    e[9]["Record"] = 0;
    e[9]["AlarmOutManager"][2][0] = 0x80;
    e[9]["LinkagePtzPatternIndex"][3] = 4;
    ASSERT_EQ(s.save(808, e), 0);
    const Bytes r1 = s.store().record(808, 1);
    // Input 2 begins at 2 * 152 = 304. Its record switch is byte 316, row 2 of its outputs starts
    // at 304 + 48 + 64 = 416, and its pattern entry 3 is at 2096 + 2 * 256 + 3 = 2611, in a table
    // apart from the block.
    std::vector<size_t> want = {304 + 12, 304 + 48 + 64, 2096 + 512 + 3};
    std::vector<size_t> got = diff(before[1], r1);
    for (size_t k : got)
        EXPECT_NE(std::find(want.begin(), want.end(), k), want.end()) << "byte " << k;
    EXPECT_EQ(r1[304 + 48 + 64], 0x80);
    EXPECT_EQ(r1[2096 + 512 + 3], 4);
    EXPECT_EQ(diff(before[2], s.store().record(808, 2)), std::vector<size_t>());
    // An array the element lacks is read in full: its bytes are cleared.
    e = s.all(808);
    e[4].removeMember("RecordChannel");
    ASSERT_EQ(s.save(808, e), 0);
    const Bytes r0 = s.store().record(808, 0);
    // Element 4 is input 1 of channel 0, so its channel array is bytes 168 to 199 of record 0.
    for (size_t k = 152 + 16; k < 152 + 48; ++k)
        EXPECT_EQ(r0[k], 0) << k;
    // More than three inputs per record, or a wrong type, fail unsent.
    const size_t sets = s.sets();
    e = s.all(808);
    // Thirteen elements are one more than the twelve that four records with three inputs can take.
    e.append(e[0]);
    EXPECT_EQ(s.save(808, e), -1);
    e = s.all(808);
    e[2]["RecordChannel"] = "all";
    EXPECT_EQ(s.save(808, e), -1);
    EXPECT_EQ(s.sets(), sets);
}
