/*
 * Fetches a list of recordings or pictures from a device over a socket of its own and writes each
 * entry to its own target file. The work runs on one task that makes pass after pass: wait for the
 * login, send the request for what is still to be fetched, then cut the reply into units and store
 * them. The index of the current entry and the times of the last frames written outlive a pass, so
 * a broken recording can go on where it stopped. Stopping comes from another thread through a
 * flag, an event and the socket, which a mutex guards.
 */
#include "media/dev_download_record.h"
#include "media/media_handles.h"

#include "HttpAPI/Net/src/zt_time_scale.h"
#include "ZTPlay.h"
#include "conn/status_names.h"
#include "media/media_common.h"
#include "media/unit_reader.h"
#include "private_proto/msg_types.h"
#include "util/net_clock.h"
#include "util/net_log.h"

#include <cinttypes>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>

using namespace ztnet;

namespace {

// Copies the bytes because p need not be aligned for a 64-bit read; the value is taken in the
// host's byte order.
uint64_t rd64(const uint8_t* p)
{
    uint64_t v;
    memcpy(&v, p, 8);
    return v;
}

} // namespace

DevDownloadRecord::DevDownloadRecord(SessionHost* host, SessionRegistry* registry, Mode mode)
    : MediaSession(kKind, host, registry, "download"), conn_(host), mode_(mode)
{
}

DevDownloadRecord::~DevDownloadRecord() { CloseFile(); }

// Copies both lists, since the task reads them after this has returned. False means that no task
// is running.
bool DevDownloadRecord::Start(const ZTNetNewDownloadRecordParamEx& rec, ZTNetDownloadStatusCallbackOld old_cb)
{
    if (!rec.entries || !rec.targets || rec.count < 1)
        return false;
    entries_.assign(rec.entries, rec.entries + rec.count);
    targets_.assign(rec.targets, rec.targets + rec.count);
    // The paths are later used as C strings, so the last byte is forced to zero to keep a full
    // array from being read past its end.
    for (auto& t : targets_)
        t.target.path[sizeof t.target.path - 1] = 0;
    channel_ = rec.channel;
    span_ = rec.span_mode;
    stream_type_ = rec.stream_type;
    extra_ = rec.extra_word;
    old_cb_ = old_cb;
    new_cb_ = rec.status_callback;
    user_ = rec.user;
    reconnect_ = true;
    // Must come before task_add: a quick task could already have set the event, and a later reset
    // would leave Stop() waiting forever.
    done_event_.reset();
    if (task_add(&DevDownloadRecord::RecvFun, this) != 0) {
        done_event_.set();
        return false;
    }
    return true;
}

// Tells the requester through the old callback, else the new one, else the connection's own status
// report. After a stop or when muted nothing is told. Value and entry index are passed only with
// the percent status; with the others they are 0.
void DevDownloadRecord::Report(uint32_t code, uint32_t value)
{
    if (stop_ || muted())
        return;
    if (old_cb_)
        old_cb_(code, code == ZTNetMsgDownloadRecordPercent ? value : 0, user_);
    else if (new_cb_)
        new_cb_(code, code == ZTNetMsgDownloadRecordPercent ? value : 0,
                code == ZTNetMsgDownloadRecordPercent ? index_ : 0, user_);
    else
        conn_->ReportSessionStatus(code, 0, user_);
}

void DevDownloadRecord::CloseSocket()
{
    std::lock_guard<std::mutex> lk(sock_mutex_);
    sock_.Close(801);
}

void DevDownloadRecord::RecvFun(void* self)
{
    auto* p = static_cast<DevDownloadRecord*>(self);
    TaskMark mark(p);
    p->Run();
}

void DevDownloadRecord::Run()
{
    // True from a pass asks for another one, false ends the download for good.
    while (Attempt()) {
    }
    CloseFile();
    CloseSocket();
    failures_ = 0;
    // Files left over mean the list was not fetched whole, whatever ended it.
    if (index_ < entries_.size() && !reported_incomplete_)
        Report(ZTNetMsgDownloadRecordFail);
    if (gEnableDownloadRecordStatus)
        net_log_printf("%s DownloadRecord=%p %s\n", conn_->log_tag(), static_cast<void*>(this),
                       "ZTNetMsgDownloadRecordClosed");
    Report(ZTNetMsgDownloadRecordClosed);
    done_event_.set();
}

