// Remote playback, download and talk over the stream protocol against the
// device simulator's recordings: the open requests as the device reads
// them, flow control into a remote-playback instance, session updates that
// resume where the stream stopped, record files that ffprobe reads, and
// talk audio both ways through the player's talk instance.
#include "preview_sink.h"

#include <json/json.h>

#include <zt_devsim/devsim.h>
#include <zt_devsim/recordings.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <set>
#include <thread>

#include "HttpAPI/Net/src/record_clients.h"
#include "RecordFile/RecordFileFactory.h"
#include "ZTPlay.h"
#include "zt_media_fixture.h"

using namespace std::chrono_literals;

namespace {

// The value is in microseconds: 1615111200 seconds since the Unix epoch, times 1,000,000. Frame n
// of a recording that starts here lies (n - 1) / 25 seconds later, so frame 126 is at 10:00:05.
// The frame numbers and times expected below follow from this.
constexpr uint64_t kBegin = 1615111200000000ull; // 2021-03-07 10:00:00 UTC

// Stream settings that the expected numbers depend on: 25 frames a second with a group of 25 put
// key frames at 1, 26, 51 and so on, one a second, and make 250 frames last 10 s. The key is
// registered under the same id that session_json() sends.
zt_devsim::DeviceConfig sim_config()
{
    zt_devsim::DeviceConfig cfg;
    cfg.stream_keys["dev-key-id"] = kTestKey;
    cfg.media = zt_devsim::MediaKind::H264;
    cfg.width = 160;
    cfg.height = 120;
    cfg.fps = 25;
    cfg.gop = 25;
    return cfg;
}

// Builds the request JSON. The extra text goes in unchanged just before the closing brace, so it
// must be empty or begin with a comma, as what range() returns does.
std::string session_json(int port, const std::string& extra, int channel = 0)
{
    return std::string("{\"id\":\"dev-key-id\",\"key\":\"") + kTestKey + "\",\"ip\":\"127.0.0.1\",\"media port\":" +
           std::to_string(port) + ",\"version\":\"v0\",\"channel\":" + std::to_string(channel) + extra + "}";
}

// The times are pasted in as given, neither checked nor padded, so a test can pass one-digit
// fields or unreadable text to see how the client deals with them.
std::string range(const std::string& begin, const std::string& end)
{
    return ",\"begin time\":\"" + begin + "\",\"end time\":\"" + end + "\"";
}

Json::Value parse(const std::string& text)
{
    Json::Value v;
    Json::CharReaderBuilder b;
    std::unique_ptr<Json::CharReader> r(b.newCharReader());
    r->parse(text.data(), text.data() + text.size(), &v, nullptr);
    return v;
}

// Views the string's own bytes as a frame head without copying or checking the length. The caller
// makes sure that the string is longer than a head, and keeps it alive while the pointer is in
// use.
const __ZT_FRAME_S__* head_of(const std::string& f) { return reinterpret_cast<const __ZT_FRAME_S__*>(f.data()); }

// Numbers and kinds of the media frames a sink got (control heads and end marks left out).
std::vector<int> numbers(sink& s, std::string* kinds = nullptr)
{
    // The sink's callback appends frames under the same lock. The kinds are appended to what the
    // caller's string already holds, one character for each number returned and in the same order.
    std::lock_guard<std::mutex> l(s.m);
    std::vector<int> out;
    // Strictly longer than a head: this drops frames that are a bare head, and also the empty
    // strings that the sink stores when it is called with null data.
    for (const std::string& f : s.frames)
        if (f.size() > ZT_FRAME_HEAD_LEN) {
            out.push_back(head_of(f)->FrameNo);
            if (kinds)
                *kinds += char(head_of(f)->FrameType);
        }
    return out;
}

struct Recorded {
    std::vector<int> numbers;
    std::vector<uint8_t> es;
};

// Reads a finished record file back through the SDK's own reader. A file that cannot be opened
// gives an empty result, so the callers' checks on the number of frames fail instead of the
// helper.
Recorded read_record(const std::string& path)
{
    Recorded r;
    std::unique_ptr<CBaseRecordFile> f(zt_new_record_file(path.c_str()));
    if (!f || f->Open(path.c_str(), true, nullptr, true, nullptr) != 0)
        return r;
    std::vector<uint8_t> buf(2097192);
    for (;;) {
        // Set anew in each round, so that every read is offered the whole buffer.
        int size = int(buf.size());
        // The end of the file and a read error both stop the loop. A damaged file therefore shows
        // up as too few frames.
        if (f->ReadFrame(buf.data(), size) != 0)
            break;
        auto* h = reinterpret_cast<const __ZT_FRAME_S__*>(buf.data());
        // Audio is left out, so the counts compared by the tests are counts of the remaining
        // frames, the same thing that ffprobe_frames() counts in the video stream.
        if (h->FrameType == 'A')
            continue;
        r.numbers.push_back(h->FrameNo);
        // FrameSize covers the payload without the head: the copy starts ZT_FRAME_HEAD_LEN bytes
        // in and runs for FrameSize bytes.
        r.es.insert(r.es.end(), buf.begin() + ZT_FRAME_HEAD_LEN, buf.begin() + ZT_FRAME_HEAD_LEN + h->FrameSize);
    }
    return r;
}

// With -count_frames ffprobe decodes the stream and counts what comes out, so this checks more
// than the container's index. No output, as when ffprobe is missing or rejects the file, gives -1,
// which no expected count equals.
int ffprobe_frames(const std::string& path)
{
    std::string out = zt_test::command_output("ffprobe -v error -select_streams v:0 -count_frames -show_entries "
                                              "stream=nb_read_frames -of csv=p=0 " +
                                              zt_test::shell_quote(path) + " 2>/dev/null");
    return out.empty() ? -1 : std::atoi(out.c_str());
}

// The process id in the folder name keeps test processes that run side by side from writing over
// each other's files. Within one process the same name gives the same path again.
std::string scratch(const std::string& name)
{
    std::string dir = zt_test::cache_dir() + "/record_clients_" + std::to_string(::getpid());
    zt_test::run_command("mkdir -p " + zt_test::shell_quote(dir));
    return dir + "/" + name;
}

// Stops a wrapper on every way out of a test.
struct Stopper {
    void* w;
    int (*stop)(void*);
    Stopper(void* wrapper, int (*fn)(void*)) : w(wrapper), stop(fn) {}
    // Locals are destroyed in reverse order, so a Stopper declared after the sink stops the
    // wrapper while the sink its callbacks write to still exists. This matters when an ASSERT
    // leaves the test early.
    ~Stopper()
    {
        if (w)
            stop(w);
    }
    // Hands the wrapper back and disarms the destructor. A test can then stop the wrapper itself
    // and check the result without a second stop on the same pointer.
    void* release()
    {
        void* r = w;
        w = nullptr;
        return r;
    }
};

// Returns -1 for a status without a percentage. Zero is a real value, so callers test for >= 0 to
// pick out the progress reports.
int percent_of(const std::string& status)
{
    Json::Value v = parse(status);
    return v.isMember("percent") ? v["percent"].asInt() : -1;
}

} // namespace

