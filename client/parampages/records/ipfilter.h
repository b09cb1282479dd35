// IP filter, page 547: an on/off switch and the device's list of IPv4
// entries, as long as the device keeps it.
#pragma once

#include "cstructpage.h"

#include <vector>

class IPFilter : public parampage::CStructPage {
public:
    IPFilter();
    std::string QueryAll(bool defaults) override;
    // {"ch": 0} asks for the first 16 channels, any other value for all.
    std::string QueryAll(std::string request) override;
    int SaveAll(std::string data) override;
    void forgetDevice(const void* key) override;

private:
    std::string query(const uint8_t mask[32]);
    struct Entries {
        std::vector<parampage::Record> list; // in arrival order
        int shown = 0;                       // entries the answer showed
        // Where the elements of a save go: the shown entries, then the
        // empty ones behind them, as the last query found them.
        std::vector<size_t> slots;
    };
    std::map<const void*, Entries> m_entries;
};
