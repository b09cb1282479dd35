// The receiver of pushed event notifications: a small TCP server on a port
// of its own (10000..60000) that reads one HTTP request per connection and
// hands the raw text on. It answers nothing; the connection is closed once
// the request is handed on.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace boost { namespace asio { namespace ip { class tcp; } } }

class ZTAlarmSession : public std::enable_shared_from_this<ZTAlarmSession> {
public:
    using Handler = std::function<void(char* text, int32_t length)>;
    static constexpr std::size_t kBufferSize = 1048576;

    static std::shared_ptr<ZTAlarmSession> start_alarmSession();
    static void stop_alarmSession(std::shared_ptr<ZTAlarmSession>& receiver);
    ~ZTAlarmSession();

    // `name` is the device address: in log lines, and the only peer whose
    // requests are taken (a numeric address; others are dropped).
    void start_listen(Handler handler, const std::string& name);
    void accept_close();
    int32_t port() const;

    static int32_t GetAvailablePort();
    static void ClearPortFromVec(int32_t port);
    static int32_t GetRandPort(int32_t low, int32_t high);
    static std::vector<int32_t> reserved_ports();

private:
    struct Acceptor;
    struct Connection;
    ZTAlarmSession() = default;
    void async_accept();
    void accept_handler(std::shared_ptr<Acceptor> acc, std::shared_ptr<Connection> conn, const std::string& error);
    void start_read(std::shared_ptr<Connection> conn, std::size_t total);
    void recv_handler(std::shared_ptr<Connection> conn, std::size_t before, const std::string& error,
                      std::size_t count);
    bool peer_allowed(const std::string& peer) const;

    mutable std::mutex m_mutex; // port, acceptor, handler, name: the owner's thread vs the I/O thread
    int32_t m_port = 0;
    std::string m_name;
    std::shared_ptr<Acceptor> m_acceptor;
    Handler m_handler;
    bool m_closed = false;
    bool m_acceptPending = false;

    static std::vector<int32_t> m_vecPort;
    static std::mutex m_portLock;
};
