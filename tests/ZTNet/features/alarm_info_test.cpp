// AI alarm information and parameter sessions against the simulated device:
// frames on their own socket, the HTTP long poll, and the parameter socket
// with its heartbeat. Runs with ZT_TIME_SCALE, so the 10 s retry wait and
// the 5 s heartbeat period are short.
#include "feature_fixture.h"
#include "zt_devsim/ai_alarm.h"

#include "HttpAPI/Net/src/zt_time_scale.h"

#include <json/json.h>

#include <algorithm>
#include <thread>

using namespace feattest;
using zt_devsim::AiFrame;
using zt_devsim::AiHttpAnswer;
using Clock = std::chrono::steady_clock;

namespace {

::testing::Environment* const env = ::testing::AddGlobalTestEnvironment(new Env);

std::chrono::milliseconds scaled(int ms) { return std::chrono::milliseconds(zt::scaled_ms(ms)); }

// What one session handed to the application.
struct Sink {
    struct Piece {
        std::string data;
        std::array<uint8_t, 8> head{};
        bool has_head = false;
        int32_t unread = 0; // the size of an answer not read, given without bytes
    };
    std::mutex m;
    std::condition_variable cv;
    std::vector<Piece> pieces;
    std::vector<int> states;

    static void on_info(const char* data, int32_t length, const ZTReportHeadOut* head, void* user)
    {
        auto* s = static_cast<Sink*>(user);
        Piece p;
        p.data.assign(data, size_t(length));
        if (head) {
            std::memcpy(p.head.data(), head, 8);
            p.has_head = true;
        }
        s->add([&] { s->pieces.push_back(p); });
    }
    static void on_param(const char* data, int32_t length, void* user)
    {
        auto* s = static_cast<Sink*>(user);
        if (!data) {
            s->add([&] { s->pieces.push_back(Piece{std::string(), {}, false, length}); });
            return;
        }
        s->add([&] { s->pieces.push_back(Piece{std::string(data, size_t(length)), {}, false}); });
    }
    static void on_state(int32_t state, void* user)
    {
        auto* s = static_cast<Sink*>(user);
        s->add([&] { s->states.push_back(state); });
    }
    template <class F>
    void add(F&& f)
    {
        {
            std::lock_guard<std::mutex> lk(m);
            f();
        }
        cv.notify_all();
    }
    template <class P>
    bool wait(P&& pred, std::chrono::milliseconds t = 20s)
    {
        std::unique_lock<std::mutex> lk(m);
        return cv.wait_for(lk, t, [&] { return pred(*this); });
    }
    size_t count_state(int s)
    {
        std::lock_guard<std::mutex> lk(m);
        return size_t(std::count(states.begin(), states.end(), s));
    }
    std::vector<int> states_now()
    {
        std::lock_guard<std::mutex> lk(m);
        return states;
    }
    std::vector<Piece> pieces_now()
    {
        std::lock_guard<std::mutex> lk(m);
        return pieces;
    }
};

// Bytes that differ from their neighbours, so a piece out of place shows.
Bytes patterned(size_t n)
{
    Bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = uint8_t((i * 131 + i / 251) & 0xFF);
    return b;
}

ZTNetAlarmInfoParam info_record(Sink& s)
{
    ZTNetAlarmInfoParam r{};
    r.data_callback.info = &Sink::on_info;
    r.status_callback = &Sink::on_state;
    r.user = &s;
    return r;
}

ZTNetAlarmInfoParam param_record(Sink& s)
{
    ZTNetAlarmInfoParam r{};
    r.data_callback.param = &Sink::on_param;
    r.status_callback = &Sink::on_state;
    r.user = &s;
    return r;
}

Bytes text_bytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Statuses alternate 1, 2, 1, ... from the first.
void expect_alternating(const std::vector<int>& states)
{
    for (size_t i = 0; i < states.size(); ++i)
        EXPECT_EQ(states[i], i % 2 == 0 ? 1 : 2) << "status " << i << " of " << ::testing::PrintToString(states);
}

TEST(AlarmInfo, StartRefusesMissingPieces)
{
    Logged d(LoginMode::Plain);
    ASSERT_TRUE(d.up());
    Sink s;
    ZTNetAlarmInfoParam ok = info_record(s);
    ZTNetAlarmInfoParam no_data = ok;
    no_data.data_callback.info = nullptr;
    struct Case {
        const char* what;
        void* conn;
        const ZTNetAlarmInfoParam* rec;
    } cases[] = {
        {"no connection", nullptr, &ok},
        {"a stopped connection's handle", reinterpret_cast<void*>(&s), &ok},
        {"no record", d.conn, nullptr},
        {"no data callback", d.conn, &no_data},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ZTNetStartAlarmRequestInfo(c.conn, c.rec), nullptr);
        EXPECT_EQ(ZTNetStartAlarmParamInfo(c.conn, c.rec), nullptr);
    }
    // Stops of nothing, and sends to nothing, are harmless.
    ZTNetStopAlarmRequestInfo(nullptr);
    ZTNetStopAlarmParamInfo(nullptr);
    void* none = nullptr;
    ZTNetStopAlarmRequestInfo(&none);
    ZTNetStopAlarmParamInfo(&none);
    ZTNetAlarmParamJson j{"{}", 2};
    ZTNetSendAlarmParamJson(nullptr, &j);
}

