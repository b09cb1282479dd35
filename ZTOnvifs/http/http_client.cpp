#include "http/http_client.h"

#include "comm/onvif_util.h"
#include "http/http_auth.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace http_client {
namespace asio = boost::asio;
using tcp = asio::ip::tcp;

namespace {

std::string lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// A header's value by name, matched without case; false when absent.
bool header_value(const std::string& head, const char* name, std::string& value)
{
    std::string lh = lower(head), key = "\r\n" + lower(name) + ":";
    std::size_t p = lh.find(key);
    if (p == std::string::npos)
        return false;
    p += key.size();
    std::size_t e = head.find("\r\n", p);
    value = head.substr(p, e == std::string::npos ? std::string::npos : e - p);
    std::size_t a = value.find_first_not_of(" \t");
    value = a == std::string::npos ? std::string() : value.substr(a);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t'))
        value.pop_back();
    return true;
}

class reconnet;

class connetion : public std::enable_shared_from_this<connetion> {
public:
    connetion(const request_param& p, completion done, std::function<bool(const std::string&)> auth, unsigned timeout,
              std::string text)
        : m_param(p), m_done(std::move(done)), m_auth(std::move(auth)), m_timeout(timeout), m_text(std::move(text)),
          m_resolver(service().context()), m_timer(service().context()), m_socket(service().context())
    {
    }

    void start()
    {
        auto self = shared_from_this();
        m_timer.expires_after(std::chrono::microseconds(static_cast<long long>(m_timeout * 1e6 / zt_onvif::time_scale())));
        m_timer.async_wait([self](const boost::system::error_code& ec) {
            if (!ec)
                self->close();
        });
        m_resolver.async_resolve(m_param.host, std::to_string(m_param.port),
                                 [self](const boost::system::error_code& ec, tcp::resolver::results_type results) {
                                     if (self->m_closed)
                                         return;
                                     if (ec) {
                                         zt_onvif::log_print(zt::kLogWarning, "operator()resolve fail\n");
                                         return self->close();
                                     }
                                     self->connect(results);
                                 });
    }

private:
    void connect(const tcp::resolver::results_type& results)
    {
        auto self = shared_from_this();
        asio::async_connect(m_socket, results, [self](const boost::system::error_code& ec, const tcp::endpoint&) {
            if (self->m_closed)
                return;
            if (ec) {
                zt_onvif::log_print(zt::kLogWarning, "startconnet fail, error_code:%s\n", ec.message().c_str());
                return self->close();
            }
            asio::async_write(self->m_socket, asio::buffer(self->m_text),
                              [self](const boost::system::error_code& ec2, std::size_t) {
                                  if (self->m_closed)
                                      return;
                                  if (ec2) {
                                      zt_onvif::log_print(zt::kLogWarning, "startwrite fail, error_code:%s\n", ec2.message().c_str());
                                      return self->close();
                                  }
                                  self->read();
                              });
        });
    }

    void read()
    {
        auto self = shared_from_this();
        std::size_t want = sizeof m_buf;
        if (m_headerDone)
            want = m_missing > sizeof m_buf ? sizeof m_buf : m_missing;
        m_socket.async_read_some(asio::buffer(m_buf, want), [self](const boost::system::error_code& ec, std::size_t n) {
            if (self->m_closed)
                return;
            if (ec) {
                // The body must be whole: a cut answer writes nothing.
                if (ec != asio::error::eof)
                    zt_onvif::log_print(zt::kLogWarning, "readread fail, error_code:%s\n", ec.message().c_str());
                return self->close();
            }
            self->m_recv.insert(self->m_recv.end(), self->m_buf, self->m_buf + n);
            if (!self->m_headerDone) {
                int r = self->parse_header();
                if (r == 2)
                    return self->read();
                if (r == 0)
                    return self->close();
            } else {
                self->m_missing -= n;
            }
            if (self->m_missing == 0)
                return self->deliver();
            self->read();
        });
    }

