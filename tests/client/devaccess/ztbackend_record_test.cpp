// Record search of the maker's backend against the simulator on loopback,
// through the real network SDK: month outlines on both roads, day lists with
// their record indexes, and the record cache the downloads read.
#include "ztbackend_record_util.h"

#include "zt_record_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>

using namespace std::chrono_literals;
using namespace zttest;

namespace {

std::set<int> days_of(const std::vector<Json::Value>& texts)
{
    std::set<int> d;
    for (const auto& t : texts)
        d.insert(t["day"].asInt());
    return d;
}

} // namespace

// ---------------------------------------------------------------------------- the index rule

TEST(ZtBackendRecordCache, MurmurMatchesPublishedVectors)
{
    const struct { const char* text; uint32_t seed; uint32_t hash; } table[] = {
        {"", 0, 0},
        {"", 1, 0x514E28B7u},
        {"hello", 0, 0x248BFA47u},
        {"The quick brown fox jumps over the lazy dog", 0, 0x2E4FF723u},
        {"abc", 0, 0xB3DD93FAu},
    };
    for (const auto& c : table)
        EXPECT_EQ(ztbackend::murmur3_32(c.text, std::strlen(c.text), c.seed), c.hash) << c.text;
    // The seed is the bytes "ZTFm" read little-endian.
    uint32_t seed;
    std::memcpy(&seed, "ZTFm", 4);
    EXPECT_EQ(seed, ztbackend::kRecordIndexSeed);
}

TEST(ZtBackendRecordCache, SizeInRangeTable)
{
    // One stored entry per case: [B, E] of size S against the range [R0, R1].
    const struct {
        const char *b, *e;
        uint32_t size;
        const char *r0, *r1;
        int64_t expected;
    } table[] = {
        {"2026-03-05 10:00:00", "2026-03-05 10:01:40", 1000, "2026-03-05 00:00:00", "2026-03-05 23:59:59", 1000},
        {"2026-03-05 10:00:00", "2026-03-05 10:01:40", 1000, "2026-03-05 10:00:50", "2026-03-05 23:59:59", 500},
        {"2026-03-05 10:00:00", "2026-03-05 10:01:40", 1000, "2026-03-05 00:00:00", "2026-03-05 10:00:25", 250},
        {"2026-03-05 10:00:00", "2026-03-05 10:01:40", 1000, "2026-03-05 10:00:10", "2026-03-05 10:00:20", 100},
        {"2026-03-05 10:00:00", "2026-03-05 10:01:40", 1000, "2026-03-06 00:00:00", "2026-03-06 23:59:59", 0},
        // Zero duration: whole inside the range, nothing outside it (no division by zero).
        {"2026-03-05 10:00:00", "2026-03-05 10:00:00", 700, "2026-03-05 00:00:00", "2026-03-05 23:59:59", 700},
        {"2026-03-05 10:00:00", "2026-03-05 10:00:00", 700, "2026-03-05 10:00:00", "2026-03-05 10:00:00", 700},
        {"2026-03-05 10:00:00", "2026-03-05 10:00:00", 700, "2026-03-05 11:00:00", "2026-03-05 12:00:00", 0},
        // Leap day and year boundary read as UTC.
        {"2024-02-29 23:59:00", "2024-03-01 00:01:00", 1200, "2024-03-01 00:00:00", "2024-03-01 23:00:00", 600},
    };
    for (const auto& c : table) {
        RecordCache cache("127.0.0.1", 6036, 0);
        NewRecordDetailRsp e{};
        e.size = 48;
        e.begin = date_time(c.b);
        e.end = date_time(c.e);
        e.file_size = c.size;
        std::vector<uint32_t> idx;
        ASSERT_TRUE(cache.save_new_records(0, &e, 1, idx));
        EXPECT_EQ(cache.new_size_in_range(date_time(c.r0), date_time(c.r1)), c.expected) << c.b << " " << c.r0;
        EXPECT_EQ(cache.size_in_range(date_time(c.r0), date_time(c.r1)), 0) << "the other generation is empty";
    }
}

