// Previews against the scripted RTSP peer: the exact requests with their
// authentication, the keep-alives and the TEARDOWN, RTCP in both directions,
// the preview index rules, and the way a stream ends: 404, 461 on one
// subsession, a stall, RTCP BYE, a closed connection, an oversized answer.
// Time runs 10 times faster: one stream tick is 100 ms.
#include "comm/hl/hl.h"
#include "preview_fixture.h"
#include "params/CZTParamBase.h"
#include "rtsp/onvifStream.h"
#include "zt_media_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <random>
#include <regex>

using namespace onvif_test;

namespace {

// Runs previews, and twice the stream class beneath them, against a scripted camera and checks
// both ends: what the callbacks recorded and what the simulator logged. The usual path is to build
// a JSON script, log in, start a preview, wait on a recorder for frames or statuses, stop the
// preview and then the device, and compare. A stream that plays reports 201 and then 202, and 204
// when it ends by itself; a refused one goes from 201 straight to 204. The simulator's log keeps
// its order, so many checks address requests by position.
class Peer : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Set before ZTOnvifInit, so the scale is in the environment when the SDK starts. The time
        // limits in the tests count on it: four ticks take 0.4 s.
        setenv("ZT_TIME_SCALE", "10", 1);
        ZTOnvifInit();
    }
    static void TearDownTestSuite() { ZTOnvifRelease(); }

    // The script is a JSON object and becomes the value of rtsp_peer; extra is pasted behind it as
    // further top-level members, so it must begin with a comma. The script {"auth": "basic"} gives
    // {"profiles": 2, "cache": "...", "rtsp_peer": {"auth": "basic"}}.
    static std::string config(const std::string& script, const std::string& extra = "")
    {
        return R"({"profiles": 2, "cache": ")" + zt_test::cache_dir() + R"(", "rtsp_peer": )" + script + extra + "}";
    }
};

// Filters the log down to RTSP requests in the order they were logged, over all connections.
// Device service calls, RTCP packets and connection events are left out, so indexes into the
// result are steps of the RTSP dialogue.
std::vector<Json::Value> rtsp_requests(const OnvifSim& sim)
{
    std::vector<Json::Value> out;
    for (const Json::Value& r : sim.requests())
        if (r.isMember("rtsp"))
            out.push_back(r);
    return out;
}

// Takes no lock. Inside a wait condition pass the recorder's own vector, since the mutex is
// already held there; elsewhere pass a status_copy.
size_t count_of(const std::vector<uint32_t>& v, uint32_t x)
{
    size_t n = 0;
    for (uint32_t s : v)
        n += s == x;
    return n;
}

// Splits a header into its name=value pairs, quoted or bare; a bare value ends at a comma or a
// blank. From username="admin", nc=00000002 come username with admin and nc with 00000002. Reading
// a missing name with operator[] gives an empty string and inserts it, so absence has to be tested
// with count.
std::map<std::string, std::string> digest_fields(const std::string& header)
{
    std::map<std::string, std::string> out;
    std::regex kv(R"re((\w+)=(?:"([^"]*)"|([^,\s]*)))re");
    // The choice goes by whether the quoted group took part, not by its text, so an empty quoted
    // value stays an empty value.
    for (std::sregex_iterator it(header.begin(), header.end(), kv), end; it != end; ++it)
        out[(*it)[1]] = (*it)[2].matched ? (*it)[2].str() : (*it)[3].str();
    return out;
}

} // namespace

