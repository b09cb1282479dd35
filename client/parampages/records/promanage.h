// The device's custom stream protocols, page 589: a list of entries and no
// record, answered as an array and saved back entry by entry. The entries
// of each device's last query are its own.
#pragma once

#include "cparambase.h"
#include "paramcodec.h"

#include <map>
#include <vector>

class ProManage : public CParamBase {
public:
    static constexpr int kEntry = 284;

    std::string QueryAll(bool defaults) override;
    int SaveAll(std::string data) override;
    void forgetDevice(const void* key) override { m_lists.erase(key); }
    void StructToJson(int index);

private:
    static void append(void* item, void* user);

    std::vector<parampage::Record> m_list;
    std::map<const void*, std::vector<parampage::Record>> m_lists;
};