TEST(RemotePlayback, OpenRequestsAsTheDeviceReadsThem)
{
    zt_devsim::Device dev(sim_config());
    dev.recordings().make(0, kBegin, 250, 1); // 10 s, key frames every second
    // The frames text selects the expected list further down: "all" and "keys/3" are compared by
    // name, and other text, here "keys back", takes the reverse list. A null pointer means that
    // the request alone is checked.
    struct Case {
        const char* name;
        std::string extra;
        const char* start_date;
        const char* start_time;
        const char* end_date;
        const char* end_time;
        int speed;
        const char* frames; // what the device sends: "all", "keys/2", "keys back"
    } cases[] = {
        {"forward, one-digit fields", range("2021-3-7 10:0:2", "2021-03-07 10:00:05") + ",\"speed control\":0",
         "03/07/2021", "10:00:02", "03/07/2021", "10:00:05", 0, "all"},
        {"every other key frame", range("2021-03-07 10:00:00", "2021-03-07 10:00:09") + ",\"speed control\":3",
         "03/07/2021", "10:00:00", "03/07/2021", "10:00:09", 3, "keys/3"},
        // Backwards from the begin time to the start of its day, even when
        // the end lies on another day.
        {"reverse", range("2021-03-07 10:00:06", "2021-03-08 02:00:00") + ",\"speed control\":-1", "03/07/2021",
         "00:00:00", "03/07/2021", "10:00:06", -1, "keys back"},
        {"unknown speed is sent", range("2021-03-07 10:00:00", "2021-03-07 10:00:01") + ",\"speed control\":11",
         "03/07/2021", "10:00:00", "03/07/2021", "10:00:01", 11, nullptr},
    };
    // One device serves all cases and keeps its list of opens, so entry k belongs to case k as
    // long as each case opens exactly one stream.
    for (size_t k = 0; k < sizeof cases / sizeof cases[0]; ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.name);
        sink s;
        zt_net_stream_request req = s.request(session_json(
            dev.port(), ",\"stream type\":\"Main Stream\",\"record type\":7,\"request frame count\":0" + c.extra));
        void* w = zt_net_start_remote_playback(&req);
        ASSERT_NE(w, nullptr);
        Stopper guard(w, &zt_net_stop_playback);
        ASSERT_TRUE(dev.recordings().wait([&] { return dev.recordings().opens().size() > k; }, 5000ms));
        // A recording that is sent to its end reports "file net end", and waiting for that makes
        // the frame list complete. The case without expected frames has no such end to rely on and
        // just gets a short pause before the stop.
        if (c.frames)
            EXPECT_TRUE(s.wait_status("file net end"));
        else
            std::this_thread::sleep_for(200ms);
        EXPECT_EQ(zt_net_stop_playback(guard.release()), 0);
        Json::Value body = parse(dev.recordings().opens()[k].body);
        // The client rewrites the times in the device's form: "2021-3-7 10:0:2" must arrive as
        // date 03/07/2021 and time 10:00:02, with the month first and the fields padded to two
        // digits.
        EXPECT_EQ(body["start_date"].asString(), c.start_date);
        EXPECT_EQ(body["start_time"].asString(), c.start_time);
        EXPECT_EQ(body["end_date"].asString(), c.end_date);
        EXPECT_EQ(body["end_time"].asString(), c.end_time);
        EXPECT_EQ(body["play_speed"].asInt(), c.speed);
        EXPECT_EQ(body["record_type"].asUInt(), 7u);
        EXPECT_EQ(body["need_frame_num"].asInt(), 0);
        // The device reads "Mainstream", in one word, where the request JSON says "Main Stream".
        EXPECT_EQ(body["stream_mode"].asString(), "Mainstream");
        EXPECT_EQ(body["channel"].asInt(), 0);
        if (!c.frames)
            continue;
        std::string kinds;
        std::vector<int> got = numbers(s, &kinds);
        // Expected numbers at 25 frames a second: the end second counts in full, so an end of
        // 10:00:05 reaches frame 150 at 5.96 s. For "keys/3" the step is 75 frames, three key
        // frames, and 301 would lie past the last frame. Reverse from 10:00:06 begins at key frame
        // 151 and goes down by 25.
        std::vector<int> want;
        if (std::string(c.frames) == "all")
            for (int n = 51; n <= 150; ++n) // the key frame at 10:00:02 to the last frame of 10:00:05
                want.push_back(n);
        else if (std::string(c.frames) == "keys/3")
            want = {1, 76, 151, 226};
        else
            want = {151, 126, 101, 76, 51, 26, 1};
        EXPECT_EQ(got, want);
    }
    // Times the device cannot read: nothing starts.
    sink s;
    // Three ways to lack a usable time: no space between date and time, an empty end time, and no
    // times at all. The start function answers with a null wrapper in each case.
    for (const std::string& extra : {range("2021-03-0710:00:00", "2021-03-07 10:00:05"), range("2021-03-07 10:00:00", ""),
                                     std::string(",\"speed control\":0")}) {
        zt_net_stream_request req = s.request(session_json(dev.port(), extra));
        EXPECT_EQ(zt_net_start_remote_playback(&req), nullptr) << extra;
    }
    // The exported start function can tell failure only by null, so the client is driven directly
    // here to see the codes: -14 for the unreadable time, -3 for text that is not JSON and -1 for
    // a null request.
    zt::zt_remote_playback_client_wrapper w;
    auto client = zt::remote_playback_client::create(&w);
    zt_net_stream_request req = s.request(session_json(dev.port(), range("2021-03-0710:00:00", "2021-03-07 10:00:05")));
    EXPECT_EQ(client->start(&req, false), -14);
    // The request points into the sink's own copy of the JSON, and this call replaces that copy. A
    // request is therefore used up before the next one is made from the same sink.
    req = s.request("{not json");
    EXPECT_EQ(client->start(&req, false), -3);
    EXPECT_EQ(client->start(nullptr, false), -1);
    EXPECT_EQ(zt_net_remote_playback_request_more(nullptr), -5);
}

