// Playback and channel thumbnails and the timing exchange against the
// simulator, with JPEG and PNG pictures made by ffmpeg.
#include "feature_fixture.h"
#include "zt_devsim/media_sessions.h"
#include "zt_command.h"
#include "zt_test_env.h"

#include <algorithm>
#include <cstdio>
#include <dirent.h>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace feattest;
using zt_devsim::ThumbnailAnswer;

namespace {

::testing::Environment* const env = ::testing::AddGlobalTestEnvironment(new Env);

std::string g_dir;

// A new folder inside the process's own, which goes with the process.
std::string make_temp_dir()
{
    std::string d = zt_test::short_temp_dir() + "/thumbs_XXXXXX";
    return mkdtemp(d.data()) ? d : std::string();
}

Bytes ffmpeg_picture(const std::string& name, const std::string& size)
{
    const std::string path = g_dir + "/" + name;
    const std::string cmd = "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i testsrc=size=" + size +
                            ":rate=1 -frames:v 1 '" + path + "' </dev/null";
    if (std::system(cmd.c_str()) != 0)
        return {};
    return read_all(path);
}

std::string probe_size(const std::string& file)
{
    const std::string cmd = "ffprobe -v error -select_streams v:0 -show_entries stream=width,height -of csv=p=0 '" + file + "'";
    std::string out = zt_test::command_output(cmd);
    out = out.substr(0, out.find('\n'));
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

struct Shots {
    std::mutex m;
    std::condition_variable cv;
    std::vector<uint32_t> statuses;
    std::vector<std::string> files;
    std::vector<Bytes> infos;
    int ends = 0;
    bool playback = true;

    static void on(const void* report, void* user)
    {
        auto* s = static_cast<Shots*>(user);
        std::lock_guard<std::mutex> lk(s->m);
        if (!report) {
            ++s->ends;
        } else if (s->playback) {
            auto* r = static_cast<const ThumbnailsDecode*>(report);
            s->statuses.push_back(r->status);
            s->files.push_back(r->file ? r->file : "");
            const uint8_t* i = static_cast<const uint8_t*>(r->info);
            s->infos.emplace_back(i, i + 112);
            if (r->status == 3)
                EXPECT_EQ(r->frame, nullptr);
            else
                EXPECT_NE(r->frame, nullptr);
        } else {
            auto* r = static_cast<const ChannelThumbnailReport*>(report);
            s->statuses.push_back(r->status);
            s->files.push_back(r->file ? r->file : "");
            const uint8_t* i = static_cast<const uint8_t*>(r->info);
            s->infos.emplace_back(i, i + 40);
        }
        s->cv.notify_all();
    }
    bool wait_end(std::chrono::milliseconds t = 15s)
    {
        std::unique_lock<std::mutex> lk(m);
        return cv.wait_for(lk, t, [&] { return ends > 0; });
    }
};

// Entries of the caller's length: each begins with that length, the rest
// filled with a pattern.
Bytes entries(uint32_t len, int n)
{
    Bytes b;
    for (int i = 0; i < n; ++i) {
        Bytes e(len, uint8_t(0x40 + i));
        std::memcpy(e.data(), &len, 4);
        b.insert(b.end(), e.begin(), e.end());
    }
    return b;
}

void* start(Logged& l, bool playback, const Bytes& list, uint32_t entry_len, Shots& s, const std::string& folder)
{
    s.playback = playback;
    ZTNetThumbnailsParam p{};
    p.list_param = list.data();
    p.list_param_size = int32_t(list.size() / entry_len);
    p.callback = &Shots::on;
    p.user = &s;
    p.folder = folder.c_str();
    return playback ? ZTNetStartGetPlaybackThumbnails(l.conn, &p) : ZTNetStartGetChannelThumbnails(l.conn, &p);
}

void stop(bool playback, void*& h)
{
    playback ? ZTNetStopGetPlaybackThumbnails(&h) : ZTNetStopGetChannelThumbnails(&h);
    EXPECT_EQ(h, nullptr);
}

class ThumbModes : public ::testing::TestWithParam<LoginMode> {};

// Three entries, the middle one without picture: the reports in order, the
// files equal to the device's pictures, the end mark once; short entries
// reach the device zero-padded.
TEST_P(ThumbModes, PlaybackAndChannelPicturesInOrder)
{
    Logged l(GetParam());
    ASSERT_TRUE(l.up());
    const Bytes jpeg = ffmpeg_picture("a.jpg", "160x90"), png = ffmpeg_picture("b.png", "96x54");
    ASSERT_FALSE(jpeg.empty());
    ASSERT_FALSE(png.empty());
    for (bool playback : {true, false}) {
        SCOPED_TRACE(playback ? "playback" : "channel");
        ThumbnailAnswer a{true, 1, jpeg}, none{false, 0, {}}, b{true, 2, png};
        l.dev->media_sessions().set_thumbnails({a, none, b});
        const uint32_t full = playback ? 48 : 56, short_len = 40;
        const Bytes list = entries(short_len, 3);
        const std::string folder = make_temp_dir() + "/new/sub/";
        Shots s;
        void* h = start(l, playback, list, short_len, s, folder);
        ASSERT_NE(h, nullptr);
        ASSERT_TRUE(s.wait_end());
        std::this_thread::sleep_for(100ms);
        stop(playback, h);
        EXPECT_EQ(s.ends, 1);
        ASSERT_EQ(s.statuses, (std::vector<uint32_t>{5, 3, 6}));
        EXPECT_TRUE(read_all(s.files[0]) == jpeg);
        EXPECT_EQ(s.files[1], "");
        EXPECT_TRUE(read_all(s.files[2]) == png);
        EXPECT_EQ(s.files[0].substr(s.files[0].size() - 4), ".jpg");
        EXPECT_EQ(s.files[2].substr(s.files[2].size() - 4), ".png");
        EXPECT_EQ(probe_size(s.files[0]), "160,90");
        EXPECT_EQ(probe_size(s.files[2]), "96,54");
        const uint16_t type = playback ? 811 : 812;
        const zt_devsim::MediaSession* open = nullptr;
        auto sessions = l.dev->media_sessions().sessions();
        for (const auto& m : sessions)
            if (m.open_type == type)
                open = &m;
        ASSERT_NE(open, nullptr);
        ASSERT_EQ(open->open_payload.size(), 3 * full);
        for (int i = 0; i < 3; ++i) {
            const uint8_t* e = open->open_payload.data() + i * full;
            EXPECT_EQ(get32(e), short_len);
            EXPECT_TRUE(std::all_of(e + 4, e + short_len, [&](uint8_t c) { return c == 0x40 + i; }));
            EXPECT_TRUE(std::all_of(e + short_len, e + full, [](uint8_t c) { return c == 0; }));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, ThumbModes, ::testing::ValuesIn(kModes), [](const auto& i) {
    std::string n = mode_name(i.param);
    n.erase(std::remove(n.begin(), n.end(), '-'), n.end());
    return n;
});

TEST(Thumbnails, KindsHostileFramesAndUnwritableFiles)
{
    Logged l(LoginMode::Scrambled);
    ASSERT_TRUE(l.up());
    const Bytes jpeg = ffmpeg_picture("c.jpg", "64x36");
    ASSERT_FALSE(jpeg.empty());
    ThumbnailAnswer odd{true, 7, jpeg};
    ThumbnailAnswer early{true, 1, jpeg};
    early.frame_first = true;
    ThumbnailAnswer bad_len{true, 1, jpeg};
    bad_len.length_mismatch = true;
    ThumbnailAnswer good{true, 1, jpeg};
    // Unsupported kind: 1; a frame before its information is not taken (its
    // information then waits for the next frame); a frame whose head
    // disagrees with its length is dropped.
    l.dev->media_sessions().set_thumbnails({odd, early, bad_len, good});
    const std::string folder = make_temp_dir();
    Shots s;
    const Bytes list = entries(48, 4);
    void* h = start(l, true, list, 48, s, folder);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(s.wait_end(20s));
    stop(true, h);
    ASSERT_GE(s.statuses.size(), 2u);
    EXPECT_EQ(s.statuses[0], 1u);
    EXPECT_EQ(s.statuses[1], 5u);
    EXPECT_TRUE(read_all(s.files[1]) == jpeg);
    EXPECT_EQ(s.ends, 1);

    if (geteuid() != 0) {
        l.dev->media_sessions().set_thumbnails({good});
        const std::string ro = make_temp_dir();
        ASSERT_EQ(chmod(ro.c_str(), 0555), 0);
        for (bool playback : {true, false}) {
            Shots r;
            const Bytes one = entries(playback ? 48 : 56, 1);
            void* g = start(l, playback, one, playback ? 48 : 56, r, ro);
            ASSERT_NE(g, nullptr);
            ASSERT_TRUE(r.wait_end());
            stop(playback, g);
            EXPECT_EQ(r.statuses, std::vector<uint32_t>{2});
        }
    }
}

TEST(Thumbnails, RefusedStarts)
{
    Logged l(LoginMode::Plain);
    ASSERT_TRUE(l.up());
    const std::string folder = make_temp_dir();
    Shots s;
    const Bytes ok = entries(48, 1), too_long = entries(49, 1), chan_long = entries(57, 1);
    ZTNetThumbnailsParam p{};
    p.list_param = ok.data();
    p.list_param_size = 1;
    p.callback = &Shots::on;
    p.user = &s;
    p.folder = folder.c_str();
    auto refused = [&](ZTNetThumbnailsParam q, bool playback) {
        void* h = playback ? ZTNetStartGetPlaybackThumbnails(l.conn, &q) : ZTNetStartGetChannelThumbnails(l.conn, &q);
        EXPECT_EQ(h, nullptr);
    };
    ZTNetThumbnailsParam q = p;
    q.list_param = too_long.data();
    refused(q, true);
    q.list_param = chan_long.data();
    refused(q, false);
    q = p;
    q.list_param_size = 0;
    refused(q, true);
    q = p;
    q.folder = nullptr;
    refused(q, false);
    q = p;
    q.user = nullptr;
    refused(q, true);
    q = p;
    q.callback = nullptr;
    refused(q, true);
    const std::string file = folder + "/plain";
    FILE* f = fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    fclose(f);
    q = p;
    const std::string under_file = file + "/x";
    q.folder = under_file.c_str();
    refused(q, true);
    EXPECT_EQ(ZTNetStartGetPlaybackThumbnails(l.conn, nullptr), nullptr);
    EXPECT_EQ(ZTNetStartGetPlaybackThumbnails(nullptr, &p), nullptr);
}

// Pictures of several channels in one millisecond each get a file.
TEST(Thumbnails, ChannelPicturesInOneMillisecondAllSurvive)
{
    Logged l(LoginMode::Plain);
    ASSERT_TRUE(l.up());
    const Bytes jpeg = ffmpeg_picture("d.jpg", "32x18");
    l.dev->media_sessions().set_thumbnails({ThumbnailAnswer{true, 1, jpeg}});
    const std::string folder = make_temp_dir();
    Shots s;
    const Bytes list = entries(56, 12);
    void* h = start(l, false, list, 56, s, folder);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(s.wait_end());
    stop(false, h);
    ASSERT_EQ(s.statuses.size(), 12u);
    std::set<std::string> names(s.files.begin(), s.files.end());
    EXPECT_EQ(names.size(), 12u);
    for (const auto& f : s.files)
        EXPECT_TRUE(read_all(f) == jpeg) << f;
}

TEST(Thumbnails, RefusalsRetryThenTheEndMark)
{
    Logged l(LoginMode::SrpOfb);
    ASSERT_TRUE(l.up());
    const Bytes jpeg = ffmpeg_picture("e.jpg", "32x18");
    l.dev->media_sessions().set_thumbnails({ThumbnailAnswer{true, 1, jpeg}});
    struct Row {
        int refusals;
        size_t reports;
        int opens;
    } rows[] = {{2, 1, 3}, {0, 0, 3}};
    for (bool playback : {true, false}) {
        for (const Row& r : rows) {
            SCOPED_TRACE(std::to_string(playback) + " " + std::to_string(r.refusals));
            zt_devsim::MediaFaults f;
            f.thumbnail_result = 1;
            f.thumbnail_refusals = r.refusals;
            l.dev->media_sessions().set_faults(f);
            l.dev->clear_records();
            const size_t before = l.dev->media_sessions().sessions().size();
            Shots s;
            const Bytes one = entries(playback ? 48 : 56, 1);
            void* h = start(l, playback, one, playback ? 48 : 56, s, make_temp_dir());
            ASSERT_NE(h, nullptr);
            ASSERT_TRUE(s.wait_end());
            stop(playback, h);
            EXPECT_EQ(s.statuses.size(), r.reports);
            EXPECT_EQ(s.ends, 1);
            EXPECT_EQ(int(l.dev->media_sessions().sessions().size() - before), r.opens);
        }
    }
}

TEST(Thumbnails, StopWhileWaitingForTheLoginReportsNothing)
{
    zt_devsim::DeviceConfig cfg;
    cfg.password = "another";
    Logged l(LoginMode::Plain, cfg);
    const std::string folder = make_temp_dir();
    for (bool playback : {true, false}) {
        Shots s;
        const Bytes one = entries(playback ? 48 : 56, 1);
        void* h = start(l, playback, one, playback ? 48 : 56, s, folder);
        ASSERT_NE(h, nullptr);
        std::this_thread::sleep_for(250ms);
        const auto t0 = std::chrono::steady_clock::now();
        stop(playback, h);
        EXPECT_LT(std::chrono::steady_clock::now() - t0, 2s);
        EXPECT_TRUE(s.statuses.empty());
        EXPECT_EQ(s.ends, 0);
    }
}

struct TimingReply {
    std::mutex m;
    std::condition_variable cv;
    int calls = 0;
    bool null = false;
    Bytes head;
    static void on(const void* reply, void* user)
    {
        auto* t = static_cast<TimingReply*>(user);
        std::lock_guard<std::mutex> lk(t->m);
        ++t->calls;
        t->null = reply == nullptr;
        if (reply)
            t->head.assign(static_cast<const uint8_t*>(reply), static_cast<const uint8_t*>(reply) + 16);
        t->cv.notify_all();
    }
    bool wait(std::chrono::milliseconds d = 15s)
    {
        std::unique_lock<std::mutex> lk(m);
        return cv.wait_for(lk, d, [&] { return calls > 0; });
    }
};

// The reply reaches the callback; a refusal and a device that stays silent
// past the receive time-out give null, once.
TEST(Timing, ReplyRefusalAndSilence)
{
    Logged l(LoginMode::SrpGcm);
    ASSERT_TRUE(l.up());
    const Bytes reply = record(16, 0x5A);
    l.f().set_timing_reply(reply);
    const Bytes request = record(24, 0x33);
    struct Row {
        zt_devsim::Script script;
        bool null;
    } rows[] = {{{}, false}, {{1, 0, false, false, {}}, true}, {{0, 0, true, false, {}}, true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.script.ack) + " " + std::to_string(r.script.silent));
        l.f().clear_scripts();
        l.f().script(721, r.script);
        TimingReply t;
        ZTNetTimingParam p{&TimingReply::on, &t, request.data()};
        void* h = ZTNetStartTiming(l.conn, &p);
        ASSERT_NE(h, nullptr);
        EXPECT_TRUE(t.wait());
        ZTNetStopTiming(&h);
        EXPECT_EQ(h, nullptr);
        EXPECT_EQ(t.calls, 1);
        EXPECT_EQ(t.null, r.null);
        if (!r.null) {
            EXPECT_TRUE(t.head == reply);
        }
    }
    auto reqs = l.f().timing_requests();
    ASSERT_FALSE(reqs.empty());
    EXPECT_TRUE(reqs.front() == request);
    ZTNetTimingParam none{};
    EXPECT_EQ(ZTNetStartTiming(l.conn, nullptr), nullptr);
    void* h = ZTNetStartTiming(l.conn, &none); // no callback: runs, reports nothing
    ASSERT_NE(h, nullptr);
    ZTNetStopTiming(&h);
}

} // namespace

int main(int argc, char** argv)
{
    g_dir = make_temp_dir();
    ::testing::InitGoogleTest(&argc, argv);
    int rc = RUN_ALL_TESTS();
    return rc;
}