// Follows one stream from its first request to its last. The expected order gives the indexes
// below their meaning: 0 and 1 are DESCRIBE, 2 and 3 SETUP, 4 PLAY, from 5 on keep-alives, and the
// last one TEARDOWN.
TEST_F(Peer, RequestsKeepAlivesReportsAndTeardown)
{
    OnvifSim sim(config(R"({"auth": "digest-qop", "media": ["h264", "pcmu"]})"));
    ConnRecorder conn;
    void* dev = login(sim, conn);
    ASSERT_NE(dev, nullptr);
    PreviewRecorder rec;
    ZTNetPreviewParam pp = rec.param(0);
    int32_t index = ZTOnvifStartPreview(dev, &pp);
    ASSERT_GT(index, 0);
    // Two keep-alives: 20 ticks with new frames each.
    EXPECT_TRUE(wait_until(
        [&] {
            int n = 0;
            for (auto& r : rtsp_requests(sim))
                n += r["rtsp"].asString() == "SET_PARAMETER";
            return n >= 2;
        },
        15000));
    ZTOnvifStopPreview(dev, index);
    // The peer may log the TEARDOWN after the stop has returned, so the log is polled rather than
    // read once.
    EXPECT_TRUE(wait_until(
        [&] {
            auto r = rtsp_requests(sim);
            return !r.empty() && r.back()["rtsp"].asString() == "TEARDOWN";
        },
        5000));
    // Leaves time for stragglers: a request sent after the TEARDOWN would become the last entry
    // and fail the check of methods.back().
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ZTOnvifConnectionStop(&dev);

    std::string url = "rtsp://127.0.0.1:" + std::to_string(sim.rtsp_port()) + "/stream1";
    auto reqs = rtsp_requests(sim);
    std::vector<std::string> methods;
    for (auto& r : reqs)
        methods.push_back(r["rtsp"].asString());
    // Five opening requests, two keep-alives and the TEARDOWN make eight. The check is fatal
    // because the code below indexes up to reqs[6].
    ASSERT_GE(methods.size(), 8u);
    std::vector<std::string> head(methods.begin(), methods.begin() + 5);
    EXPECT_EQ(head, (std::vector<std::string>{"DESCRIBE", "DESCRIBE", "SETUP", "SETUP", "PLAY"}));
    for (size_t i = 5; i + 1 < methods.size(); ++i)
        EXPECT_EQ(methods[i], "SET_PARAMETER");
    EXPECT_EQ(methods.back(), "TEARDOWN");

    // The first DESCRIBE asks without an account; the answer to the
    // challenge is Digest with qop=auth and counts its nonce uses.
    EXPECT_EQ(reqs[0]["uri"].asString(), url);
    EXPECT_FALSE(reqs[0]["headers"].isMember("authorization"));
    EXPECT_EQ(reqs[0]["headers"]["accept"].asString(), "application/sdp");
    int nc = 0;
    for (size_t i = 1; i < reqs.size(); ++i) {
        SCOPED_TRACE(methods[i]);
        auto d = digest_fields(reqs[i]["headers"]["authorization"].asString());
        EXPECT_EQ(d["username"], "admin");
        EXPECT_EQ(d["realm"], "peer");
        EXPECT_EQ(d["qop"], "auth");
        EXPECT_EQ(d["uri"], reqs[i]["uri"].asString());
        // The nonce count is written in hexadecimal. It must be 1 in the second DESCRIBE, 2 in the
        // first SETUP and so on, so one nonce serves the whole session and no request skips or
        // repeats a count.
        EXPECT_EQ(std::stoi(d["nc"], nullptr, 16), ++nc);
        EXPECT_FALSE(d["cnonce"].empty());
        // CSeq counts the request without an account too: index 0 has 1, so index i has i + 1.
        EXPECT_EQ(std::to_string(std::stoi(reqs[i]["headers"]["cseq"].asString())), std::to_string(i + 1));
        // The session id is first known from the answer to the SETUP at index 2, so the second
        // SETUP is the earliest request that can carry it.
        if (i >= 3) {
            EXPECT_EQ(reqs[i]["headers"]["session"].asString(), "3F8A71C2");
        }
    }
    EXPECT_EQ(reqs[2]["uri"].asString(), url + "/trackID=0");
    // Each subsession takes a pair of interleaved channels, the even one for RTP and the odd one
    // for RTCP. With 0-1 and 2-3 the receiver reports belong on channels 1 and 3, which is checked
    // further down.
    EXPECT_EQ(reqs[2]["headers"]["transport"].asString(), "RTP/AVP/TCP;unicast;interleaved=0-1");
    EXPECT_FALSE(reqs[2]["headers"].isMember("session"));
    EXPECT_EQ(reqs[3]["uri"].asString(), url + "/trackID=1");
    EXPECT_EQ(reqs[3]["headers"]["transport"].asString(), "RTP/AVP/TCP;unicast;interleaved=2-3");
    // PLAY goes to the URL of the whole presentation, with a slash at its end, and so starts both
    // tracks with one request.
    EXPECT_EQ(reqs[4]["uri"].asString(), url + "/");
    EXPECT_EQ(reqs[4]["headers"]["range"].asString(), "npt=0.000-");
    // An absent member reads as an empty string in JsonCpp, so this expects a keep-alive without a
    // Content-Length header.
    EXPECT_EQ(reqs[5]["headers"]["content-length"].asString(), "");
    // Keep-alives 20 ticks (2 s here) apart, the first 20 ticks after PLAY.
    double play = reqs[4]["t"].asDouble();
    // Nominally 2 s, with 0.2 s of tolerance. There is no upper bound, so a slow machine that
    // stretches the gap does not fail the test.
    EXPECT_GT(reqs[5]["t"].asDouble() - play, 1.8);
    EXPECT_GT(reqs[6]["t"].asDouble() - reqs[5]["t"].asDouble(), 1.8);

    // Receiver reports for both subsessions on their RTCP channels; BYE before the TEARDOWN.
    std::set<int> reportChannels;
    bool bye = false;
    double byeTime = 0;
    for (const Json::Value& r : sim.requests()) {
        if (!r.isMember("rtcp"))
            continue;
        // These are RTCP packet types, not preview statuses of the same numbers: a compound packet
        // starts with a receiver report (201) and a source description (202), and a third part of
        // type 203 is the BYE.
        EXPECT_EQ(r["rtcp"][0].asInt(), 201);
        EXPECT_EQ(r["rtcp"][1].asInt(), 202);
        reportChannels.insert(r["channel"].asInt());
        if (r["rtcp"].size() == 3 && r["rtcp"][2].asInt() == 203) {
            bye = true;
            byeTime = r["t"].asDouble();
        }
    }
    EXPECT_EQ(reportChannels, (std::set<int>{1, 3}));
    EXPECT_TRUE(bye);
    // Both times come from the simulator's log and compare directly. With a BYE on each channel,
    // byeTime holds the later entry, so the TEARDOWN has to follow both.
    EXPECT_LE(byeTime, reqs.back()["t"].asDouble());

    std::lock_guard<std::mutex> l(rec.m);
    // The exact list also shows that a stop asked for by the caller is not reported as an end: no
    // 204 follows.
    EXPECT_EQ(rec.statuses, (std::vector<uint32_t>{201, 202}));
    size_t audio = 0;
    for (auto& f : rec.frames)
        audio += f.head.FrameType == 'A';
    EXPECT_GT(audio, 50u);
    EXPECT_GT(rec.frames.size() - audio, 50u);
}

