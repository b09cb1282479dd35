#include "event/ZTAlarmSession.h"

#include "comm/hl/hl.h"
#include "comm/onvif_util.h"

#include <boost/asio.hpp>

#include <algorithm>
#include <cstdlib>
#include <cstring>

using boost::asio::ip::tcp;
using zt_onvif::log_write;

std::vector<int32_t> ZTAlarmSession::m_vecPort;
std::mutex ZTAlarmSession::m_portLock;

struct ZTAlarmSession::Acceptor {
    explicit Acceptor(boost::asio::io_context& io) : acceptor(io) {}
    tcp::acceptor acceptor;
};

struct ZTAlarmSession::Connection {
    explicit Connection(boost::asio::io_context& io) : socket(io) {}
    tcp::socket socket;
    std::shared_ptr<std::vector<char>> buffer;
    std::string peer;
};

std::shared_ptr<ZTAlarmSession> ZTAlarmSession::start_alarmSession()
{
    return std::shared_ptr<ZTAlarmSession>(new ZTAlarmSession);
}

void ZTAlarmSession::stop_alarmSession(std::shared_ptr<ZTAlarmSession>& receiver)
{
    if (receiver)
        receiver->accept_close();
    receiver.reset();
}

ZTAlarmSession::~ZTAlarmSession()
{
    if (m_port != 0)
        ClearPortFromVec(m_port);
}

int32_t ZTAlarmSession::port() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_port;
}

int32_t ZTAlarmSession::GetRandPort(int32_t low, int32_t high)
{
    long sum = static_cast<long>(std::rand()) + static_cast<long>(std::rand());
    return low + static_cast<int32_t>(sum % (high - low + 1));
}

int32_t ZTAlarmSession::GetAvailablePort()
{
    std::lock_guard<std::mutex> lock(m_portLock);
    for (;;) {
        int32_t port = GetRandPort(10000, 60000);
        if (std::find(m_vecPort.begin(), m_vecPort.end(), port) == m_vecPort.end()) {
            m_vecPort.push_back(port);
            return port;
        }
    }
}

void ZTAlarmSession::ClearPortFromVec(int32_t port)
{
    if (port == 0)
        return;
    std::lock_guard<std::mutex> lock(m_portLock);
    auto it = std::find(m_vecPort.begin(), m_vecPort.end(), port);
    if (it != m_vecPort.end())
        m_vecPort.erase(it);
}

std::vector<int32_t> ZTAlarmSession::reserved_ports()
{
    std::lock_guard<std::mutex> lock(m_portLock);
    return m_vecPort;
}

void ZTAlarmSession::start_listen(Handler handler, const std::string& name)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_handler = std::move(handler);
        m_name = name;
        m_closed = false;
    }
    // Accepts are started and completed on the I/O thread only.
    auto self = shared_from_this();
    hl::run_and_wait(hl::main_service(), [self] {
        bool pending;
        {
            std::lock_guard<std::mutex> lock(self->m_mutex);
            pending = self->m_acceptor && self->m_acceptPending;
        }
        if (!pending)
            self->async_accept();
    });
}

void ZTAlarmSession::accept_close()
{
    std::shared_ptr<Acceptor> acceptor;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_port != 0) {
            ClearPortFromVec(m_port);
            m_port = 0;
        }
        if (m_acceptor) {
            m_closed = true;
            acceptor = std::move(m_acceptor);
        }
        // The handler holds its owner: dropping it breaks the cycle.
        m_handler = nullptr;
    }
    if (acceptor) {
        // Closed on the I/O thread, which owns the acceptor's pending accept.
        hl::run_and_wait(hl::main_service(), [acceptor] {
            boost::system::error_code ec;
            acceptor->acceptor.close(ec);
        });
    }
}

void ZTAlarmSession::async_accept()
{
    auto& io = hl::main_service().context();
    // A random port can be taken by another program's socket: a busy
    // computer needs more than a few tries before one is free.
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::unique_lock<std::mutex> lock(m_mutex);
        boost::system::error_code ec;
        if (!m_acceptor) {
            m_port = GetAvailablePort();
            log_write("ZTOnvifLog", "AlarmStatus", "dev(%s) start async_accept init port=%d \n", m_name.c_str(),
                      m_port);
            auto acc = std::make_shared<Acceptor>(io);
            tcp::endpoint ep(tcp::v4(), static_cast<unsigned short>(m_port));
            acc->acceptor.open(ep.protocol(), ec);
            if (!ec)
                acc->acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
            if (!ec)
                acc->acceptor.bind(ep, ec);
            if (!ec)
                acc->acceptor.listen(boost::asio::socket_base::max_listen_connections, ec);
            if (!ec)
                m_acceptor = acc;
        }
        if (!ec && m_acceptor) {
            auto conn = std::make_shared<Connection>(io);
            auto self = shared_from_this();
            auto acc = m_acceptor;
            m_acceptPending = true;
            acc->acceptor.async_accept(conn->socket, [self, conn, acc](const boost::system::error_code& e) {
                self->accept_handler(acc, conn, e ? e.message() : std::string());
            });
            return;
        }
        log_write("ZTOnvifLog", "AlarmStatus", "dev(%s) start async_accept errno port=%d \n", m_name.c_str(), m_port);
        // Frees the port and the acceptor; the handler stays for the next try.
        ClearPortFromVec(m_port);
        m_port = 0;
        if (m_acceptor) {
            boost::system::error_code ignored;
            m_acceptor->acceptor.close(ignored);
            m_acceptor.reset();
        }
    }
}