namespace {

// A remote-playback instance fed by the playback wrapper, as the network
// SDK's session does it: -1 from the player pauses the batches, message 1
// asks for more.
struct PlaybackRoad {
    ZTPLAY_HANDLE play = nullptr;
    // Set by the test thread once the start function has returned, and read in the player's
    // message callback, hence atomic.
    std::atomic<void*> wrapper{nullptr};
    std::mutex m;
    std::condition_variable cv;
    // Frame numbers in the order drawn, with direct repeats of one picture folded into one entry.
    // This list, the counters and the held flag are guarded by m.
    std::vector<int> shown;
    int refused = 0, drained = 0, ended = 0;
    bool held = false;

    // Takes frames from the network client and passes them to the player. The return value is the
    // flow control: false tells the client that the player did not take the frame. Null data marks
    // the end of the recording and goes on to the player as a null frame.
    static bool on_data(const char* data, int length, void* user)
    {
        auto* r = static_cast<PlaybackRoad*>(user);
        if (!data) {
            ZTPlayInputNetFrame(r->play, nullptr, 0); // the end of the recording
            return true;
        }
        // A bare head carries no picture. It is reported as taken without being shown to the
        // player, so it can neither fill the player nor count as a refusal.
        if (length <= ZT_FRAME_HEAD_LEN)
            return true;
        int rc = ZTPlayInputNetFrame(r->play, reinterpret_cast<__ZT_FRAME_S__*>(const_cast<char*>(data)), length);
        if (rc != 0) {
            // The count and the wake-up also release on_render(), which holds back the first
            // picture until a refusal has happened.
            std::lock_guard<std::mutex> l(r->m);
            ++r->refused;
            r->cv.notify_all();
        }
        return rc == 0;
    }
    static void on_status(const char*, void*) {}
    static void on_message(unsigned msg, void* user)
    {
        auto* r = static_cast<PlaybackRoad*>(user);
        if (msg == ZTPLAY_MSG_NET_FILE_NOT_ENOUGH) {
            {
                // The lock ends with this inner block, before more frames are requested. Holding m
                // during that call would block on_data() and on_render() for as long as it takes,
                // and would deadlock if the call had to wait for one of them.
                std::lock_guard<std::mutex> l(r->m);
                ++r->drained;
            }
            EXPECT_EQ(zt_net_remote_playback_request_more(r->wrapper.load()), 0);
        } else if (msg == ZTPLAY_MSG_FILE_PLAY_END) {
            std::lock_guard<std::mutex> l(r->m);
            ++r->ended;
            r->cv.notify_all();
        }
    }
    static int on_render(__ZT_PICTURE_S__* pic, void* user, void*)
    {
        auto* r = static_cast<PlaybackRoad*>(user);
        std::unique_lock<std::mutex> l(r->m);
        if (!r->held) {
            // The first picture holds the player's drawing, so decoding
            // stops and the batch piles up until the player refuses: a fast
            // player on a loaded machine would otherwise drain as it came.
            r->held = true;
            // The wait gives up m while it sleeps, so on_data() can take the lock and count the
            // refusal. A refusal that came earlier satisfies the condition at once, and the limit
            // keeps a player that never refuses from hanging the test.
            r->cv.wait_for(l, 60s, [&] { return r->refused > 0; });
        }
        // A picture drawn twice in a row is noted once. A frame that comes back later or out of
        // order still gets an entry and makes the final comparison fail.
        if (r->shown.empty() || r->shown.back() != pic->Head.FrameNo)
            r->shown.push_back(pic->Head.FrameNo);
        r->cv.notify_all();
        return 0;
    }
    static void ignore_bmp(const PICTURE_RENDER_INFO*, void*) {}
};

} // namespace

