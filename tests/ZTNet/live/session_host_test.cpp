// A live preview session run against a fake host instead of a device
// connection: what it asks of the host (login state, protocol, peer, session
// word, status relay) and what it does with the answers.
#include "live/dev_preview.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Stands in for a logged-in device connection. The test sets the plain fields before Start and
// leaves them alone afterwards; logged is atomic and relayed is guarded by m, because status
// reports arrive while the test thread waits for them.
class FakeHost : public SessionHost {
public:
    std::atomic<bool> logged{false};
    bool private_protocol = true;
    std::string address = "127.0.0.1";
    int port = 1;
    uint32_t session_word = 0x5EC0DE01;

    std::mutex m;
    std::condition_variable cv;
    // Status id and user pointer of each report, in order of arrival. The tests compare whole
    // sequences and positions, so entries are appended and never removed or merged.
    std::vector<std::pair<uint32_t, void*>> relayed;

    void srp_account(std::string& user, std::string& password) override
    {
        user = "admin";
        password = "123456";
    }
    int negotiated_mode() override { return 0; }
    void PeerAddress(std::string& a, int& p) override
    {
        a = address;
        p = port;
    }
    uint32_t SessionWord() override { return session_word; }
    bool IsPrivateProtocol() override { return private_protocol; }
    void GetHttpApiInfo(HttpApiInfo& out) override { out = HttpApiInfo(); }
    int p2p_type() const override { return 0; }
    // The middle argument is dropped. The lock ends before the notify, so a woken waiter does not
    // run straight into a mutex that is still held.
    void ReportSessionStatus(uint32_t id, uint32_t, void* user) override
    {
        {
            std::lock_guard<std::mutex> lk(m);
            relayed.emplace_back(id, user);
        }
        cv.notify_all();
    }
    bool SendMsg(const MsgHeadWrap&, const void*) override { return false; }
    bool SendAndWait(const MsgHeadWrap&, const void*, MsgBuf&, int) override { return false; }
    void AddWaiter(ZTNetReplyWaiter*) override {}
    // AddWaiter keeps nothing, so nothing else in this host would set the event; setting it here
    // releases whoever waits for the waiter to be let go.
    void RemoveWaiter(ZTNetReplyWaiter* w) override { w->event->set(); }
    uint8_t message_mode() const override { return 0; }
    bool logged_in() override { return logged.load(); }
    const char* log_tag() const override { return "[fake]"; }

    // Searches everything relayed so far, so a status that came before the call counts as well.
    // Returns false if the id has not come within t.
    bool wait_relayed(uint32_t id, std::chrono::milliseconds t = 5s)
    {
        std::unique_lock<std::mutex> lk(m);
        return cv.wait_for(lk, t, [&] {
            for (auto& r : relayed)
                if (r.first == id)
                    return true;
            return false;
        });
    }
    std::vector<uint32_t> ids()
    {
        std::lock_guard<std::mutex> lk(m);
        std::vector<uint32_t> v;
        for (auto& r : relayed)
            v.push_back(r.first);
        return v;
    }
};

// Zeroing the whole struct leaves the callbacks null, which is what sends the statuses through the
// host's relay. The channel 3 set here is looked for again in the bytes of the open request.
ZTNetPreviewParam record(void* user, bool reconnect)
{
    ZTNetPreviewParam p;
    std::memset(&p, 0, sizeof p);
    p.channel = 3;
    p.stream_type = 1;
    p.auto_reconnect = reconnect ? 1 : 0;
    p.user = user;
    return p;
}

// A loopback TCP port nobody listens on.
int closed_port()
{
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is still 0 here, so the kernel picks a free one and getsockname reads it back. The
    // socket never listens and is closed before the return, so a connect to the port is refused.
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
    close(s);
    return ntohs(a.sin_port);
}

} // namespace

