// The device's accounts page (505) and device log page (160608) through the
// bridge against the simulator: the account list read and written back by
// position with its refusals and masked mode; the log entries of a query as
// the device sent them, cut or widened to their 64 bytes, never read past
// the reply.
#include "param_sim.h"

#include <cstring>
#include <functional>

namespace {

constexpr size_t kUser = 272;

std::string text(const Bytes& r, size_t at, size_t width)
{
    const auto* p = reinterpret_cast<const char*>(r.data() + at);
    return std::string(p, strnlen(p, width));
}

// The accounts of the last set the device received.
std::vector<Bytes> lastSet(Sim& s)
{
    std::vector<Bytes> out;
    const std::vector<Bytes> sets = s.dev->features().user_list_sets();
    if (sets.empty())
        return out;
    const Bytes& p = sets.back();
    for (size_t at = 4 + 48 + 4; at + 4 + kUser <= p.size(); at += 4 + kUser)
        out.emplace_back(p.begin() + long(at + 4), p.begin() + long(at + 4 + kUser));
    return out;
}

int setUsers(Sim& s, const Json::Value& list)
{
    return zt_set_param(s.device, request(505, 2000).c_str(), zttest::compact(list).c_str());
}

std::string logQuery(Sim& s, const std::string& condition)
{
    Json::Value req(Json::objectValue);
    req["message"] = 160608;
    req["type"] = 900;
    req["data"] = condition;
    std::vector<char> b(1 << 20);
    const int r = zt_query_param(s.device, zttest::compact(req).c_str(), b.data(), int(b.size()));
    return r == 0 ? std::string(b.data()) : "result " + std::to_string(r);
}

const char* const kSpan = R"({"year1":2024,"month1":3,"day1":5,"hour1":0,"minute1":0,"second1":0,)"
                          R"("year2":2024,"month2":3,"day2":6,"hour2":0,"minute2":0,"second2":0,"MainType":255,"SubType":0})";

// A log entry of `length` bytes: time 2024-03-05 10:20:30, the type, then
// the details as given (from byte 16).
Bytes logEntry(uint8_t type, size_t length, const std::vector<std::pair<size_t, uint8_t>>& bytes = {})
{
    Bytes e(std::max<size_t>(length, 16), 0);
    const uint8_t t[8] = {0, 30, 20, 10, 5, 3, 0xE8, 0x07};
    std::memcpy(e.data(), t, 8);
    e[8] = 1;
    e[9] = type;
    e[12] = 19;
    for (const auto& b : bytes)
        if (b.first < e.size())
            e[b.first] = b.second;
    e.resize(length);
    return e;
}

Bytes logReply(int32_t count, int32_t length, const std::vector<Bytes>& entries)
{
    Bytes r(8);
    std::memcpy(r.data(), &count, 4);
    std::memcpy(r.data() + 4, &length, 4);
    for (const Bytes& e : entries)
        r.insert(r.end(), e.begin(), e.end());
    return r;
}

} // namespace