bool ZTAlarmSession::peer_allowed(const std::string& peer) const
{
    boost::system::error_code ec1, ec2;
    auto device = boost::asio::ip::make_address(m_name, ec1);
    auto from = boost::asio::ip::make_address(peer, ec2);
    if (ec1 || ec2)
        return false;
    if (from.is_v6() && from.to_v6().is_v4_mapped())
        from = boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, from.to_v6());
    return from == device;
}

void ZTAlarmSession::accept_handler(std::shared_ptr<Acceptor> acc, std::shared_ptr<Connection> conn,
                                    const std::string& error)
{
    std::string name;
    bool closed;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        name = m_name;
        // An accept of an acceptor closed meanwhile belongs to no listening.
        closed = m_closed || acc != m_acceptor;
        if (acc == m_acceptor)
            m_acceptPending = false;
        if (!error.empty())
            log_write("ZTOnvifLog", "AlarmStatus", "dev(%s) accept_handler port=%d m_bclose=%d  err=%s\n",
                      name.c_str(), m_port, closed ? 1 : 0, error.c_str());
    }
    if (closed)
        return;
    if (error.empty()) {
        boost::system::error_code ec;
        auto remote = conn->socket.remote_endpoint(ec);
        conn->peer = ec ? std::string() : remote.address().to_string();
        // Only the subscribed device may raise or clear its alarms.
        if (!peer_allowed(conn->peer)) {
            log_write("ZTOnvifLog", "AlarmStatus", "dev(%s) notification from %s dropped\n", name.c_str(),
                      conn->peer.c_str());
        } else {
            conn->buffer = std::make_shared<std::vector<char>>(kBufferSize, '\0');
            start_read(conn, 0);
        }
    }
    async_accept();
}

void ZTAlarmSession::start_read(std::shared_ptr<Connection> conn, std::size_t total)
{
    auto self = shared_from_this();
    conn->socket.async_read_some(
        boost::asio::buffer(conn->buffer->data() + total, kBufferSize - total),
        [self, conn, total](const boost::system::error_code& e, std::size_t n) {
            self->recv_handler(conn, total, e ? e.message() : std::string(), n);
        });
}

namespace {
// "Content-Length" in any case: HTTP header names are not case-sensitive.
const char* find_length_header(const char* text, std::size_t size)
{
    static const char key[] = "content-length";
    const std::size_t k = sizeof key - 1;
    for (std::size_t i = 0; i + k <= size; ++i) {
        std::size_t j = 0;
        while (j < k && std::tolower(static_cast<unsigned char>(text[i + j])) == key[j])
            ++j;
        if (j == k)
            return text + i;
    }
    return nullptr;
}
} // namespace

void ZTAlarmSession::recv_handler(std::shared_ptr<Connection> conn, std::size_t before, const std::string& error,
                                  std::size_t count)
{
    std::string name;
    int32_t port;
    Handler handler;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_closed)
            return;
        name = m_name;
        port = m_port;
        handler = m_handler;
    }
    if (!error.empty()) {
        log_write("ZTOnvifLog", "AlarmStatus", "dev(%s) 3333 recv_handler port=%d size=%d err=%s\n", name.c_str(),
                  port, static_cast<int>(before), error.c_str());
        return;
    }
    std::size_t total = before + count;
    if (total >= kBufferSize)
        return;
    char* text = conn->buffer->data();
    const char* header = find_length_header(text, total);
    if (!header) {
        log_write("ZTOnvifLog", "AlarmStatus", "dev(%s) 1111 recv_handler port=%d size=%d err=%s\n", name.c_str(),
                  port, static_cast<int>(total), error.c_str());
        start_read(conn, total);
        return;
    }
    // The value: after the name, the colon and one blank, up to CR LF, at
    // most 10 characters.
    const char* value = header + 16;
    const char* end = text + total;
    bool complete = false;
    long length = 0;
    const char* crlf = nullptr;
    for (const char* p = value; p < end && p < value + 10; ++p)
        if (p + 1 < end && p[0] == '\r' && p[1] == '\n') {
            crlf = p;
            break;
        }
    // A segment that ends inside the length's line: wait for the rest.
    bool cut = !crlf && value + 11 > end;
    if (cut) {
        complete = false;
    } else if (!crlf) {
        complete = true;
    } else {
        length = std::strtol(std::string(value, crlf).c_str(), nullptr, 10);
        if (length < 0)
            length = 0;
        const char* head_end = std::strstr(text, "\r\n\r\n");
        if (length >= 102400)
            complete = true;
        else if (head_end && total >= static_cast<std::size_t>(head_end + 4 - text) + static_cast<std::size_t>(length))
            complete = true;
    }
    if (!complete) {
        log_write("ZTOnvifLog", "AlarmStatus", "dev(%s) 0000 recv_handler port=%d size=%d err=%s\n", name.c_str(),
                  port, static_cast<int>(total), error.c_str());
        start_read(conn, total);
        return;
    }
    log_write("ZTOnvifLog", "AlarmStatus", "dev(%s) 2222 recv_handler port=%d size=%d err=%s\n", name.c_str(), port,
              static_cast<int>(total), error.c_str());
    if (handler)
        handler(text, static_cast<int32_t>(total));
}
