// One edition's cloud storage, page 805: a record of the global settings
// and an entry per channel, answered as one object per entry that repeats
// the global settings. A save writes each element into its entry by
// position and the global settings of the element "curCh" names. Records
// and entries are kept per device.
#pragma once

#include "cparambase.h"
#include "paramcodec.h"

#include <map>
#include <vector>

class QuilmCloSto : public CParamBase {
public:
    static constexpr int kSize = 196, kEntry = 164;

    std::string QueryAll(bool defaults) override;
    int SaveAll(std::string data) override;
    void forgetDevice(const void* key) override { m_kept.erase(key); }
    void StructToJson(int index);

private:
    static void copyRecord(void* record, void* user, uint32_t size);
    static void append(void* item, void* user);

    parampage::Record m_record = parampage::Record(kSize, 0);
    std::vector<parampage::Record> m_list;
    std::map<const void*, std::pair<parampage::Record, std::vector<parampage::Record>>> m_kept;
};