bool DevDownloadRecord::Attempt()
{
    CloseSocket();
    while (!conn_->logged_in()) {
        if (gEnableDownloadRecordStatus)
            net_log_printf("%s DownloadRecord=%p rsp wait\n", conn_->log_tag(), static_cast<void*>(this));
        if (stop_ || stop_event_.wait(100))
            return false;
    }
    if (stop_event_.is_set() || stop_ || !conn_->logged_in())
        return false;
    bool resumed = false;
    if (wrote_any_ && index_ < entries_.size()) {
        // Only frames without a key frame written: ask from the entry's own
        // begin again (one second before "no key frame" is 1969); the skip
        // threshold keeps what is already in the file from coming twice.
        if (last_key_us_) {
            // Frame times are microseconds, the request takes whole seconds. With the last key
            // frame at 10.4 s and the last frame at 12.0 s, the entry is asked again from 9 s and
            // frames up to 12.0 s are skipped.
            const int64_t s = int64_t(last_key_us_ / 1000000ull) - 1;
            entries_[index_].begin = datetime_of_seconds(s);
        }
        skip_us_ = last_us_;
        resumed = true;
    }
    // The request begins with its own header length: 12 bytes, or 24 when a stream type is given.
    // The bytes between the type and the extra word stay zero from the vector.
    const uint32_t head_len = stream_type_ ? 24 : 12;
    std::vector<uint8_t> p(head_len);
    wr32(p.data(), head_len);
    wr32(p.data() + 4, conn_->SessionWord());
    wr32(p.data() + 8, channel_);
    if (head_len == 24) {
        p[12] = stream_type_;
        wr32(p.data() + 20, extra_);
    }
    // A span is asked as one record, from the current entry's begin to the last entry's end.
    // Otherwise each unfinished entry follows with 28 bytes: three of them after a short header
    // make 12 + 84 = 96 bytes.
    if (span_) {
        RecordDetailRsp e{};
        e.size = 28;
        e.begin = entries_[index_].begin;
        e.end = entries_.back().end;
        const uint8_t* b = reinterpret_cast<const uint8_t*>(&e);
        p.insert(p.end(), b, b + 28);
    } else {
        for (size_t i = index_; i < entries_.size(); ++i) {
            const uint8_t* b = reinterpret_cast<const uint8_t*>(&entries_[i]);
            p.insert(p.end(), b, b + 28);
        }
    }
    MsgHeadWrap h = make_head(mode_ == kRecords ? msg::kRecordDownload : msg::kPictureDownload, 0, uint32_t(p.size()), conn_->message_mode());
    if (resumed || span_)
        h.family = 1;
    if (resumed && gEnableDownloadRecordStatus)
        net_log_printf("%s DownloadRecord=%p resume %" PRIu64 " skip %" PRIu64 "\n", conn_->log_tag(),
                       static_cast<void*>(this), last_key_us_, skip_us_);
    std::string addr;
    int port = 0;
    conn_->PeerAddress(addr, port);
    {
        // Checking the flag and creating the socket under one lock leaves no gap: SignalStop()
        // sets the flag before it takes the lock, so either the flag is seen here or the kill
        // finds the new socket.
        std::lock_guard<std::mutex> lk(sock_mutex_);
        if (stop_ || !sock_.Socket(addr.c_str(), port, conn_->log_tag(), true))
            return false;
    }
    sock_.set_timeouts(3000, 5000);
    sock_.SetSockOpt(SO_RCVBUF, 1048576, SOL_SOCKET);
    char tag[48];
    snprintf(tag, sizeof tag, "[normal]download_ch_%d", int(channel_));
    std::unique_ptr<MsgBuf> reply(new MsgBuf);
    const bool got = sock_.ConnectWithTimeout(5000) && conn_->logged_in() &&
                     sock_.SendAndRecvMsg(h, p.data(), *reply, true, conn_->p2p_type() == 24, tag);
    // Only a reply with the request's type, subtype and sequence number counts; anything else is
    // handled like a failed connection.
    const bool same = got && reply->head.MsgType == h.MsgType && reply->head.MsgSubType == h.MsgSubType &&
                      reply->head.Seq == h.Seq;
    if (!same) {
        if (!reconnect_ || stop_)
            return false;
        CloseSocket();
        // The pause ends early on a stop, and the next pass then returns at its own stop check.
        stop_event_.wait(uint32_t(zt::scaled_ms(1000)));
        return true;
    }
    if (reply->head.AckFlag != 0) {
        if (gEnableDownloadRecordStatus)
            net_log_printf("%s DownloadRecord=%p rsp fail\n", conn_->log_tag(), static_cast<void*>(this));
        // Codes 409 and 69, and those without a status of their own, are not reported and lead to
        // another try while reconnect_ is set. A reported refusal is final.
        const uint32_t code = reply->head.AckFlag;
        if (code != 409 && code != 69)
            if (uint32_t id = record_refusal_status(code)) {
                Report(id);
                reconnect_ = false;
            }
        if (!reconnect_)
            return false; // refused: nothing follows, and no target file is made
        CloseSocket();
        stop_event_.wait(uint32_t(zt::scaled_ms(1000)));
        return true;
    }
    sock_.set_timeouts(5000, 5000);
    // Packs are cut from 64 KiB reads instead of two reads each.
    sock_.SetRecvBuffer(SyncSocket::kStreamReadAhead);
    bool read_failure = false;
    if (!ReceiveFiles(read_failure))
        return false;
    // Files remain though no read failed, as when the login was lost. The flag keeps Run() from
    // reporting the same failure again.
    if (!read_failure && index_ < entries_.size() && !stop_) {
        Report(ZTNetMsgDownloadRecordFail);
        reported_incomplete_ = true;
    }
    if (index_ >= entries_.size())
        return false;
    // The first completed file clears reconnect_, so a break after it ends the download. failures_
    // is not reset between passes: the third closed receive is the last.
    return reconnect_ && failures_ < 3 && !stop_;
}

