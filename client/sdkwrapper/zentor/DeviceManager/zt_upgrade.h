// A firmware upgrade of a logged-in device, or of the cameras behind a
// recorder: the network SDK's upgrade session sends the file; every status
// becomes {"status", ["percent"], ["channel"]} for the progress callback.
// The session never stops itself on a final status: its owner stops it.
#pragma once

#include "base_instance.h"
#include "qt_sdk_wrapper.h"

#include <json/value.h>

#include <atomic>
#include <cstdint>
#include <string>

class upgrade : public base_instance {
public:
    upgrade(CZTDevice* device, void* connection, const char* ip_or_id);
    ~upgrade() override;

    int stop() override;

    // The upgrade kind of a "file type" word, -1 for an unknown one.
    static int kind_of(const std::string& file_type);
    // Sets the channels of a blank-separated list into the two masks
    // (channels 0 to 31 in mask0, 32 to 255 in ext[n / 32 - 1]); pieces that
    // are empty or not all digits name no channel. False when it names none.
    static bool channel_masks(const std::string& list, uint32_t& mask0, uint32_t ext[8]);
    // The progress text of a network SDK status; data is the status's
    // argument (the percent, or the address of a camera's record for 402).
    static Json::Value progress(uint32_t status, uint64_t data);

    static void ZTNetRemoteUpgradeCallbackFun(uint32_t status, uint64_t data, void* user);

    std::atomic<void*> net_handle_{nullptr};
    std::atomic<qt_upgrade_callback> callback_{nullptr};
    std::atomic<void*> user_{nullptr};
};
