// The notification receiver on loopback: ports, segments, the length
// header in any case, oversized requests, other senders, closing.
#include "comm/hl/hl.h"
#include "event/ZTAlarmSession.h"
#include "ZTOnvif.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Got {
    std::mutex m;
    std::vector<std::string> texts;
    size_t size()
    {
        std::lock_guard<std::mutex> l(m);
        return texts.size();
    }
};

bool wait_until(const std::function<bool()>& c, int ms = 20000)
{
    for (int i = 0; i < ms / 10 && !c(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return c();
}

// Connects from `source` to the receiver, sends the pieces 50 ms apart.
int send_from(const char* source, int port, const std::vector<std::string>& pieces, bool keep = false)
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in src{};
    src.sin_family = AF_INET;
    ::inet_pton(AF_INET, source, &src.sin_addr);
    ::bind(fd, reinterpret_cast<sockaddr*>(&src), sizeof src);
    sockaddr_in dst{};
    dst.sin_family = AF_INET;
    dst.sin_port = htons(static_cast<uint16_t>(port));
    ::inet_pton(AF_INET, "127.0.0.1", &dst.sin_addr);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&dst), sizeof dst) != 0) {
        ::close(fd);
        return -1;
    }
    for (const auto& p : pieces) {
        size_t off = 0;
        while (off < p.size()) {
            ssize_t n = ::send(fd, p.data() + off, p.size() - off, MSG_NOSIGNAL);
            if (n <= 0)
                break;
            off += static_cast<size_t>(n);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!keep) {
        ::close(fd);
        return 0;
    }
    return fd;
}

std::string request(const std::string& body, const char* header = "Content-Length")
{
    return "POST /onvif_notify_server HTTP/1.1\r\nHost: x\r\n" + std::string(header) + ": " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

class Receiver : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ZTOnvifInit(); }
    static void TearDownTestSuite() { ZTOnvifRelease(); }
    void SetUp() override
    {
        rx = ZTAlarmSession::start_alarmSession();
        rx->start_listen(
            [this](char* text, int32_t length) {
                std::lock_guard<std::mutex> l(got.m);
                got.texts.emplace_back(text, static_cast<size_t>(length));
            },
            "127.0.0.1");
        port = rx->port();
    }
    void TearDown() override { ZTAlarmSession::stop_alarmSession(rx); }
    std::shared_ptr<ZTAlarmSession> rx;
    Got got;
    int port = 0;
};

} // namespace

TEST_F(Receiver, PortsAreOwnAndFreed)
{
    ASSERT_GE(port, 10000);
    ASSERT_LE(port, 60000);
    auto other = ZTAlarmSession::start_alarmSession();
    other->start_listen([](char*, int32_t) {}, "127.0.0.1");
    int second = other->port();
    EXPECT_NE(second, port);
    auto reserved = ZTAlarmSession::reserved_ports();
    EXPECT_EQ(std::count(reserved.begin(), reserved.end(), second), 1);
    ZTAlarmSession::stop_alarmSession(other);
    reserved = ZTAlarmSession::reserved_ports();
    EXPECT_EQ(std::count(reserved.begin(), reserved.end(), second), 0) << "a closed receiver keeps its port";
    for (int i = 0; i < 200; ++i) {
        int p = ZTAlarmSession::GetRandPort(10000, 60000);
        ASSERT_TRUE(p >= 10000 && p <= 60000) << p;
    }
}

TEST_F(Receiver, WholeRequestsOnly)
{
    std::string body = "<?xml version=\"1.0\"?><Notify>" + std::string(3000, 'x') + "</Notify>";
    std::string req = request(body);
    // Header, then the body in three pieces; the first cut inside the length's line.
    size_t cut = req.find("Content-Length: ") + 17;
    ASSERT_EQ(send_from("127.0.0.1", port, {req.substr(0, cut), req.substr(cut, 200), req.substr(cut + 200, 1500),
                                            req.substr(cut + 1700)}),
              0);
    ASSERT_TRUE(wait_until([&] { return got.size() == 1; }));
    EXPECT_EQ(got.texts[0], req);
    // The length header in lower and upper case is a length header too.
    send_from("127.0.0.1", port, {request(body, "content-length")});
    send_from("127.0.0.1", port, {request(body, "CONTENT-LENGTH")});
    ASSERT_TRUE(wait_until([&] { return got.size() == 3; }));
    EXPECT_EQ(got.texts[1], request(body, "content-length"));
    // Without a length nothing is handed on.
    send_from("127.0.0.1", port, {"POST / HTTP/1.1\r\nHost: x\r\n\r\n" + body});
    // An announced length of 100 KiB or more: what came with the header.
    std::string big = "POST / HTTP/1.1\r\nContent-Length: 102400\r\n\r\n<?xml?>part";
    send_from("127.0.0.1", port, {big, std::string(5000, 'y')});
    ASSERT_TRUE(wait_until([&] { return got.size() == 4; }));
    // The second piece can arrive with the first on a loaded machine: then
    // it came with the header too.
    const std::string& handed = got.texts[3];
    EXPECT_EQ(handed.substr(0, big.size()), big);
    EXPECT_EQ(handed.find_first_not_of('y', big.size()), std::string::npos) << "only the body's bytes follow";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(got.size(), 4u);
}

TEST_F(Receiver, OversizedAndForeignRequestsDropped)
{
    // 1 MiB or more before the request is whole: dropped without a call, even
    // when the length header comes after it.
    std::string head = "POST / HTTP/1.1\r\nX-Pad: " + std::string(ZTAlarmSession::kBufferSize - 40, 'z');
    send_from("127.0.0.1", port, {head, "\r\nContent-Length: 5\r\n\r\nabcde"});
    // Another sender than the device.
    send_from("127.0.0.3", port, {request("<?xml?><x/>")});
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(got.size(), 0u);
    send_from("127.0.0.1", port, {request("<?xml?><x/>")});
    EXPECT_TRUE(wait_until([&] { return got.size() == 1; }));
}

TEST_F(Receiver, NoReplyAndNothingAfterClose)
{
    int fd = send_from("127.0.0.1", port, {request("<?xml?><x/>")}, true);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(wait_until([&] { return got.size() == 1; }));
    timeval tv{15, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    char b[16];
    EXPECT_EQ(::recv(fd, b, sizeof b, 0), 0) << "the receiver answered or left the connection open";
    ::close(fd);
    // A request half sent when the receiver closes never reaches the handler.
    std::string req = request("<?xml?><y/>");
    int half = send_from("127.0.0.1", port, {req.substr(0, 30)}, true);
    ASSERT_GE(half, 0);
    rx->accept_close();
    ::send(half, req.data() + 30, req.size() - 30, MSG_NOSIGNAL);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ::close(half);
    EXPECT_EQ(got.size(), 1u);
    EXPECT_EQ(rx->port(), 0);
}
