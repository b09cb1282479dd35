#include "media/thumbnails.h"

#include "HttpAPI/Net/src/zt_time_scale.h"
#include "conn/net_call.h"
#include "private_proto/frame_assembler.h"
#include "private_proto/msg_types.h"
#include "util/net_log.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <new>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace ztnet;

namespace {

constexpr uint32_t kDetailSize = 48;  // NewRecordDetailRsp
constexpr uint32_t kChannelSize = 56; // SnapPicForP2PReq
constexpr uint32_t kPlaybackInfo = 112;
constexpr uint32_t kChannelInfo = 40;
constexpr uint8_t kPackInfo = 5;
constexpr uint8_t kPackEnd = 3;

std::atomic<uint32_t> g_thumbnail_number{0};
std::mutex g_channel_names;

// Writes a new file; false when it cannot be made or written whole.
bool write_new_file(const std::string& path, const uint8_t* p, size_t n, bool exclusive)
{
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (exclusive ? O_EXCL : O_TRUNC), 0644);
    if (fd < 0)
        return false;
    size_t off = 0;
    while (off < n) {
        ssize_t w = ::write(fd, p + off, n - off);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0) {
            ::close(fd);
            return false;
        }
        off += size_t(w);
    }
    return ::close(fd) == 0;
}

// Copies count entries of the caller's length into zeroed slots of the
// full length; false for a length above the slot.
bool copy_entries(const ZTNetThumbnailsParam& p, uint32_t slot, std::vector<uint8_t>& out, uint32_t& count)
{
    if (!p.list_param || p.list_param_size <= 0)
        return false;
    uint32_t len = rd32(p.list_param);
    if (len == 0 || len > slot)
        return false;
    count = uint32_t(p.list_param_size);
    out.assign(size_t(count) * slot, 0);
    const uint8_t* src = static_cast<const uint8_t*>(p.list_param);
    for (uint32_t i = 0; i < count; ++i)
        memcpy(out.data() + size_t(i) * slot, src + size_t(i) * len, len);
    return true;
}

// One unit off the socket: a frame, or a pack of another type with its
// data. Frames whose length disagrees with their head are dropped here.
class ThumbReader {
public:
    ThumbReader(ZTSyncSocketWrapper& s, bool v1) : sock_(s), v1_(v1), pack_(new PackBuf) {}
    // kind 0: frame/len a whole frame; other kinds: data/len the pack's bytes.
    bool next(unsigned& kind, const uint8_t*& data, size_t& len)
    {
        for (;;) {
            if (v1_) {
                MsgHeadWrap ih{};
                if (!sock_.RecvFrameV1(fb_, &ih))
                    return false;
                kind = ih.MsgType;
                data = fb_.frame();
                len = kind == 0 ? fb_.frame_len : fb_.unit_len;
            } else {
                if (!sock_.RecvPack(*pack_))
                    return false;
                kind = pack_->head.PackType;
                if (kind != 0) {
                    fa_.reset();
                    data = pack_->data();
                    len = pack_->head.PackSize;
                    return true;
                }
                if (!fa_.add(*pack_, true))
                    continue;
                data = fa_.frame();
                len = fa_.frame_len();
            }
            if (kind == 0 && (len < 40 || len != 40 + size_t(rd32(data + 12))))
                continue;
            return true;
        }
    }

private:
    ZTSyncSocketWrapper& sock_;
    bool v1_;
    FrameAssembler fa_;
    std::unique_ptr<PackBuf> pack_;
    FrameBuf fb_;
};

} // namespace

