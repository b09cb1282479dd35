// Alarm (event) stream encoding, page 815, presented with the main stream
// (page 570) of the same channel under "AlarmStream".
#pragma once

#include "streamencode.h"

class AlarmEncode : public parampage::StreamEncodePage {
public:
    AlarmEncode();
    std::string QueryAll(bool defaults) override;
    int SaveAll(std::string data) override;
    void forgetDevice(const void* key) override;

private:
    // Alarm-stream records per device; the main-stream ones are the page's
    // own cache.
    std::map<const void*, parampage::Records> m_alarm;
};
