// Configuration export and import, page 161121: the device's configuration
// blob written to a file, and a file sent back to the device. The blob is
// the device's own: a 40-byte head {u32 total, u32 data length, 32-byte
// name} before at most 393216 bytes of data.
#pragma once

#include "cparambase.h"

#include <cstdint>
#include <map>
#include <vector>

class CGetSetParam : public CParamBase {
public:
    static constexpr uint32_t kHead = 40, kMaxData = 0x60000, kBufferSize = kHead + kMaxData;

    // Export: {"filePath": folder, "fileName": name}; "suc", "err" or "no_right".
    std::string QueryAll(std::string data) override;
    // Import: {"filePath": file, "fileName": name in the blob}; 1 done, 2
    // refused, 0 failed. Without a file the device's own last blob goes back.
    int SaveAll(std::string data) override;
    void forgetDevice(const void* key) override { m_blobs.erase(key); }

private:
    static void onExport(const void* data, uint32_t length, void* user);
    // The last blob exported from or imported into each device.
    std::map<const void*, std::vector<uint8_t>> m_blobs;
    std::vector<uint8_t> m_received;
};