// Repeats one short preview for each way the peer can ask for an account. Every mode gets its own
// simulator and login, so reqs[1] is the request right after the opening DESCRIBE.
TEST_F(Peer, AuthenticationForms)
{
    for (const char* mode : {"digest", "basic", "none"}) {
        SCOPED_TRACE(mode);
        OnvifSim sim(config(std::string(R"({"auth": ")") + mode + R"(", "frames": 10, "after": "stall"})"));
        ConnRecorder conn;
        void* dev = login(sim, conn);
        ASSERT_NE(dev, nullptr);
        PreviewRecorder rec;
        ZTNetPreviewParam pp = rec.param(0);
        int32_t index = ZTOnvifStartPreview(dev, &pp);
        EXPECT_TRUE(rec.wait([&] { return rec.video_count() >= 10; }, 10000));
        ZTOnvifStopPreview(dev, index);
        ZTOnvifConnectionStop(&dev);
        auto reqs = rtsp_requests(sim);
        ASSERT_GE(reqs.size(), 2u);
        std::string second = reqs[1]["headers"]["authorization"].asString();
        if (std::string(mode) == "none") {
            // Nothing is challenged in this mode, so the first DESCRIBE already succeeds and the
            // dialogue moves on at once.
            EXPECT_EQ(reqs[1]["rtsp"].asString(), "SETUP");
            EXPECT_TRUE(second.empty());
        } else if (std::string(mode) == "basic") {
            EXPECT_EQ(second, "Basic YWRtaW46MTIzNDU2");
        } else {
            auto d = digest_fields(second);
            // Without qop in play, the Digest answer must leave out both qop and its use counter.
            // count is used since operator[] would create the entry it looks for.
            EXPECT_EQ(d.count("qop"), 0u) << second;
            EXPECT_EQ(d.count("nc"), 0u);
            EXPECT_EQ(d["nonce"], "5f3a9c0e21d74b68");
        }
    }
}

TEST_F(Peer, WrongPasswordIsRefusedAfterOneRetry)
{
    OnvifSim sim(config(R"({"auth": "digest"})"));
    // A stream started straight from a connection record with a wrong password.
    PreviewRecorder rec;
    ZTNetPreviewParam pp = rec.param(0);
    ZTNetConnectParam c{};
    std::string address = "127.0.0.1", user = "admin", password = "wrong";
    c.address = address.c_str();
    c.port = sim.port();
    c.user = user.c_str();
    c.password = password.c_str();
    streamInfo info;
    info.rtspUrl = "rtsp://127.0.0.1:" + std::to_string(sim.rtsp_port()) + "/stream1";
    auto stream = onvifStream::start_stream(pp, c, info);
    // The texts may go away at once: the stream keeps its own.
    address.assign(40, 'x');
    user.assign(40, 'y');
    password.assign(40, 'z');
    EXPECT_TRUE(rec.wait([&] { return rec.statuses.size() >= 2; }, 10000));
    // Stopped directly after the 204: a stream left running opens itself again, which would add a
    // status and further requests to the exact counts below.
    onvifStream::stop_stream(stream);
    EXPECT_EQ(rec.status_copy(), (std::vector<uint32_t>{201, 204}));
    auto reqs = rtsp_requests(sim);
    // One request without an account and one with the wrong password. The second refusal ends the
    // attempt instead of starting another round, so 204 follows 201 without a 202.
    ASSERT_EQ(reqs.size(), 2u);
    // A stream that still read the caller's text could send the overwritten name here.
    EXPECT_EQ(digest_fields(reqs[1]["headers"]["authorization"].asString())["username"], "admin");
}

// Takes each stream to its first 204, lets it open again, checks that the device session was not
// disturbed, and only then looks at the statuses in detail. A minFrames of 0 marks a stream that
// never plays, and a negative maxGap leaves out the timing check.
TEST_F(Peer, EndsOfAStream)
{
    struct Case {
        const char* name;
        const char* script;
        int minFrames;       // frames before the end
        double minGap, maxGap; // from the last frame to 204, seconds
        // However the stream ended, it opens itself again and the device,
        // which still answers its device service, stays logged in; a
        // stream that played plays again.
        bool plays;
    } cases[] = {
        // Four ticks (0.4 to 0.5 s here) after the last frame.
        {"stall: four ticks without a frame", R"({"frames": 20, "after": "stall"})", 20, 0.3, 1.5, true},
        // Frames go on after the BYE, so no stall can have ended the stream.
        {"RTCP BYE", R"({"frames": 20, "after": "bye"})", 20, -1, -1, true},
        {"connection closed", R"({"frames": 20, "after": "close"})", 20, 0.0, 1.5, true},
        {"DESCRIBE refused with 404", R"({"describe": 404})", 0, 0.0, 5.0, false},
        {"SDP above 64 KiB", R"({"body_size": 70000})", 0, 0.0, 5.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OnvifSim sim(config(c.script));
        ConnRecorder conn;
        void* dev = login(sim, conn);
        ASSERT_NE(dev, nullptr);
        PreviewRecorder rec;
        // Written by the callbacks on the SDK's thread and read by the test, hence atomic. Zero
        // stands for not yet happened.
        std::atomic<int64_t> lastFrame{0}, closedAt{0};
        auto now_us = [] {
            return std::chrono::duration_cast<std::chrono::microseconds>(
                       std::chrono::steady_clock::now().time_since_epoch())
                .count();
        };
        // The end's time is taken as it comes (a loaded machine wakes the
        // test late), and frames of the stream opened again after it must
        // not move the last frame past it.
        rec.also = [&](void*, uint32_t) {
            if (!closedAt.load())
                lastFrame = now_us();
        };
        rec.alsoStatus = [&](uint32_t status) {
            int64_t none = 0;
            // Exchanges against zero, so the first 204 sets the time and later ones leave it
            // alone. A failed exchange writes the stored value into none, which is why that is a
            // fresh local for each call.
            if (status == 204)
                closedAt.compare_exchange_strong(none, now_us());
        };
        ZTNetPreviewParam pp = rec.param(0);
        int32_t index = ZTOnvifStartPreview(dev, &pp);
        ASSERT_GT(index, 0);
        ASSERT_TRUE(rec.wait([&] { return count_of(rec.statuses, 204) > 0; }, 15000));
        // Open again, with the device online all along: a new preview of it
        // starts meanwhile.
        EXPECT_TRUE(wait_until([&] { return count_of(rec.status_copy(), 201) >= 2; }, 10000));
        if (c.plays) {
            EXPECT_TRUE(wait_until([&] { return count_of(rec.status_copy(), 202) >= 2; }, 10000));
        }
        PreviewRecorder other;
        ZTNetPreviewParam op = other.param(0);
        int32_t second = ZTOnvifStartPreview(dev, &op);
        EXPECT_GT(second, 0) << "the device went offline";
        if (second > 0)
            ZTOnvifStopPreview(dev, second);
        EXPECT_EQ(conn.count(2), 0) << "the device was taken offline";
        // The one login is the 101 that login waited for; a second would mean that the stream's
        // end had cost the device its session.
        EXPECT_EQ(conn.count(101), 1) << "the device logged in again";
        ZTOnvifStopPreview(dev, index);
        // Counted after the stop has returned and compared half a second later. That is five
        // ticks, which gives a stall count or a reopening that is still running time to show
        // itself.
        size_t statuses = rec.status_copy().size();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        EXPECT_EQ(rec.status_copy().size(), statuses) << "a status after the stop";
        ZTOnvifConnectionStop(&dev);

        std::lock_guard<std::mutex> l(rec.m);
        ASSERT_GE(rec.statuses.size(), 2u);
        EXPECT_EQ(rec.statuses[0], 201u);
        if (c.minFrames) {
            EXPECT_EQ(rec.statuses[1], 202u);
            EXPECT_EQ(rec.statuses[2], 204u);
            EXPECT_GE(rec.video_count(), static_cast<size_t>(c.minFrames));
            if (c.maxGap > 0) {
                // Microseconds to seconds. With the tolerance of 0.1 s the stall has to be
                // reported between 0.2 and 1.5 s after the last frame, while a closed connection
                // may be reported at once, as its lower bound falls to -0.1.
                double gap = (closedAt.load() - lastFrame.load()) / 1e6;
                // 204 comes through the I/O thread like the frames; allow its queueing.
                EXPECT_GE(gap, c.minGap - 0.1);
                EXPECT_LE(gap, c.maxGap);
            }
        } else {
            EXPECT_EQ(rec.statuses[1], 204u);
            EXPECT_TRUE(rec.frames.empty());
        }
    }
}

// The peer turns down the SETUP at index 1, the audio track. The stream must carry on with the
// tracks it has, so PLAY still follows as the fifth request.
TEST_F(Peer, SubsessionRefusedPlaysTheOthers)
{
    OnvifSim sim(config(R"({"media": ["h264", "pcmu"], "refuse_setup": 1, "frames": 30, "after": "stall"})"));
    ConnRecorder conn;
    void* dev = login(sim, conn);
    ASSERT_NE(dev, nullptr);
    PreviewRecorder rec;
    ZTNetPreviewParam pp = rec.param(0);
    int32_t index = ZTOnvifStartPreview(dev, &pp);
    EXPECT_TRUE(rec.wait([&] { return rec.video_count() >= 30; }, 10000));
    // The peer goes silent after 30 frames, so the stop has to come within four ticks of the last
    // one, or the stall would add a 204 to the exact list below.
    ZTOnvifStopPreview(dev, index);
    ZTOnvifConnectionStop(&dev);
    std::vector<std::string> methods;
    for (auto& r : rtsp_requests(sim))
        methods.push_back(r["rtsp"].asString());
    ASSERT_GE(methods.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(methods.begin(), methods.begin() + 5),
              (std::vector<std::string>{"DESCRIBE", "DESCRIBE", "SETUP", "SETUP", "PLAY"}));
    std::lock_guard<std::mutex> l(rec.m);
    // Equal counts mean that no frame of type 'A' arrived.
    EXPECT_EQ(rec.video_count(), rec.frames.size()) << "audio was not set up";
    EXPECT_EQ(rec.statuses, (std::vector<uint32_t>{201, 202}));
}

TEST_F(Peer, StopBeforeTheStreamStartsReportsNothing)
{
    // The stream's encoder query answers late, so the stop is in before the
    // stream could connect however slowly this thread runs.
    OnvifSim sim(config(R"({})", R"(, "op_delay": {"GetVideoEncoderConfiguration": 1.5,
                                                 "GetVideoEncoderConfigurationOptions": 1.5})"));
    ConnRecorder conn;
    void* dev = login(sim, conn);
    ASSERT_NE(dev, nullptr);
    PreviewRecorder rec;
    ZTNetPreviewParam pp = rec.param(0);
    int32_t index = ZTOnvifStartPreview(dev, &pp);
    ZTOnvifStopPreview(dev, index);
    // Outlasts one delayed answer of 1.5 s, so a start that went on in spite of the stop would get
    // as far as its connection and appear in the log.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    ZTOnvifConnectionStop(&dev);
    EXPECT_TRUE(rec.status_copy().empty());
    for (const Json::Value& r : sim.requests())
        EXPECT_FALSE(r.isMember("rtsp_connected")) << "an RTSP connection was made";
}

// Checks which stream address a channel and a stream type select. On a camera the stream type
// picks the profile, so type 1 leads to /stream2. On a recorder the channel is a position in the
// list with absent entries counted: channel 2 of [true, false, true] is ch03, not the second one
// present.
TEST_F(Peer, PreviewIndexRules)
{
    struct Case {
        const char* name;
        const char* device;
        uint32_t channel;
        uint8_t stream;
        const char* path; // nullptr: -1
    } cases[] = {
        {"camera main", R"("profiles": 2)", 0, 0, "/stream1"},
        {"camera sub", R"("profiles": 2)", 0, 1, "/stream2"},
        {"camera, no third address", R"("profiles": 2)", 0, 2, nullptr},
        {"camera with three profiles: the third", R"("profiles": 3)", 0, 2, "/stream3"},
        {"recorder, third channel behind an absent one", R"("kind": "recorder", "channels": [true, false, true])", 2,
         0, "ch03/main"},
        {"recorder, sub of the first", R"("kind": "recorder", "channels": [true, false, true])", 0, 1, "ch01/sub"},
        {"recorder, beyond the list", R"("kind": "recorder", "channels": [true, false, true])", 3, 0, nullptr},
    };
    int32_t last = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OnvifSim sim(R"({)" + std::string(c.device) + R"(, "cache": ")" + zt_test::cache_dir() +
                     R"(", "rtsp_peer": {"frames": 5, "after": "stall"}})");
        ConnRecorder conn;
        void* dev = login(sim, conn);
        ASSERT_NE(dev, nullptr);
        PreviewRecorder rec;
        ZTNetPreviewParam pp = rec.param(c.stream);
        pp.channel = c.channel;
        int32_t index = ZTOnvifStartPreview(dev, &pp);
        if (!c.path) {
            EXPECT_EQ(index, -1);
        } else {
            ASSERT_GT(index, 0);
            // Indexes form one sequence for the whole process, not one per device. A refused start
            // uses none up: when the sub stream got 2, the start with no third address returns -1
            // and the next good one gets 3.
            if (last) {
                EXPECT_EQ(index, last + 1) << "indexes count across sessions";
            }
            last = index;
            // Waits for the first DESCRIBE before stopping, because its URI is what gets compared
            // and an early stop could keep it from being sent.
            EXPECT_TRUE(wait_until([&] { return !rtsp_requests(sim).empty(); }, 10000));
            ZTOnvifStopPreview(dev, index);
            auto reqs = rtsp_requests(sim);
            ASSERT_FALSE(reqs.empty());
            std::string uri = reqs[0]["uri"].asString();
            std::string tail = c.path;
            // Compares the end of the URI only, so host, port and leading path do not matter. The
            // min keeps the start from wrapping below zero when the URI is shorter than the
            // expected tail; with 30 and 8 characters the comparison starts at 22.
            EXPECT_EQ(uri.substr(uri.size() - std::min(uri.size(), tail.size())), tail) << uri;
        }
        ZTOnvifStopPreview(dev, 999999); // never handed out: nothing
        ZTOnvifConnectionStop(&dev);
    }
}