// Over the private protocol only 'I' frames with a payload reach the
// callback: without their 40-byte frame head, with the report head the
// device put in its last 8 bytes (report types beyond 1 and 2 as well).
// A socket the device cuts is opened again, with status 2 and 1 between.
TEST(AlarmInfo, PrivateFramesReachTheCallback)
{
    for (LoginMode mode : {LoginMode::Plain, LoginMode::Scrambled, LoginMode::SrpOfb}) {
        SCOPED_TRACE(mode_name(mode));
        Logged d(mode);
        ASSERT_TRUE(d.up());
        const Bytes jpeg = d.f().picture();
        ASSERT_GT(jpeg.size(), 100u);
        const std::string face = "{\"FaceInfo\":[{\"Id\":7,\"Name\":\"guest\"}]}";
        const std::string object = "{\"SnapedObjInfo\":[{\"Type\":\"car\"}]}";
        struct Frame {
            AiFrame frame;
            bool delivered;
        } frames[] = {
            {{'I', {1, 1, 10, 11, 12, 13, 14, 15}, text_bytes(face)}, true},
            {{'P', {1, 1, 0, 0, 0, 0, 0, 0}, text_bytes("{\"p\":1}")}, false},
            {{'I', {2, 3, 0, 0, 0, 0, 0, 9}, text_bytes(object)}, true},
            {{'A', {1, 1, 0, 0, 0, 0, 0, 0}, Bytes(160, 0xD5)}, false},
            {{'I', {6, 1, 0, 0, 0, 0, 0, 0}, jpeg}, true},  // a picture, type 6
            {{'I', {0, 1, 0, 0, 0, 0, 0, 0}, Bytes(5000, 0x5A)}, true}, // several packs, type 0
            {{'I', {0, 1, 0, 0, 0, 0, 0, 0}, patterned(150000)}, true}, // longer than any one read
            {{'I', {1, 1, 0, 0, 0, 0, 0, 0}, Bytes()}, false}, // only the frame head
        };
        std::vector<AiFrame> sent;
        std::vector<const AiFrame*> want;
        for (const Frame& f : frames) {
            sent.push_back(f.frame);
            if (f.delivered)
                want.push_back(&f.frame);
        }
        d.dev->ai_alarm().set_frames(sent);
        Sink s;
        ZTNetAlarmInfoParam rec = info_record(s);
        void* h = ZTNetStartAlarmRequestInfo(d.conn, &rec);
        ASSERT_NE(h, nullptr);
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            ASSERT_TRUE(s.wait([&](Sink& k) { return k.pieces.size() >= want.size() * size_t(round + 1); }))
                << s.pieces_now().size();
            auto got = s.pieces_now();
            for (size_t i = 0; i < want.size(); ++i) {
                const Sink::Piece& p = got[want.size() * size_t(round) + i];
                EXPECT_EQ(p.data, std::string(want[i]->payload.begin(), want[i]->payload.end())) << i;
                EXPECT_TRUE(p.has_head);
                EXPECT_EQ(p.head, want[i]->report_head) << i;
            }
            if (round == 0) {
                d.dev->ai_alarm().cut_streams();
                ASSERT_TRUE(s.wait([](Sink& k) { return k.states.size() >= 3; }));
            }
        }
        ZTNetStopAlarmRequestInfo(&h);
        EXPECT_EQ(h, nullptr);
        auto states = s.states_now();
        EXPECT_EQ(states.size(), 4u);
        expect_alternating(states);
        EXPECT_EQ(d.dev->ai_alarm().frame_opens(), 2);
        // Only the last frame of each round is left out: nothing else came.
        EXPECT_EQ(s.pieces_now().size(), want.size() * 2);
        // The open carried stream type 5 and the session word.
        zt_devsim::Message open = d.last(71);
        ASSERT_EQ(open.payload.size(), 12u);
        EXPECT_EQ(get32(open.payload.data()), 0u);
        EXPECT_EQ(open.payload[4], 5);
        EXPECT_NE(get32(open.payload.data() + 8), 0u);
    }
}

