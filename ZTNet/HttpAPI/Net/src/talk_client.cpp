/*
 * Carries frames from a caller to a device, or to one of its channels, over a stream connection,
 * behind free functions that deal in an opaque pointer. That pointer is a wrapper holding the
 * session parameters and callbacks; its client points back at it, so the client must have stopped
 * before the wrapper goes. Starting fills the wrapper and then hands the connection to the io
 * thread, and frames are copied and posted to the same thread. Stopping blocks until that thread
 * has finished.
 */
#include "record_clients.h"
#include "util/json.h"
#include "zt_net_log.h"

#include <boost/asio/post.hpp>
#include <json/json.h>

#include <new>

#include "io_service_pool.h"

namespace zt {

talk_client::talk_client(base_client_wrapper* wrapper) : stream_client(6, wrapper) {}

std::shared_ptr<talk_client> talk_client::create(base_client_wrapper* wrapper)
{
    try {
        return std::make_shared<talk_client>(wrapper);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

int talk_client::start_common(const zt_net_stream_request* request, bool resume, bool to_device)
{
    if (!request || !wrapper_ || !request->data_callback)
        return -1;
    Json::Value v;
    if (!ztnet::json_parse(request->json, v))
        return -3;
    base_client_wrapper& w = *wrapper_;
    if (apply_session_json(w, v, !to_device) != 0)
        return -3;
    if (to_device)
        w.params.channel = -1; // the device itself, whatever the text says
    if (!resume) {
        w.session_id.clear();
        w.check_id.clear();
    }
    w.synced = true;
    w.last_frame_type = '0';
    w.last_key_time = w.last_frame_time = 0;
    w.last_frame_no = 0;
    w.status_callback = request->status_callback;
    w.data_callback = request->data_callback;
    w.user = request->user;
    // No reconnection here: once the connection closes, the base class arms no timer for another
    // attempt.
    w.auto_reconnect = false;
    set_params(w.params.ip, w.params.log_tag, w.params.media_port, w.params.channel, false);
    // The wrapper must be complete by now, as the io thread may use it from here on. A result of 0
    // means the start was handed over, not that a connection exists.
    tcp_client::start();
    log(ZT_LOG_INFO, "<start_outside>, talk_ch_%d\n", w.params.channel);
    return 0;
}

int talk_client::start_to_device(const zt_net_stream_request* request, bool resume)
{
    return start_common(request, resume, true);
}

int talk_client::start_to_channel(const zt_net_stream_request* request, bool resume)
{
    return start_common(request, resume, false);
}

// Relies on the callbacks and user pointer that an earlier start_common left in the wrapper.
int talk_client::start_reset()
{
    base_client_wrapper& w = *wrapper_;
    set_params(w.params.ip, w.params.log_tag, w.params.media_port, w.params.channel, false);
    tcp_client::start();
    log(ZT_LOG_INFO, "<start_reset>, talk_ch_%d\n", w.params.channel);
    return 0;
}

void talk_client::packer_json_head(Json::Value& head) { head["msg_type"] = 11; }

void talk_client::packer_json_body(Json::Value& body)
{
    base_client_wrapper& w = *wrapper_;
    // Channel 0 is written as 0; -1, set for a talk to the device, leaves the key out.
    if (w.params.channel >= 0)
        body["channel"] = w.params.channel;
    log(ZT_LOG_INFO, "<packer_json_body>, talk_ch_%d\n", w.params.channel);
}

void talk_client::handle_connect_status(int kind)
{
    // The socket's state for senders on other threads.
    if (kind == kStatusConnected)
        socket_open_ = true;
    else if (kind == kStatusClosed)
        socket_open_ = false;
    stream_client::handle_connect_status(kind);
}

int talk_client::send_from_outside(const void* frame, int length)
{
    if (outside_stopped_.load() || !socket_open_.load() || !frame || length <= 0)
        return -1;
    // The caller may reuse its memory on return, while the send runs later, so the frame is
    // copied. Success means queued, not sent.
    buffer copy;
    int r = copy.append(frame, static_cast<std::size_t>(length));
    if (r != 0)
        return r;
    // Keeps the client alive until the posted send has run, even if the wrapper lets go of it
    // first.
    auto self = std::static_pointer_cast<talk_client>(shared_from_this());
    // The frame goes out as one message of type 8 from the io thread, once
    // the stream is open.
    boost::asio::post(service()->context(),
                      [self, b = std::make_shared<buffer>(std::move(copy))]() mutable { self->send_data(std::move(*b)); });
    return 0;
}

zt_talk_client_wrapper::~zt_talk_client_wrapper() { stop("~zt_talk_client_wrapper"); }

int zt_talk_client_wrapper::stop(const char* reason)
{
    if (!client_)
        return -1;
    client_->mark_stopped();
    // Waits for the io thread, so it must not be called from that thread.
    client_->stop_sync(reason);
    client_.reset();
    return 0;
}

int zt_talk_client_wrapper::net_update_session_info(const char* json)
{
    Json::Value v;
    // Checked before stopping, so bad text leaves a running talk untouched.
    if (!ztnet::json_parse(json, v) || !session_json_valid(v))
        return -3;
    stop("net_update_session_info");
    // The channel comes from the text; a talk to the device keeps -1 only
    // when the text has none.
    apply_session_json(*this, v, true);
    session_id.clear();
    check_id.clear();
    // A stopped client cannot be restarted: its caller_stop_ stays set and marks each later
    // connection state as stopped. Hence a new one.
    client_ = talk_client::create(this);
    if (!client_)
        return -1;
    return client_->start_reset();
}

} // namespace zt

using zt::zt_talk_client_wrapper;

namespace {

void* start_talk(const zt_net_stream_request* request, bool to_device)
{
    auto* w = new (std::nothrow) zt_talk_client_wrapper();
    if (!w)
        return nullptr;
    w->client_ = zt::talk_client::create(w);
    int r = -1;
    if (w->client_)
        r = to_device ? w->client_->start_to_device(request, false) : w->client_->start_to_channel(request, false);
    if (r != 0) {
        // With client_ empty, the destructor's stop returns at once instead of waiting on the io
        // thread.
        w->client_.reset(); // never started
        delete w;
        return nullptr;
    }
    return w;
}

} // namespace

void* zt_net_start_talk_to_device(const zt_net_stream_request* request) { return start_talk(request, true); }

void* zt_net_start_talk_to_channel(const zt_net_stream_request* request) { return start_talk(request, false); }

int zt_net_send_talk_data(void* wrapper, const char* frame, int length)
{
    if (!wrapper)
        return -5;
    auto* w = static_cast<zt_talk_client_wrapper*>(wrapper);
    if (!w->client_)
        return -1;
    int r = w->client_->send_from_outside(frame, length);
    // Other failures, such as one from copying the frame, are folded into -2.
    return r == 0 || r == -1 ? r : -2;
}

int zt_net_stop_talk(void* wrapper)
{
    if (!wrapper)
        return -5;
    auto* w = static_cast<zt_talk_client_wrapper*>(wrapper);
    int r = w->stop("zt_net_stop_talk");
    // The wrapper is freed even when stop returned -1 for a missing client, so the pointer is
    // invalid afterwards.
    delete w;
    return r;
}