TEST_F(Peer, StreamsWaitingForTheirDeviceLetGoWhenStopped)
{
    // The stream is refused, and then the camera's device service no
    // longer answers either: the stream asks its device to log in again.
    OnvifSim sim(config(R"({"describe": 404})"));
    PreviewRecorder rec;
    ZTNetPreviewParam pp = rec.param(0);
    ZTNetConnectParam c{};
    c.address = "127.0.0.1";
    c.port = sim.port();
    c.user = "admin";
    c.password = "123456";
    streamInfo info;
    info.rtspUrl = "rtsp://127.0.0.1:" + std::to_string(sim.rtsp_port()) + "/stream1";
    auto stream = onvifStream::start_stream(pp, c, info);
    std::atomic<int> reconnects{0};
    // Only counts the request for a new login and never grants it, so the stream stays in its
    // waiting state until it is stopped.
    stream->set_mainReconn([&](int) { ++reconnects; });
    ASSERT_TRUE(rec.wait([&] { return count_of(rec.statuses, 204) > 0; }, 10000));
    sim.command(R"({"drop": true})");
    EXPECT_TRUE(wait_until([&] { return reconnects.load() == 1; }, 5000));
    EXPECT_TRUE(stream->waiting_reconnect());
    // Watches the object's lifetime without prolonging it.
    std::weak_ptr<onvifStream> weak = stream;
    // Stopped from the I/O thread itself: it does not wait for itself.
    std::atomic<bool> done{false};
    hl::main_service().post([&] {
        // The lambda refers to this test's own pointer, which stays in scope to the end. The weak
        // pointer can therefore expire only when the stop gives up that reference along with those
        // held elsewhere. Waiting for done also keeps these locals alive while the lambda uses
        // them.
        onvifStream::stop_stream(stream);
        done = true;
    });
    EXPECT_TRUE(wait_until([&] { return done.load(); }, 2000));
    // Nothing holds the stream any more: its registration went with the stop.
    EXPECT_TRUE(wait_until([&] { return weak.expired(); }, 2000));
}

