// How packets reach the socket must not matter: a packet trickling in over
// several writes, a burst larger than one read, and a close right after the
// last packet all deliver every frame byte for byte; a packet trickling
// for longer than the receive time-out too.
#include "fake_device.h"
#include "preview_sink.h"

#include "HttpAPI/Net/src/stream_client.h"
#include "HttpAPI/Net/src/zt_time_scale.h"

#include <boost/asio/ip/tcp.hpp>

#include <thread>

using namespace std::chrono_literals;

namespace {

std::string request_json(int port)
{
    return std::string("{\"id\":\"dev-key-id\",\"key\":\"") + kTestKey +
           "\",\"ip\":\"127.0.0.1\",\"media port\":" + std::to_string(port) +
           ",\"version\":\"v0\",\"channel\":0,\"stream type\":\"main stream\",\"session_index\":3}";
}

} // namespace

TEST(StreamRead, TrickleBurstAndCloseDeliverEveryFrame)
{
    std::vector<fake::bytes> frames;
    frames.push_back(fake::make_frame('I', 1, 1000, 3000, 1)); // trickles in
    for (int n = 2; n <= 8; ++n)                             // one burst of ~420 KB
        frames.push_back(fake::make_frame('P', n, 1000 + n, 60000, unsigned(n)));
    frames.push_back(fake::make_frame('P', 9, 2000, 500, 9)); // just before the close

    fake::device dev(kTestKey, false, [&](fake::connection& c, int index) {
        if (index != 0) {
            c.drain();
            return;
        }
        c.handshake();
        boost::asio::ip::tcp::no_delay nd(true);
        c.socket().set_option(nd);
        const fake::bytes first = c.media_packet(frames[0], fake::enc::full);
        const size_t cuts[] = {0, 1, 16, 30, 200, first.size() - 1, first.size()};
        for (size_t i = 0; i + 1 < sizeof cuts / sizeof cuts[0]; ++i) {
            c.write(first.substr(cuts[i], cuts[i + 1] - cuts[i]));
            std::this_thread::sleep_for(20ms);
        }
        fake::bytes burst;
        for (size_t i = 1; i + 1 < frames.size(); ++i)
            burst += c.media_packet(frames[i], i % 2 ? fake::enc::full : fake::enc::partial);
        c.write(burst);
        std::this_thread::sleep_for(50ms);
        c.write(c.media_packet(frames.back(), fake::enc::none));
        boost::system::error_code ignored;
        c.socket().shutdown(boost::asio::ip::tcp::socket::shutdown_both, ignored);
        c.socket().close(ignored);
    });

    sink s;
    const std::string json = request_json(dev.port());
    auto req = s.request(json);
    void* w = zt_net_start_preview(&req);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(s.wait_frames(frames.size())) << s.frames.size() << " frames";
    ASSERT_TRUE(s.wait_status("network closed"));
    zt_net_stop_preview(w);
    std::lock_guard<std::mutex> l(s.m);
    ASSERT_EQ(s.frames.size(), frames.size());
    for (size_t i = 0; i < frames.size(); ++i)
        EXPECT_TRUE(s.frames[i] == frames[i]) << "frame " << i;
}

namespace {
// The stream client with its unpacker in reach.
struct unpack_probe : zt::live_client {
    using zt::live_client::live_client;
    using zt::stream_client::unpacker;
};
} // namespace

// Once the prefix of a large packet is in, room for the whole packet is
// made in one step: growing chunk by chunk copies everything unread each
// time, quadratic in the packet (seconds for 16 MiB on an I/O thread that
// other streams share).
TEST(StreamRead, WholePacketReservedOnceItsPrefixIsIn)
{
    zt::zt_live_client_wrapper w;
    auto probe = std::make_shared<unpack_probe>(&w);
    const uint32_t total = 0xFFFFFF - 16; // the largest packet: head, body and payload
    zt::buffer in;
    std::string prefix = "MPTg";
    fake::le32(prefix, 20);
    fake::le32(prefix, 40);
    fake::le32(prefix, total);
    ASSERT_EQ(in.append(prefix.data(), prefix.size()), 0);
    EXPECT_EQ(probe->unpacker(in), zt::NET_SUCCESS);
    EXPECT_GE(in.writable(), size_t(total)) << "room for the rest of the packet";
    EXPECT_EQ(in.readable(), 16u) << "the prefix waits for its packet";
    // Already enough room: nothing moves.
    const char* block = in.read_ptr();
    EXPECT_EQ(probe->unpacker(in), zt::NET_SUCCESS);
    EXPECT_EQ(in.read_ptr(), block);
}