TEST(RemotePlayback, FlowControlIntoARemotePlaybackInstance)
{
    ZTPlayInitPlayLib(4, 0, nullptr);
    zt_devsim::Device dev(sim_config());
    // 750 frames are 30 s of recording. The request below asks for a full minute, so the stream
    // ends where the recording does and not at the requested end time.
    const int kFrames = 750;
    dev.recordings().make(0, kBegin, kFrames, 1);

    PlaybackRoad road;
    road.play = ZTPlayCreatePlayInstance(ZTPLAY_KIND_NET_FILE);
    ZTPlayManyCallbacks cbs{};
    cbs.user = &road;
    cbs.video_render = &PlaybackRoad::on_render;
    ZTPlayRegisterManyCallbacks(road.play, &cbs);
    PictureCallbackParam pc{};
    pc.callback = &PlaybackRoad::ignore_bmp;
    ZTPlayRegisterPictureCallback(road.play, &pc);
    ZTPlaySetCallbackMessageEx(road.play, &PlaybackRoad::on_message, &road);
    ASSERT_EQ(ZTPlayStartPlay(road.play), 0);
    ASSERT_EQ(ZTPlaySetPlayModeEx(road.play, ZTPLAY_MODE_FAST16, 1), 0);

    // Batches larger than the player takes before it refuses.
    zt_net_stream_request req{};
    std::string json = session_json(dev.port(), range("2021-03-07 10:00:00", "2021-03-07 10:01:00") +
                                                    ",\"request frame count\":300,\"speed control\":0");
    req.json = json.c_str();
    req.data_callback = &PlaybackRoad::on_data;
    req.status_callback = &PlaybackRoad::on_status;
    req.user = &road;
    void* w = zt_net_start_remote_playback(&req);
    ASSERT_NE(w, nullptr);
    // on_message() needs the wrapper to ask for the next batch, and the pointer exists only once
    // the start function has returned.
    road.wrapper = w;
    {
        std::unique_lock<std::mutex> l(road.m);
        ASSERT_TRUE(road.cv.wait_for(l, 60s, [&] { return road.ended > 0; }));
        // The end message may arrive before the last picture has been noted. The result of this
        // second wait is not checked, because the comparison of the lists below reports missing
        // frames more precisely.
        road.cv.wait_for(l, 30s, [&] { return road.shown.size() >= size_t(kFrames); });
    }
    // The network side stops first: on_data() feeds the play instance, so the instance must
    // outlive the stream.
    EXPECT_EQ(zt_net_stop_playback(w), 0);
    road.wrapper = nullptr;
    ZTPlayStopPlay(road.play);
    ZTPlayDestroyPlayInstance(road.play);

    std::lock_guard<std::mutex> l(road.m);
    // Without a refusal the test would pass without having exercised the pause and the request for
    // more, so at least one is demanded.
    EXPECT_GT(road.refused, 0) << "the player refused above 200 frames";
    std::vector<int> want;
    for (int n = 1; n <= kFrames; ++n)
        want.push_back(n);
    EXPECT_EQ(road.shown, want) << "every frame shown once";
    // The device asked three times (after each batch); the client answered
    // only once the player had drained.
    std::vector<zt_devsim::StreamRecord> st = dev.streams();
    ASSERT_FALSE(st.empty());
    int asks = int(std::count(st.back().types_received.begin(), st.back().types_received.end(), 5));
    // With 300 frames to a batch, 750 frames come as 300, 300 and 150. The first batch follows
    // from the open itself, which leaves two requests for more.
    EXPECT_EQ(dev.recordings().opens().back().batches, 2);
    EXPECT_EQ(asks, 2);
    EXPECT_GE(road.drained, 1);
}