// Two threads start and stop previews of one device while the peer closes each connection after 8
// frames, so the stops can fall into opening, playing and reopening streams. What is checked is
// that no callback arrives once the stop has returned.
TEST_F(Peer, StartStopCyclesWhileTheDeviceDropsConnections)
{
    OnvifSim sim(config(R"({"media": ["h264", "pcmu"], "frames": 8, "after": "close"})"));
    ConnRecorder conn;
    void* dev = login(sim, conn);
    ASSERT_NE(dev, nullptr);
    struct Guarded {
        PreviewRecorder rec;
        // True outside the span from just before the start to just after the stop; a callback that
        // finds it true is counted in late.
        std::atomic<bool> stopped{true};
        std::atomic<int> late{0};
    };
    auto cycle = [&](unsigned seed) {
        std::mt19937 gen(seed);
        for (int i = 0; i < 12; ++i) {
            Guarded g;
            g.rec.also = [&g](void*, uint32_t) {
                if (g.stopped.load())
                    ++g.late;
            };
            ZTNetPreviewParam pp = g.rec.param(static_cast<uint8_t>(i % 2));
            // Both callbacks are replaced because user now points to the Guarded, not to the
            // recorder inside it. They pass the recorder's address on, since on_status and on_data
            // cast their user pointer to a PreviewRecorder.
            pp.status_callback = [](uint32_t s, void* u) {
                auto* gg = reinterpret_cast<Guarded*>(u);
                if (gg->stopped.load())
                    ++gg->late;
                PreviewRecorder::on_status(s, &gg->rec);
            };
            pp.user = &g;
            pp.data_callback = [](void* f, uint32_t n, void* u) {
                PreviewRecorder::on_data(f, n, &reinterpret_cast<Guarded*>(u)->rec);
            };
            g.stopped = false;
            int32_t index = ZTOnvifStartPreview(dev, &pp);
            if (index < 0)
                continue; // the device is between logins
            // Up to 399 ms, so the stop lands anywhere from before the first frame to several
            // ticks into the stream's life.
            std::this_thread::sleep_for(std::chrono::milliseconds(gen() % 400));
            ZTOnvifStopPreview(dev, index);
            g.stopped = true;
            // Keeps g alive a little longer, so a late callback would still find the object and be
            // counted before the scope ends.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            EXPECT_EQ(g.late.load(), 0) << "a callback after the stop";
        }
    };
    // The seeds give the two threads different pauses, but the same ones in each run.
    std::thread other(cycle, 7u);
    cycle(3u);
    other.join();
    ZTOnvifConnectionStop(&dev);
    EXPECT_GE(conn.count(101), 1u);
}

namespace {

// The stream mappers of the encoder query: they report 704 x 576 at 12/s.
struct Queried {
    std::string kind, url, profile;
    bool media2;
};
// The query may run on another thread than the test, so the list is written and read under this
// lock.
std::mutex g_queriedMutex;
std::vector<Queried> g_queried;

class StreamMapper : public CZTParamBase {
public:
    explicit StreamMapper(ParamKind k) : m_kind(k) {}
    // Notes which mapper was asked, with the address, profile and service it had been given. It
    // succeeds only for a null p, the form in which the encoder query is expected to call it.
    bool QueryParam(const ZTNetQueryParamParam* p) override
    {
        std::lock_guard<std::mutex> l(g_queriedMutex);
        g_queried.push_back({param_kind_name(m_kind), m_url, m_profile.token, m_media2});
        return p == nullptr;
    }
    // These values differ from what the stream and the default give, so a frame head shows its
    // source: 12 frames a second can only come from here, 25 is the default, and a width of 320
    // comes from the video and not from this 704.
    bool GetParams(int& w, int& h, int& fps) override
    {
        w = 704;
        h = 576;
        fps = 12;
        return true;
    }

private:
    ParamKind m_kind;
};

} // namespace