TEST(ZtBackendDevicePages, TheAccountListReadsAndWritesBackByPosition)
{
    ztbackend::add_landed_param_pages();
    Sim s;
    const Json::Value list = s.all(505);
    ASSERT_TRUE(list.isArray());
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]["UserName"].asString(), "admin");
    EXPECT_EQ(list[0]["c32Password"].asString(), s.dev->config().password);
    EXPECT_EQ(list[1]["ch"].asInt(), 1);
    EXPECT_EQ(list[1]["PreviewChannel_EX"].size(), 8u);
    EXPECT_EQ(list[1]["UserRtsp"].asInt(), 1);

    struct Case {
        const char* name;
        std::function<void(Json::Value&)> edit;
        int result;  // of zt_set_param
        bool sent;
    } cases[] = {
        {"a changed password another account keeps",
         [](Json::Value& l) {
             l[0]["needCheckPswSame"] = 1;
             l[1]["bChangedPsw"] = 1;
             l[1]["c32Password"] = l[0]["c32Password"];
         },
         -1, false},
        {"two changed passwords alike",
         [](Json::Value& l) {
             l[0]["needCheckPswSame"] = 1;
             l[0]["bChangedPsw"] = 1;
             l[1]["bChangedPsw"] = 1;
             l[0]["c32Password"] = "Same1234";
             l[1]["c32Password"] = "Same1234";
         },
         -1, false},
        {"a wrong current password", [](Json::Value& l) { l[0]["CheckCurPsw"] = "not-it"; }, -1, false},
        {"a text where a number goes", [](Json::Value& l) { l[1]["UserPreview"] = "yes"; }, -1, false},
        {"the login password and an unchanged one kept",
         [&s](Json::Value& l) {
             l[0]["needCheckPswSame"] = 1;
             l[0]["CheckCurPsw"] = s.dev->config().password;
             l[1]["bChangedPsw"] = 0;
         },
         0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s.all(505); // a save works on the records of the last query
        const size_t before = s.dev->features().user_list_sets().size();
        Json::Value l = list;
        c.edit(l);
        EXPECT_EQ(setUsers(s, l), c.result);
        EXPECT_EQ(s.dev->features().user_list_sets().size(), before + (c.sent ? 1 : 0));
    }

    // Rights of the first account stay; the others take theirs; the RTSP
    // bit alone of its byte.
    s.all(505);
    Json::Value l = list;
    l[0]["UserSetRight"] = 0;
    l[0]["PreviewChannel"] = 0;
    l[1]["UserSetRight"] = 4294967295.0;
    l[1]["UserRtsp"] = 0;
    l[1]["PreviewChannel_EX"][3]["item"] = 4294967295.0;
    l[1]["UserName"] = "viewer";
    ASSERT_EQ(setUsers(s, l), 0);
    const std::vector<Bytes> sent = lastSet(s);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(rd(sent[0], 40, 4), 0x1FFFu);
    EXPECT_EQ(rd(sent[0], 44, 4), 0xFFFFFFFFu);
    EXPECT_EQ(rd(sent[1], 40, 4), 0xFFFFFFFFu);
    EXPECT_EQ(sent[1][64] & 0x10, 0);
    EXPECT_EQ(rd(sent[1], 144 + 12, 4), 0xFFFFFFFFu);
    EXPECT_EQ(text(sent[1], 24, 10), "viewer");

    // Masked mode: placeholders out, the stored short passwords kept on save.
    std::vector<char> b(1 << 20);
    const std::string masked = R"({"message":505,"type":900,"data":"{\"nClient\":165}"})";
    ASSERT_EQ(zt_query_param(s.device, masked.c_str(), b.data(), int(b.size())), 0);
    Json::Value m = zttest::parse(b.data());
    EXPECT_EQ(m[1]["Password"].asString(), "********");
    EXPECT_EQ(m[1]["c32Password"].asString(), "*************");
    EXPECT_EQ(m[1]["IsHavePsw"].asInt(), 1);
    ASSERT_EQ(setUsers(s, m), 0);
    EXPECT_EQ(text(lastSet(s)[1], 8, 8), "guest123");
    EXPECT_EQ(text(lastSet(s)[1], 80, 32), "guest123") << "bChangedPsw 0 keeps the long form";
    const std::string plain = R"({"message":505,"type":900,"data":"{\"nClient\":1}"})";
    ASSERT_EQ(zt_query_param(s.device, plain.c_str(), b.data(), int(b.size())), 0);
    EXPECT_EQ(zttest::parse(b.data())[1]["Password"].asString(), "guest123");

    // The administrator's password in one call: all three fields.
    ASSERT_EQ(zt_set_param(s.device, request(505, 800).c_str(), "Admin999"), 0);
    EXPECT_EQ(text(lastSet(s)[0], 8, 8), "Admin999");
    EXPECT_EQ(text(lastSet(s)[0], 16, 8), "Admin999");
    EXPECT_EQ(text(lastSet(s)[0], 80, 32), "Admin999");
    EXPECT_EQ(zt_set_param(s.device, request(505, 2000).c_str(), "null"), -1);
    EXPECT_EQ(zt_set_param(s.device, request(505, 2000).c_str(), R"({"not":"a list"})"), -1);
}