TEST(RemotePlayback, SessionUpdateResumesAtTheLastKeyTime)
{
    zt_devsim::Device dev(sim_config());
    dev.recordings().make(0, kBegin, 250, 1);
    zt_devsim::RecordingFaults cut;
    // Key frame 126 is the last one before the cut at 130: (126 - 1) / 25 is 5 s, so the resumed
    // request must begin at 10:00:05.
    cut.close_after_frames = 130; // key frames at 1, 26, ..., 126
    dev.recordings().set_faults(cut);
    sink s;
    zt_net_stream_request req = s.request(session_json(dev.port(), range("2021-03-07 10:00:00", "2021-03-07 10:00:09")));
    void* w = zt_net_start_remote_playback(&req);
    ASSERT_NE(w, nullptr);
    Stopper guard(w, &zt_net_stop_playback);
    ASSERT_TRUE(s.wait_status("network closed"));
    // The order matters: the fault is lifted after the first stream has been cut, and before the
    // update opens the second one, which would otherwise be cut as well.
    dev.recordings().set_faults({});
    // The update carries no times. The client has to work out the new begin time from what it has
    // already delivered.
    ASSERT_EQ(zt_net_update_session_info(w, session_json(dev.port(), "").c_str()), 0);
    ASSERT_TRUE(s.wait_status("file net end"));
    EXPECT_EQ(zt_net_stop_playback(guard.release()), 0);

    std::vector<zt_devsim::RecordedOpen> opens = dev.recordings().opens();
    ASSERT_EQ(opens.size(), 2u);
    Json::Value again = parse(opens[1].body);
    EXPECT_EQ(again["start_date"].asString(), "03/07/2021");
    EXPECT_EQ(again["start_time"].asString(), "10:00:05") << "frame 126, the last key frame delivered";
    // Nothing twice: the frames delivered again after the restart are dropped.
    std::vector<int> got = numbers(s);
    // The second stream starts again at frame 126, so the device repeats 126 to 130. Strictly
    // rising numbers show that the sink did not get those twice.
    for (size_t i = 1; i < got.size(); ++i)
        ASSERT_LT(got[i - 1], got[i]) << "at " << i;
    EXPECT_EQ(got.back(), 250);
    std::vector<zt_devsim::StreamRecord> st = dev.streams();
    ASSERT_GE(st.size(), 2u);
    EXPECT_TRUE(st.back().hello_used_key_id) << "a session update opens a new stream session";
}

TEST(Download, ByFileAndByTimeIntoEveryFormat)
{
    zt_devsim::Device dev(sim_config());
    // The last argument splits the 250 frames over two files, so that a download by file can be
    // told from one by time, which must cross the boundary between them.
    dev.recordings().make(0, kBegin, 250, 2);
    std::vector<zt_devsim::RecordedFile> files = dev.recordings().files(0);
    ASSERT_EQ(files.size(), 2u);
    const zt_devsim::RecordedFile& second = files[1];
    uint64_t total = files[0].size + files[1].size;
    for (const char* ext : {"mp4", "avi", "dat"}) {
        for (bool by_file : {true, false}) {
            SCOPED_TRACE(std::string(ext) + (by_file ? " by file" : " by time"));
            const std::string path = scratch(std::string(by_file ? "file." : "time.") + ext);
            std::string extra = ",\"file name\":\"" + path + "\",\"request frame count\":100";
            // By file, the request names the second file through its ids and its own size. By
            // time, the size given is the sum of both files. The percentages are measured against
            // this size, so it has to match what is downloaded.
            if (by_file)
                extra += ",\"file size\":" + std::to_string(second.size) + ",\"disk event id\":" +
                         std::to_string(second.disk_event_id) + ",\"record id\":" + std::to_string(second.record_id) +
                         range("2021-03-07 10:00:05", "2021-03-07 10:00:10");
            else
                extra += ",\"file size\":" + std::to_string(total) + range("2021-03-07 10:00:00", "2021-03-07 10:00:09");
            sink s;
            std::string json = session_json(dev.port(), extra);
            void* w = (by_file ? zt_net_start_download_by_file : zt_net_start_download_by_time)(json.c_str(), &sink::on_status,
                                                                                             &s);
            ASSERT_NE(w, nullptr);
            Stopper guard(w, &zt_net_stop_download);
            ASSERT_TRUE(s.wait_status("file net end"));
            EXPECT_EQ(zt_net_stop_download(guard.release()), 0);
            std::vector<int> percents;
            for (const std::string& st : s.snapshot())
                if (percent_of(st) >= 0)
                    percents.push_back(percent_of(st));
            ASSERT_FALSE(percents.empty());
            // Strictly rising: a percentage is reported when it changes and is not repeated, and
            // the last one must be 100.
            for (size_t i = 1; i < percents.size(); ++i)
                EXPECT_LT(percents[i - 1], percents[i]);
            EXPECT_EQ(percents.back(), 100);
            const size_t want = by_file ? second.count : 250;
            // Read after the stop has returned, so that the file is examined when the download no
            // longer writes to it.
            Recorded r = read_record(path);
            ASSERT_EQ(r.numbers.size(), want);
            // The file entry counts frames from 0 and the frame heads from 1, hence the added 1.
            EXPECT_EQ(r.numbers.front(), by_file ? int(second.first) + 1 : 1);
            if (std::string(ext) != "dat") {
                EXPECT_EQ(ffprobe_frames(path), int(want));
            }
            // The device is shared by all six rounds, so the newest open is the one that belongs
            // to this round. The record id must be present by file and absent by time.
            Json::Value body = parse(dev.recordings().opens().back().body);
            EXPECT_EQ(body.isMember("record_id"), by_file);
            if (by_file) {
                EXPECT_EQ(body["record_id"].asUInt(), second.record_id);
                EXPECT_EQ(body["disk_event_id"].asUInt(), second.disk_event_id);
            }
        }
    }
}