// Someone standing in front of a camera from before the client subscribed:
// the pushes queued for a long poll nobody makes fill their little backlog,
// and the socket opened after it still gets the storm, at its pace.
TEST(AlarmInfo, AFaceStormBegunBeforeTheSocketOpenedReachesIt)
{
    zt_devsim::DeviceConfig cfg;
    cfg.face_api = true;
    cfg.face_storm_records = 50;
    cfg.face_storm_every_ms = 200;
    cfg.face_storm_face_id = 4242;
    cfg.face_storm_group = 2;
    Logged d(LoginMode::Plain, cfg);
    ASSERT_TRUE(d.up());
    auto& ai = d.dev->ai_alarm();
    ASSERT_TRUE(ai.wait([&] { return ai.http_answers_waiting() >= 2; }, 10s));
    Sink s;
    ZTNetAlarmInfoParam rec = info_record(s);
    void* h = ZTNetStartAlarmRequestInfo(d.conn, &rec);
    ASSERT_NE(h, nullptr);
    auto storms = [](Sink& k) {
        int n = 0;
        for (const Sink::Piece& p : k.pieces) {
            Json::Value v;
            if (p.has_head && p.head[0] == 1 && Json::Reader().parse(p.data, v) && v["FaceInfo"].size() == 50u &&
                v["FaceInfo"][0u]["Id"].asInt64() == 4242)
                ++n;
        }
        return n;
    };
    EXPECT_TRUE(s.wait([&](Sink& k) { return storms(k) >= 3; }, 20s)) << s.pieces_now().size();
    ZTNetStopAlarmRequestInfo(&h);
    EXPECT_LE(ai.http_answers_waiting(), 2) << "the long poll's backlog stays small";
}

// A refused open is tried again after the retry wait, never sooner, and
// once the device accepts, the session receives.
TEST(AlarmInfo, RefusedOpenIsRetriedAfterTheWait)
{
    Logged d(LoginMode::Plain);
    ASSERT_TRUE(d.up());
    auto& ai = d.dev->ai_alarm();
    ai.set_open_result(7);
    Sink s;
    ZTNetAlarmInfoParam rec = info_record(s);
    void* h = ZTNetStartAlarmRequestInfo(d.conn, &rec);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(ai.wait([&] { return ai.frame_refusals() >= 1; }, 10s));
    const auto first = Clock::now();
    ASSERT_TRUE(ai.wait([&] { return ai.frame_refusals() >= 3; }, 30s));
    EXPECT_GE(Clock::now() - first, scaled(10000) * 2 * 9 / 10);
    EXPECT_TRUE(s.states_now().empty());
    ai.set_open_result(0);
    ai.set_frames({AiFrame{'I', {1, 1, 0, 0, 0, 0, 0, 0}, text_bytes("{\"FaceInfo\":{}}")}});
    EXPECT_TRUE(s.wait([](Sink& k) { return !k.pieces.empty(); }, 30s));
    ZTNetStopAlarmRequestInfo(&h);
    EXPECT_EQ(s.states_now(), (std::vector<int>{1, 2}));
}