// After a masked reading (the built-in client's), the device-login password
// change reads with type 1000 and saves with 2000: a new short password is
// written, the placeholder keeps the stored one.
TEST(ZtBackendDevicePages, AMaskedReadingStillTakesANewShortPassword)
{
    ztbackend::add_landed_param_pages();
    Sim s;
    std::vector<char> b(1 << 20);
    const std::string masked = R"({"message":505,"type":900,"data":"{\"nClient\":165}"})";
    ASSERT_EQ(zt_query_param(s.device, masked.c_str(), b.data(), int(b.size())), 0);
    Json::Value l = s.all(505);
    ASSERT_EQ(l[0]["Password"].asString(), "********");
    l[0]["Password"] = "New12345";
    l[0]["Password2"] = "New12345";
    ASSERT_EQ(setUsers(s, l), 0);
    std::vector<Bytes> sent = lastSet(s);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(text(sent[0], 8, 8), "New12345");
    EXPECT_EQ(text(sent[0], 16, 8), "New12345");
    EXPECT_EQ(text(sent[1], 8, 8), "guest123") << "the placeholder keeps the stored one";
    EXPECT_EQ(text(sent[0], 80, 32), s.dev->config().password) << "bChangedPsw 0 keeps the long form";
    // The long form goes when the change says so.
    l = s.all(505);
    l[0]["c32Password"] = "LongNew-77";
    l[0]["bChangedPsw"] = 1;
    ASSERT_EQ(setUsers(s, l), 0);
    sent = lastSet(s);
    EXPECT_EQ(text(sent[0], 80, 32), "LongNew-77");
    EXPECT_EQ(text(sent[0], 8, 8), "New12345");
    const std::string plain = R"({"message":505,"type":900,"data":"{\"nClient\":0}"})";
    ASSERT_EQ(zt_query_param(s.device, plain.c_str(), b.data(), int(b.size())), 0);
}

// A save goes only to the device whose accounts it read; one never read
// gets nothing.
TEST(ZtBackendDevicePages, AccountsAreKeptPerDevice)
{
    ztbackend::add_landed_param_pages();
    Sim a, other, never;
    const Json::Value la = a.all(505);
    Json::Value lo = other.all(505);
    ASSERT_EQ(lo.size(), 2u);
    lo[1]["UserName"] = "viewer";
    // The page last read `other`; a's save still sends a's own accounts.
    Json::Value edited = la;
    edited[1]["PlayBackChannel"] = 3;
    ASSERT_EQ(setUsers(a, edited), 0);
    const std::vector<Bytes> sent = lastSet(a);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(text(sent[1], 24, 10), "guest");
    EXPECT_EQ(rd(sent[1], 48, 4), 3u);
    EXPECT_EQ(other.dev->features().user_list_sets().size(), 0u);
    ASSERT_EQ(setUsers(other, lo), 0);
    EXPECT_EQ(text(lastSet(other)[1], 24, 10), "viewer");
    EXPECT_EQ(setUsers(never, la), -1);
    EXPECT_EQ(never.dev->features().user_list_sets().size(), 0u);
}