    // 2 more header to read, 0 end without delivery, 1 body follows.
    int parse_header()
    {
        std::string text(m_recv.begin(), m_recv.end());
        std::size_t end = text.find("\r\n\r\n");
        if (end == std::string::npos)
            return m_recv.size() > 65536 ? 0 : 2;
        if (text.find("Login error") != std::string::npos) {
            m_auth = nullptr;
            return 0;
        }
        std::string head = text.substr(0, end + 2);
        int status = 0;
        if (head.compare(0, 5, "HTTP/") == 0) {
            std::size_t sp = head.find(' ');
            if (sp != std::string::npos)
                status = std::atoi(head.c_str() + sp + 1);
        }
        m_headerEnd = end + 4;
        if (status == 200) {
            std::string len;
            if (!header_value(head, "Content-Length", len) || len.empty() ||
                len.find_first_not_of("0123456789") != std::string::npos || len.size() > 9)
                return 0;
            std::size_t total = m_headerEnd + std::stoul(len);
            if (m_recv.size() > total)
                m_recv.resize(total);
            m_missing = total - m_recv.size();
            m_headerDone = true;
            return 1;
        }
        std::string challenge;
        if (status == 401 && header_value(head, "WWW-Authenticate", challenge) && m_auth) {
            if (!m_auth(challenge))
                m_done = nullptr;
            m_auth = nullptr;
        }
        return 0;
    }

    void deliver()
    {
        if (text_contains_login_error()) {
            close();
            return;
        }
        std::vector<char> body(m_recv.begin() + static_cast<long>(m_headerEnd), m_recv.end());
        completion done = std::move(m_done);
        m_done = nullptr;
        m_auth = nullptr;
        if (done)
            done(body);
        close();
    }

    bool text_contains_login_error() const
    {
        static const char key[] = "Login error";
        return std::search(m_recv.begin(), m_recv.end(), key, key + sizeof key - 1) != m_recv.end();
    }

    void close()
    {
        if (m_closed)
            return;
        m_closed = true;
        m_timer.cancel();
        boost::system::error_code ec;
        m_resolver.cancel();
        m_socket.close(ec);
        m_auth = nullptr;
    }

    request_param m_param;
    completion m_done;
    std::function<bool(const std::string&)> m_auth;
    unsigned m_timeout;
    std::string m_text;
    tcp::resolver m_resolver;
    asio::steady_timer m_timer;
    tcp::socket m_socket;
    std::vector<char> m_recv;
    std::size_t m_headerEnd = 0;
    std::size_t m_missing = 0;
    bool m_headerDone = false;
    char m_buf[4096];
    bool m_closed = false;
};

class reconnet : public std::enable_shared_from_this<reconnet> {
public:
    reconnet(const request_param& p, completion done, unsigned timeout)
        : m_param(p), m_done(std::move(done)), m_timeout(timeout)
    {
    }

    void send_request()
    {
        std::string text;
        text.reserve(512);
        text += "GET " + m_param.path + " HTTP/1.1\r\n";
        text += "Host: " + m_param.host + "\r\n";
        text += "Connection: keep-alive\r\n";
        if (!m_authorization.empty())
            text += "Authorization: " + m_authorization + "\r\n";
        text += "\r\n";
        auto self = shared_from_this();
        auto c = std::make_shared<connetion>(m_param, m_done,
                                             [self](const std::string& ch) { return self->auth_cb(ch); }, m_timeout,
                                             std::move(text));
        c->start();
    }

    bool auth_cb(const std::string& challenge)
    {
        if (m_retry > 0)
            return true;
        ++m_retry;
        if (challenge.empty())
            return false;
        if (challenge.find("Digest") != std::string::npos) {
            DetailsMap details;
            std::string value;
            if (!challenge2auth(challenge.c_str(), m_param.user.c_str(), m_param.password.c_str(), m_param.host.c_str(),
                                m_param.path.c_str(), "GET", value, details) ||
                value.size() > 1023)
                return true;
            m_authorization = value;
            send_request();
            return false;
        }
        if (challenge.find("Basic") != std::string::npos) {
            std::string account = m_param.user + ":" + m_param.password;
            if (account.size() > 63)
                return true;
            unsigned char out[128];
            CZTBase64::base64_bits_to_64(out, reinterpret_cast<const unsigned char*>(account.data()),
                                         static_cast<int>(account.size()));
            m_authorization = std::string("Basic ") + reinterpret_cast<char*>(out);
            send_request();
            return false;
        }
        // Another scheme: the download ends; nothing is written.
        return true;
    }

private:
    request_param m_param;
    completion m_done;
    unsigned m_timeout;
    std::string m_authorization;
    int m_retry = 0;
};

} // namespace

void request::start(const request_param& param, completion done, unsigned timeout_s)
{
    service().post([param, done, timeout_s] {
        auto r = std::make_shared<reconnet>(param, done, timeout_s);
        r->send_request();
    });
}

} // namespace http_client