// Over the device HTTP API the long poll hands "data" on for faces (type 1),
// snapped objects (type 2) and people counts (type 6) only, each followed by
// the next poll at once; other and empty data keep the poll going, a second
// after the last poll began (so a device that answers at once is not
// hammered, and a report made meanwhile waits no longer); a failed answer
// ends the round (status 2) and the next poll comes no sooner than the retry
// wait.
TEST(AlarmInfo, HttpPollAnswers)
{
    zt_devsim::DeviceConfig cfg;
    // Held shorter than the scaled read time-out of the connection's own poll.
    cfg.http_event_hold_ms = 100;
    Logged d(LoginMode::Plain, cfg, true);
    ASSERT_TRUE(d.up());
    auto& ai = d.dev->ai_alarm();
    // Held briefly: an answer queued mostly finds the client between polls,
    // so the poll after it shows how soon the client asked again.
    ai.set_http_hold_ms(20);
    const char* const path = "/API/AI/processAlarm/Get";
    // AfterTheRetryWait: a failure, the poll loop ends (statuses 2, 1).
    enum class Next { AtOnce, AfterAQuietGap, AfterTheRetryWait };
    // Literals only: gcc 12 at -O2 warned about the strings of a table
    // of strings being destroyed uninitialised.
    struct Answer {
        int status;
        const char* body;
    };
    struct Case {
        const char* what;
        Answer answer;
        int report_type; // 0: no callback
        const char* data;
        Next next;
    } cases[] = {
        {"face", {200, "{\"result\":\"success\",\"data\":{\"FaceInfo\":[{\"Id\":3,\"Sim\":91}]}}"}, 1,
         "{\"FaceInfo\":[{\"Id\":3,\"Sim\":91}]}", Next::AtOnce},
        {"object", {200, "{\"data\":{\"SnapedObjInfo\":[{\"Type\":\"person\"}],\"Chn\":2}}"}, 2,
         "{\"Chn\":2,\"SnapedObjInfo\":[{\"Type\":\"person\"}]}", Next::AtOnce},
        {"people counts", {200, "{\"data\":{\"CCScenarioRTInfo\":[{\"Channels\":[{\"ChnId\":0,\"EnterCnt\":5}]}]}}"}, 6,
         "{\"CCScenarioRTInfo\":[{\"Channels\":[{\"ChnId\":0,\"EnterCnt\":5}]}]}", Next::AtOnce},
        {"neither", {200, "{\"data\":{\"Other\":1}}"}, 0, "", Next::AfterAQuietGap},
        {"empty data", {200, "{\"data\":{}}"}, 0, "", Next::AfterAQuietGap},
        {"data not an object", {200, "{\"data\":[1,2]}"}, 0, "", Next::AfterAQuietGap},
        {"data null", {200, "{\"data\":null}"}, 0, "", Next::AfterAQuietGap},
        {"server error", {500, "{\"data\":{\"FaceInfo\":[]}}"}, 0, "", Next::AfterTheRetryWait},
        {"empty body", {200, ""}, 0, "", Next::AfterTheRetryWait},
        {"not JSON", {200, "FaceInfo"}, 0, "", Next::AfterTheRetryWait},
        {"no data", {200, "{\"result\":\"success\"}"}, 0, "", Next::AfterTheRetryWait},
        {"face after the errors", {200, "{\"data\":{\"FaceInfo\":[{\"Id\":4}]}}"}, 1, "{\"FaceInfo\":[{\"Id\":4}]}",
         Next::AtOnce},
    };
    Sink s;
    ZTNetAlarmInfoParam rec = info_record(s);
    void* h = ZTNetStartAlarmRequestInfo(d.conn, &rec);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(s.wait([](Sink& k) { return !k.states.empty(); }));
    auto polls = [&] {
        std::vector<zt_devsim::HttpRequestRecord> out;
        for (auto& r : d.dev->http_requests())
            if (r.target == path)
                out.push_back(r);
        return out;
    };
    size_t pieces = 0, failures = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The next poll to be answered takes it: one held now or the next.
        ASSERT_TRUE(d.dev->wait([&] { return !polls().empty(); }, 10s));
        const size_t before = polls().size();
        ai.queue_http_answer(AiHttpAnswer{c.answer.status, c.answer.body});
        ASSERT_TRUE(d.dev->wait([&] { return polls().size() >= before + 2; }, 20s))
            << "statuses " << ::testing::PrintToString(s.states_now()) << ", requests " << d.dev->http_requests().size();
        auto all = polls();
        const auto& answered = all[before];
        EXPECT_EQ(answered.status, c.answer.status);
        EXPECT_TRUE(answered.session) << "the poll carries the login's cookie and token";
        EXPECT_EQ(answered.body, "");
        // In milliseconds, as a failure prints them.
        const long long gap =
            std::chrono::duration_cast<std::chrono::milliseconds>(all[before + 1].at - answered.at).count();
        const long long second = scaled(1000).count(), retry = scaled(10000).count();
        switch (c.next) {
        case Next::AtOnce:
            EXPECT_LT(gap, second * 3 / 4) << "a report is followed by the next poll at once";
            break;
        case Next::AfterAQuietGap:
            EXPECT_GE(gap, second * 9 / 10) << "polled again too soon";
            EXPECT_LT(gap, retry / 2) << "nothing new is no failure to wait out";
            break;
        case Next::AfterTheRetryWait:
            EXPECT_GE(gap, retry * 9 / 10) << "polled again too soon";
            break;
        }
        if (c.next == Next::AfterTheRetryWait) {
            ++failures;
            EXPECT_TRUE(s.wait([&](Sink& k) { return k.states.size() >= 1 + 2 * failures; }));
        }
        if (c.report_type) {
            ++pieces;
            ASSERT_TRUE(s.wait([&](Sink& k) { return k.pieces.size() >= pieces; }));
            const Sink::Piece p = s.pieces_now().back();
            EXPECT_EQ(p.head[0], c.report_type);
            EXPECT_EQ(std::count(p.head.begin() + 1, p.head.end(), 0), 7);
            Json::Value got, want;
            ASSERT_TRUE(Json::Reader().parse(p.data, got)) << p.data;
            ASSERT_TRUE(Json::Reader().parse(c.data, want));
            EXPECT_EQ(got, want) << p.data;
        }
        EXPECT_EQ(s.pieces_now().size(), pieces);
    }
    const auto t0 = Clock::now();
    ZTNetStopAlarmRequestInfo(&h);
    // The stop ends the poll the device holds.
    EXPECT_LT(Clock::now() - t0, 5s);
    auto states = s.states_now();
    EXPECT_EQ(states.size(), 2 * failures + 2);
    expect_alternating(states);
}