TEST(ZtBackendDevicePages, TheDeviceLogAnswersItsEntriesWithinTheReply)
{
    ztbackend::add_landed_param_pages();
    Sim s;
    // The device's own log, by the condition (seeded entries are of today).
    std::vector<zt_devsim::DeviceLogEntry> log(3);
    for (size_t i = 0; i < log.size(); ++i) {
        log[i].year = 2024;
        log[i].month = 3;
        log[i].day = 4 + int(i);
        log[i].hour = 12;
        log[i].main_type = int(i);
    }
    s.dev->features().set_device_log(log);
    Json::Value a = zttest::parse(logQuery(s, kSpan));
    ASSERT_EQ(a["logArr"].size(), 1u);
    EXPECT_EQ(a["logArr"][0]["time"].asString(), "2024-03-05 12:00:00");
    EXPECT_EQ(a["logArr"][0]["MainType"].asInt(), 1);
    EXPECT_EQ(logQuery(s, "not json"), "result -1");

    struct Case {
        const char* name;
        Bytes reply;
        std::function<void(const Json::Value&)> check;
    };
    const Case cases[] = {
        {"a system entry without old time", logReply(1, 64, {logEntry(0, 64)}),
         [](const Json::Value& l) {
             ASSERT_EQ(l.size(), 1u);
             EXPECT_EQ(l[0]["time"].asString(), "2024-03-05 10:20:30");
             EXPECT_EQ(l[0]["LogInfo"]["TimeSrc"].asString(), "0000-00-00 00:00:00");
             EXPECT_EQ(l[0]["Operation"].asInt(), 19);
             EXPECT_EQ(l[0]["Level"].asInt(), 1);
         }},
        {"a record entry's two times",
         logReply(1, 64, {logEntry(4, 64, {{33, 5}, {34, 6}, {35, 7}, {36, 8}, {37, 9}, {38, 0xE8}, {39, 7}})}),
         [](const Json::Value& l) {
             EXPECT_EQ(l[0]["LogInfo"]["StartTime"].asString(), "2024-09-08 07:06:05");
             EXPECT_EQ(l[0]["LogInfo"]["EndTime"].asString(), "0000-00-00 00:00:00");
         }},
        {"an analysis entry", logReply(1, 64, {logEntry(7, 64, {{16, 'x'}})}),
         [](const Json::Value& l) {
             EXPECT_EQ(l[0]["LogInfo"].getMemberNames(), std::vector<std::string>({"MaxSize"}));
             EXPECT_EQ(l[0]["LogInfo"]["MaxSize"].asString(), "x");
         }},
        {"a storage result of 0xFF", logReply(1, 64, {logEntry(5, 64, {{47, 0xFF}})}),
         [](const Json::Value& l) { EXPECT_EQ(l[0]["LogInfo"]["Result"].asInt(), -1); }},
        {"entries of 80 bytes cut", logReply(2, 80, {logEntry(2, 80, {{16, 3}, {70, 9}}), logEntry(1, 80)}),
         [](const Json::Value& l) {
             ASSERT_EQ(l.size(), 2u);
             EXPECT_EQ(l[0]["LogInfo"]["ChnID"].asUInt(), 3u);
             EXPECT_EQ(l[1]["MainType"].asInt(), 1);
         }},
        {"entries of 40 bytes widened", logReply(2, 40, {logEntry(3, 40, {{16, 'u'}}), logEntry(3, 40)}),
         [](const Json::Value& l) {
             ASSERT_EQ(l.size(), 2u);
             EXPECT_EQ(l[0]["LogInfo"]["UserName"].asString(), "u");
             EXPECT_EQ(l[0]["LogInfo"]["IPaddr"].asString(), "");
         }},
        {"a count beyond the reply", logReply(1000, 64, {logEntry(1, 64), logEntry(1, 64)}),
         [](const Json::Value& l) { EXPECT_EQ(l.size(), 2u); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s.dev->features().set_log_records(c.reply);
        const Json::Value v = zttest::parse(logQuery(s, kSpan));
        ASSERT_TRUE(v.isObject()) << logQuery(s, kSpan);
        c.check(v["logArr"]);
    }
    s.dev->features().set_log_records({});
    EXPECT_EQ(logQuery(s, kSpan), "suc");
}

// Page texts of kinds the JSON library's accessors refuse with an exception
// (an "_EX" element that is no object, a time below zero or past 64 bits)
// end as "not JSON", nothing sent, and the pages go on answering.
TEST(ZtBackendDevicePages, MalformedPageTextsAreNotJsonAndThePagesGoOn)
{
    ztbackend::add_landed_param_pages();
    Sim s;
    const Json::Value list = s.all(505);
    ASSERT_EQ(list.size(), 2u);
    const size_t setsBefore = s.dev->features().user_list_sets().size();
    for (const Json::Value& bad : {Json::Value(7), Json::Value("x"), Json::Value(Json::arrayValue)}) {
        Json::Value edited = list;
        edited[1]["PreviewChannel_EX"][0] = bad;
        EXPECT_EQ(setUsers(s, edited), -3) << zttest::compact(bad);
    }
    // A mask word past 64 bits is refused like one that is no number.
    Json::Value huge = list;
    huge[1]["PreviewChannel_EX"][0]["item"] = 1e30;
    EXPECT_EQ(setUsers(s, huge), -1);
    EXPECT_EQ(s.dev->features().user_list_sets().size(), setsBefore) << "nothing sent";
    EXPECT_EQ(setUsers(s, list), 0);

    for (const char* time : {"-1", "-4294967296", "1e30"}) {
        std::string condition = kSpan;
        condition.replace(condition.find("2024"), 4, time);
        EXPECT_EQ(logQuery(s, condition), "result -3") << time;
    }
    EXPECT_NE(logQuery(s, kSpan).find("logArr"), std::string::npos);
}
