// Loss of the device: read timer, reconnection every 5 s, what goes out
// first on a new connection, and session updates.
#include "fake_device.h"
#include "preview_sink.h"

#include "HttpAPI/Net/src/tcp_client.h"
#include "HttpAPI/Net/src/io_service_pool.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>

using namespace std::chrono_literals;
using clk = std::chrono::steady_clock;


namespace {

void abort_connection(fake::connection& c)
{
    // RST instead of FIN: the client sees the loss at once.
    c.socket().set_option(boost::asio::socket_base::linger(true, 0));
    c.socket().close();
}

} // namespace

namespace {

// A bare connection whose opening packet is "HELLO\n" and whose queue the
// test fills from the io thread.
class probe_client : public zt::tcp_client {
public:
    probe_client() : tcp_client(1) {}
    void queue_junk(size_t packets, size_t size)
    {
        auto self = shared_from_this();
        boost::asio::post(service()->context(), [this, self, packets, size] {
            std::string junk(size, 'J');
            for (size_t i = 0; i < packets; ++i) {
                zt::buffer b;
                b.append(junk.data(), junk.size());
                send(std::move(b));
            }
            queued = true;
        });
    }
    std::atomic<bool> queued{false};
    std::atomic<int> closed{0};
    // Hands a packet to send() at every status of the connection, all of
    // them outside an open session.
    bool junk_on_status = false;

protected:
    zt::net_error_code packer(zt::buffer& out) override
    {
        return static_cast<zt::net_error_code>(out.append("HELLO\n", 6));
    }
    zt::net_error_code unpacker(zt::buffer& in) override
    {
        in.update_read_index(in.readable());
        return zt::NET_SUCCESS;
    }
    zt::net_error_code heat_beat_packer(zt::buffer&) override { return zt::NET_SUCCESS; }
    void handle_connect_status(int kind) override
    {
        if (junk_on_status) {
            zt::buffer b;
            b.append("JJJJJJ", 6);
            send(std::move(b));
        }
        if (kind == kStatusClosed)
            ++closed;
    }
    void reset() override {}
    zt::net_error_code send_data(zt::buffer) override { return zt::NET_SUCCESS; }
};

} // namespace

// Packets queued for a lost connection never precede the new hello.
TEST(Reconnect, QueuedPacketsDroppedOnReconnect)
{
    std::mutex m;
    std::vector<std::string> first_bytes;
    std::shared_ptr<probe_client> client;
    fake::device dev(kTestKey, false, [&](fake::connection& conn, int index) {
        std::string first = conn.read_exact(6);
        {
            std::lock_guard<std::mutex> l(m);
            first_bytes.push_back(first);
        }
        if (index == 0) {
            for (int i = 0; i < 200 && !client->queued; ++i)
                std::this_thread::sleep_for(20ms);
            std::this_thread::sleep_for(300ms); // let the send buffers fill
            abort_connection(conn);
        } else {
            conn.drain();
        }
    });
    client = std::make_shared<probe_client>();
    client->set_params("127.0.0.1", "probe", dev.port(), 0, true);
    client->start();
    ASSERT_TRUE(dev.wait_connections(1, 10s));
    client->queue_junk(256, 64 * 1024); // far more than the socket buffers hold
    ASSERT_TRUE(dev.wait_connections(2, 20s));
    std::this_thread::sleep_for(300ms);
    client->stop_sync("test");
    std::lock_guard<std::mutex> l(m);
    ASSERT_EQ(first_bytes.size(), 2u);
    EXPECT_EQ(first_bytes[0], "HELLO\n");
    EXPECT_EQ(first_bytes[1], "HELLO\n");
    EXPECT_EQ(client->closed.load(), 2);
}

// Packets handed over while resolving, connecting, just connected or
// closed go nowhere: each connection still begins with its own hello.
TEST(Reconnect, PacketsOutsideASessionAreDropped)
{
    std::mutex m;
    std::vector<std::string> first_bytes;
    fake::device dev(kTestKey, false, [&](fake::connection& conn, int index) {
        std::string first = conn.read_exact(6);
        {
            std::lock_guard<std::mutex> l(m);
            first_bytes.push_back(first);
        }
        if (index == 0)
            abort_connection(conn);
        else
            conn.drain();
    });
    auto client = std::make_shared<probe_client>();
    client->junk_on_status = true;
    client->set_params("127.0.0.1", "probe", dev.port(), 0, true);
    client->start();
    ASSERT_TRUE(dev.wait_connections(2, 20s));
    for (int i = 0; i < 100; ++i) {
        {
            std::lock_guard<std::mutex> l(m);
            if (first_bytes.size() >= 2)
                break;
        }
        std::this_thread::sleep_for(50ms);
    }
    client->stop_sync("test");
    std::lock_guard<std::mutex> l(m);
    EXPECT_EQ(first_bytes, (std::vector<std::string>{"HELLO\n", "HELLO\n"}));
    EXPECT_EQ(client->closed.load(), 2);
    EXPECT_TRUE(dev.errors().empty());
}