TEST(ZtBackendRecordCache, LongAddressIsCutAndFirstDuplicateKeepsItsIndex)
{
    const std::string longest(200, 'a');
    RecordCache cache(longest, 6036, 7);
    RecordDetailRsp e[2]{};
    for (auto& x : e) {
        x.size = 28;
        x.begin = date_time("2026-03-05 10:00:00");
        x.end = date_time("2026-03-05 10:01:00");
        x.file_size = 99;
    }
    std::vector<uint32_t> idx;
    ASSERT_TRUE(cache.save_records(1, e, 2, idx));
    ASSERT_EQ(idx.size(), 2u);
    EXPECT_EQ(idx[0], idx[1]);
    EXPECT_EQ(idx[0], expected_index(&e[0], 28, longest.substr(0, 63), 7, 6036));
    RecordCache::Found f;
    ASSERT_TRUE(cache.lookup(idx[0], f));
    EXPECT_FALSE(f.long_form);
    EXPECT_EQ(f.channel, 7);
    EXPECT_EQ(f.stream_code, 1);
    // Storing the other generation empties the first.
    NewRecordDetailRsp n{};
    n.size = 48;
    std::vector<uint32_t> idx2;
    ASSERT_TRUE(cache.save_new_records(0, &n, 1, idx2));
    EXPECT_FALSE(cache.lookup(idx[0], f));
    ASSERT_TRUE(cache.lookup(idx2[0], f));
    EXPECT_TRUE(f.long_form);
}

// ---------------------------------------------------------------------------- month search

class ZtBackendMonthSearch : public ::testing::TestWithParam<const char*> {};