TEST_F(Peer, EncoderQueryByStreamType)
{
    // Installed before the login, so the device session finds the recording mappers for the main
    // and sub streams and a plain base object for every other kind. The last line of the test
    // takes the factory out again.
    set_param_factory([](ParamKind k, int, int) {
        if (k == ParamKind::MainStream || k == ParamKind::SubStream)
            return std::unique_ptr<CZTParamBase>(new StreamMapper(k));
        return std::unique_ptr<CZTParamBase>(new CZTParamBase);
    });
    OnvifSim sim(R"({"profiles": 3, "media2": true, "cache": ")" + zt_test::cache_dir() +
                 R"(", "rtsp_peer": {"frames": 5, "after": "stall", "no_framerate": true}})");
    ConnRecorder conn;
    void* dev = login(sim, conn);
    ASSERT_NE(dev, nullptr);
    struct Case {
        uint8_t type;
        const char* kind; // nullptr: no query
        const char* profile;
        int fps;          // the SDP has none: the query's, else 25
    } cases[] = {{0, "CZTParamMainStream", "profile_1", 12}, {1, "CZTParamSubStream", "profile_2", 12},
                 {2, nullptr, nullptr, 25}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.type));
        {
            // Emptied for each case, so the count of exactly one query below belongs to this
            // preview alone.
            std::lock_guard<std::mutex> l(g_queriedMutex);
            g_queried.clear();
        }
        PreviewRecorder rec;
        ZTNetPreviewParam pp = rec.param(c.type);
        int32_t index = ZTOnvifStartPreview(dev, &pp);
        ASSERT_GT(index, 0);
        EXPECT_TRUE(rec.wait([&] { return rec.video_count() >= 2; }, 10000));
        ZTOnvifStopPreview(dev, index);
        std::lock_guard<std::mutex> l(rec.m);
        ASSERT_FALSE(rec.frames.empty());
        EXPECT_EQ(rec.frames[0].head.VideoHead.FrameRate, c.fps);
        EXPECT_EQ(rec.frames[0].head.VideoHead.Width, 320) << "the key frame's parameter set wins";
        // Taken while rec.m is held. The recorder's callbacks and the mapper each take just one of
        // the two locks, so this order cannot deadlock with them.
        std::lock_guard<std::mutex> q(g_queriedMutex);
        if (!c.kind) {
            EXPECT_TRUE(g_queried.empty());
            continue;
        }
        ASSERT_EQ(g_queried.size(), 1u);
        EXPECT_EQ(g_queried[0].kind, c.kind);
        // With Media2 switched on, the query has to go to that service's address, and the flag
        // handed to the mapper has to agree with it.
        EXPECT_EQ(g_queried[0].url, "http://127.0.0.1:" + std::to_string(sim.port()) + "/onvif/media2");
        EXPECT_EQ(g_queried[0].profile, c.profile);
        EXPECT_TRUE(g_queried[0].media2);
    }
    ZTOnvifConnectionStop(&dev);
    set_param_factory(nullptr);
}

// Plays video with one audio track per codec and checks each audio frame's head and size. The AAC
// units are also gathered into a file and decoded, which would expose a unit that was cut or
// joined wrongly.
TEST_F(Peer, AacAndG726AudioFrames)
{
    struct Case {
        const char* media;
        uint8_t codec;
    } cases[] = {{"aac", ZT_ACODEC_AAC}, {"g726", ZT_ACODEC_G726_32_ONVIF}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.media);
        OnvifSim sim(config(std::string(R"({"media": ["h264", ")") + c.media + R"("], "frames": 40, "after": "stall"})"));
        ConnRecorder conn;
        void* dev = login(sim, conn);
        ASSERT_NE(dev, nullptr);
        PreviewRecorder rec;
        ZTNetPreviewParam pp = rec.param(0);
        int32_t index = ZTOnvifStartPreview(dev, &pp);
        EXPECT_TRUE(rec.wait([&] { return rec.video_count() >= 40; }, 10000));
        ZTOnvifStopPreview(dev, index);
        ZTOnvifConnectionStop(&dev);
        std::lock_guard<std::mutex> l(rec.m);
        std::string adts;
        size_t audio = 0;
        for (const Frame& f : rec.frames) {
            if (f.head.FrameType != 'A')
                continue;
            ++audio;
            EXPECT_EQ(f.head.Codec, c.codec);
            // Expected for both codecs, although the AAC units are wrapped as 16 kHz further down.
            EXPECT_EQ(f.head.AudioHead.SampleRate, 8000u);
            EXPECT_EQ(f.head.AudioHead.PackLen, f.payload.size());
            if (c.codec == ZT_ACODEC_G726_32_ONVIF) {
                // 32000 bits a second for 0.02 s are 640 bits, or 80 bytes.
                EXPECT_EQ(f.payload.size(), 80u) << "one 20 ms packet of 32 kbit/s";
                continue;
            }
            // Each access unit whole: behind an ADTS head (LC, 16 kHz, mono) ffmpeg decodes them.
            size_t n = f.payload.size() + 7;
            // The ADTS length includes the 7 header bytes and is spread over several of them. A
            // 200-byte unit gives n = 207: 207 >> 3 is 25 (0x19) for the fifth byte, and 7 << 5
            // joined with 0x1F gives 0xFF for the sixth. The two highest length bits sit in the
            // fourth byte, which is fixed here, so n has to stay below 2048.
            const unsigned char h[7] = {0xFF, 0xF1, 0x60, 0x40, static_cast<unsigned char>((n >> 3) & 0xFF),
                                        static_cast<unsigned char>(((n & 7) << 5) | 0x1F), 0xFC};
            adts.append(reinterpret_cast<const char*>(h), 7);
            adts.append(reinterpret_cast<const char*>(f.payload.data()), f.payload.size());
        }
        EXPECT_GT(audio, 15u);
        // Stays empty for G.726, whose frames skip the wrapping above.
        if (!adts.empty()) {
            std::string path = sim.dir() + "/audio.aac";
            // The temporary stream closes at the end of the statement, so the file is complete
            // before ffmpeg opens it.
            std::ofstream(path, std::ios::binary) << adts;
            // At this log level ffmpeg prints errors only, and its error output is joined to the
            // captured output, so an empty result means that it met no error in the file.
            std::string err = zt_test::command_output("ffmpeg -v error -f aac -i " + path + " -f null - 2>&1");
            EXPECT_TRUE(err.empty()) << err;
        }
    }
}

