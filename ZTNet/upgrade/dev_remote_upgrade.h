// The remote firmware upgrade: one transfer of a local file to the device
// (or through a recorder to its cameras) on a side socket, run on the SDK
// pool, reported through the caller's callback.
#pragma once
#include "ZTNet.h"
#include "conn/side_session.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ztnet {

// The checksum of firmware files and of the chunk stream: the reflected
// CRC-32 of IEEE 802.3, fed from crc (0 to start) and not inverted.
uint32_t upgrade_crc(uint32_t crc, const uint8_t* p, size_t n);

// Layout of the firmware files of kinds 3 and 6.
constexpr size_t kFirmwareHead = 276;
constexpr size_t kFirmwareEntry = 92;

// True when the file's head, section table and checksum agree with its
// bytes: the table fits the file, every section lies inside it, and the
// request it makes fits one message.
bool firmware_file_valid(const uint8_t* file, size_t size);

} // namespace ztnet

class DevRemoteUpgrade : public SideSession {
public:
    explicit DevRemoteUpgrade(SessionHost* host) : SideSession(host, "upgrade") {}
    bool Start(const ZTNetRemoteUpgradeParamEx& p);
    static void TransFun(void* self);

private:
    void Transfer();
    bool ReadFile();
    void Report(uint32_t id, uint64_t param);
    // Socket, connect, request and its matching reply; 390 when one fails.
    bool Open(uint16_t type, const std::vector<uint8_t>& request, int recv_ms, MsgBuf& reply);
    // Chunks of a section with heads of `type` (0: bare bytes), progress
    // and pause; a failed send reports 390.
    bool SendSection(uint16_t type, const uint8_t* p, size_t n);
    bool SendMessage(uint16_t type, uint16_t sub, const void* payload, uint32_t len);
    void ReportFullProgress();
    // The first reply's refusal codes of kinds 3 to 6; true when reported.
    bool Refused(uint16_t ack);
    // Reply to the chunk CRC; false when it ended the transfer.
    bool CheckAnswer(uint16_t type, uint32_t seq, MsgBuf& reply);

    void DeviceFirmware(uint16_t type); // kinds 3 and 6
    void CameraFirmware();              // kinds 4 and 5
    void SrpDeviceFirmware();           // kind 7
    void CameraProgress(MsgBuf& buf);

    std::string path_;
    std::vector<uint8_t> file_;
    ZTNetRemoteUpgradeCallback callback_ = nullptr;
    void* user_ = nullptr;
    uint32_t kind_ = 0;
    uint32_t mask_[9] = {};
    uint32_t pause_ms_ = 0;

    uint32_t seq_ = 0;
    uint64_t sent_ = 0, wanted_ = 0;
    uint32_t last_percent_ = 0;
    std::chrono::steady_clock::time_point last_report_;
    uint32_t crc_ = 0;
};