TEST(SessionHost, WaitsForTheLoginAndRelaysThroughTheHost)
{
    // Without a status callback of its own the requester hears through the
    // host's relay, with its own user pointer.
    FakeHost host;
    auto* p = new DevPreview(&host);
    int user_mark = 0;
    void* h = p->Start(record(&user_mark, true));
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(host.wait_relayed(ZTNetMsgPreviewWaitLogin));
    {
        std::lock_guard<std::mutex> lk(host.m);
        EXPECT_EQ(host.relayed.front().second, &user_mark);
    }
    std::this_thread::sleep_for(150ms);
    // Equality with a list of one also rules out a repeated wait-login status, not just an open.
    EXPECT_EQ(host.ids(), std::vector<uint32_t>{ZTNetMsgPreviewWaitLogin}) << "nothing opens before the login";
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_TRUE(p->RemoveSubscriber(h)) << "the last requester stops the stream";
    // The session is still waiting for a login at this point, so the stop has to break into that
    // wait rather than sit it out.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 1s);
    EXPECT_TRUE(p->Finished());
    delete p;
}

TEST(SessionHost, OpensAtThePeerTheHostNames)
{
    // A fake device that takes the open request and hangs up: the request
    // carries the host's session word, the open fails and is reported.
    int ls = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(ls, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(listen(ls, 1), 0);
    socklen_t n = sizeof a;
    getsockname(ls, reinterpret_cast<sockaddr*>(&a), &n);
    // Filled by the device thread without a lock; the test reads it only after join.
    std::vector<uint8_t> got;
    std::thread device([&] {
        int c = accept(ls, nullptr, nullptr);
        if (c < 0)
            return;
        uint8_t buf[256];
        // One recv may return part of the request. 28 bytes are enough for the checks below, whose
        // last field is the four-byte word at offset 24.
        while (got.size() < 28) {
            ssize_t r = recv(c, buf, sizeof buf, 0);
            if (r <= 0)
                break;
            got.insert(got.end(), buf, buf + r);
        }
        close(c);
    });

    FakeHost host;
    // Set before Start, so the session has no login to wait for and the first relayed status is
    // the open itself.
    host.logged = true;
    host.port = ntohs(a.sin_port);
    auto* p = new DevPreview(&host);
    void* h = p->Start(record(nullptr, false));
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(host.wait_relayed(ZTNetMsgPreviewOpenStreamFail));
    device.join();
    close(ls);
    ASSERT_GE(got.size(), 28u);
    uint16_t type;
    uint32_t channel, word;
    // The fields are copied out at fixed offsets, type at 4, channel at 16 and session word at 24,
    // since a cast pointer into the byte buffer might be misaligned.
    std::memcpy(&type, got.data() + 4, 2);
    std::memcpy(&channel, got.data() + 16, 4);
    std::memcpy(&word, got.data() + 24, 4);
    EXPECT_EQ(type, 71) << "the TCP stream open";
    EXPECT_EQ(channel, 3u);
    EXPECT_EQ(word, host.session_word);
    auto ids = host.ids();
    ASSERT_GE(ids.size(), 2u);
    EXPECT_EQ(ids[0], uint32_t(ZTNetMsgPreviewOpenStream));
    EXPECT_EQ(ids[1], uint32_t(ZTNetMsgPreviewOpenStreamFail));
    // Without reconnection the single pass ends by itself.
    for (int i = 0; i < 100 && !p->Finished(); ++i)
        std::this_thread::sleep_for(20ms);
    // The loop above allows 100 times 20 ms, two seconds, for the pass to end. Removing the
    // requester afterwards still returns true although the stream is already over.
    EXPECT_TRUE(p->Finished());
    EXPECT_TRUE(p->RemoveSubscriber(h));
    delete p;
}

TEST(SessionHost, HttpApiHostWithoutSessionClosesTheStream)
{
    // Over the HTTP API a host without a login cookie gives no stream key:
    // 204, and no retry loop without reconnection.
    FakeHost host;
    host.logged = true;
    host.private_protocol = false;
    host.port = closed_port();
    auto* p = new DevPreview(&host);
    void* h = p->Start(record(nullptr, false));
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(host.wait_relayed(ZTNetMsgPreviewStreamClosed));
    for (int i = 0; i < 100 && !p->Finished(); ++i)
        std::this_thread::sleep_for(20ms);
    EXPECT_TRUE(p->Finished());
    // The closed status stands alone: no open status comes before it, unlike the private-protocol
    // test above, and a second pass would add another entry.
    EXPECT_EQ(host.ids(), std::vector<uint32_t>{ZTNetMsgPreviewStreamClosed});
    EXPECT_TRUE(p->RemoveSubscriber(h));
    delete p;
}