TEST_P(ZtBackendMonthSearch, DaysOfTheMonthOnEachRoad)
{
    RecordDevice d(GetParam());
    d.dev->recordings().make_segments(0, {{us_of("2026-03-03 10:00:00"), 25, 1}, {us_of("2026-03-05 22:00:00"), 25, 2}});
    d.dev->recordings().make_segments(1, {{us_of("2026-03-05 08:00:00"), 25, 1}, {us_of("2026-03-20 08:00:00"), 25, 1}});
    ASSERT_TRUE(d.login());
    const struct { const char* request; std::set<int> days; } table[] = {
        {R"({"time": "2026-03", "channel": "all"})", {3, 5, 20}},
        {R"({"time": "2026-03", "channel": ""})", {3, 5, 20}},
        {R"({"time": "2026-03"})", {3, 5, 20}},
        {R"({"time": "2026-03", "channel": "1"})", {5, 20}},
        {R"({"time": "2026-03", "channel": "0 300"})", {3, 5}},
        {R"({"time": "2026-04", "channel": "all"})", {}},
    };
    for (const auto& c : table) {
        Answer a;
        void* h = qt_search_record_by_month(VendorType_ZT, d.device, c.request, &Answer::on_text, &a);
        ASSERT_NE(h, nullptr) << c.request;
        ASSERT_TRUE(a.wait_end()) << c.request;
        EXPECT_EQ(days_of(a.texts()), c.days) << c.request;
        EXPECT_EQ(a.ends(), 1) << c.request;
        EXPECT_EQ(qt_stop_search_record(VendorType_ZT, h), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Roads, ZtBackendMonthSearch, ::testing::Values("private", "http"));

TEST(ZtBackendMonthSearchRefusals, MonthOutsideTheYearSendsNothing)
{
    RecordDevice d("private");
    ASSERT_TRUE(d.login());
    for (const char* r : {R"({"time": "2026-13"})", R"({"time": "2026-0"})", R"({"time": "2026--1"})", R"({"time": ""})"}) {
        Answer a;
        EXPECT_EQ(qt_search_record_by_month(VendorType_ZT, d.device, r, &Answer::on_text, &a), nullptr) << r;
    }
    Answer a;
    EXPECT_EQ(qt_search_record_by_month(VendorType_ZT, d.device, "not json", &Answer::on_text, &a), nullptr);
    for (const auto& m : d.dev->messages())
        EXPECT_NE(m.type, 111) << "a refused month went to the device";
}

// The device HTTP API's day flags in shapes a device may send: every answer
// still ends, and only the days of the month are listed.
TEST(ZtBackendMonthSearchRefusals, MalformedHttpDayFlagsStillEnd)
{
    RecordDevice d("http");
    d.dev->recordings().make_segments(0, {{us_of("2026-02-03 10:00:00"), 25, 1}});
    ASSERT_TRUE(d.login());
    std::string many = "[";
    for (int i = 0; i < 40; ++i)
        many += std::string(i ? "," : "") + "1";
    many += "]";
    std::set<int> february;
    for (int i = 1; i <= 28; ++i)
        february.insert(i);
    const struct { std::string flags; std::set<int> days; } table[] = {
        {R"(["1","0","1"])", {1, 3}},
        {R"(["yes","0",true])", {3}},
        {R"([[1],{"a":1},1])", {3}},
        {R"([null,1.0,0])", {2}},
        {many, february},
    };
    for (const auto& c : table) {
        d.dev->features().set_http_month_flags(c.flags);
        Answer a;
        void* h = qt_search_record_by_month(VendorType_ZT, d.device, R"({"time": "2026-02", "channel": "all"})",
                                            &Answer::on_text, &a);
        ASSERT_NE(h, nullptr);
        ASSERT_TRUE(a.wait_end()) << c.flags;
        EXPECT_EQ(days_of(a.texts()), c.days) << c.flags;
        qt_stop_search_record(VendorType_ZT, h);
    }
}

// ---------------------------------------------------------------------------- day search

class ZtBackendDaySearch : public ::testing::TestWithParam<const char*> {};

TEST_P(ZtBackendDaySearch, ListsCarryTheIndexOfTheRule)
{
    RecordDevice d(GetParam());
    d.dev->recordings().make_segments(0, {{us_of("2026-03-05 10:00:00"), 50, 1},
                                          {us_of("2026-03-05 12:00:00"), 1, 1},
                                          {us_of("2026-03-05 22:00:00"), 25, 2},
                                          {us_of("2026-03-06 01:00:00"), 25, 1}});
    d.dev->recordings().make_segments(1, {{us_of("2026-03-05 11:00:00"), 25, 2}});
    ASSERT_TRUE(d.login());
    const bool http = std::string(GetParam()) == "http";
    const struct {
        const char* request;
        int channel;
        std::vector<size_t> files; // files of the channel listed, in order
        bool wide;
    } table[] = {
        {R"({"channel": 0, "begin time": "2026-03-05 00:00:00", "end time": "2026-03-05 23:59:59"})", 0, {0, 1, 2}, http},
        {R"({"channel": 0, "begin time": "2026-03-05 00:00:00", "end time": "2026-03-05 23:59:59", "count": 10})", 0, {0, 1, 2}, true},
        {R"({"channel": 0, "begin time": "2026-03-05 00:00:00", "end time": "2026-03-05 23:59:59", "record type": 2})", 0,
         http ? std::vector<size_t>{0, 1, 2} : std::vector<size_t>{2}, http},
        {R"({"channel": 1, "begin time": "2026-03-05 00:00:00", "end time": "2026-03-06 23:59:59"})", 1, {0}, http},
        {R"({"channel": 0, "begin time": "2026-03-07 00:00:00", "end time": "2026-03-07 23:59:59"})", 0, {}, http},
        {R"({"channel": 300, "begin time": "2026-03-05 00:00:00", "end time": "2026-03-05 23:59:59"})", 300, {}, http},
    };
    for (const auto& c : table) {
        Answer a;
        void* h = qt_search_record_by_day(VendorType_ZT, d.device, c.request, &Answer::on_text, &a);
        ASSERT_NE(h, nullptr) << c.request;
        ASSERT_TRUE(a.wait_end()) << c.request;
        const auto texts = a.texts();
        const auto files = c.channel <= 255 ? d.dev->recordings().files(c.channel) : std::vector<zt_devsim::RecordedFile>();
        ASSERT_EQ(texts.size(), c.files.size()) << c.request;
        for (size_t i = 0; i < c.files.size(); ++i) {
            const zt_devsim::RecordedFile& f = files[c.files[i]];
            const Json::Value& t = texts[i];
            EXPECT_EQ(t["time"].asString(), span_of(f)) << c.request;
            EXPECT_EQ(t["size"].asUInt64(), f.size) << c.request;
            EXPECT_EQ(t["type"].asUInt(), f.record_type) << c.request;
            EXPECT_EQ(t.isMember("record id"), c.wide) << c.request;
            if (c.wide) {
                EXPECT_EQ(t["record id"].asUInt(), f.record_id);
                EXPECT_EQ(t["disk event id"].asUInt(), f.disk_event_id);
            }
            EXPECT_EQ(t["index"].asUInt(), d.index_of(f, c.channel, c.wide)) << c.request;
        }
        EXPECT_EQ(a.ends(), 1);
        qt_stop_search_record(VendorType_ZT, h);
    }
}

INSTANTIATE_TEST_SUITE_P(Roads, ZtBackendDaySearch, ::testing::Values("private", "http"));

TEST(ZtBackendDaySearchCache, OneEntryOnTwoDevicesHasTwoIndexesAndANewSearchClearsTheOld)
{
    RecordDevice a("private"), b("private");
    for (RecordDevice* d : {&a, &b}) {
        d->dev->recordings().make_segments(1, {{us_of("2026-03-05 10:00:00"), 25, 1}});
        ASSERT_TRUE(d->login());
    }
    const char* req = R"({"channel": 1, "begin time": "2026-03-05 00:00:00", "end time": "2026-03-05 23:59:59"})";
    Answer x, y;
    void* hx = qt_search_record_by_day(VendorType_ZT, a.device, req, &Answer::on_text, &x);
    void* hy = qt_search_record_by_day(VendorType_ZT, b.device, req, &Answer::on_text, &y);
    ASSERT_TRUE(x.wait_end() && y.wait_end());
    ASSERT_EQ(x.texts().size(), 1u);
    ASSERT_EQ(y.texts().size(), 1u);
    EXPECT_EQ(x.texts()[0]["time"], y.texts()[0]["time"]);
    EXPECT_NE(x.texts()[0]["index"], y.texts()[0]["index"]);
    qt_stop_search_record(VendorType_ZT, hx);
    qt_stop_search_record(VendorType_ZT, hy);

    RecordCache* cache = a.backend()->record_cache(1);
    ASSERT_NE(cache, nullptr);
    RecordCache::Found f;
    EXPECT_TRUE(cache->lookup(x.texts()[0]["index"].asUInt(), f));
    // A search of another day of the same channel replaces the stored list.
    Answer z;
    void* hz = qt_search_record_by_day(VendorType_ZT, a.device,
                                       R"({"channel": 1, "begin time": "2026-03-09 00:00:00", "end time": "2026-03-09 23:59:59"})",
                                       &Answer::on_text, &z);
    ASSERT_TRUE(z.wait_end());
    EXPECT_FALSE(cache->lookup(x.texts()[0]["index"].asUInt(), f));
    qt_stop_search_record(VendorType_ZT, hz);
    // Logout empties every channel's list.
    Answer w;
    void* hw = qt_search_record_by_day(VendorType_ZT, a.device, req, &Answer::on_text, &w);
    ASSERT_TRUE(w.wait_end());
    qt_stop_search_record(VendorType_ZT, hw);
    EXPECT_TRUE(cache->lookup(w.texts()[0]["index"].asUInt(), f));
    qt_device_logout(VendorType_ZT, a.device);
    EXPECT_FALSE(cache->lookup(w.texts()[0]["index"].asUInt(), f));
}
