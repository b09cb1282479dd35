#include "tcp_client.h"
#include "io_service_pool.h"
#include "zt_assert.h"
#include "zt_net_log.h"
#include "zt_time_scale.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>

#include <unistd.h>

#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <limits>

namespace zt {

namespace {
// Byte count of a start_session or handle_send call that does not come
// from a completed read or write.
constexpr std::size_t kMarker = std::numeric_limits<std::size_t>::max();
} // namespace

struct tcp_client::stop_event {
    std::condition_variable cv;
    bool set = false;
};

tcp_client::tcp_client(int client_kind)
    : client_kind_(client_kind),
      service_(io_service_pool::instance(io_service_pool::default_size()).zt_io_context_pool_next()),
      resolver_(service_->context()),
      socket_(service_->context()),
      deadline_(service_->context()),
      supervision_(service_->context())
{
}

tcp_client::~tcp_client() { log(ZT_LOG_INFO, "<~tcp_client>\n"); }

void tcp_client::log(int level, const char* fmt, ...)
{
    if (!zt_net_log_enabled(client_kind_))
        return;
    char line[512];
    int n = std::snprintf(line, sizeof line, "[%s ch:%d this:%p] ", log_tag_.c_str(), channel_,
                          static_cast<void*>(this));
    if (n < 0)
        return;
    if (n < static_cast<int>(sizeof line)) {
        va_list ap;
        va_start(ap, fmt);
        std::vsnprintf(line + n, sizeof line - n, fmt, ap);
        va_end(ap);
    }
    zt_net_log(level, client_kind_, "%s", line);
}

template <class F>
void tcp_client::guarded(const char* where, F&& f)
{
    try {
        f();
    } catch (const std::exception& e) {
        log(ZT_LOG_ERR, "<%s> exception: %s\n", where, e.what());
        session_state_ = kFinished;
        stop_in_loop("exception in handler");
    } catch (...) {
        log(ZT_LOG_ERR, "<%s> exception\n", where);
        session_state_ = kFinished;
        stop_in_loop("exception in handler");
    }
}

void tcp_client::set_params(const std::string& host, const std::string& log_tag, int port,
                            int channel, bool auto_reconnect)
{
    host_ = host;
    log_tag_ = log_tag.empty() ? host : log_tag;
    port_ = port;
    channel_ = channel;
    auto_reconnect_ = auto_reconnect;
}

void tcp_client::start()
{
    log(ZT_LOG_INFO, "<start>\n");
    auto self = shared_from_this();
    boost::asio::dispatch(service_->context(), [self] { self->guarded("start", [&] { self->start_in_loop(); }); });
}

void tcp_client::stop(const char* reason)
{
    log(ZT_LOG_INFO, "<stop_async> begin, msg:%s\n", reason ? reason : "null");
    caller_stop_ = true;
    stopped_ = true;
    auto self = shared_from_this();
    boost::asio::dispatch(service_->context(), [self] { self->stop_in_loop(nullptr); });
}

void tcp_client::stop_sync(const char* reason)
{
    // The stop would wait for the very thread that has to run it.
    ZT_ASSERT(!service_->running_in_this_thread());
    stop_event event;
    log(ZT_LOG_INFO, "<stop_sync> begin, msg:%s\n", reason ? reason : "null");
    caller_stop_ = true;
    stopped_ = true;
    auto self = shared_from_this();
    boost::asio::post(service_->context(), [self, &event] {
        {
            std::lock_guard<std::mutex> lock(self->mutex_);
            self->stop_event_ = &event;
        }
        self->stop_in_loop(nullptr);
    });
    std::unique_lock<std::mutex> lock(mutex_);
    event.cv.wait(lock, [&] { return event.set; });
    log(ZT_LOG_INFO, "<stop_sync> end\n");
    stop_event_ = nullptr;
}

void tcp_client::start_in_loop()
{
    closed_reported_ = false;
    deadline_.expires_after(scaled(std::chrono::seconds(resolve_timeout_)));
    deadline_pending_ = true;
    auto self = shared_from_this();
    deadline_.async_wait([self](const error_code& ec) {
        self->guarded("async_timer", [&] { self->handle_async_timer(ec); });
    });
    resolve();
}

void tcp_client::resolve()
{
    connecting_ = true;
    handle_connect_status(kStatusResolving);
    auto self = shared_from_this();
    resolver_.async_resolve(host_, std::to_string(port_),
                            [self](const error_code& ec, const boost::asio::ip::tcp::resolver::results_type& r) {
                                self->guarded("resolve", [&] { self->handle_resolve(ec, r); });
                            });
}

void tcp_client::handle_resolve(const error_code& ec,
                                const boost::asio::ip::tcp::resolver::results_type& results)
{
    connecting_ = false;
    if (stopped_) {
        stop_in_loop(nullptr);
        return;
    }
    if (ec) {
        stop_with_error(&ec, "resolve error");
        return;
    }
    connecting_ = true;
    deadline_.expires_after(scaled(std::chrono::seconds(connect_timeout_)));
    // Changing the expiry cancelled the waiting handler, which waits again
    // with the new expiry.
    handle_connect_status(kStatusConnecting);
    auto self = shared_from_this();
    boost::asio::async_connect(socket_, results,
                               [self](const error_code& ec, const boost::asio::ip::tcp::endpoint&) {
                                   self->guarded("connect", [&] { self->start_session(ec, kMarker); });
                               });
}

void tcp_client::handle_async_timer(const error_code& ec)
{
    deadline_pending_ = false;
    if (stopped_) {
        stop_in_loop("async_timer stopped");
        return;
    }
    if (deadline_.expiry() <= boost::asio::steady_timer::clock_type::now()) {
        stop_in_loop("handle_async_timer time_out");
        return;
    }
    deadline_pending_ = true;
    auto self = shared_from_this();
    deadline_.async_wait([self](const error_code& e) {
        self->guarded("async_timer", [&] { self->handle_async_timer(e); });
    });
}

void tcp_client::start_session(const error_code& ec, std::size_t n)
{
    if (n == kMarker) {
        connecting_ = false;
        deadline_.expires_at(boost::asio::steady_timer::time_point::max());
        // Reads are taken only when the socket is readable and must never
        // block the io thread. The socket is registered again, for reading:
        // its first registration also watches for writability since the
        // connect, and waiting for bytes would then wake the thread at once
        // for a socket that can be written.
        if (!ec) {
            error_code failed;
            const auto protocol = socket_.local_endpoint(failed).protocol();
            const int fd = failed ? -1 : socket_.release(failed);
            if (fd >= 0 && !failed)
                socket_.assign(protocol, fd, failed);
            if (!failed)
                socket_.non_blocking(true, failed);
            if (failed) {
                if (fd >= 0 && !socket_.is_open())
                    ::close(fd);
                session_state_ = kFinished;
                stop_with_error(&failed, "start session error");
                return;
            }
        }
    }
    reading_ = false;
    if (n == kMarker)
        recv_elapsed_ = 0;
    if (ec) {
        session_state_ = kFinished;
        stop_with_error(&ec, "start session error");
        return;
    }
    if (session_state_ == kFinished) {
        stop_in_loop(nullptr);
        return;
    }
    if (stopped_ || !socket_.is_open()) {
        session_state_ = kFinished;
        stop_in_loop(nullptr);
        return;
    }

    if (session_state_ == kOpening) {
        handle_connect_status(kStatusConnected);
        buffer hello;
        if (packer(hello) != NET_SUCCESS) {
            session_state_ = kFinished;
            stop_in_loop("packer error");
            return;
        }
        // From here on packets belong to this connection's session.
        session_open_ = true;
        if (hello.readable())
            send(std::move(hello));
        wait_supervision();
    } else {
        // Every byte is life: a large picture on a slow link takes as long
        // as its bytes keep coming, and the receive check counts from the
        // last one. The heartbeat replies queue behind it.
        unanswered_ = 0;
        recv_elapsed_ = 0;
        recv_.update_write_index(n);
        if (unpacker(recv_) != NET_SUCCESS) {
            session_state_ = kFinished;
            stop_in_loop("unpacker error");
            return;
        }
    }

    // Read.
    if (stopped_ || !socket_.is_open()) {
        session_state_ = kFinished;
        stop_in_loop(nullptr);
        return;
    }
    if (recv_.writable() <= kRecvLowWater && recv_.reserve(kRecvChunk) != 0) {
        session_state_ = kFinished;
        stop_in_loop("resize recv buffer error");
        return;
    }
    reading_ = true;
    session_state_ = kReading;
    wait_readable(shared_from_this());
}

// Waits for bytes, then takes them with one recv. An async_read_some would
// first try a recv of its own, which on a paced stream finds nothing: one
// empty system call per packet.
void tcp_client::wait_readable(std::shared_ptr<tcp_client> self)
{
    socket_.async_wait(boost::asio::ip::tcp::socket::wait_read, [self = std::move(self)](const error_code& e) mutable {
        tcp_client* c = self.get();
        c->guarded("read", [&] { c->read_ready(e, self); });
    });
}

// self: the handler's own reference, handed on to the next wait.
void tcp_client::read_ready(const error_code& ec, std::shared_ptr<tcp_client>& self)
{
    if (ec) {
        start_session(ec, 0);
        return;
    }
    error_code e;
    const std::size_t got = socket_.read_some(boost::asio::buffer(recv_.write_ptr(), recv_.writable()), e);
    if (e == boost::asio::error::would_block || e == boost::asio::error::try_again) {
        wait_readable(std::move(self)); // woken without bytes
        return;
    }
    start_session(e, got);
}

void tcp_client::wait_supervision()
{
    // The tick counts in seconds of 2; ZT_TIME_SCALE shortens it for tests.
    supervision_.expires_after(scaled(std::chrono::seconds(2)));
    supervision_pending_ = true;
    auto self = shared_from_this();
    supervision_.async_wait([self](const error_code& ec) {
        self->guarded("read_write_timer", [&] { self->handle_read_write_timer(ec); });
    });
}

void tcp_client::handle_read_write_timer(const error_code& ec)
{
    supervision_pending_ = false;
    if (stopped_) {
        stop_in_loop("read_write_timer stopped");
        return;
    }
    if (boost::asio::steady_timer::clock_type::now() < supervision_.expiry()) {
        supervision_pending_ = true;
        auto self = shared_from_this();
        supervision_.async_wait([self](const error_code& e) {
            self->guarded("read_write_timer", [&] { self->handle_read_write_timer(e); });
        });
        return;
    }
    if (reading_)
        recv_elapsed_ += 2;
    if (writing_)
        send_elapsed_ += 2;
    if (heartbeat_on_)
        heartbeat_elapsed_ += 2;
    if (recv_elapsed_ > recv_timeout_) {
        recv_elapsed_ = 0;
        // Before the first heartbeat the device has not opened the stream:
        // its silence is not excused by heartbeats in flight.
        if (!reading_ || !tolerate_silence_ || unanswered_ > 2 || !keepalive_started_) {
            stop_in_loop("read timer time out");
            return;
        }
        if (unanswered_ == 2)
            log(ZT_LOG_WARN, "<handle_read_deadline_timer>, recevie timeout:%d\n", 2);
    }
    if (send_elapsed_ > send_timeout_) {
        send_elapsed_ = 0;
        stop_in_loop("write timer time out");
        return;
    }
    if (heartbeat_elapsed_ > heartbeat_interval_) {
        heartbeat_elapsed_ = 0;
        if (send_queue_.empty()) {
            buffer beat;
            if (heat_beat_packer(beat) != NET_SUCCESS) {
                stop_in_loop("heat_beat timer packer error");
                return;
            }
            if (beat.readable()) {
                keepalive_started_ = true;
                send(std::move(beat));
            }
        }
    }
    wait_supervision();
}

void tcp_client::send(buffer packet)
{
    // Outside an open session (resolving, connecting, stopping, waiting to
    // reconnect) a packet belongs to no connection: written now it would go
    // out ahead of the next hello, so it is dropped.
    if (!session_open_ || stopped_) {
        log(ZT_LOG_WARN, "<send> dropped %zu bytes, no open session\n", packet.readable());
        return;
    }
    send_queue_.push_back(std::move(packet));
    if (!writing_)
        handle_send(error_code(), kMarker);
}

void tcp_client::handle_send(const error_code& ec, std::size_t n)
{
    writing_ = false;
    send_elapsed_ = 0;
    if (ec || stopped_ || !socket_.is_open()) {
        stop_with_error(ec ? &ec : nullptr, "send error");
        return;
    }
    ZT_ASSERT(!send_queue_.empty());
    if (n != kMarker) {
        const bool expects_reply = send_queue_.front().expects_reply;
        send_queue_.pop_front();
        if (expects_reply)
            ++unanswered_;
        if (send_queue_.empty())
            return;
    }
    writing_ = true;
    buffer& head = send_queue_.front();
    auto self = shared_from_this();
    boost::asio::async_write(socket_, boost::asio::buffer(head.read_ptr(), head.readable()),
                             [self](const error_code& e, std::size_t written) {
                                 self->guarded("send", [&] { self->handle_send(e, written); });
                             });
}

void tcp_client::stop_with_error(const error_code* ec, const char* reason)
{
    char message[256];
    std::string text = ec ? ec->message() : std::string("null");
    int n = std::snprintf(message, sizeof message, "%s<--->%s", text.c_str(), reason);
    stop_in_loop(n > 0 ? message : nullptr);
}

void tcp_client::stop_in_loop(const char* message)
{
    if (message)
        log(ZT_LOG_INFO, "<stop_in_loop>, message:%s\n", message);
    stopped_ = true;
    session_open_ = false;
    if (socket_.is_open()) {
        error_code ignored;
        socket_.shutdown(boost::asio::ip::tcp::socket::shutdown_both, ignored);
        socket_.close(ignored);
    }

    if (deadline_pending_)
        deadline_.cancel();
    if (supervision_pending_)
        supervision_.cancel();
    // A lookup cannot be interrupted; its completion finishes the stop.
    if (connecting_)
        resolver_.cancel();

    if (connecting_ || reading_ || writing_ || deadline_pending_ || supervision_pending_)
        return; // the last outstanding operation comes back here

    if (!closed_reported_) {
        closed_reported_ = true;
        handle_connect_status(kStatusClosed);
    }
    reset_connection_state();
    reset();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        log(ZT_LOG_INFO, "<stop_in_loop>, e_:%p,m_:%p\n", static_cast<void*>(stop_event_),
            static_cast<void*>(&mutex_));
        if (stop_event_) {
            stop_event_->set = true;
            stop_event_->cv.notify_all();
        } else if (caller_stop_) {
            log(ZT_LOG_INFO, "<stop_async> end\n");
        }
    }
    if (!caller_stop_ && auto_reconnect_) {
        deadline_.expires_after(scaled(std::chrono::seconds(reconnect_delay_)));
        deadline_pending_ = true;
        auto self = shared_from_this();
        deadline_.async_wait([self](const error_code& ec) {
            self->guarded("reconnect", [&] { self->handle_reconnect(ec); });
        });
    }
}

void tcp_client::reset_connection_state()
{
    stopped_ = caller_stop_.load();
    unanswered_ = 0;
    keepalive_started_ = false;
    recv_elapsed_ = send_elapsed_ = heartbeat_elapsed_ = 0;
    recv_.clear();
    recv_.reserve(kRecvChunk);
    // Packets queued for the old connection (open requests, flow control)
    // belong to its session; the new connection must begin with its hello.
    send_queue_.clear();
    session_open_ = false;
    session_state_ = kOpening;
}

void tcp_client::handle_reconnect(const error_code& ec)
{
    deadline_pending_ = false;
    if (stopped_) {
        stop_in_loop("reconnect timer stopped");
        return;
    }
    if (boost::asio::steady_timer::clock_type::now() < deadline_.expiry()) {
        stop_in_loop("handle_reconnect canceled");
        return;
    }
    log(ZT_LOG_INFO, "<handle_reconnect>\n");
    start_in_loop();
}

} // namespace zt
