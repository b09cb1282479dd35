#include "media/get_device_picture.h"
#include "media/media_handles.h"

#include "HttpAPI/Net/src/zt_time_scale.h"
#include "media/media_common.h"
#include "media/unit_reader.h"
#include "private_proto/msg_types.h"

#include <cstring>
#include <memory>
#include <sys/socket.h>

using namespace ztnet;

GetDevicePicture::GetDevicePicture(SessionHost* host, SessionRegistry* registry)
    : MediaSession(kKind, host, registry, "capture"), conn_(host) {}

bool GetDevicePicture::Start(const ZTNetGetPictureParam& rec)
{
    if (!rec.request)
        return false;
    uint32_t len;
    memcpy(&len, rec.request, 4);
    // The device takes at most 64 bytes; a shorter request is zero-filled.
    request_len_ = len > 64 ? 64 : len;
    memcpy(request_, rec.request, request_len_ < 4 ? 4 : request_len_);
    data_cb_ = rec.data_callback;
    status_cb_ = rec.status_callback;
    user_ = rec.user;
    running_ = true;
    done_event_.reset();
    if (task_add(&GetDevicePicture::GetDevicePictureRecvFun, this) != 0) {
        running_ = false;
        done_event_.set();
        return false;
    }
    return true;
}

void GetDevicePicture::Report(uint32_t code)
{
    if (status_cb_ && !muted())
        status_cb_(code, user_);
}

void GetDevicePicture::GetDevicePictureRecvFun(void* self)
{
    auto* p = static_cast<GetDevicePicture*>(self);
    TaskMark mark(p);
    p->Run();
}

void GetDevicePicture::Run()
{
    while (running_ && attempts_ > 0) {
        --attempts_;
        {
            std::lock_guard<std::mutex> lk(sock_mutex_);
            sock_.Close(1001);
        }
        bool stopped = false;
        while (!conn_->logged_in()) {
            if (!running_ || stop_event_.wait(100)) {
                stopped = true;
                break;
            }
        }
        if (stopped || !running_ || !conn_->logged_in())
            break;
        uint32_t refusal = 0;
        if (Attempt(refusal))
            break;
        if (running_ && attempts_ > 0) {
            if (uint32_t id = refusal ? record_refusal_status(refusal) : 0)
                if (refusal != 69)
                    Report(id);
            {
                std::lock_guard<std::mutex> lk(sock_mutex_);
                sock_.Close(1002);
            }
            stop_event_.wait(uint32_t(zt::scaled_ms(1000)));
        }
    }
    {
        std::lock_guard<std::mutex> lk(sock_mutex_);
        sock_.Close(1003);
    }
    Report(ZTNetMsgRecordPlayClosed);
    done_event_.set();
}

bool GetDevicePicture::Attempt(uint32_t& refusal)
{
    uint8_t p[64];
    memcpy(p, request_, 64);
    wr32(p + 32, conn_->SessionWord());
    MsgHeadWrap h = make_head(msg::kDevicePictures, 0, request_len_, conn_->message_mode());
    std::string addr;
    int port = 0;
    conn_->PeerAddress(addr, port);
    {
        std::lock_guard<std::mutex> lk(sock_mutex_);
        if (!running_ || !sock_.Socket(addr.c_str(), port, conn_->log_tag(), true))
            return false;
    }
    sock_.set_timeouts(5000, 5000);
    sock_.SetSockOpt(SO_RCVBUF, 1048576, SOL_SOCKET);
    std::unique_ptr<MsgBuf> reply(new MsgBuf);
    const bool got = sock_.ConnectWithTimeout(5000) && conn_->logged_in() &&
                     sock_.SendAndRecvMsg(h, p, *reply, true, conn_->p2p_type() == 24, "[normal]capture");
    const bool same = got && reply->head.MsgType == h.MsgType && reply->head.MsgSubType == h.MsgSubType &&
                      reply->head.Seq == h.Seq;
    if (!same)
        return false;
    if (reply->head.AckFlag != 0) {
        refusal = reply->head.AckFlag;
        return false;
    }
    UnitReader reader(sock_, conn_->negotiated_mode() == 4);
    while (running_ && conn_->logged_in()) {
        unsigned kind;
        const uint8_t* f;
        size_t len;
        if (!reader.next(kind, f, len))
            return false;
        if (kind == msg::kUnitFileEnd) {
            Report(ZTNetMsgRecordPlayIFrameEnd);
            return true;
        }
        if (kind == msg::kUnitNoData) {
            Report(ZTNetMsgRecordPlayNoData);
            return true;
        }
        if (kind != msg::kUnitMedia || !f)
            continue;
        DevicePictureInfo info;
        memset(&info, 0, sizeof info);
        info.data = f + 40;
        info.length = uint32_t(len - 40);
        info.picture_type = f[5] == 4 || f[5] == 5 ? 5 : 1; // JPEG codecs
        memcpy(&info.time_us, f + 16, 8);
        if (data_cb_ && !muted())
            data_cb_(&info, user_, 0, info.picture_type);
    }
    return false;
}

void GetDevicePicture::Stop()
{
    SignalStop();
    done_event_.wait(Event::kInfinite);
}

void GetDevicePicture::SignalStop()
{
    if (running_) {
        running_ = false;
        stop_event_.set();
        std::lock_guard<std::mutex> lk(sock_mutex_);
        sock_.KillSocket(1004);
    }
}


void GetDevicePicture::WaitFinished()
{
    done_event_.wait(ztnet::Event::kInfinite);
}

