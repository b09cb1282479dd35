// The PTZ links of a recorder's channels, page 510: one 1300-byte record per
// channel with its link settings and its eight cruise tours. The link
// settings of all channels are read and saved together, the tours one
// channel at a time. Both are kept per device.
#pragma once

#include "cparambase.h"
#include "paramcodec.h"

#include <map>
#include <vector>

class SysParamPTZ : public CParamBase {
public:
    static constexpr int kSize = 1300;
    // The save of all channels refused: two cruising analog channels share an address.
    static constexpr int kAddressConflict = 5;

    std::string QueryAll(bool defaults) override;
    int SaveAll(std::string data) override;
    std::string QueryOne(int channel) override;
    int SaveOne(int channel, std::string data) override;
    void forgetDevice(const void* key) override;
    void StructToJson(int index);

private:
    static void append(void* item, void* user);
    static void copyOne(void* item, void* user);

    std::vector<parampage::Record> m_list;
    parampage::Record m_one = parampage::Record(kSize, 0);
    // The last queries of each device: all channels, and one channel with its number.
    std::map<const void*, std::vector<parampage::Record>> m_lists;
    std::map<const void*, std::pair<int, parampage::Record>> m_ones;
};