// A device may hold its poll longer than the client reads (15 s): that is
// a poll with nothing new, asked again at once, and no failure.
TEST(AlarmInfo, APollHeldPastTheReadTimeOutIsAskedAgainAtOnce)
{
    zt_devsim::DeviceConfig cfg;
    cfg.http_event_hold_ms = 100;
    Logged d(LoginMode::Plain, cfg, true);
    ASSERT_TRUE(d.up());
    auto& ai = d.dev->ai_alarm();
    const long long read = scaled(15000).count(), retry = scaled(10000).count();
    ai.set_http_hold_ms(int(read * 3));
    Sink s;
    ZTNetAlarmInfoParam rec = info_record(s);
    void* h = ZTNetStartAlarmRequestInfo(d.conn, &rec);
    ASSERT_NE(h, nullptr);
    // The moment each of three polls came in, seen within the wait's 50 ms.
    std::vector<Clock::time_point> at;
    for (int n = 1; n <= 3; ++n) {
        ASSERT_TRUE(ai.wait([&] { return ai.http_polls_asked() >= n; }, std::chrono::milliseconds(read * 4)))
            << "poll " << n << ", statuses " << ::testing::PrintToString(s.states_now());
        at.push_back(Clock::now());
    }
    for (size_t i = 1; i < at.size(); ++i) {
        const long long gap = std::chrono::duration_cast<std::chrono::milliseconds>(at[i] - at[i - 1]).count();
        EXPECT_GE(gap, read * 9 / 10) << "the client gave up before its read time-out";
        EXPECT_LT(gap, read + retry / 2) << "a held poll was waited out as a failure";
    }
    EXPECT_EQ(s.states_now(), std::vector<int>{1}) << "nothing failed";
    // A report reaches the client that keeps asking.
    ai.queue_http_answer({200, "{\"data\":{\"FaceInfo\":[{\"Id\":7}]}}"});
    EXPECT_TRUE(s.wait([](Sink& k) { return !k.pieces.empty(); }, std::chrono::milliseconds(read * 2)));
    ZTNetStopAlarmRequestInfo(&h);
}

