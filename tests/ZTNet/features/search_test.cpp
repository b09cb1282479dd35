// Record search against the simulator's recordings: the private forms in
// every login mode, the V1 handle on both device kinds, the HTTP bodies.
#include "feature_fixture.h"
#include "zt_devsim/recordings.h"

#include <json/json.h>

#include <ctime>
#include <sstream>
#include <thread>

using namespace feattest;

namespace {

::testing::Environment* const env = ::testing::AddGlobalTestEnvironment(new Env);

// Builds a microsecond timestamp from calendar fields given as people write them. tm counts months
// from 0 and years from 1900, hence the two subtractions. timegm reads the fields as UTC, so the
// result does not depend on the time zone of the machine that runs the test, as mktime's would.
uint64_t at(int mon, int day, int h, int m)
{
    std::tm tm{};
    tm.tm_year = 2026 - 1900;
    tm.tm_mon = mon - 1;
    tm.tm_mday = day;
    tm.tm_hour = h;
    tm.tm_min = m;
    return uint64_t(timegm(&tm)) * 1000000ull;
}

// Channel 0: Dec 3 10:00-10:30, Dec 3 23:30 - Dec 4 00:30, Dec 17 08:00-08:10;
// channel 2: Dec 5 12:00-12:05. Two frames per file, every frame a key frame.
void make_index(zt_devsim::Device& dev)
{
    // c is a local copy, so the shorter key frame interval applies to the frames made here and
    // leaves the device's own configuration alone.
    zt_devsim::DeviceConfig c = dev.config();
    c.gop = 1;
    // Turns spans of (begin, end) into one channel's recordings. A span becomes two frames,
    // stamped with its begin and its end, and n numbers the frames across all spans of the
    // channel.
    auto files = [&](int ch, std::vector<std::pair<uint64_t, uint64_t>> spans) {
        std::vector<zt_devsim::Bytes> frames;
        std::vector<size_t> starts;
        int n = 0;
        for (auto& s : spans) {
            // The start index is taken before the frames are added, so it points at the first
            // frame of the span. Three spans give starts 0, 2 and 4 for six frames.
            starts.push_back(frames.size());
            frames.push_back(zt_devsim::synthetic_frame(c, ch, n++, s.first));
            frames.push_back(zt_devsim::synthetic_frame(c, ch, n++, s.second));
        }
        dev.recordings().set(ch, frames, starts);
    };
    files(0, {{at(12, 3, 10, 0), at(12, 3, 10, 30)}, {at(12, 3, 23, 30), at(12, 4, 0, 30)},
              {at(12, 17, 8, 0), at(12, 17, 8, 10)}});
    files(2, {{at(12, 5, 12, 0), at(12, 5, 12, 5)}});
}

// Must use the same year as at(), otherwise the searches would miss the recordings that make_index
// stores.
DateTime dt(int mon, int day, int h, int m, int s)
{
    return DateTime{2026, uint8_t(mon), uint8_t(day), uint8_t(h), uint8_t(m), uint8_t(s), 0};
}

std::string text(const DateTime& t)
{
    char b[40];
    snprintf(b, sizeof b, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
    return b;
}

// Every callback as one line, in order.
struct Trace {
    // Guards lines, ended and statuses, because the asynchronous searches deliver their callbacks
    // while the test thread waits or reads.
    std::mutex m;
    std::condition_variable cv;
    std::vector<std::string> lines;
    // Stays true once an end line has arrived, so a Trace can wait for one asynchronous search
    // only. A second search on the same object would seem to be over at once.
    bool ended = false;
    void add(const std::string& s, bool end = false)
    {
        {
            std::lock_guard<std::mutex> lk(m);
            lines.push_back(s);
            ended = ended || end;
        }
        cv.notify_all();
    }
    // Returns true once an end line is in, even if it came before the wait began, because the
    // predicate is checked first. False means the time ran out.
    bool wait_end(std::chrono::milliseconds t)
    {
        std::unique_lock<std::mutex> lk(m);
        return cv.wait_for(lk, t, [&] { return ended; });
    }
    // Joins the lines, each closed by a newline. No callbacks at all give an empty string, which
    // differs from "end\n", a search that ended without entries.
    std::string all()
    {
        std::lock_guard<std::mutex> lk(m);
        std::string s;
        for (auto& l : lines)
            s += l + "\n";
        return s;
    }
    static std::string detail(const RecordDetailRsp& e)
    {
        return "file size=" + std::to_string(e.size) + " " + text(e.begin) + " .. " + text(e.end) +
               " type=" + std::to_string(e.record_type) + " bytes=" + std::to_string(e.file_size);
    }
    // A null entry is the end mark of the forms that deliver one entry per call. It adds the line
    // "end" and wakes the waiter.
    static void on_detail(const RecordDetailRsp* e, void* u)
    {
        static_cast<Trace*>(u)->add(e ? detail(*e) : "end", !e);
    }
    static void on_new(const NewRecordDetailRsp* e, void* u)
    {
        if (!e)
            return static_cast<Trace*>(u)->add("end", true);
        RecordDetailRsp d;
        // Copies the leading part of the new record into the older type, so both forms print
        // through detail(). This relies on the new record starting with the same layout as the old
        // one. The size printed is the one the new record carries.
        std::memcpy(&d, e, sizeof d);
        static_cast<Trace*>(u)->add(detail(d) + " id=" + std::to_string(e->record_id) +
                                    " disk=" + std::to_string(e->disk_event_id));
    }
    static void on_outline(const RecordDayOutlineRsp* e, void* u)
    {
        auto* t = static_cast<Trace*>(u);
        if (!e)
            return t->add("end", true);
        t->add("day size=" + std::to_string(e->size) + " " + std::to_string(e->year) + "-" +
               std::to_string(e->month) + "-" + std::to_string(e->day) + " type=" + std::to_string(e->record_type));
    }
    // One call delivers the whole array, so this callback itself closes the trace. It writes
    // "array end" where the single-entry forms write "end", which lets an expected trace tell the
    // two kinds of delivery apart.
    static void on_outlines(const RecordDayOutlineRsp* e, int32_t n, void* u)
    {
        auto* t = static_cast<Trace*>(u);
        t->add("array " + std::to_string(n));
        const uint8_t* p = reinterpret_cast<const uint8_t*>(e);
        for (int i = 0; i < n; ++i) {
            const auto* r = reinterpret_cast<const RecordDayOutlineRsp*>(p);
            on_outline(r, u);
            // Steps by the size the entry states and not by sizeof, so the walk follows the layout
            // that was delivered. The entry type can then grow without breaking the loop.
            p += r->size;
        }
        t->add("array end", true);
    }
    static void on_details(const RecordDetailRsp* e, int32_t n, void* u)
    {
        auto* t = static_cast<Trace*>(u);
        t->add("array " + std::to_string(n));
        const uint8_t* p = reinterpret_cast<const uint8_t*>(e);
        for (int i = 0; i < n; ++i) {
            const auto* r = reinterpret_cast<const RecordDetailRsp*>(p);
            t->add(detail(*r));
            p += r->size;
        }
        t->add("array end", true);
    }
    static void on_new_details(const NewRecordDetailRsp* e, int32_t n, void* u)
    {
        auto* t = static_cast<Trace*>(u);
        t->add("array " + std::to_string(n));
        const uint8_t* p = reinterpret_cast<const uint8_t*>(e);
        for (int i = 0; i < n; ++i) {
            const auto* r = reinterpret_cast<const NewRecordDetailRsp*>(p);
            // r is never null here, so on_new adds an entry line and does not set ended. Only the
            // "array end" line below does that.
            on_new(r, u);
            p += r->size;
        }
        t->add("array end", true);
    }
    int statuses = 0;
    // Writes the failure fields only when failed is set. A rights refusal therefore reads "status
    // no_right=1", while another refusal reads like "status no_right=0 failed=1 result=7 error=".
    static void on_status(const QueryStatusCallbackInfo* i, void* u)
    {
        auto* t = static_cast<Trace*>(u);
        std::string line = std::string("status no_right=") + std::to_string(i->no_right);
        // strnlen keeps the read inside error_code even when the text fills the whole field
        // without a terminator.
        if (i->failed)
            line += " failed=" + std::to_string(i->failed) + " result=" + std::to_string(i->result) + " error=" +
                    std::string(i->error_code, strnlen(i->error_code, sizeof i->error_code));
        // A status is not the end of a search. Waiters go on until the end line that has to follow
        // it.
        t->add(line, false);
        // Locked only after add() has returned. add() takes the same mutex, which is not
        // recursive, so holding it around both steps would deadlock.
        std::lock_guard<std::mutex> lk(t->m);
        ++t->statuses;
    }
};

// Bit n of mask0 selects channel n, so 0x5 asks for channels 0 and 2. The other mask words stay
// zero and must be set by the caller for channels from 32 up. The record keeps the address of t,
// which has to outlive the search.
ZTNetQueryRecordFileByMonthParam month(uint32_t mask0, Trace& t, bool array)
{
    ZTNetQueryRecordFileByMonthParam p{};
    p.channel_mask[0] = mask0;
    p.record_type = 0xFFFF;
    p.begin = dt(12, 1, 0, 0, 0);
    p.end = dt(12, 31, 23, 59, 59);
    // Just one of the two callbacks is set and the other stays null, so the trace shows which way
    // of delivery was used.
    if (array)
        p.array_callback = &Trace::on_outlines;
    else
        p.outline_callback = &Trace::on_outline;
    p.status_callback = &Trace::on_status;
    p.user = &t;
    return p;
}

// form selects the callback member to fill, and the two have to agree. 1 and 2 deliver entry by
// entry, 3 and 4 as one array, with 2 and 4 using the new record type. The default day is the one
// on which channel 0 has two files.
ZTNetQueryRecordFileByDayParam day(uint32_t channel, int form, Trace& t, int d = 3)
{
    ZTNetQueryRecordFileByDayParam p{};
    p.channel = channel;
    p.record_type = 0xFFFF;
    p.begin = dt(12, d, 0, 0, 0);
    p.end = dt(12, d, 23, 59, 59);
    p.form = uint32_t(form);
    if (form == 1)
        p.callback.detail = &Trace::on_detail;
    else if (form == 2)
        p.callback.new_detail = &Trace::on_new;
    else if (form == 3)
        p.callback.detail_array = &Trace::on_details;
    else
        p.callback.new_detail_array = &Trace::on_new_details;
    p.status_callback = &Trace::on_status;
    p.user = &t;
    return p;
}

// Stops at "bytes=" because the number differs between tests: it comes from the device's index, or
// is 0 when the entry on the wire is too short to hold it.
const char* const kDay3 =
    "file size=28 2026-12-03 10:00:00 .. 2026-12-03 10:30:00 type=1 bytes=";

class SearchModes : public ::testing::TestWithParam<LoginMode> {};

// The private forms against one index: entries as stored, the end marks
// and the array calls as each form gives them.
TEST_P(SearchModes, PrivateFormsReadTheIndex)
{
    Logged d(GetParam());
    ASSERT_TRUE(d.up());
    make_index(*d.dev);
    // Sizes and ids are read back from the simulator, so the expected traces follow whatever
    // frames make_index produced.
    const auto files0 = d.dev->recordings().files(0);
    ASSERT_EQ(files0.size(), 3u);

    Trace sm;
    // Channels 0 and 2 are merged into one list of days. The file that crosses midnight on channel
    // 0 marks both day 3 and day 4, day 5 comes from channel 2, and day 17 from channel 0 again.
    ZTNetQueryRecordFileByMonthParam mp = month(0x5, sm, false);
    ASSERT_EQ(ZTNetSyncQueryRecordFileByMonth(d.conn, &mp), 1);
    EXPECT_EQ(sm.all(), "day size=12 2026-12-3 type=1\nday size=12 2026-12-4 type=1\nday size=12 2026-12-5 type=1\n"
                        "day size=12 2026-12-17 type=1\nend\n");
    zt_devsim::Message m = d.last(111);
    EXPECT_EQ(m.sub, 102);
    ASSERT_EQ(m.payload.size(), 136u);
    // The payload begins with the first mask word, so the 0x5 passed to month() comes back as 5.
    EXPECT_EQ(get32(m.payload.data()), 5u);

    Trace s1;
    ZTNetQueryRecordFileByDayParam dp = day(0, 1, s1);
    ASSERT_EQ(ZTNetSyncQueryRecordFileByDay(d.conn, &dp), 1);
    // The second file starts on the searched day and ends on the next. It is listed with its real
    // end, not cut off at midnight.
    const std::string want1 = std::string(kDay3) + std::to_string(files0[0].size) + "\n" +
                              "file size=28 2026-12-03 23:30:00 .. 2026-12-04 00:30:00 type=1 bytes=" +
                              std::to_string(files0[1].size) + "\nend\n";
    EXPECT_EQ(s1.all(), want1);
    EXPECT_EQ(d.last(111).sub, 101);

    Trace s2;
    dp = day(0, 2, s2);
    ASSERT_EQ(ZTNetSyncQueryRecordFileByDay(d.conn, &dp), 1);
    EXPECT_NE(s2.all().find(" id=" + std::to_string(files0[0].record_id) +
                            " disk=" + std::to_string(files0[0].disk_event_id)),
              std::string::npos)
        << s2.all();
    // The new record type is asked for with message 112 where the old one uses 111. The sub type
    // 101 is the same for both.
    EXPECT_EQ(d.last(112).sub, 101);
    dp = day(0, 3, s2);
    EXPECT_EQ(ZTNetSyncQueryRecordFileByDay(d.conn, &dp), 0) << "arrays are asynchronous only";

    // Asynchronous forms: the same trace, arrays as one call.
    Trace a1;
    dp = day(0, 1, a1);
    ASSERT_NE(ZTNetAsyncQueryRecordFileByDay(d.conn, &dp), 0u);
    ASSERT_TRUE(a1.wait_end(5s));
    EXPECT_EQ(a1.all(), want1);
    Trace a3;
    dp = day(0, 3, a3);
    ASSERT_NE(ZTNetAsyncQueryRecordFileByDay(d.conn, &dp), 0u);
    ASSERT_TRUE(a3.wait_end(5s));
    // Cutting the last four characters of want1 removes its "end\n", which leaves the two entry
    // lines for reuse between "array 2" and "array end".
    EXPECT_EQ(a3.all(), "array 2\n" + want1.substr(0, want1.size() - 4) + "array end\n");
    Trace am;
    // Mask 0x1 leaves out channel 2, so day 5 is missing and three days remain.
    mp = month(0x1, am, true);
    ASSERT_NE(ZTNetAsyncQueryRecordFileByMonth(d.conn, &mp), 0u);
    ASSERT_TRUE(am.wait_end(5s));
    EXPECT_EQ(am.all(), "array 3\nday size=12 2026-12-3 type=1\nday size=12 2026-12-4 type=1\n"
                        "day size=12 2026-12-17 type=1\narray end\n");
    // A count asks with sub type 106.
    Trace c;
    dp = day(0, 1, c);
    dp.count = 5;
    ASSERT_NE(ZTNetAsyncQueryRecordFileByDay(d.conn, &dp), 0u);
    ASSERT_TRUE(c.wait_end(5s));
    EXPECT_EQ(d.last(111).sub, 106);
    // The count travels in the upper half of the 32-bit word at byte 56: 5 is sent as 0x0005xxxx,
    // and the shift drops the lower half.
    EXPECT_EQ(get32(d.last(111).payload.data() + 56) >> 16, 5u);
}

INSTANTIATE_TEST_SUITE_P(Modes, SearchModes, ::testing::ValuesIn(kModes), [](const auto& i) {
    std::string n = mode_name(i.param);
    // Test names in GoogleTest may not contain a hyphen, so hyphens are stripped from the mode
    // name.
    n.erase(std::remove(n.begin(), n.end(), '-'), n.end());
    return n;
});

// Entries of 24 and 32 bytes reach a 28-byte reader normalised; size 0
// delivers only the end mark; refusals; cancels; a null user.
TEST(Search, NormalisationRefusalsAndCancels)
{
    Logged d(LoginMode::Plain);
    ASSERT_TRUE(d.up());
    make_index(*d.dev);
    const auto files0 = d.dev->recordings().files(0);
    struct Case {
        uint32_t size;
        std::string first;
    } cases[] = {
        {24, std::string(kDay3) + "0"},
        {32, std::string(kDay3) + std::to_string(files0[0].size)},
        {zt_devsim::Features::kAnnounceZero, "end"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        d.f().set_search_entry_sizes(c.size, 0, 0);
        Trace t;
        ZTNetQueryRecordFileByDayParam dp = day(0, 1, t);
        ASSERT_EQ(ZTNetSyncQueryRecordFileByDay(d.conn, &dp), 1);
        ASSERT_FALSE(t.lines.empty());
        EXPECT_EQ(t.lines[0], c.first);
        EXPECT_EQ(t.lines.back(), "end");
    }
    // An entry size far beyond what the reply holds must yield no entries, only the end mark. The
    // call still counts as answered and returns 1.
    d.f().set_search_entry_sizes(0x7FFFFFFF, 0, 0);
    Trace hostile;
    ZTNetQueryRecordFileByDayParam dp = day(0, 1, hostile);
    EXPECT_EQ(ZTNetSyncQueryRecordFileByDay(d.conn, &dp), 1);
    EXPECT_EQ(hostile.all(), "end\n");
    d.f().set_search_entry_sizes(0, 0, 0);

    // Rights refusal: 2 synchronously; asynchronously the status callback,
    // then the end mark.
    zt_devsim::Script refuse;
    refuse.ack = 50;
    d.f().script(111, refuse);
    d.f().script(112, refuse);
    Trace r;
    dp = day(0, 1, r);
    EXPECT_EQ(ZTNetSyncQueryRecordFileByDay(d.conn, &dp), 2);
    // The older call folds the rights refusal into its plain failure value 0, where the day search
    // above reports it as 2.
    ZTNetQueryRecordParamEx qe{};
    qe.query_type = 101;
    qe.file_callback = &Trace::on_detail;
    qe.user = &r;
    EXPECT_EQ(ZTNetNewQueryRecordEx(d.conn, &qe), 0);
    Trace ar;
    dp = day(0, 1, ar);
    ASSERT_NE(ZTNetAsyncQueryRecordFileByDay(d.conn, &dp), 0u);
    ASSERT_TRUE(ar.wait_end(5s));
    EXPECT_EQ(ar.all(), "status no_right=1\nend\n");
    d.f().clear_scripts();

    // A cancel before the reply: nothing, not even the end mark.
    zt_devsim::Script late;
    late.delay_ms = 300;
    d.f().script(111, late);
    Trace cancelled;
    dp = day(0, 1, cancelled);
    uint32_t id = ZTNetAsyncQueryRecordFileByDay(d.conn, &dp);
    ASSERT_NE(id, 0u);
    // Stopping this kind of search suppresses its end mark. The V1 stop behaves differently: it
    // returns after the end call has been made.
    ZTNetAsyncQueryRecordFileStop(d.conn, id);
    // Waits twice the scripted delay, so a reply that was still delivered after the stop would
    // show up in the trace. The Trace must stay alive through this time.
    std::this_thread::sleep_for(600ms);
    EXPECT_EQ(cancelled.all(), "");
    d.f().clear_scripts();

    // A null user suppresses every call; no callbacks refuse a month search.
    Trace none;
    dp = day(0, 1, none);
    dp.user = nullptr;
    EXPECT_EQ(ZTNetSyncQueryRecordFileByDay(d.conn, &dp), 1);
    EXPECT_EQ(none.all(), "");
    ZTNetQueryRecordFileByMonthParam mp = month(1, none, false);
    mp.outline_callback = nullptr;
    EXPECT_EQ(ZTNetAsyncQueryRecordFileByMonth(d.conn, &mp), 0u);

    // The older record forms.
    ZTNetQueryRecordParam q{};
    q.query_type = 101;
    q.condition.channel = 0;
    q.condition.begin = dt(12, 17, 0, 0, 0);
    q.condition.end = dt(12, 17, 23, 59, 59);
    Trace old;
    q.file_callback = &Trace::on_detail;
    q.user = &old;
    EXPECT_EQ(ZTNetQueryRecord(d.conn, &q), 1);
    // The searched day holds one file on channel 0, which makes two lines: the entry and the end
    // mark.
    EXPECT_EQ(old.lines.size(), 2u);
    q.query_type = 103;
    EXPECT_EQ(ZTNetQueryRecord(d.conn, &q), 0) << "other query types: exchange, then 0";
}

// The V1 handle gives the same callback trace on a private and on an
// HTTP-API device holding the same recordings.
TEST(Search, V1HandleIsTheSameOnBothKinds)
{
    Logged p(LoginMode::SrpGcm);
    Logged h(LoginMode::Plain, zt_devsim::DeviceConfig(), true);
    ASSERT_TRUE(p.up());
    ASSERT_TRUE(h.up());
    make_index(*p.dev);
    make_index(*h.dev);
    // Runs one search to its end and returns its trace. The record is built inside, because it has
    // to point at the Trace that lives in this call.
    auto run = [](Logged& d, auto make) {
        Trace t;
        auto rec = make(t);
        void* handle;
        // Chosen at compile time, since the month and the day call take different record types and
        // only the matching branch would compile.
        if constexpr (std::is_same_v<decltype(rec), ZTNetQueryRecordFileByMonthParam>)
            handle = ZTNetAsyncQueryRecordFileByMonthV1(d.conn, &rec);
        else
            handle = ZTNetAsyncQueryRecordFileByDayV1(d.conn, &rec);
        EXPECT_NE(handle, nullptr);
        EXPECT_TRUE(t.wait_end(10s));
        // The handle is given back before t is destroyed, so the search cannot reach the Trace
        // after this function has returned.
        ZTNetAsyncQueryRecordFileStopV1(d.conn, handle);
        return t.all();
    };
    std::vector<std::function<std::string(Logged&)>> cases = {
        [&](Logged& d) { return run(d, [](Trace& t) { return month(0x5, t, false); }); },
        [&](Logged& d) { return run(d, [](Trace& t) { return month(0x1, t, true); }); },
        [&](Logged& d) { return run(d, [](Trace& t) { return day(0, 1, t); }); },
        [&](Logged& d) { return run(d, [](Trace& t) { return day(0, 2, t); }); },
        [&](Logged& d) { return run(d, [](Trace& t) { return day(0, 3, t); }); },
        [&](Logged& d) { return run(d, [](Trace& t) { return day(0, 4, t); }); },
        [&](Logged& d) { return run(d, [](Trace& t) { return day(2, 1, t, 5); }); },
        [&](Logged& d) { return run(d, [](Trace& t) { return day(1, 1, t); }); },
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        const std::string a = cases[i](p);
        EXPECT_EQ(a, cases[i](h));
        // Two kinds that both deliver nothing would compare equal, so an empty trace is ruled out
        // separately. Channel 1 in the last case has no recordings and must still give an end
        // line.
        EXPECT_NE(a, "");
    }
}

// A V1 search that cannot be answered is refused: a handle promises an end
// call, and the page waits for it.
TEST(Search, V1HandleRefusesASearchThatWouldNeverEnd)
{
    Logged p(LoginMode::SrpGcm);
    Logged h(LoginMode::Plain, zt_devsim::DeviceConfig(), true);
    Logged out(LoginMode::SrpGcm, zt_devsim::DeviceConfig(), false, "not the password");
    ASSERT_TRUE(p.up());
    ASSERT_TRUE(h.up());
    ASSERT_NE(out.conn, nullptr);
    // Waiting for the password error settles the login first. The searches below then meet a
    // connection that exists but is definitely not logged in.
    ASSERT_TRUE(out.status.wait(ZTNetMsgLoginPasswordError, 10s));
    Trace t;
    ZTNetQueryRecordFileByMonthParam no_callback = month(1, t, false);
    no_callback.outline_callback = nullptr;
    ZTNetQueryRecordFileByDayParam no_form = day(0, 1, t);
    no_form.form = 9;
    ZTNetQueryRecordFileByDayParam no_day_callback = day(0, 1, t);
    no_day_callback.callback.detail = nullptr;
    const ZTNetQueryRecordFileByMonthParam any_month = month(1, t, false);
    const ZTNetQueryRecordFileByDayParam any_day = day(0, 1, t);
    // Each case sets either month or day and leaves the other null, which decides the call made in
    // the loop.
    struct Case {
        const char* what;
        Logged* on;
        const ZTNetQueryRecordFileByMonthParam* month;
        const ZTNetQueryRecordFileByDayParam* day;
    } cases[] = {
        {"month, no callback, private", &p, &no_callback, nullptr},
        {"month, no callback, HTTP", &h, &no_callback, nullptr},
        {"day, no such form, private", &p, nullptr, &no_form},
        {"day, no such form, HTTP", &h, nullptr, &no_form},
        {"day, no callback, HTTP", &h, nullptr, &no_day_callback},
        {"month, not logged in", &out, &any_month, nullptr},
        {"day, not logged in", &out, nullptr, &any_day},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        void* handle = c.month ? ZTNetAsyncQueryRecordFileByMonthV1(c.on->conn, c.month)
                               : ZTNetAsyncQueryRecordFileByDayV1(c.on->conn, c.day);
        EXPECT_EQ(handle, nullptr);
        // Should a handle come back after all, the search is stopped, so that it does not go on
        // using t during the next cases.
        if (handle)
            ZTNetAsyncQueryRecordFileStopV1(c.on->conn, handle);
    }
    // All cases share t, so one check proves that a refused search makes no callback, neither a
    // status nor an end.
    EXPECT_EQ(t.all(), "");
}

// Keeps the order of the device's request list, so back() is the latest body sent to that path.
// Callers first wait until the request has reached the device, because back() needs at least one
// entry.
std::vector<std::string> bodies(zt_devsim::Device& dev, const std::string& path)
{
    std::vector<std::string> out;
    for (const auto& r : dev.http_requests())
        if (r.target == path)
            out.push_back(r.body);
    return out;
}

Json::Value parse(const std::string& s)
{
    Json::Value v;
    Json::CharReaderBuilder b;
    std::unique_ptr<Json::CharReader> r(b.newCharReader());
    // EXPECT and not ASSERT, because ASSERT returns without a value and so cannot be used in a
    // function that returns one.
    EXPECT_TRUE(r->parse(s.data(), s.data() + s.size(), &v, nullptr)) << s;
    return v;
}

// HTTP bodies as the device receives them: a mask, every channel, 64
// channels with long ids, an id with a quote; the rights refusal.
TEST(Search, HttpBodies)
{
    // The ids have to be complete before the device is built from cfg. Together the 64 ids make
    // about 2,500 characters, enough to show up a body built in too small a buffer.
    zt_devsim::DeviceConfig cfg;
    for (int i = 0; i < 64; ++i)
        cfg.http_channel_ids.push_back("channel-with-a-rather-long-identifier-" + std::to_string(i));
    // Both the quote and the backslash must be escaped in the JSON body. Left as they are, they
    // would break the parse or change the id.
    cfg.http_channel_ids[3] = "CH\"4\\x";
    Logged h(LoginMode::Plain, cfg, true);
    ASSERT_TRUE(h.up());
    make_index(*h.dev);
    const std::string month_path = "/API/Playback/SearchMonth/Get";
    // Sends a month search and returns the body it produced. It reads the request list only after
    // the end call, when the device has received the request.
    auto month_run = [&](ZTNetQueryRecordFileByMonthParam mp, Trace& t) {
        void* handle = ZTNetAsyncQueryRecordFileByMonthV1(h.conn, &mp);
        EXPECT_TRUE(t.wait_end(10s));
        ZTNetAsyncQueryRecordFileStopV1(h.conn, handle);
        return parse(bodies(*h.dev, month_path).back());
    };
    Trace t1;
    Json::Value b = month_run(month(0x5, t1, false), t1);
    ASSERT_EQ(b["data"]["channel"].size(), 2u);
    EXPECT_EQ(b["data"]["channel"][0].asString(), cfg.http_channel_ids[0]);
    EXPECT_EQ(b["data"]["channel"][1].asString(), cfg.http_channel_ids[2]);
    EXPECT_EQ(b["data"]["start_date"].asString(), "12/01/2026");
    EXPECT_EQ(b["data"]["stream_type"].asString(), "Mainstream");
    EXPECT_EQ(b["data"]["search_type"].asString(), "Record");
    // Four days, namely 3, 4, 5 and 17, plus the end line.
    EXPECT_EQ(t1.lines.size(), 5u) << t1.all();
    // The order is checked on the raw text, because Json::Value keeps object members sorted by
    // name and loses the order in which they were sent.
    const std::string raw = bodies(*h.dev, month_path).back();
    EXPECT_LT(raw.find("\"version\""), raw.find("\"data\"")) << "members in the template's order";
    EXPECT_LT(raw.find("\"channel\""), raw.find("\"start_date\""));
    EXPECT_LT(raw.find("\"stream_type\""), raw.find("\"search_type\""));

    Trace all;
    ZTNetQueryRecordFileByMonthParam every = month(0, all, false);
    // With every bit of every mask word set, the body carries one empty id for all channels and no
    // list of them.
    std::fill(std::begin(every.channel_mask), std::end(every.channel_mask), 0xFFFFFFFFu);
    b = month_run(every, all);
    ASSERT_EQ(b["data"]["channel"].size(), 1u);
    EXPECT_EQ(b["data"]["channel"][0].asString(), "");

    Trace many;
    ZTNetQueryRecordFileByMonthParam sixty_four = month(0xFFFFFFFFu, many, false);
    // Two full words select channels 0 to 63. The remaining words stay zero, so this does not
    // count as every channel and all 64 ids are listed in order.
    sixty_four.channel_mask[1] = 0xFFFFFFFFu;
    b = month_run(sixty_four, many);
    ASSERT_EQ(b["data"]["channel"].size(), 64u);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(b["data"]["channel"][i].asString(), cfg.http_channel_ids[size_t(i)]);
    // A single line would be the end mark alone, as if the device had found no recordings for the
    // ids it was sent.
    EXPECT_NE(many.lines.size(), 1u) << "the device read the body: " << many.all();

    // Day search of the channel whose id has a quote and a backslash.
    Trace q;
    ZTNetQueryRecordFileByDayParam dp = day(3, 1, q);
    dp.smart = 1;
    // One marked cell in the middle shows that the region is sent cell by cell and keeps its
    // positions.
    dp.region[17] = 99;
    void* handle = ZTNetAsyncQueryRecordFileByDayV1(h.conn, &dp);
    ASSERT_TRUE(q.wait_end(10s));
    ZTNetAsyncQueryRecordFileStopV1(h.conn, handle);
    b = parse(bodies(*h.dev, "/API/Playback/SearchRecord/Search").back());
    EXPECT_EQ(b["data"]["channel"][0].asString(), cfg.http_channel_ids[3]);
    EXPECT_EQ(b["data"]["start_time"].asString(), "00:00:00");
    EXPECT_EQ(b["data"]["end_time"].asString(), "23:59:59");
    EXPECT_EQ(b["data"]["stream_mode"].asString(), "Mainstream");
    EXPECT_EQ(b["data"]["smart_region"][17].asUInt(), 99u);

    // Refusals: the status callback says which, then the end call (the page
    // ends its batch by it); a failed search never reads as "none found".
    const struct {
        const char* error;
        bool month;
        const char* trace;
    } refusals[] = {
        {"no_permission", false, "status no_right=1\nend\n"},
        {"no_permission", true, "status no_right=1\nend\n"},
        {"illegal_param", false, "status no_right=0 failed=1 result=400 error=illegal_param\nend\n"},
        {"busy", true, "status no_right=0 failed=1 result=400 error=busy\nend\n"},
    };
    for (const auto& c : refusals) {
        SCOPED_TRACE(std::string(c.error) + (c.month ? " month" : " day"));
        h.f().set_http_search_error(c.error);
        Trace r;
        ZTNetQueryRecordFileByMonthParam mp = month(0x1, r, false);
        dp = day(0, 1, r);
        // Both records are built for every case, but only the one chosen by c.month is sent, so r
        // receives the calls of a single search.
        handle = c.month ? ZTNetAsyncQueryRecordFileByMonthV1(h.conn, &mp) : ZTNetAsyncQueryRecordFileByDayV1(h.conn, &dp);
        ASSERT_TRUE(r.wait_end(10s));
        ZTNetAsyncQueryRecordFileStopV1(h.conn, handle);
        EXPECT_EQ(r.all(), c.trace);
    }
    h.f().set_http_search_error("");
}

// The private protocol's answers that are no search answer: a refusal with
// another code than the rights', garbage, three bytes, entries announcing
// 0 bytes and a closed connection each say why before the end mark.
TEST(Search, PrivateFailuresSayWhyBeforeTheEnd)
{
    Logged d(LoginMode::Plain);
    ASSERT_TRUE(d.up());
    make_index(*d.dev);
    // The traces separate three kinds of failure: failed=1 when the device refuses with a code,
    // failed=2 when the answer cannot be read as entries, and failed=3 when the connection closes.
    // An empty answer is none of these and gives just the end mark.
    const struct {
        const char* name;
        zt_devsim::Script script;
        const char* trace;
    } cases[] = {
        {"refused", zt_devsim::Script{7, 0, false, false, {}}, "status no_right=0 failed=1 result=7 error=\nend\n"},
        {"garbage", zt_devsim::Script{0, 0, false, false, zt_devsim::Bytes(40, 0xAB)},
         "status no_right=0 failed=2 result=0 error=\nend\n"},
        {"three bytes", zt_devsim::Script{0, 0, false, false, zt_devsim::Bytes{1, 2, 3}},
         "status no_right=0 failed=2 result=0 error=\nend\n"},
        {"an empty answer: none found", zt_devsim::Script{0, 0, false, false, zt_devsim::Bytes()}, "end\n"},
        {"closed", zt_devsim::Script{0, 0, false, true, {}}, "status no_right=0 failed=3 result=0 error=\nend\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case needs a logged-in connection. The one that closes it stands last, so it
        // cannot disturb the others.
        ASSERT_TRUE(d.up());
        d.f().script(111, c.script);
        Trace t;
        ZTNetQueryRecordFileByDayParam dp = day(0, 1, t);
        ASSERT_NE(ZTNetAsyncQueryRecordFileByDay(d.conn, &dp), 0u);
        ASSERT_TRUE(t.wait_end(10s));
        EXPECT_EQ(t.all(), c.trace);
        d.f().clear_scripts();
    }
}

// A stop while the device holds the exchange returns after the end call.
TEST(Search, StopDuringAHeldExchange)
{
    Logged h(LoginMode::Plain, zt_devsim::DeviceConfig(), true);
    ASSERT_TRUE(h.up());
    zt_devsim::HttpFaults f;
    f.reply_faults["/API/Playback/SearchRecord/Search"] = zt_devsim::HttpReplyFault::Silent;
    h.dev->set_http_faults(f);
    Trace t;
    ZTNetQueryRecordFileByDayParam dp = day(0, 1, t);
    void* handle = ZTNetAsyncQueryRecordFileByDayV1(h.conn, &dp);
    // Waits until the request has arrived at the device, so the stop hits an exchange in progress
    // and not a search that has yet to send anything.
    ASSERT_TRUE(h.dev->wait([&] { return !bodies(*h.dev, "/API/Playback/SearchRecord/Search").empty(); }, 10s));
    auto t0 = std::chrono::steady_clock::now();
    ZTNetAsyncQueryRecordFileStopV1(h.conn, handle);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 3s);
    // Read without waiting first: the end line must already be there when the stop returns, and it
    // must be there exactly once.
    EXPECT_EQ(t.all(), "end\n");
}

} // namespace
