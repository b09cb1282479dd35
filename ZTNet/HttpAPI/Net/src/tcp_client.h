// One TCP connection of the stream protocol to a device's media port.
//
// All work runs on the io thread of the service the client takes at
// construction: resolve and connect under a deadline, one opening packet,
// continuous reads into a buffer the unpacker drains, a queue of packets
// written one at a time, a 2-second supervision tick (time-outs and
// heartbeats), and reconnection after a fixed delay. The packet format is
// the subclass's business. Always owned through a shared_ptr; every
// pending operation holds one.
//
// Internal header: includes Boost.Asio.
#pragma once

#include "buffer.h"
#include "message_head.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

namespace zt {

class io_service;

class base_client {
public:
    virtual ~base_client() = default;
};

class tcp_client : public base_client, public std::enable_shared_from_this<tcp_client> {
public:
    explicit tcp_client(int client_kind);
    ~tcp_client() override;

    virtual void start();
    virtual void stop(const char* reason);
    // Blocks until the connection has fully stopped. Never from the io thread.
    void stop_sync(const char* reason);

    void set_params(const std::string& host, const std::string& log_tag, int port, int channel,
                    bool auto_reconnect);
    // io thread only.
    void send(buffer packet);

    virtual net_error_code send_data(buffer payload) = 0;

    io_service* service() const { return service_; }
    int client_kind() const { return client_kind_; }
    int channel() const { return channel_; }

    // Status kinds passed to handle_connect_status by the connection.
    enum { kStatusResolving = 1, kStatusConnecting = 2, kStatusConnected = 3, kStatusClosed = 4 };

protected:
    // The receive buffer grows by kRecvChunk whenever its free space is
    // kRecvLowWater or less before a read.
    static constexpr std::size_t kRecvChunk = 0x20000;
    static constexpr std::size_t kRecvLowWater = 65535;

    virtual net_error_code packer(buffer& out) = 0;
    virtual net_error_code unpacker(buffer& in) = 0;
    virtual net_error_code heat_beat_packer(buffer& out) = 0;
    virtual void handle_connect_status(int kind) = 0;
    virtual void reset() = 0;

    // A line through zt_net_log, prefixed with the tag, channel and address.
    void log(int level, const char* fmt, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 3, 4)))
#endif
        ;

    int client_kind_;
    std::atomic<bool> auto_reconnect_{false};

private:
    using error_code = boost::system::error_code;
    enum { kOpening = 0, kReading = 1, kFinished = -1 };

    void start_in_loop();
    void resolve();
    void handle_resolve(const error_code& ec, const boost::asio::ip::tcp::resolver::results_type& results);
    void handle_async_timer(const error_code& ec);
    void start_session(const error_code& ec, std::size_t n);
    void wait_readable(std::shared_ptr<tcp_client> self);
    void read_ready(const error_code& ec, std::shared_ptr<tcp_client>& self);
    void handle_read_write_timer(const error_code& ec);
    void handle_send(const error_code& ec, std::size_t n);
    void handle_reconnect(const error_code& ec);
    void stop_with_error(const error_code* ec, const char* reason);
    void stop_in_loop(const char* message);
    void reset_connection_state();
    void wait_supervision();

    // Runs a step of this client; whatever it throws ends this connection
    // with a logged reason instead of the process.
    template <class F>
    void guarded(const char* where, F&& f);

    io_service* service_;
    boost::asio::ip::tcp::resolver resolver_;
    boost::asio::ip::tcp::socket socket_;
    boost::asio::steady_timer deadline_;
    boost::asio::steady_timer supervision_;
    int session_state_ = kOpening;
    bool tolerate_silence_ = true;
    int unanswered_ = 0;
    // A heartbeat went out on this connection: the peer has opened the
    // stream and the unanswered count means something.
    bool keepalive_started_ = false;
    // The opening packet of the current connection has been handed to the
    // queue; send() accepts packets only while this holds.
    bool session_open_ = false;
    unsigned resolve_timeout_ = 5, connect_timeout_ = 5, reconnect_delay_ = 5;
    unsigned recv_timeout_ = 15, send_timeout_ = 15, heartbeat_interval_ = 5;
    unsigned recv_elapsed_ = 0, send_elapsed_ = 0, heartbeat_elapsed_ = 0;
    std::string host_;
    std::string log_tag_;
    int port_ = 0;
    int channel_ = 0;
    std::atomic<bool> caller_stop_{false};
    std::atomic<bool> stopped_{false};
    bool heartbeat_on_ = true;
    bool connecting_ = false, reading_ = false, writing_ = false;
    bool deadline_pending_ = false, supervision_pending_ = false;
    bool closed_reported_ = false;
    std::deque<buffer> send_queue_;
    buffer recv_;
    struct stop_event;
    stop_event* stop_event_ = nullptr;
    std::mutex mutex_;
};

} // namespace zt