// JSON texts go out byte for byte while the session receives, the device's
// texts come back byte for byte; texts without length or pointer are refused.
TEST(AlarmParam, TextsBothWays)
{
    for (LoginMode mode : {LoginMode::Plain, LoginMode::Scrambled, LoginMode::SrpOfb, LoginMode::SrpGcm}) {
        SCOPED_TRACE(mode_name(mode));
        Logged d(mode);
        ASSERT_TRUE(d.up());
        auto& ai = d.dev->ai_alarm();
        Sink s;
        ZTNetAlarmInfoParam rec = param_record(s);
        void* h = ZTNetStartAlarmParamInfo(d.conn, &rec);
        ASSERT_NE(h, nullptr);
        // A failed assertion returns early: the session still ends before
        // its sink goes.
        struct StopAtExit {
            void*& h;
            ~StopAtExit() { ZTNetStopAlarmParamInfo(&h); }
        } stop_at_exit{h};
        ASSERT_TRUE(s.wait([](Sink& k) { return !k.states.empty(); }));
        std::string big(150000, 'x');
        for (size_t i = 0; i < big.size(); i += 97)
            big[i] = char('a' + i % 26);
        const std::vector<std::string> texts = {
            "{\"AlarmParam\":{\"Enable\":true}}",
            std::string("{\"name\":\"caf\xc3\xa9 \xe2\x98\x83\"}"),
            std::string("{\"zero\":\"a\0b\"}", 15), // a zero byte inside travels too
            "{\"big\":\"" + big + "\"}",
        };
        // Refused records queue nothing.
        ZTNetAlarmParamJson empty{"{}", 0};
        ZTNetAlarmParamJson no_text{nullptr, 5};
        ZTNetSendAlarmParamJson(h, &empty);
        ZTNetSendAlarmParamJson(h, &no_text);
        // Longer than any device message: refused before anything is read.
        ZTNetAlarmParamJson huge{"{}", 0xFFFFFFF0u};
        ZTNetSendAlarmParamJson(h, &huge);
        ZTNetSendAlarmParamJson(h, nullptr);
        for (const std::string& t : texts) {
            ZTNetAlarmParamJson j{t.data(), uint32_t(t.size())};
            ZTNetSendAlarmParamJson(h, &j);
        }
        ASSERT_TRUE(ai.wait([&] { return ai.param_texts().size() >= texts.size(); }, 20s));
        auto got = ai.param_texts();
        ASSERT_EQ(got.size(), texts.size());
        for (size_t i = 0; i < texts.size(); ++i)
            EXPECT_EQ(std::string(got[i].begin(), got[i].end()), texts[i]) << i;
        for (const std::string& t : texts)
            EXPECT_EQ(ai.push_param_text(text_bytes(t)), 1);
        ASSERT_TRUE(s.wait([&](Sink& k) { return k.pieces.size() >= texts.size(); }));
        auto back = s.pieces_now();
        for (size_t i = 0; i < texts.size(); ++i)
            EXPECT_EQ(back[i].data, texts[i]) << i;
        ZTNetStopAlarmParamInfo(&h);
        EXPECT_EQ(h, nullptr);
        EXPECT_EQ(s.states_now(), (std::vector<int>{1, 2}));
        // The open: its own length and the session word, then zeros.
        zt_devsim::Message open = d.last(282);
        ASSERT_EQ(open.payload.size(), 264u);
        EXPECT_EQ(get32(open.payload.data()), 264u);
        EXPECT_NE(get32(open.payload.data() + 4), 0u);
        EXPECT_EQ(std::count(open.payload.begin() + 8, open.payload.end(), 0), 256);
    }
}