TEST(Download, CloseMidwayThenSessionUpdateResumesOneSecondBefore)
{
    zt_devsim::Device dev(sim_config());
    dev.recordings().make(0, kBegin, 250, 1);
    zt_devsim::RecordingFaults cut;
    // Frame 140 is past key frame 126, so the download has frames up to 140 on disk when the
    // connection goes. Going back one second from 10:00:05 gives 10:00:04, which is key frame 101.
    cut.close_after_frames = 140; // the last key frame delivered: 126 at 10:00:05
    dev.recordings().set_faults(cut);
    const std::string path = scratch("resumed.mp4");
    sink s;
    std::string json = session_json(dev.port(), ",\"file name\":\"" + path + "\",\"file size\":" +
                                                    std::to_string(dev.recordings().files(0)[0].size) +
                                                    range("2021-03-07 10:00:00", "2021-03-07 10:00:09"));
    void* w = zt_net_start_download_by_time(json.c_str(), &sink::on_status, &s);
    ASSERT_NE(w, nullptr);
    Stopper guard(w, &zt_net_stop_download);
    ASSERT_TRUE(s.wait_status("network closed"));
    dev.recordings().set_faults({});
    // The update names no file: the download goes on in the file that it opened at the start.
    ASSERT_EQ(zt_net_update_session_info(w, session_json(dev.port(), "").c_str()), 0);
    ASSERT_TRUE(s.wait_status("file net end"));
    EXPECT_EQ(zt_net_stop_download(guard.release()), 0);
    Json::Value again = parse(dev.recordings().opens().back().body);
    EXPECT_EQ(again["start_time"].asString(), "10:00:04");
    Recorded r = read_record(path);
    // The device sends frames from 101 on a second time. Exactly 250 entries numbered 1 to 250
    // prove that the overlap was written once and that no gap was left at the seam.
    ASSERT_EQ(r.numbers.size(), 250u) << "the recording's frames";
    for (size_t i = 0; i < r.numbers.size(); ++i)
        ASSERT_EQ(r.numbers[i], int(i) + 1);
    EXPECT_EQ(ffprobe_frames(path), 250);
}

TEST(Download, WriteFailureSizesAndRefusedStarts)
{
    zt_devsim::Device dev(sim_config());
    dev.recordings().make(0, kBegin, 250, 1);
    const uint64_t size = dev.recordings().files(0)[0].size;
    {
        // A disk that is full: said once, never 100.
        const std::string full = scratch("full.dat");
        ::unlink(full.c_str());
        // On Linux /dev/full can be opened but fails each write with "no space left". The start
        // therefore succeeds and the error appears during the download. An old link is removed
        // first, since symlink() fails on an existing name.
        ASSERT_EQ(::symlink("/dev/full", full.c_str()), 0);
        sink s;
        std::string json = session_json(dev.port(), ",\"file name\":\"" + full + "\",\"file size\":" + std::to_string(size) +
                                                        range("2021-03-07 10:00:00", "2021-03-07 10:00:09"));
        void* w = zt_net_start_download_by_time(json.c_str(), &sink::on_status, &s);
        ASSERT_NE(w, nullptr);
        Stopper guard(w, &zt_net_stop_download);
        ASSERT_TRUE(s.wait_status("file net end"));
        zt_net_stop_download(guard.release());
        std::vector<std::string> st = s.snapshot();
        // The whole status text is compared, so it must carry no session index. A stream of
        // failing writes gives one report, and the download still runs on to "file net end".
        EXPECT_EQ(std::count(st.begin(), st.end(), "{\"status\":\"storage record file err\"}"), 1);
        for (const std::string& t : st)
            EXPECT_NE(percent_of(t), 100) << t;
    }
    {
        // By time without a size: no percentages at all.
        sink s;
        const std::string path = scratch("nosize.dat");
        std::string json =
            session_json(dev.port(), ",\"file name\":\"" + path + "\"" + range("2021-03-07 10:00:00", "2021-03-07 10:00:09"));
        void* w = zt_net_start_download_by_time(json.c_str(), &sink::on_status, &s);
        ASSERT_NE(w, nullptr);
        Stopper guard(w, &zt_net_stop_download);
        ASSERT_TRUE(s.wait_status("file net end"));
        zt_net_stop_download(guard.release());
        for (const std::string& t : s.snapshot())
            EXPECT_EQ(percent_of(t), -1) << t;
        // The missing size affects the progress reports alone: the file itself is complete.
        EXPECT_EQ(read_record(path).numbers.size(), 250u);
    }
    sink s;
    const std::string t = range("2021-03-07 10:00:00", "2021-03-07 10:00:09");
    // A request that must not start, with the code expected from the client. By file, a size of 0
    // is refused, while the download by time above ran without a size.
    struct Refused {
        const char* name;
        std::string json;
        bool by_file;
        int result;
    } refused[] = {
        {"a file name without a dot", session_json(dev.port(), ",\"file name\":\"nodot\",\"file size\":5" + t), false, -14},
        {"by file without a size", session_json(dev.port(), ",\"file name\":\"x.dat\",\"file size\":0" + t), true, -14},
        {"an unreadable time", session_json(dev.port(), ",\"file name\":\"x.dat\",\"file size\":5" + range("x", "y")),
         false, -14},
        {"a file that cannot be opened",
         session_json(dev.port(), ",\"file name\":\"/no/such/dir/x.dat\",\"file size\":5" + t), false, -21},
        {"no JSON", "{", false, -3},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.name);
        // Each request is tried twice: through the exported function, which shows the failure as
        // null, and then on a client of its own, which gives the code behind it.
        void* w = (r.by_file ? zt_net_start_download_by_file : zt_net_start_download_by_time)(r.json.c_str(), &sink::on_status,
                                                                                           &s);
        EXPECT_EQ(w, nullptr);
        zt::zt_download_client_wrapper wr;
        auto client = zt::download_client::create(&wr);
        EXPECT_EQ(client->start(r.json.c_str(), r.by_file, false), r.result);
    }
    EXPECT_EQ(zt_net_stop_download(nullptr), -5);
}

