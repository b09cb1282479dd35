// The stream-protocol session functions of live preview (the I/O pool is
// started by the SDK environment of live_preview_test.cpp) against the
// simulator's stream server on the device port: the frames as the device
// sent them, encrypted (v0) and clear (v1) sessions, and the results of the
// functions on stopped and null wrappers.
#include "HttpAPI/Net/src/zt_net_stream.h"
#include "live_fixture.h"

using namespace livetest;
using zt_devsim::Device;
using zt_devsim::DeviceConfig;
using zt_devsim::MediaKind;

namespace {

// The simulator holds this key under the id "kid" and request_json sends the same id and key, so
// both sides change together.
const char* kKeyHex = "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff";

// Receives both callbacks of a stream through the user pointer. It must outlive the stream, so the
// tests stop the wrapper before the sink leaves its scope.
struct Sink {
    std::mutex m;
    std::condition_variable cv;
    std::vector<Got> frames;
    std::vector<std::string> texts;
    static bool on_data(const char* d, int len, void* user)
    {
        auto* s = static_cast<Sink*>(user);
        // A frame starts with a 40-byte header; anything shorter has no payload to digest and is
        // passed over, still returning true as for a good frame.
        if (!d || len < 40)
            return true;
        const uint8_t* p = reinterpret_cast<const uint8_t*>(d);
        // The kind is at byte 4 and the codec at byte 5. The size counts the payload alone, so a
        // call with 140 bytes records 100. The number starts as 0 and is copied from offset 8 on
        // the next line.
        Got g{char(p[4]), 0, uint32_t(len - 40), zt_devsim::payload_digest(p + 40, size_t(len) - 40), p[5]};
        std::memcpy(&g.number, p + 8, 4);
        {
            std::lock_guard<std::mutex> lk(s->m);
            s->frames.push_back(g);
        }
        s->cv.notify_all();
        return true;
    }
    static void on_status(const char* t, void* user)
    {
        auto* s = static_cast<Sink*>(user);
        {
            std::lock_guard<std::mutex> lk(s->m);
            s->texts.emplace_back(t);
        }
        s->cv.notify_all();
    }
    bool wait_frames(size_t n)
    {
        std::unique_lock<std::mutex> lk(m);
        return cv.wait_for(lk, 15s, [&] { return frames.size() >= n; });
    }
};

std::string request_json(uint16_t port, const char* version)
{
    // The port goes in as a bare number and the version as a string. The "sub stream" asked for
    // here is what the test later finds as "Substream" in the open body the device received.
    return std::string("{\"id\":\"kid\",\"key\":\"") + kKeyHex + "\",\"ip\":\"127.0.0.1\",\"media port\":" +
           std::to_string(port) + ",\"version\":\"" + version +
           "\",\"channel\":3,\"stream type\":\"sub stream\",\"auto connect\":0,\"session_index\":1,"
           "\"login_type_zt_p2p\":0,\"dbg_msg\":\"[test]\"}";
}

} // namespace

TEST(StreamSession, LiveFramesAsSentEncryptedAndClear)
{
    // Each version gets a device and a sink of its own, so the stream count of one and the frame
    // comparison start from nothing.
    for (const char* version : {"v0", "v1"}) {
        DeviceConfig cfg;
        cfg.stream_keys["kid"] = kKeyHex;
        cfg.media = MediaKind::H265;
        cfg.audio = true;
        cfg.width = 320;
        cfg.height = 180;
        Device dev(cfg);
        Sink sink;
        // Kept in a named string because req.json is only a pointer into it and the text has to
        // live as long as the request is used.
        const std::string json = request_json(dev.port(), version);
        zt_net_stream_request req{};
        req.json = json.c_str();
        req.status_callback = &Sink::on_status;
        req.data_callback = &Sink::on_data;
        req.user = &sink;
        void* w = zt_net_start_preview(&req);
        ASSERT_NE(w, nullptr) << version;
        ASSERT_TRUE(sink.wait_frames(40)) << version;
        EXPECT_EQ(zt_net_stop_preview(w), 0);
        // Waiting until no stream runs means the device's list of sent frames has stopped growing
        // before it is compared with the received ones.
        ASSERT_TRUE(dev.wait([&] { return dev.live_streams_running() == 0; }, 5s));

        auto streams = dev.streams();
        ASSERT_EQ(streams.size(), 1u);
        EXPECT_EQ(streams[0].clear_bodies, std::string(version) == "v1") << version;
        EXPECT_NE(streams[0].open_body.find("Substream"), std::string::npos) << streams[0].open_body;
        std::vector<Got> got;
        {
            std::lock_guard<std::mutex> lk(sink.m);
            got = sink.frames;
        }
        EXPECT_EQ(got.front().kind, 'I');
        // Codec byte 7 goes with the H265 media configured above.
        EXPECT_EQ(got.front().codec, 7);
        expect_frames_as_sent(got, dev.sent_frames(1), version);
        expect_no_lost_pictures(got, version);
        bool opened = false;
        for (const auto& t : sink.texts)
            opened = opened || t.find("open stream success") != std::string::npos;
        EXPECT_TRUE(opened) << version;
    }
}

TEST(StreamSession, Results)
{
    EXPECT_EQ(zt_net_stop_preview(nullptr), -5);
    EXPECT_EQ(zt_net_pause_preview(nullptr), -5);
    EXPECT_EQ(zt_net_update_session_info(nullptr, "{}"), -5);
    EXPECT_EQ(zt_net_search_device(), -1);
    // The same request is filled in step by step: first empty, then with text that does not parse,
    // and at last with valid text and the data callback already set.
    zt_net_stream_request req{};
    EXPECT_EQ(zt_net_start_preview(&req), nullptr) << "no request text, no data callback";
    req.json = "not json";
    req.data_callback = &Sink::on_data;
    EXPECT_EQ(zt_net_start_preview(&req), nullptr);

    DeviceConfig cfg;
    cfg.stream_keys["kid"] = kKeyHex;
    Device dev(cfg);
    Sink sink;
    const std::string json = request_json(dev.port(), "v0");
    req.json = json.c_str();
    req.status_callback = &Sink::on_status;
    req.user = &sink;
    void* w = zt_net_start_preview(&req);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(sink.wait_frames(2));
    // The pause drops the client but leaves the wrapper allocated, so the stop below is still
    // needed to free it.
    EXPECT_EQ(zt_net_pause_preview(w), 0);
    EXPECT_EQ(zt_net_stop_preview(w), -1) << "a paused wrapper has no client; it is freed all the same";
}