// An answer past the protocol's largest message is not read: the callback
// hears of it at once, by its size and without bytes, and the session opens
// again and carries the next text.
TEST(AlarmParam, AnAnswerPastTheLargestMessageIsToldByItsSize)
{
    Logged d(LoginMode::Plain);
    ASSERT_TRUE(d.up());
    auto& ai = d.dev->ai_alarm();
    Sink s;
    ZTNetAlarmInfoParam rec = param_record(s);
    void* h = ZTNetStartAlarmParamInfo(d.conn, &rec);
    ASSERT_NE(h, nullptr);
    struct StopAtExit {
        void*& h;
        ~StopAtExit() { ZTNetStopAlarmParamInfo(&h); }
    } stop_at_exit{h};
    ASSERT_TRUE(s.wait([](Sink& k) { return std::count(k.states.begin(), k.states.end(), 1) >= 1; }));
    const size_t huge = (size_t(16) << 20) + 4096;
    ai.push_param_text(Bytes(huge, uint8_t('x')));
    ASSERT_TRUE(s.wait([](Sink& k) { return !k.pieces.empty(); }));
    auto first = s.pieces_now();
    EXPECT_EQ(first[0].unread, int32_t(huge));
    EXPECT_TRUE(first[0].data.empty());
    // Open again, it carries the next answer whole.
    ASSERT_TRUE(s.wait([](Sink& k) { return std::count(k.states.begin(), k.states.end(), 1) >= 2; }, 30s));
    const std::string next = "{\"ok\":1}";
    bool pushed = false;
    for (auto until = Clock::now() + 20s; !pushed && Clock::now() < until;) {
        pushed = ai.push_param_text(text_bytes(next)) == 1;
        if (!pushed)
            std::this_thread::sleep_for(100ms);
    }
    ASSERT_TRUE(pushed);
    ASSERT_TRUE(s.wait([](Sink& k) { return k.pieces.size() >= 2; }));
    EXPECT_EQ(s.pieces_now().at(1).data, next);
}

// Texts sent before the session receives are dropped, not kept for later.
TEST(AlarmParam, TextBeforeReceivingIsDropped)
{
    Logged d(LoginMode::Plain);
    ASSERT_TRUE(d.up());
    auto& ai = d.dev->ai_alarm();
    ai.set_param_open_result(9);
    Sink s;
    ZTNetAlarmInfoParam rec = param_record(s);
    void* h = ZTNetStartAlarmParamInfo(d.conn, &rec);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(ai.wait([&] { return ai.param_refusals() >= 1; }, 10s));
    ZTNetAlarmParamJson early{"{\"early\":1}", 11};
    ZTNetSendAlarmParamJson(h, &early);
    ai.set_param_open_result(0);
    ASSERT_TRUE(s.wait([](Sink& k) { return !k.states.empty(); }, 20s));
    ZTNetAlarmParamJson late{"{\"late\":1}", 10};
    ZTNetSendAlarmParamJson(h, &late);
    ASSERT_TRUE(ai.wait([&] { return !ai.param_texts().empty(); }, 10s));
    ZTNetStopAlarmParamInfo(&h);
    auto texts = ai.param_texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(std::string(texts[0].begin(), texts[0].end()), "{\"late\":1}");
}

// Heartbeats come one period apart, never faster; a device that answers
// nothing is given up after four unanswered periods (not before three
// have passed) and the session opens its socket again.
TEST(AlarmParam, HeartbeatsAndMutedDevice)
{
    Logged d(LoginMode::Plain);
    ASSERT_TRUE(d.up());
    auto& ai = d.dev->ai_alarm();
    Sink s;
    ZTNetAlarmInfoParam rec = param_record(s);
    void* h = ZTNetStartAlarmParamInfo(d.conn, &rec);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(s.wait([](Sink& k) { return !k.states.empty(); }));
    const auto period = scaled(5000);
    ASSERT_TRUE(ai.wait([&] { return ai.param_heartbeats().size() >= 6; }, 30s));
    auto beats = ai.param_heartbeats();
    std::vector<Clock::duration> gaps;
    for (size_t i = 1; i < beats.size(); ++i)
        gaps.push_back(beats[i] - beats[i - 1]);
    for (auto g : gaps)
        EXPECT_GE(g, period * 9 / 10) << "heartbeats faster than their period";
    std::sort(gaps.begin(), gaps.end());
    EXPECT_LE(gaps[gaps.size() / 2], period * 3) << "heartbeats far slower than their period";
    EXPECT_EQ(s.states_now(), std::vector<int>{1}) << "an answering device is not reconnected";

    ai.mute_param_heartbeats(true);
    const auto muted = Clock::now();
    ASSERT_TRUE(s.wait([](Sink& k) { return k.states.size() >= 2; }, 30s));
    EXPECT_GE(Clock::now() - muted, period * 3 * 9 / 10) << "given up before four heartbeats went unanswered";
    ai.mute_param_heartbeats(false);
    ASSERT_TRUE(ai.wait([&] { return ai.param_opens() >= 2; }, 30s));
    ASSERT_TRUE(s.wait([](Sink& k) { return k.states.size() >= 3; }, 30s));
    ZTNetStopAlarmParamInfo(&h);
    auto states = s.states_now();
    expect_alternating(states);
    EXPECT_EQ(states.size(), 4u);
}