namespace {

struct TalkRoad {
    ZTPLAY_HANDLE talk = nullptr;
    // Also works as a gate: while it is null, on_talk_frame() drops the microphone's frames. The
    // test sets it after the device has accepted the talk and clears it before the wrapper is
    // stopped.
    std::atomic<void*> wrapper{nullptr};
    std::mutex m;
    std::vector<std::string> sent;
    std::atomic<int> played{0};
    std::atomic<bool> open{false};

    static void on_status(const char* json, void* user)
    {
        if (std::string(json).find("open stream success") != std::string::npos)
            static_cast<TalkRoad*>(user)->open = true;
    }
    static int on_talk_frame(int length, const char* frame, void* user)
    {
        auto* r = static_cast<TalkRoad*>(user);
        void* w = r->wrapper.load();
        // Only frames that the client accepted are noted, so the list can be compared with what
        // the device received. Dropped or refused frames do not shift it.
        if (w && zt_net_send_talk_data(w, frame, length) == 0) {
            std::lock_guard<std::mutex> l(r->m);
            r->sent.emplace_back(frame, size_t(length));
        }
        return 0;
    }
    static bool on_device_audio(const char* data, int length, void* user)
    {
        auto* r = static_cast<TalkRoad*>(user);
        // Counts the device's audio frames that the talk instance took. Bare heads and the null
        // end mark are skipped, and a refused frame is not held against the stream, because the
        // callback returns true regardless.
        if (data && length > ZT_FRAME_HEAD_LEN &&
            ZTPlayInputNetFrame(r->talk, reinterpret_cast<__ZT_FRAME_S__*>(const_cast<char*>(data)), length) == 0)
            ++r->played;
        return true;
    }
};

// Returns the strongest frequency and the loudness found by the script. If the script prints
// nothing readable, both stay 0 and the caller's limits fail.
std::pair<double, double> tone_of(const std::string& pcm)
{
    std::string out = zt_test::command_output("/usr/bin/python3 " +
                                              zt_test::shell_quote(zt_test::source_dir() +
                                                                   "/tests/ZTPlay/localplay/tone_peak.py") +
                                              " " + zt_test::shell_quote(pcm) + " 8000 0.3");
    double hz = 0, rms = 0;
    std::sscanf(out.c_str(), "%lf %lf", &hz, &rms);
    return {hz, rms};
}

} // namespace