// A session update restarts the stream with the new id and key, keeps the
// caller's reconnection, and may switch encryption back on.
TEST(SessionUpdate, NewKeyEncryptionOnAndReconnectKept)
{
    const std::string key2 = "ffeeddccbbaa99887766554433221100FFEEDDCCBBAA99887766554433221100";
    std::mutex m;
    std::vector<fake::packet> hellos;
    fake::device dev(kTestKey, true, [&](fake::connection& conn, int index) {
        fake::packet hello = conn.handshake();
        {
            std::lock_guard<std::mutex> l(m);
            hellos.push_back(hello);
        }
        conn.write(conn.media_packet(fake::make_frame('I', index, 1, 200, unsigned(index)),
                                     index == 0 ? fake::enc::none : fake::enc::full));
        if (index == 1) {
            std::this_thread::sleep_for(200ms);
            abort_connection(conn);
            return;
        }
        conn.answer_heartbeats();
    });
    sink s;
    std::string start = std::string("{\"id\":\"dev-key-id\",\"key\":\"") + kTestKey +
                        "\",\"ip\":\"127.0.0.1\",\"media port\":" + std::to_string(dev.port()) +
                        ",\"version\":\"v1\",\"channel\":2,\"auto connect\":1,\"session_index\":7}";
    auto req = s.request(start);
    void* w = zt_net_start_preview(&req);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(s.wait_frames(1));

    // Bad session data is refused and the stream keeps running.
    const std::string bad = "{\"key\":\"zz" + std::string(kTestKey).substr(2) + "\",\"session_index\":8}";
    EXPECT_EQ(zt_net_update_session_info(w, bad.c_str()), -3);
    EXPECT_EQ(zt_net_update_session_info(w, "{not json"), -3);
    // Out of range: refused before the running stream is stopped.
    for (const char* j : {"{\"channel\":-1}", "{\"session_index\":-1}", "{\"media port\":4294967296}"})
        EXPECT_EQ(zt_net_update_session_info(w, j), -3) << j;
    EXPECT_EQ(zt_net_update_session_info(nullptr, "{}"), -5);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(s.count_locked("network closed"), 0u);

    dev.set_session(key2, false);
    std::string update = "{\"id\":\"new-id\",\"key\":\"" + key2 +
                         "\",\"ip\":\"127.0.0.1\",\"version\":\"v0\",\"session_index\":8,\"dbg_msg\":\"upd\"}";
    EXPECT_EQ(zt_net_update_session_info(w, update.c_str()), 0);
    ASSERT_TRUE(s.wait_frames(2));
    // The device drops the updated stream; reconnection stays on.
    ASSERT_TRUE(dev.wait_connections(3, 20s));
    ASSERT_TRUE(s.wait_frames(3));
    EXPECT_EQ(zt_net_stop_preview(w), 0);

    std::lock_guard<std::mutex> l(m);
    ASSERT_GE(hellos.size(), 3u);
    EXPECT_EQ(hellos[1].head["key_id"].asString(), "new-id");
    EXPECT_FALSE(hellos[1].head.isMember("session_id"));
    EXPECT_EQ(hellos[2].head["session_id"].asString(), "sess-1");
    auto st = s.snapshot();
    EXPECT_NE(std::find(st.begin(), st.end(), status("network closed", 7)), st.end());
    EXPECT_EQ(st.back(), status("network closed", 8));
    EXPECT_TRUE(dev.errors().empty()) << dev.errors()[0];
}

TEST(SessionUpdate, StartRefusesUnusableRequests)
{
    sink s;
    struct Case {
        const char* json;
        bool data_callback;
    } cases[] = {
        {"{\"id\":\"a\",\"key\":\"0g\",\"ip\":\"127.0.0.1\",\"media port\":1}", true},
        {"{\"id\":\"a\",\"ip\":\"127.0.0.1\",\"media port\":\"eighty\"}", true},
        {"not json", true},
        {"{\"id\":\"a\",\"ip\":\"127.0.0.1\",\"media port\":1,\"channel\":-1}", true},
        {"{\"id\":\"a\",\"ip\":\"127.0.0.1\",\"media port\":1,\"session_index\":-1}", true},
        {"{\"id\":\"a\",\"ip\":\"127.0.0.1\",\"media port\":4294967296}", true},
        {"{\"id\":\"a\",\"ip\":\"127.0.0.1\",\"media port\":1}", false},
    };
    for (const Case& c : cases) {
        auto req = s.request(c.json);
        if (!c.data_callback)
            req.data_callback = nullptr;
        EXPECT_EQ(zt_net_start_preview(&req), nullptr) << c.json;
    }
    EXPECT_EQ(zt_net_start_preview(nullptr), nullptr);
    EXPECT_EQ(zt_net_stop_preview(nullptr), -5);
    EXPECT_EQ(zt_net_pause_preview(nullptr), -5);
    EXPECT_TRUE(s.snapshot().empty());
}