// A frame of nearly 16 MiB arrives whole, byte for byte.
TEST(StreamRead, LargestPacketDelivered)
{
    const fake::bytes big = fake::make_frame('I', 1, 1000, 0xFFFFFF - 16 - 400, 7);
    fake::device dev(kTestKey, false, [&](fake::connection& c, int index) {
        if (index != 0) {
            c.drain();
            return;
        }
        c.handshake();
        c.write(c.media_packet(big, fake::enc::partial));
        c.answer_heartbeats();
    });
    sink s;
    const std::string json = request_json(dev.port());
    auto req = s.request(json);
    void* w = zt_net_start_preview(&req);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(s.wait_frames(1)) << s.frames.size() << " frames";
    zt_net_stop_preview(w);
    std::lock_guard<std::mutex> l(s.m);
    ASSERT_EQ(s.frames.size(), 1u);
    EXPECT_TRUE(s.frames[0] == big);
}

// A picture whose bytes come one by one for longer than the receive
// time-out is waited for: the time-out counts from the last byte, so the
// stream goes on and the picture arrives whole. Bytes that then stop, half
// a packet in, end the connection within the receive check's reach.
TEST(StreamRead, ATrickledPacketOutlastsTheReceiveTimeOutAndSilenceStillEndsIt)
{
    using clock = std::chrono::steady_clock;
    // The receive time-out (15 s, checked on the 2 s tick), in this run's time.
    const auto timeout = zt::scaled(std::chrono::milliseconds(16000));
    const fake::bytes slow = fake::make_frame('I', 1, 1000, 400, 3);
    const fake::bytes next = fake::make_frame('P', 2, 1040, 2000, 4);
    const fake::bytes cut = fake::make_frame('P', 3, 1080, 2000, 5);
    clock::time_point slowDone{}, silentFrom{};
    std::mutex times;
    fake::device dev(kTestKey, false, [&](fake::connection& c, int index) {
        if (index != 0) {
            c.drain();
            return;
        }
        c.handshake();
        boost::asio::ip::tcp::no_delay nd(true);
        c.socket().set_option(nd);
        const fake::bytes first = c.media_packet(slow, fake::enc::full);
        // About two and a half time-outs for the one packet.
        const auto gap = timeout * 5 / 2 / first.size();
        for (char b : first) {
            c.write(fake::bytes(1, b));
            std::this_thread::sleep_for(gap);
        }
        {
            std::lock_guard<std::mutex> l(times);
            slowDone = clock::now();
        }
        c.write(c.media_packet(next, fake::enc::full));
        const fake::bytes half = c.media_packet(cut, fake::enc::full);
        c.write(half.substr(0, half.size() / 2));
        {
            std::lock_guard<std::mutex> l(times);
            silentFrom = clock::now();
        }
        c.drain(); // open, silent, until the client closes
    });

    sink s;
    const std::string json = request_json(dev.port());
    auto req = s.request(json);
    const clock::time_point started = clock::now();
    void* w = zt_net_start_preview(&req);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(s.wait_frames(2, std::chrono::seconds(60))) << s.frames.size() << " frames";
    EXPECT_EQ(s.count_locked("network closed"), 0u) << "closed while the bytes were still coming";
    ASSERT_TRUE(s.wait_status("network closed", 1, std::chrono::seconds(60)));
    const clock::time_point closedAt = [&] {
        std::lock_guard<std::mutex> l(s.m);
        for (size_t i = 0; i < s.statuses.size(); ++i)
            if (s.statuses[i].find("\"network closed\"") != std::string::npos)
                return s.status_times[i];
        return clock::time_point{};
    }();
    zt_net_stop_preview(w);
    std::lock_guard<std::mutex> l(times);
    EXPECT_GT(slowDone - started, timeout * 2) << "the packet did not outlast the time-out";
    // The silent peer goes at a check 16 or 32 s after its last byte.
    EXPECT_GE(closedAt - silentFrom, timeout - zt::scaled(std::chrono::milliseconds(2000)));
    EXPECT_LE(closedAt - silentFrom, timeout * 2 + zt::scaled(std::chrono::milliseconds(4000)));
    std::lock_guard<std::mutex> f(s.m);
    ASSERT_GE(s.frames.size(), 2u);
    EXPECT_TRUE(s.frames[0] == slow);
    EXPECT_TRUE(s.frames[1] == next);
}