bool DevDownloadRecord::OpenFile()
{
    const char* path = targets_[index_].target.path;
    if (mode_ == kRecords) {
        // The format follows the extension; a path without one names none.
        if (!strrchr(path, '.')) {
            Report(ZTNetMsgDownloadRecordStoreFail);
            return false;
        }
        record_file_ = ZTPlayCreateRecordFile(path);
        if (!record_file_) {
            Report(ZTNetMsgDownloadRecordStoreFail);
            return false;
        }
    } else {
        raw_file_ = fopen(path, "wb");
        if (!raw_file_) {
            Report(ZTNetMsgDownloadRecordStoreFail);
            return false;
        }
    }
    // No percentage equals -1, so even 0 counts as a change for the first progress report.
    last_percent_ = -1;
    last_report_ms_ = steady_ms();
    return true;
}

// May be called repeatedly, as at a file's end, by Run() and by the destructor. The null handles
// also tell ReceiveFiles() to open the next target.
void DevDownloadRecord::CloseFile()
{
    if (record_file_) {
        ZTPlayDestroyRecordFile(record_file_);
        record_file_ = nullptr;
    }
    if (raw_file_) {
        fclose(raw_file_);
        raw_file_ = nullptr;
    }
}

// Returns false only when storing failed; a frame skipped after a resume counts as success.
bool DevDownloadRecord::WriteUnit(const uint8_t* f, size_t len)
{
    if (mode_ == kPictures) {
        // The picture itself, padded with zeros to a multiple of 8 bytes.
        const size_t n = len - 40;
        static const uint8_t zeros[8] = {};
        // For 13 bytes this gives 8 - 5 = 3 zeros; the outer remainder turns the 8 of an already
        // even 16 into 0.
        const size_t pad = (8 - n % 8) % 8;
        if (fwrite(f + 40, 1, n, raw_file_) != n || (pad && fwrite(zeros, 1, pad, raw_file_) != pad) ||
            fflush(raw_file_) != 0)
            return false;
        bytes_ += n;
        return true;
    }
    const uint64_t t = rd64(f + 16);
    // The threshold is 0 unless a recording was resumed; then frames up to and including the last
    // one written are dropped.
    if (t <= skip_us_) {
        if (gEnableDownloadRecordStatus)
            net_log_printf("reconnet headtime=%" PRIu64 "  dtime=%" PRIu64 " \n", t, skip_us_);
        return true;
    }
    if (ZTPlayInputRecordFile(record_file_, reinterpret_cast<const __ZT_FRAME_S__*>(f), int(len)) != 0)
        return false;
    wrote_any_ = true;
    last_us_ = t;
    if (f[4] == 'V' || f[4] == 'I')
        last_key_us_ = t;
    bytes_ += len;
    const uint32_t size = entries_[index_].file_size;
    // Without a stated size there is no progress. The share is capped, so 1200 bytes of a stated
    // 1000 give 100, not 120.
    if (size) {
        uint64_t pct = bytes_ * 100 / size;
        if (pct > 100)
            pct = 100;
        const int64_t now = steady_ms();
        // Reports are at least 300 ms apart, so 100 may never be sent; the file's end is told by
        // its own status.
        if (int(pct) != last_percent_ && now - last_report_ms_ > 300) {
            last_percent_ = int(pct);
            last_report_ms_ = now;
            if (gEnableDownloadRecordStatus)
                net_log_printf("%02u%%, totalsize=%u, cursize=%u socket=%u\n", unsigned(pct), size, unsigned(bytes_),
                               unsigned(sock_.fd()));
            Report(ZTNetMsgDownloadRecordPercent, uint32_t(pct));
        }
    }
    return true;
}