// A camera that answers DESCRIBE, SETUP or PLAY late or never: the stream
// ends like a silent one (204, four ticks after the unanswered request) and
// is asked again, the device staying logged in while its device service
// answers; an answer within the ticks plays.
TEST_F(Peer, UnansweredRequestsEndTheStream)
{
    // The late values are seconds until the answer, with -1 for never. An answer after 0.15 s is
    // inside the four ticks of 0.4 s and plays. The dribbled one shows that single bytes do not
    // keep a request alive: the answer has to be complete in time.
    struct Case {
        const char* name;
        const char* script;
        bool plays;
    } cases[] = {
        {"DESCRIBE never answered", R"({"late": {"DESCRIBE": -1}})", false},
        {"SETUP answered after 30 s", R"({"late": {"SETUP": 30}})", false},
        {"PLAY never answered", R"({"late": {"PLAY": -1}})", false},
        {"DESCRIBE dribbled a byte at a time", R"({"trickle": {"DESCRIBE": 0.05}})", false},
        {"SETUP answered within the ticks", R"({"late": {"SETUP": 0.15}})", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OnvifSim sim(config(c.script));
        ConnRecorder conn;
        void* dev = login(sim, conn);
        ASSERT_NE(dev, nullptr);
        PreviewRecorder rec;
        std::atomic<int64_t> openedAt{0}, closedAt{0};
        auto now_us = [] {
            return std::chrono::duration_cast<std::chrono::microseconds>(
                       std::chrono::steady_clock::now().time_since_epoch())
                .count();
        };
        ZTNetPreviewParam pp = rec.param(0);
        int32_t index = ZTOnvifStartPreview(dev, &pp);
        ASSERT_GT(index, 0);
        ASSERT_TRUE(rec.wait([&] { return !rec.statuses.empty(); }, 10000));
        // Taken when the test thread wakes, which can be later than the status itself and makes
        // the measured gap shorter than the real one.
        openedAt = now_us();
        if (c.plays) {
            EXPECT_TRUE(rec.wait([&] { return rec.video_count() >= 10; }, 10000));
            ZTOnvifStopPreview(dev, index);
            ZTOnvifConnectionStop(&dev);
            EXPECT_EQ(rec.status_copy(), (std::vector<uint32_t>{201, 202}));
            continue;
        }
        ASSERT_TRUE(rec.wait([&] { return count_of(rec.statuses, 204) > 0; }, 10000)) << "no end status";
        closedAt = now_us();
        EXPECT_TRUE(wait_until([&] { return count_of(rec.status_copy(), 201) >= 2; }, 5000)) << "not asked again";
        EXPECT_EQ(conn.count(2), 0) << "the device was taken offline";
        ZTOnvifStopPreview(dev, index);
        ZTOnvifConnectionStop(&dev);
        // Four ticks of 100 ms here, from the request (sent before 201 arrives).
        double gap = (closedAt.load() - openedAt.load()) / 1e6;
        // Half of the nominal 0.4 s, to allow for a start time taken late; the upper bound leaves
        // room for a loaded machine.
        EXPECT_GE(gap, 0.2);
        EXPECT_LE(gap, 3.0);
        auto st = rec.status_copy();
        ASSERT_GE(st.size(), 2u);
        EXPECT_EQ(st[0], 201u);
        EXPECT_EQ(st[1], 204u);
        EXPECT_TRUE(rec.frames.empty());
        // The end status alone does not prove that the socket was given up, so the peer's own
        // record of a closed connection is awaited as well.
        EXPECT_TRUE(wait_until(
            [&] {
                for (const Json::Value& r : sim.requests())
                    if (r.isMember("rtsp_closed"))
                        return true;
                return false;
            },
            3000))
            << "the connection to the camera was left open";
    }
}

// A stream that fails again and again is asked again less and less often
// (0.1 s, 0.2 s, 0.4 s ... here), with no new login of its device, which
// still answers; one that stalled after it played opens again at once.
TEST_F(Peer, FailingStreamsBackOffWithoutNewLogins)
{
    // Takes GetCapabilities as the mark of a login, so the expected value is 1. Log entries
    // without an op read as an empty string and add nothing.
    auto logins = [](const OnvifSim& sim) {
        size_t n = 0;
        for (const Json::Value& r : sim.requests())
            n += r["op"].asString() == "GetCapabilities";
        return n;
    };
    // Each attempt connects anew.
    auto attempts = [](const OnvifSim& sim) {
        // Connection times from the simulator's log. The difference between two neighbours holds
        // the failed attempt as well as the pause after it.
        std::vector<double> t;
        for (const Json::Value& r : sim.requests())
            if (r.isMember("rtsp_connected"))
                t.push_back(r["t"].asDouble());
        return t;
    };
    {
        SCOPED_TRACE("an SDP of 1 MiB, refused every time");
        OnvifSim sim(config(R"({"body_size": 1048576})"));
        ConnRecorder conn;
        void* dev = login(sim, conn);
        ASSERT_NE(dev, nullptr);
        PreviewRecorder rec;
        ZTNetPreviewParam pp = rec.param(0);
        int32_t index = ZTOnvifStartPreview(dev, &pp);
        ASSERT_GT(index, 0);
        EXPECT_TRUE(wait_until([&] { return attempts(sim).size() >= 5; }, 20000));
        // Counts log entries of every kind up to about the fifth attempt; a stream that asked
        // again without pausing would push it over the limit below.
        size_t soap = sim.requests().size();
        ZTOnvifStopPreview(dev, index);
        ZTOnvifConnectionStop(&dev);
        std::vector<double> t = attempts(sim);
        ASSERT_GE(t.size(), 5u);
        // The pauses double from 0.1 s, so the gaps are about 0.1, 0.2, 0.4 and 0.8 s, of which
        // the first, third and fourth are used. Each also contains the attempt itself, which
        // flattens the ratio; that is why a factor of 1.5 is asked for and not the full 2.
        const double first = t[1] - t[0], third = t[3] - t[2], fourth = t[4] - t[3];
        EXPECT_GE(first, 0.05) << "asked again without pause";
        EXPECT_GE(third, first * 1.5) << "the waits grow";
        EXPECT_GE(fourth, third * 1.5);
        EXPECT_LE(fourth, 3.0);
        EXPECT_LT(soap, 200u);
        EXPECT_EQ(logins(sim), 1u) << "the device logged in again";
        EXPECT_EQ(conn.count(2), 0u);
        EXPECT_GE(count_of(rec.status_copy(), 204), 2u);
    }
    {
        SCOPED_TRACE("a stream that played, then stalled");
        OnvifSim sim(config(R"({"frames": 75, "after": "stall"})"));
        ConnRecorder conn;
        void* dev = login(sim, conn);
        ASSERT_NE(dev, nullptr);
        PreviewRecorder rec;
        ZTNetPreviewParam pp = rec.param(0);
        int32_t index = ZTOnvifStartPreview(dev, &pp);
        ASSERT_GT(index, 0);
        ASSERT_TRUE(rec.wait([&] { return count_of(rec.statuses, 204) > 0; }, 15000));
        // Wall-clock time and not the steady clock used elsewhere, because it is compared with the
        // times in the simulator's log.
        double closed = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
        EXPECT_TRUE(wait_until([&] { return attempts(sim).size() >= 2; }, 10000));
        EXPECT_TRUE(rec.wait([&] { return count_of(rec.statuses, 202) >= 2; }, 10000)) << "plays again";
        ZTOnvifStopPreview(dev, index);
        ZTOnvifConnectionStop(&dev);
        std::vector<double> t = attempts(sim);
        ASSERT_GE(t.size(), 2u);
        // Only an upper bound: when this thread wakes late, the new connection can be older than
        // the time noted for the end, and the difference is negative.
        EXPECT_LT(t[1] - closed, 1.5) << "a stalled stream opens again at once";
        EXPECT_EQ(logins(sim), 1u) << "the device logged in again";
        EXPECT_GE(rec.video_count(), 50u);
    }
}

// A camera that drops (silent, as a pulled cable leaves it) and comes back:
// the device is reported lost soon after its last frame, asked again every
// few seconds while it is away, and its video is back soon after it is.
TEST_F(Peer, ACameraThatDropsIsLostSoonAndBackSoon)
{
    using clock = std::chrono::steady_clock;
    const auto since = [](clock::time_point t) { return std::chrono::duration<double>(clock::now() - t).count(); };
    OnvifSim sim(config(R"({})"));
    ConnRecorder conn;
    void* dev = login(sim, conn);
    ASSERT_NE(dev, nullptr);
    PreviewRecorder rec;
    ZTNetPreviewParam pp = rec.param(0);
    int32_t index = ZTOnvifStartPreview(dev, &pp);
    ASSERT_GT(index, 0);
    // Stopped before the recorders go, also when an assertion leaves early.
    struct Stop {
        // A reference, so the stop acts on the test's own handle. Locals are destroyed in reverse
        // order of declaration, so this object has to stay declared below conn and rec.
        void*& dev;
        int32_t index;
        ~Stop()
        {
            ZTOnvifStopPreview(dev, index);
            ZTOnvifConnectionStop(&dev);
        }
    } stop{dev, index};
    ASSERT_TRUE(rec.wait([&] { return rec.video_count() >= 25; }, 15000)) << "plays first";

    // Statuses up to here belong to the first login; the searches below start at this position, so
    // they see only what the drop caused.
    const size_t before = conn.copy().size();
    const clock::time_point dropped = clock::now();
    sim.command(R"({"drop": true})");
    // Lost: four stream ticks without a frame (0.4 s here), then status 2.
    ASSERT_TRUE(wait_until(
        [&] {
            auto s = conn.copy();
            return std::find(s.begin() + long(before), s.end(), 2u) != s.end();
        },
        5000));
    EXPECT_LT(since(dropped), 3.0) << "reported lost late";

    // Away for 40 s of the camera's time: attempts keep coming, 3 s (0.3 s
    // here) apart rather than the 22 s of a device that never logged in.
    std::this_thread::sleep_for(std::chrono::milliseconds(4000));
    std::vector<clock::time_point> attempts;
    {
        std::lock_guard<std::mutex> l(conn.m);
        // on_status appends to both vectors under the one lock, so index i names a status and its
        // time. A status of 0 is taken as the start of a login attempt.
        for (size_t i = before; i < conn.statuses.size(); ++i)
            if (conn.statuses[i] == 0)
                attempts.push_back(conn.times[i]);
    }
    ASSERT_GE(attempts.size(), 3u);
    // 1.2 s lies between the two possible rhythms: well above the 0.3 s of a device that had been
    // online, to leave room for the attempt itself, and below the 2.2 s that the slow one would
    // take here.
    for (size_t i = 1; i < attempts.size(); ++i)
        EXPECT_LT(std::chrono::duration<double>(attempts[i] - attempts[i - 1]).count(), 1.2) << "attempt " << i;

    size_t frames;
    {
        std::lock_guard<std::mutex> l(rec.m);
        // The baseline for the return: ten frames beyond it must be new video, since the recorder
        // keeps all the earlier ones.
        frames = rec.video_count();
    }
    const clock::time_point back = clock::now();
    sim.command(R"({"drop": false})");
    ASSERT_TRUE(rec.wait([&] { return rec.video_count() >= frames + 10; }, 15000)) << "video back";
    EXPECT_LT(since(back), 2.5) << "video back late";
}
