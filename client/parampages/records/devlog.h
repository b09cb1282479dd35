// The device's own log, page 160608: a type-900 query with a time span and a
// log type goes to the device's log query on a connection of its own; the
// entries come back as {"logArr": [...]} in the device's order.
#pragma once

#include "cparambase.h"

#include <cstdint>
#include <string>
#include <vector>

class Devlog : public CParamBase {
public:
    static constexpr int kEntrySize = 64;

    // The "logArr" document, "suc" when the device found nothing, "err".
    std::string QueryAll(std::string data) override;

    static void ZTSearchLogCallback(const void* reply, uint32_t length, void* page);

private:
    int32_t m_count = 0;
    int32_t m_length = 0;
    std::vector<uint8_t> m_entries;
    bool m_haveEntries = false;
    uint8_t m_condition[24] = {};
};