// False means a target could not be opened or written, which ends the download. True with
// read_failure set means the receive broke; true without it means the list is done, the login is
// gone or a stop came.
bool DevDownloadRecord::ReceiveFiles(bool& read_failure)
{
    UnitReader reader(sock_, conn_->negotiated_mode() == 4);
    while (index_ < entries_.size() && conn_->logged_in() && !stop_) {
        // A target still open from the pass before is written on instead of being opened anew.
        if (!record_file_ && !raw_file_ && !OpenFile())
            return false;
        unsigned kind;
        const uint8_t* f;
        size_t len;
        if (!reader.next(kind, f, len)) {
            // Only a closed connection counts towards the limit in Attempt(); other receive
            // failures do not.
            if (recv_failure_kind() == RecvFailure::Closed)
                ++failures_;
            read_failure = true;
            return true;
        }
        if (kind == msg::kUnitFileEnd) {
            Report(bytes_ > 0 ? ZTNetMsgDownloadRecordOK : ZTNetMsgDownloadRecordNoFile);
            // Cleared for each file, because the next entry may hold earlier times that an old
            // threshold would drop.
            last_us_ = last_key_us_ = skip_us_ = 0;
            wrote_any_ = false;
            reconnect_ = false;
            reader.reset();
            bytes_ = 0;
            ++index_;
            CloseFile();
            continue;
        }
        if (kind != msg::kUnitMedia || !f)
            continue;
        if (!WriteUnit(f, len)) {
            Report(ZTNetMsgDownloadRecordStoreFail);
            return false;
        }
    }
    return true;
}

// Must not be called on the download's own task, such as from its status callback: it would wait
// for itself.
void DevDownloadRecord::Stop()
{
    SignalStop();
    // Joins the task whether it waits for a login or works: nothing of the
    // session is freed while it runs.
    done_event_.wait(Event::kInfinite);
}

// Returns without waiting. The flag comes first, then the event ends the pauses, and killing the
// socket breaks a blocked receive.
void DevDownloadRecord::SignalStop()
{
    stop_ = true;
    stop_event_.set();
    std::lock_guard<std::mutex> lk(sock_mutex_);
    sock_.KillSocket(802);
}


void DevDownloadRecord::WaitFinished()
{
    done_event_.wait(ztnet::Event::kInfinite);
}