bool make_folders(const std::string& path)
{
    std::string p = path;
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    if (p.empty())
        return false;
    struct stat st;
    if (::stat(p.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode);
    for (size_t i = 1; i <= p.size(); ++i) {
        if (i < p.size() && p[i] != '/')
            continue;
        std::string part = p.substr(0, i);
        if (::stat(part.c_str(), &st) == 0) {
            if (!S_ISDIR(st.st_mode))
                return false;
            continue;
        }
        if (::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST)
            return false;
    }
    return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string channel_thumbnail_path(const std::string& folder, const char* ext)
{
    long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
    // Two pictures in one millisecond must not share a file: a name taken
    // already moves on to the next millisecond.
    for (;;) {
        char name[64];
        snprintf(name, sizeof name, "/%lld%s", ms, ext);
        std::string path = folder + name;
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0)
            return path;
        ++ms;
    }
}

// ---------------------------------------------------------------- playback thumbnails

bool CThumbnailsConn::Start(const ZTNetThumbnailsParam& p)
{
    if (!p.callback || !p.user || !p.folder || !copy_entries(p, kDetailSize, entries_, count_))
        return false;
    folder_ = std::string(p.folder).substr(0, 256);
    if (!make_folders(folder_))
        return false;
    callback_ = p.callback;
    user_ = p.user;
    decode_done_.reset();
    if (!StartTask(&CThumbnailsConn::RecvFun)) {
        decode_done_.set();
        return false;
    }
    if (task_add(&CThumbnailsConn::DecodeFun, this) != 0) {
        decode_done_.set();
        Stop();
        return false;
    }
    return true;
}

void CThumbnailsConn::RecvFun(void* self) { static_cast<CThumbnailsConn*>(self)->Receive(); }
void CThumbnailsConn::DecodeFun(void* self) { static_cast<CThumbnailsConn*>(self)->Decode(); }

void CThumbnailsConn::Queue(Item&& it)
{
    {
        std::lock_guard<std::mutex> lk(queue_mutex_);
        queue_.push_back(std::move(it));
    }
    data_event_.set();
}

void CThumbnailsConn::Receive()
{
    int attempts = 3;
    while (running_ && attempts > 0 && next_ < count_) {
        --attempts;
        KillSocket(1103);
        if (!WaitLogin())
            break;
        if (gEnableRecordPlayStatus)
            net_log_printf("===vorn, thunmbails send :%d\n", int(next_));
        std::unique_ptr<MsgBuf> reply(new MsgBuf);
        bool completed = false;
        if (Request(msg::kThumbnails, entries_.data() + size_t(next_) * kDetailSize, (count_ - next_) * kDetailSize, 5000,
                    1 << 20, *reply)) {
            ThumbReader reader(sock_, conn_->negotiated_mode() == 4);
            bool pending = false;
            uint8_t info[kPlaybackInfo] = {};
            unsigned kind;
            const uint8_t* data;
            size_t len;
            while (running_ && conn_->logged_in() && reader.next(kind, data, len)) {
                if (kind == kPackEnd) {
                    completed = true;
                    break;
                }
                if (kind == kPackInfo) {
                    Item it;
                    memcpy(it.info, data, len < kPlaybackInfo ? len : kPlaybackInfo);
                    if (len >= 8 && rd32(data + 4) != 0) {
                        memcpy(info, it.info, kPlaybackInfo);
                        pending = true;
                    } else {
                        Queue(std::move(it));
                        ++next_;
                    }
                    continue;
                }
                if (kind != 0 || !pending)
                    continue; // a picture before its information is not taken
                if (gEnableRecordPlayStatus)
                    net_log_printf("===vorn, thunmbails recv :%d\n", int(next_));
                Item it;
                memcpy(it.info, info, kPlaybackInfo);
                it.picture = true;
                it.frame.assign(data, data + len);
                Queue(std::move(it));
                pending = false;
                ++next_;
            }
        }
        if (completed)
            break;
        if (running_ && attempts > 0 && next_ < count_) {
            KillSocket(1104);
            stop_event_.wait(uint32_t(zt::scaled_ms(1000)));
        }
    }
    KillSocket(1105);
    Item end;
    end.end = true;
    Queue(std::move(end));
    Finished();
}

void CThumbnailsConn::Decode()
{
    bool ended = false;
    while (!ended) {
        data_event_.wait(Event::kInfinite);
        for (;;) {
            Item it;
            {
                std::lock_guard<std::mutex> lk(queue_mutex_);
                if (queue_.empty() || !running_)
                    break;
                it = std::move(queue_.front());
                queue_.pop_front();
            }
            if (it.end) {
                callback_(nullptr, user_);
                ended = true;
                continue;
            }
            ThumbnailsDecode r;
            memset(&r, 0, sizeof r);
            r.info = it.info;
            std::string path;
            if (!it.picture) {
                r.status = 3;
            } else {
                r.frame = it.frame.data();
                const uint8_t kind = it.info[8];
                if (kind == 1 || kind == 2) {
                    char name[32];
                    snprintf(name, sizeof name, "/%u%s", ++g_thumbnail_number, kind == 2 ? ".png" : ".jpg");
                    path = folder_ + name;
                    if (write_new_file(path, it.frame.data() + 40, it.frame.size() - 40, false)) {
                        r.status = kind == 2 ? 6 : 5;
                        r.file = path.c_str();
                    } else {
                        r.status = 2;
                    }
                } else {
                    r.status = 1;
                }
            }
            callback_(&r, user_);
        }
        if (!running_)
            break;
    }
    decode_done_.set();
}

void CThumbnailsConn::Stop()
{
    SideSession::Stop();
    data_event_.set();
    decode_done_.wait(Event::kInfinite);
}

// ---------------------------------------------------------------- channel thumbnails

bool CChannelThumbnailsConn::Start(const ZTNetThumbnailsParam& p)
{
    if (!p.folder || !copy_entries(p, kChannelSize, entries_, count_))
        return false;
    folder_ = std::string(p.folder).substr(0, 256);
    if (!make_folders(folder_))
        return false;
    callback_ = p.callback;
    user_ = p.user;
    return StartTask(&CChannelThumbnailsConn::RecvFun);
}

void CChannelThumbnailsConn::RecvFun(void* self) { static_cast<CChannelThumbnailsConn*>(self)->Receive(); }

void CChannelThumbnailsConn::Report(const uint8_t* info, uint32_t status, const char* file)
{
    ChannelThumbnailReport r{info, status, file};
    if (callback_ && running_)
        callback_(&r, user_);
}

void CChannelThumbnailsConn::Receive()
{
    int attempts = 3;
    bool stopped = false;
    while (running_ && attempts > 0 && next_ < count_) {
        --attempts;
        KillSocket(1106);
        if (!WaitLogin()) {
            stopped = true;
            break;
        }
        if (gEnableRecordPlayStatus)
            net_log_printf("======send :%d\n", int(next_));
        std::unique_ptr<MsgBuf> reply(new MsgBuf);
        if (Request(msg::kThumbnails2, entries_.data() + size_t(next_) * kChannelSize, (count_ - next_) * kChannelSize,
                    5000, 1 << 20, *reply)) {
            ThumbReader reader(sock_, conn_->negotiated_mode() == 4);
            bool pending = false;
            uint8_t info[kChannelInfo] = {};
            unsigned kind;
            const uint8_t* data;
            size_t len;
            while (running_ && conn_->logged_in() && reader.next(kind, data, len)) {
                if (kind == kPackEnd) {
                    if (gEnableRecordPlayStatus)
                        net_log_printf("======recv file end\n");
                    attempts = 0;
                    break;
                }
                if (kind == kPackInfo) {
                    if (len >= 16 && rd32(data + 12) != 0) {
                        memset(info, 0, sizeof info);
                        memcpy(info, data, len < kChannelInfo ? len : kChannelInfo);
                        pending = true;
                    } else {
                        uint8_t none[kChannelInfo] = {};
                        memcpy(none, data, len < kChannelInfo ? len : kChannelInfo);
                        Report(none, 3, nullptr);
                        ++next_;
                    }
                    continue;
                }
                if (kind != 0 || !pending)
                    continue;
                if (gEnableRecordPlayStatus)
                    net_log_printf("======recv :%d\n", int(next_));
                const char* ext = info[17] == 2 ? ".png" : ".jpg";
                std::string path;
                bool written = false;
                {
                    std::lock_guard<std::mutex> lk(g_channel_names);
                    path = channel_thumbnail_path(folder_, ext);
                    written = write_new_file(path, data + 40, len - 40, true);
                }
                if (written)
                    Report(info, info[17] == 2 ? 6 : 5, path.c_str());
                else
                    Report(info, 2, nullptr);
                pending = false;
                ++next_;
            }
        }
        if (running_ && attempts > 0 && next_ < count_)
            stop_event_.wait(uint32_t(zt::scaled_ms(1000)));
    }
    KillSocket(1107);
    if (!stopped && running_ && callback_)
        callback_(nullptr, user_);
    Finished();
}

// ---------------------------------------------------------------- timing

bool CTimingConn::Start(const ZTNetTimingParam& p)
{
    if (p.request) {
        uint32_t len = rd32(p.request);
        if (len < 4 || len > kMsgMax)
            return false;
        const uint8_t* r = static_cast<const uint8_t*>(p.request);
        request_.assign(r, r + len);
    }
    callback_ = p.callback;
    user_ = p.user;
    return StartTask(&CTimingConn::RecvFun);
}

void CTimingConn::RecvFun(void* self) { static_cast<CTimingConn*>(self)->Receive(); }

void CTimingConn::Receive()
{
    KillSocket(1108);
    bool delivered = false;
    if (WaitLogin()) {
        std::unique_ptr<MsgBuf> reply(new MsgBuf);
        if (Request(msg::kTiming, request_.empty() ? nullptr : request_.data(), uint32_t(request_.size()), 35000, 4096,
                    *reply) &&
            running_ && callback_) {
            callback_(reply->payload_len() ? reply->payload() : nullptr, user_);
            delivered = true;
        }
    }
    KillSocket(1109);
    if (!delivered && running_ && callback_)
        callback_(nullptr, user_);
    Finished();
}

// ---------------------------------------------------------------- exports

namespace {

template <class S, class P> void* start_session(void* connection, const void* param)
{
    DevConnection* c = connection_of(connection);
    if (!c || !param)
        return nullptr;
    S* s = new (std::nothrow) S(c);
    if (!s)
        return nullptr;
    if (!s->Start(*static_cast<const P*>(param))) {
        delete s;
        return nullptr;
    }
    return s;
}

template <class S> void stop_session(void** handle)
{
    if (!handle || !*handle)
        return;
    S* s = static_cast<S*>(*handle);
    *handle = nullptr;
    s->Stop();
    delete s;
}

} // namespace

extern "C" {

void* ZTNetStartGetPlaybackThumbnails(void* connection, const void* param)
{
    return start_session<CThumbnailsConn, ZTNetThumbnailsParam>(connection, param);
}
void ZTNetStopGetPlaybackThumbnails(void** handle) { stop_session<CThumbnailsConn>(handle); }
void* ZTNetStartGetChannelThumbnails(void* connection, const void* param)
{
    return start_session<CChannelThumbnailsConn, ZTNetThumbnailsParam>(connection, param);
}
void ZTNetStopGetChannelThumbnails(void** handle) { stop_session<CChannelThumbnailsConn>(handle); }
void* ZTNetStartTiming(void* connection, const void* param)
{
    return start_session<CTimingConn, ZTNetTimingParam>(connection, param);
}
void ZTNetStopTiming(void** handle) { stop_session<CTimingConn>(handle); }

} // extern "C"
