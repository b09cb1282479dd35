#include "upgrade/dev_remote_upgrade.h"

#include "conn/net_call.h"
#include "conn/status_names.h"
#include "private_proto/msg_types.h"
#include "util/net_log.h"
#include "util/zt_file.h"

#include <cstring>
#include <memory>
#include <new>

using namespace ztnet;

namespace ztnet {

uint32_t upgrade_crc(uint32_t crc, const uint8_t* p, size_t n)
{
    static const struct Table {
        uint32_t v[256];
        Table()
        {
            for (uint32_t i = 0; i < 256; ++i) {
                uint32_t c = i;
                for (int k = 0; k < 8; ++k)
                    c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
                v[i] = c;
            }
        }
    } table;
    for (size_t i = 0; i < n; ++i)
        crc = table.v[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return crc;
}

bool firmware_file_valid(const uint8_t* f, size_t size)
{
    if (!f || size < kFirmwareHead)
        return false;
    const uint64_t sections = rd32(f + 12);
    const uint64_t table_end = kFirmwareHead + sections * kFirmwareEntry;
    // The request carries the table and 536 bytes of its own.
    if (table_end > size || sections * kFirmwareEntry + 536 > kMsgMax)
        return false;
    for (uint64_t i = 0; i < sections; ++i) {
        const uint8_t* e = f + kFirmwareHead + i * kFirmwareEntry;
        if (uint64_t(rd32(e + 8)) + rd32(e + 12) > size)
            return false;
    }
    uint32_t crc = upgrade_crc(0, f, 4);
    crc = upgrade_crc(crc, f + 8, size - 8);
    return crc == rd32(f + 4);
}

} // namespace ztnet

namespace {

constexpr size_t kChunk = 4096;
constexpr uint32_t kCameraRequest = 304;
constexpr uint32_t kSrpRequest = 328;
constexpr size_t kNameLen = 256;
// A camera progress record: its length, the channel at 4, "done" at 32.
constexpr uint32_t kCameraRecordMin = 36;
constexpr uint32_t kChannels = 9 * 32;

// The part of the path after its last slash, or else its last backslash.
void put_file_name(uint8_t* out, const std::string& path)
{
    size_t cut = path.rfind('/');
    if (cut == std::string::npos)
        cut = path.rfind('\\');
    const std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
    memcpy(out, name.data(), name.size() < kNameLen - 1 ? name.size() : kNameLen - 1);
}

} // namespace

bool DevRemoteUpgrade::Start(const ZTNetRemoteUpgradeParamEx& p)
{
    path_ = p.path;
    callback_ = p.callback;
    user_ = p.user;
    kind_ = p.kind;
    mask_[0] = p.channel_mask0;
    memcpy(mask_ + 1, p.channel_mask, sizeof p.channel_mask);
    pause_ms_ = p.pause_ms;
    return StartTask(&DevRemoteUpgrade::TransFun);
}

void DevRemoteUpgrade::TransFun(void* self) { static_cast<DevRemoteUpgrade*>(self)->Transfer(); }

void DevRemoteUpgrade::Report(uint32_t id, uint64_t param)
{
    if (!running_)
        return;
    if (gEnableRemoteUpgradeStatus)
        net_log_printf("%s DownloadRecord=%p %s param=%u\n", tag_.c_str(), static_cast<void*>(this), status_name(id),
                       unsigned(param));
    if (callback_)
        callback_(id, param, user_);
}

bool DevRemoteUpgrade::ReadFile()
{
    CZTFile f;
    uint64_t size = 0;
    if (f.Create(path_.c_str(), true) != 0 || f.GetSize(size) != 0)
        return false;
    try {
        file_.resize(size_t(size));
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (size_t off = 0; off < file_.size();) {
        const size_t n = file_.size() - off < kChunk ? file_.size() - off : kChunk;
        size_t got = 0;
        if (f.Read(file_.data() + off, n, &got) != 0 || got != n)
            return false; // the file shrank under us
        off += n;
    }
    return true;
}

void DevRemoteUpgrade::Transfer()
{
    if (!ReadFile()) {
        Report(ZTNetMsgRemoteUpgradeReadFileFail, 0);
    } else {
        sent_ = 0;
        last_percent_ = 0;
        last_report_ = std::chrono::steady_clock::now();
        crc_ = 0;
        wanted_ = file_.size();
        switch (kind_) {
        case 3:
            DeviceFirmware(msg::kUpgradeDevice);
            break;
        case 6:
            DeviceFirmware(msg::kUpgradeDeviceGen2);
            break;
        case 4:
        case 5:
            CameraFirmware();
            break;
        case 7:
            SrpDeviceFirmware();
            break;
        default:
            Report(ZTNetMsgRemoteUpgradeClosed, 0);
            break;
        }
    }
    KillSocket(1201);
    {
        std::lock_guard<std::mutex> lk(sock_mutex_);
        sock_.Close(1202);
    }
    Finished();
}

bool DevRemoteUpgrade::Open(uint16_t type, const std::vector<uint8_t>& request, int recv_ms, MsgBuf& reply)
{
    MsgHeadWrap h = make_head(type, 0, uint32_t(request.size()), conn_->message_mode(), false);
    seq_ = 0;
    if (Connect(15000, recv_ms, 0, 15000) && Exchange(h, request.data(), reply))
        return true;
    if (gEnableRemoteUpgradeStatus)
        net_log_printf("%s SendReq fail\n", tag_.c_str());
    Report(ZTNetMsgRemoteUpgradeClosed, 0);
    return false;
}

bool DevRemoteUpgrade::SendMessage(uint16_t type, uint16_t sub, const void* payload, uint32_t len)
{
    MsgHeadWrap h = make_head(type, sub, len, conn_->message_mode(), false);
    h.Seq = ++seq_;
    return sock_.SendMsg(h, payload);
}

bool DevRemoteUpgrade::SendSection(uint16_t type, const uint8_t* p, size_t n)
{
    for (size_t off = 0; off < n;) {
        const size_t len = n - off < kChunk ? n - off : kChunk;
        bool ok;
        if (type) {
            MsgHeadWrap h = make_head(type, msg::kUpgradeChunk, uint32_t(len), 0, false);
            h.Seq = ++seq_;
            ok = sock_.SendRaw(&h, sizeof h, p + off, len);
            crc_ = upgrade_crc(crc_, p + off, len);
        } else {
            ok = sock_.SendRaw(nullptr, 0, p + off, len);
        }
        if (!ok || !running_) {
            Report(ZTNetMsgRemoteUpgradeClosed, 0);
            return false;
        }
        off += len;
        sent_ += len;
        if (wanted_ > 0) {
            // A device that wants fewer bytes than it takes still shows 100 at most.
            uint64_t percent = sent_ * 100 / wanted_;
            if (percent > 100)
                percent = 100;
            const auto now = std::chrono::steady_clock::now();
            if (percent != last_percent_ && now - last_report_ > std::chrono::milliseconds(300)) {
                last_percent_ = uint32_t(percent);
                last_report_ = now;
                Report(ZTNetMsgRemoteUpgradePercent, percent);
            }
        }
        if (pause_ms_)
            stop_event_.wait(pause_ms_);
    }
    return true;
}

void DevRemoteUpgrade::ReportFullProgress()
{
    if (last_percent_ != 100) {
        last_percent_ = 100;
        Report(ZTNetMsgRemoteUpgradePercent, 100);
    }
}

bool DevRemoteUpgrade::Refused(uint16_t ack)
{
    switch (ack) {
    case 0:
        return false;
    case 60:
        Report(ZTNetMsgRemoteUpgrading, 0);
        break;
    case 61:
        Report(ZTNetMsgRemoteUpgradeVerError, 0);
        break;
    case 63:
        Report(ZTNetMsgRemoteUpgradeVerSame, 0);
        break;
    case 64:
        Report(ZTNetMsgRemoteUpgradeLanguageError, 0);
        break;
    case 67:
        Report(ZTNetMsgRemoteInUserInterface, 0);
        break;
    default:
        Report(ZTNetMsgRemoteUpgradeClosed, 0);
        break;
    }
    return true;
}

bool DevRemoteUpgrade::CheckAnswer(uint16_t type, uint32_t seq, MsgBuf& reply)
{
    sock_.set_timeouts(30000, 30000);
    if (!sock_.RecvMsg(reply) || reply.head.MsgType != type || reply.head.MsgSubType != msg::kUpgradeCheck ||
        reply.head.Seq != seq) {
        Report(ZTNetMsgRemoteUpgradeClosed, 0);
        return false;
    }
    if (reply.head.AckFlag != 0) {
        if (gEnableRemoteUpgradeStatus)
            net_log_printf("%s check end rsp ack = %u\n", tag_.c_str(), unsigned(reply.head.AckFlag));
        Report(ZTNetMsgRemoteUpgradeClosed, 0);
        return false;
    }
    if (reply.payload_len() == 0) {
        Report(ZTNetMsgRemoteUpgradeOK, 0);
        return false;
    }
    if (reply.payload()[0] == 0) {
        Report(ZTNetMsgRemoteUpgradeClosed, 0);
        return false;
    }
    Report(764, 0);
    return true;
}

void DevRemoteUpgrade::DeviceFirmware(uint16_t type)
{
    // A file whose checksum or table disagrees with its bytes goes nowhere.
    if (!firmware_file_valid(file_.data(), file_.size())) {
        Report(ZTNetMsgRemoteUpgradeInvalidFile, 0);
        return;
    }
    const size_t sections = rd32(file_.data() + 12);
    const size_t table = sections * kFirmwareEntry;
    std::vector<uint8_t> request(table + 536, 0);
    wr32(request.data(), conn_->SessionWord());
    memcpy(request.data() + 4, file_.data(), kFirmwareHead + table);
    put_file_name(request.data() + 280 + table, path_);
    std::unique_ptr<MsgBuf> reply(new MsgBuf);
    if (!Open(type, request, 15000, *reply) || Refused(reply->head.AckFlag))
        return;
    if (reply->payload_len() < 8) {
        Report(ZTNetMsgRemoteUpgradeClosed, 0);
        return;
    }
    const uint32_t want = rd32(reply->payload());
    wanted_ = rd32(reply->payload() + 4);
    if (gEnableRemoteUpgradeStatus)
        net_log_printf("%s Rsp want %llu data\n", tag_.c_str(), static_cast<unsigned long long>(wanted_));
    if (wanted_ != 0) {
        sock_.set_timeouts(30000, 15000);
        for (size_t i = 0; i < sections; ++i) {
            const uint8_t* e = file_.data() + kFirmwareHead + i * kFirmwareEntry;
            if (!(want & (1u << (rd32(e + 16) % 32))))
                continue;
            if (!SendSection(type, file_.data() + rd32(e + 8), rd32(e + 12))) {
                Report(ZTNetMsgRemoteUpgradeReadFileFail, 0);
                return;
            }
        }
        ReportFullProgress();
    }
    uint8_t crc[4];
    wr32(crc, crc_);
    if (!SendMessage(type, msg::kUpgradeDataEnd, nullptr, 0) || !SendMessage(type, msg::kUpgradeCheck, crc, 4)) {
        Report(ZTNetMsgRemoteUpgradeClosed, 0);
        return;
    }
    if (!CheckAnswer(type, seq_, *reply))
        return;
    // The device writes its flash and says how far it is.
    while (sock_.RecvMsg(*reply)) {
        if (reply->head.MsgSubType == msg::kUpgradeProgress) {
            if (reply->payload_len() > 0)
                Report(ZTNetMsgRemoteUpgradePercent, reply->payload()[0]);
            continue;
        }
        if (reply->head.MsgSubType == msg::kUpgradeFlashDone)
            break;
        if (gEnableRemoteUpgradeStatus)
            net_log_printf("%s check end rsp ack = %u\n", tag_.c_str(), unsigned(reply->head.AckFlag));
        Report(ZTNetMsgRemoteUpgradeClosed, 0);
        return;
    }
    Report(ZTNetMsgRemoteUpgradeOK, 0);
}

void DevRemoteUpgrade::CameraFirmware()
{
    if (file_.size() > 0xFFFFFFFFu) {
        Report(ZTNetMsgRemoteUpgradeInvalidFile, 0);
        return;
    }
    std::vector<uint8_t> request(kCameraRequest, 0);
    wr32(request.data(), conn_->SessionWord());
    wr32(request.data() + 4, uint32_t(file_.size()));
    wr32(request.data() + 8, mask_[0]);
    put_file_name(request.data() + 16, path_);
    memcpy(request.data() + 272, mask_ + 1, 32);
    std::unique_ptr<MsgBuf> reply(new MsgBuf);
    if (!Open(msg::kUpgradeCamera, request, 15000, *reply) || Refused(reply->head.AckFlag))
        return;
    if (!SendSection(msg::kUpgradeCamera, file_.data(), file_.size())) {
        Report(ZTNetMsgRemoteUpgradeReadFileFail, 0);
        return;
    }
    ReportFullProgress();
    uint8_t crc[4];
    wr32(crc, crc_);
    if (!SendMessage(msg::kUpgradeCamera, msg::kUpgradeCheck, crc, 4)) {
        Report(ZTNetMsgRemoteUpgradeClosed, 0);
        return;
    }
    if (CheckAnswer(msg::kUpgradeCamera, seq_, *reply))
        CameraProgress(*reply);
}

void DevRemoteUpgrade::CameraProgress(MsgBuf& buf)
{
    auto any_left = [this] {
        for (uint32_t w : mask_)
            if (w)
                return true;
        return false;
    };
    while (any_left()) {
        if (!sock_.RecvMsg(buf)) {
            if (gEnableRemoteUpgradeStatus)
                net_log_printf("%s check end rsp ack = %u\n", tag_.c_str(), unsigned(buf.head.AckFlag));
            Report(ZTNetMsgRemoteUpgradeClosed, 0);
            return;
        }
        // Records too short for the channel and the done flag, a length that
        // does not divide the message, or a channel beyond the mask end the
        // upgrade instead of being read past their end.
        const uint8_t* p = buf.payload();
        const uint32_t n = buf.payload_len();
        const uint32_t len = n >= 4 ? rd32(p) : 0;
        bool sound = len >= kCameraRecordMin && n % len == 0;
        for (uint32_t off = 0; sound && off < n; off += len)
            sound = rd32(p + off + 4) < kChannels;
        if (!sound) {
            if (gEnableRemoteUpgradeStatus)
                net_log_printf("%s camera progress record length %u in %u bytes\n", tag_.c_str(), len, n);
            Report(ZTNetMsgRemoteUpgradeClosed, 0);
            return;
        }
        for (uint32_t off = 0; off < n; off += len) {
            Report(ZTNetMsgRemoteUpgradeIPCPercent, uint64_t(reinterpret_cast<uintptr_t>(p + off)));
            if (rd32(p + off + 32) != 0) {
                const uint32_t ch = rd32(p + off + 4);
                mask_[ch / 32] &= ~(1u << (ch % 32));
            }
        }
    }
}

void DevRemoteUpgrade::SrpDeviceFirmware()
{
    if (file_.size() > 0xFFFFFFFFu) {
        Report(ZTNetMsgRemoteUpgradeInvalidFile, 0);
        return;
    }
    std::vector<uint8_t> request(kSrpRequest, 0);
    wr32(request.data(), kSrpRequest);
    wr32(request.data() + 4, conn_->SessionWord());
    put_file_name(request.data() + 40, path_);
    wr32(request.data() + 296, uint32_t(file_.size()));
    std::unique_ptr<MsgBuf> reply(new MsgBuf);
    if (!Open(msg::kUpgradeDeviceSrp, request, 35000, *reply))
        return;
    uint16_t result = reply->head.AckFlag;
    if (result == 0) {
        if (!SendSection(0, file_.data(), file_.size())) {
            Report(ZTNetMsgRemoteUpgradeReadFileFail, 0);
            return;
        }
        ReportFullProgress();
        if (!sock_.RecvMsg(*reply)) {
            if (gEnableRemoteUpgradeStatus)
                net_log_printf("%s RecvRsp fail\n", tag_.c_str());
            Report(ZTNetMsgRemoteUpgradeClosed, 0);
            return;
        }
        result = reply->head.AckFlag;
    }
    struct Outcome {
        uint16_t ack;
        uint32_t status;
        const char* text;
    };
    static const Outcome outcomes[] = {
        {0, ZTNetMsgRemoteUpgradeOK, "Upgrade success"},
        {1, ZTNetMsgRemoteUpgradeClosed, "Upgrade fail"},
        {2, ZTNetMsgRemoteUpgradeInvalidFile, "Upgrade file name error"},
        {3, ZTNetMsgRemoteUpgradeVerSame, "Upgrade version same error"},
        {60, ZTNetMsgRemoteUpgrading, "Upgrading"},
        {67, ZTNetMsgRemoteInUserInterface, "Upgrade In User Interface"},
    };
    for (const Outcome& o : outcomes) {
        if (o.ack == result) {
            if (gEnableRemoteUpgradeStatus)
                net_log_printf("%s %s\n", tag_.c_str(), o.text);
            Report(o.status, 0);
            return;
        }
    }
    if (gEnableRemoteUpgradeStatus)
        net_log_printf("%s Upgrade file unknown error, ack:%d\n", tag_.c_str(), int(result));
    Report(ZTNetMsgRemoteUpgradeClosed, 0);
}

// ---------------------------------------------------------------- exports

extern "C" {

void* ZTNetStartRemoteUpgradeEx(void* connection, const void* param)
{
    DevConnection* c = connection_of(connection);
    const auto* p = static_cast<const ZTNetRemoteUpgradeParamEx*>(param);
    if (!c || !p || !p->path)
        return nullptr;
    DevRemoteUpgrade* s = new (std::nothrow) DevRemoteUpgrade(c);
    if (!s)
        return nullptr;
    if (!s->Start(*p)) {
        delete s;
        return nullptr;
    }
    return s;
}

void* ZTNetStartRemoteUpgrade(void* connection, const void* param)
{
    const auto* p = static_cast<const ZTNetRemoteUpgradeParam*>(param);
    if (!p)
        return nullptr;
    ZTNetRemoteUpgradeParamEx ex;
    memset(&ex, 0, sizeof ex);
    ex.path = p->path;
    ex.callback = p->callback;
    ex.user = p->user;
    ex.kind = p->kind;
    ex.channel_mask0 = p->channel_mask0;
    return ZTNetStartRemoteUpgradeEx(connection, &ex);
}

void ZTNetStopRemoteUpgrade(void** handle)
{
    if (!handle || !*handle)
        return;
    auto* s = static_cast<DevRemoteUpgrade*>(*handle);
    *handle = nullptr;
    s->Stop();
    delete s;
}

} // extern "C"