// Stops while the sessions wait (for a login, in the retry wait, while
// receiving) end their tasks and return promptly.
TEST(AlarmStop, StopsAtEveryStage)
{
    struct Case {
        const char* what;
        bool login;       // the device lets the connection log in
        uint16_t refuse;  // the sessions' opens are refused with this
    } cases[] = {
        {"waiting for a login", false, 0},
        {"in the retry wait", true, 9},
        {"receiving", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Logged d(LoginMode::Plain, zt_devsim::DeviceConfig(), false, c.login ? "123456" : "not-the-password");
        if (c.login)
            ASSERT_TRUE(d.up());
        else
            ASSERT_TRUE(d.status.wait(ZTNetMsgLoginPasswordError, 10s));
        d.dev->ai_alarm().set_open_result(c.refuse);
        d.dev->ai_alarm().set_param_open_result(c.refuse);
        for (int round = 0; round < 3; ++round) {
            Sink si, sp;
            ZTNetAlarmInfoParam ri = info_record(si), rp = param_record(sp);
            void* hi = ZTNetStartAlarmRequestInfo(d.conn, &ri);
            void* hp = ZTNetStartAlarmParamInfo(d.conn, &rp);
            ASSERT_NE(hi, nullptr);
            ASSERT_NE(hp, nullptr);
            if (c.login && c.refuse) {
                ASSERT_TRUE(d.dev->ai_alarm().wait([&] { return d.dev->ai_alarm().param_refusals() > round; }, 10s));
            } else if (c.login) {
                ASSERT_TRUE(sp.wait([](Sink& k) { return !k.states.empty(); }));
            }
            const auto t0 = Clock::now();
            ZTNetStopAlarmParamInfo(&hp);
            ZTNetStopAlarmRequestInfo(&hi);
            EXPECT_LT(Clock::now() - t0, 5s);
            EXPECT_EQ(hi, nullptr);
            EXPECT_EQ(hp, nullptr);
            if (c.refuse || !c.login) {
                EXPECT_TRUE(sp.states_now().empty());
            }
        }
    }
}

// Sessions the application leaves running end with their connection.
TEST(AlarmStop, ConnectionStopEndsSessions)
{
    Logged d(LoginMode::Plain);
    ASSERT_TRUE(d.up());
    d.dev->ai_alarm().set_frames({AiFrame{'I', {1, 1, 0, 0, 0, 0, 0, 0}, text_bytes("{}")}});
    Sink si, sp;
    ZTNetAlarmInfoParam ri = info_record(si), rp = param_record(sp);
    void* hi = ZTNetStartAlarmRequestInfo(d.conn, &ri);
    void* hp = ZTNetStartAlarmParamInfo(d.conn, &rp);
    ASSERT_TRUE(si.wait([](Sink& k) { return !k.states.empty(); }));
    ASSERT_TRUE(sp.wait([](Sink& k) { return !k.states.empty(); }));
    ZTNetConnectionStop(&d.conn);
    // The handles died with the connection: using them is refused.
    ZTNetAlarmParamJson j{"{}", 2};
    ZTNetSendAlarmParamJson(hp, &j);
    ZTNetStopAlarmParamInfo(&hp);
    ZTNetStopAlarmRequestInfo(&hi);
    EXPECT_EQ(hp, nullptr);
    EXPECT_EQ(hi, nullptr);
    EXPECT_EQ(si.states_now(), (std::vector<int>{1, 2}));
    EXPECT_EQ(sp.states_now(), (std::vector<int>{1, 2}));
}

} // namespace
