// How packets reach the socket must not matter: a packet trickling in over
// several writes, a burst larger than one read, and a close right after the
// last packet all deliver every frame byte for byte.
#include "fake_device.h"
#include "preview_sink.h"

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