TEST(TalkClient, ToneBothWaysThroughTheTalkInstance)
{
    ZTPlayInitPlayLib(4, 0, nullptr);
    // The microphone file is a 1000 Hz tone in 16-bit mono at 8000 samples a second, the same
    // format as the talk configuration below. An old speaker file is deleted so that a previous
    // run's sound cannot be measured.
    const std::string tone = scratch("mic.s16"), played = scratch("speaker.s16");
    ASSERT_TRUE(zt_test::run_command("ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i "
                                     "'sine=frequency=1000:sample_rate=8000:duration=3' -f s16le -ac 1 " +
                                     zt_test::shell_quote(tone)));
    ::unlink(played.c_str());
    // Replaces the sound hardware with files. The variables are set before the talk instance is
    // created and started, so that they are in place whenever it looks for its devices.
    setenv("ZT_AUDIO_DEVICE", "null", 1);
    setenv("ZT_AUDIO_INPUT_FILE", tone.c_str(), 1);
    setenv("ZT_AUDIO_OUTPUT_FILE", played.c_str(), 1);

    zt_devsim::Device dev(sim_config());
    TalkRoad road;
    road.talk = ZTPlayCreatePlayInstance(ZTPLAY_KIND_DUAL_TALK);
    ASSERT_EQ(ZTPlayRegisterSetDualCallback(road.talk, &TalkRoad::on_talk_frame, &road), 0);
    sink status;
    zt_net_stream_request req = status.request(session_json(dev.port(), "", 3));
    // The sink supplies just the JSON text here. Both callbacks are replaced, and the user pointer
    // with them, since they cast it to TalkRoad.
    req.data_callback = &TalkRoad::on_device_audio;
    req.user = &road;
    req.status_callback = &TalkRoad::on_status;
    void* w = zt_net_start_talk_to_device(&req);
    ASSERT_NE(w, nullptr);
    Stopper guard(w, &zt_net_stop_talk);
    // Declared after the wrapper's guard and so destroyed before it: on an early exit the talk
    // stops making frames before the client that sends them is stopped.
    Stopper talk_guard(road.talk, &ZTPlayStopDualTalk);
    // Audio handed over before the device's answer is not delivered.
    ASSERT_TRUE(dev.recordings().wait([&] { return road.open.load(); }, 5000ms));
    road.wrapper = w;
    AudioTalkConfig_t cfg{8000, 16, 1, 1, 0};
    ASSERT_EQ(ZTPlayStartDualTalk(road.talk, &cfg), 0);

    // A second talk to the device is refused while this one is open.
    sink busy;
    zt_net_stream_request busy_req = busy.request(session_json(dev.port(), ""));
    void* w2 = zt_net_start_talk_to_device(&busy_req);
    // The refusal comes from the device over the network, so the start itself succeeds and returns
    // a wrapper. The answer arrives as a status, and the wrapper still has to be stopped.
    ASSERT_NE(w2, nullptr);
    EXPECT_TRUE(busy.wait_status("talk busy"));
    EXPECT_EQ(zt_net_stop_talk(w2), 0);

    ASSERT_TRUE(dev.recordings().wait([&] { return dev.recordings().talks()[0].frames.size() >= 12; }, 10000ms));
    ZTPlayStopDualTalk(road.talk);
    // A length of 0 is refused with -1 although the talk is still open. The bad length is the
    // cause, not the state of the connection.
    EXPECT_EQ(zt_net_send_talk_data(w, "x", 0), -1);
    road.wrapper = nullptr;
    EXPECT_EQ(zt_net_stop_talk(guard.release()), 0);
    talk_guard.release();
    EXPECT_EQ(zt_net_send_talk_data(nullptr, "x", 1), -5);
    std::this_thread::sleep_for(200ms); // what the speaker still plays
    ZTPlayDestroyPlayInstance(road.talk);
    // The environment belongs to the process, so it is cleaned up for the tests that run after
    // this one.
    unsetenv("ZT_AUDIO_INPUT_FILE");
    unsetenv("ZT_AUDIO_OUTPUT_FILE");

    // The device got exactly the frames the talk instance made.
    std::vector<zt_devsim::TalkRecord> talks = dev.recordings().talks();
    ASSERT_EQ(talks.size(), 1u) << "the busy talk never opened";
    EXPECT_EQ(talks[0].channel, -1) << "talk to the device itself";
    {
        std::lock_guard<std::mutex> l(road.m);
        // The device may have received fewer frames than were handed to the client, since some can
        // still be under way at the stop. What did arrive must match the beginning of the sent
        // list, byte for byte and in order.
        ASSERT_GE(road.sent.size(), talks[0].frames.size());
        for (size_t i = 0; i < talks[0].frames.size(); ++i)
            EXPECT_EQ(std::string(talks[0].frames[i].begin(), talks[0].frames[i].end()), road.sent[i]) << i;
    }
    Json::Value open = parse(dev.recordings().opens()[0].body);
    EXPECT_FALSE(open.isMember("channel")) << "the JSON's channel 3 is not sent for the device";
    // The device's tone through the talk instance to the speaker.
    EXPECT_GT(road.played.load(), 20);
    // The tone in the speaker file has to lie within 15 Hz of 1000 Hz, and the loudness limit
    // rules out a file that is silent or nearly so.
    auto [hz, rms] = tone_of(played);
    EXPECT_NEAR(hz, 1000.0, 15.0);
    EXPECT_GT(rms, 3000.0);
}

TEST(TalkClient, ToAChannelAndSendsRefused)
{
    zt_devsim::Device dev(sim_config());
    sink s;
    zt_net_stream_request req = s.request(session_json(dev.port(), "", 0));
    void* w = zt_net_start_talk_to_channel(&req);
    ASSERT_NE(w, nullptr);
    Stopper guard(w, &zt_net_stop_talk);
    // Audio handed over before the device's answer is not delivered.
    ASSERT_TRUE(s.wait_status("open stream success"));
    Json::Value open = parse(dev.recordings().opens()[0].body);
    // Channel 0 is a real channel: it must be written into the request, not left out as if it were
    // unset. Talk to the device itself, tested above, sends no channel.
    ASSERT_TRUE(open.isMember("channel"));
    EXPECT_EQ(open["channel"].asInt(), 0);
    EXPECT_EQ(zt_net_send_talk_data(w, nullptr, 10), -1);
    std::string frame(80, 'x');
    EXPECT_EQ(zt_net_send_talk_data(w, frame.data(), int(frame.size())), 0);
    ASSERT_TRUE(dev.recordings().wait([&] { return !dev.recordings().talks()[0].frames.empty(); }, 5000ms));
    // The 80 bytes have no frame head and must arrive unchanged, which shows that the client
    // passes the talk data on as it is.
    const zt_devsim::Bytes got = dev.recordings().talks()[0].frames[0];
    EXPECT_EQ(std::string(got.begin(), got.end()), frame);
    // Refused opens reach the status callback.
    zt_devsim::RecordingFaults refuse;
    // The simulated device answers the next open with result 411, which the client reports as
    // "talk busy". The first talk was opened before the fault was set and is stopped normally at
    // the end.
    refuse.refuse_result = 411;
    dev.recordings().set_faults(refuse);
    sink other;
    zt_net_stream_request req2 = other.request(session_json(dev.port(), "", 1));
    void* w2 = zt_net_start_talk_to_channel(&req2);
    ASSERT_NE(w2, nullptr);
    EXPECT_TRUE(other.wait_status("talk busy"));
    EXPECT_EQ(zt_net_stop_talk(w2), 0);
    EXPECT_EQ(zt_net_stop_talk(guard.release()), 0);
    EXPECT_EQ(zt_net_stop_talk(nullptr), -5);
}
