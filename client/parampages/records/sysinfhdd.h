// The disks of a device, page 503: one head record and one entry per disk;
// only the overwrite settings of the head are saved.
#pragma once

#include "cparambase.h"
#include "paramcodec.h"

#include <map>
#include <vector>

class SysInfHdd : public CParamBase {
public:
    std::string QueryAll(bool defaults) override;
    int SaveAll(std::string data) override;
    void forgetDevice(const void* key) override { m_heads.erase(key); }
    void StructToJson(int index);

private:
    parampage::Record m_head;
    std::vector<parampage::Record> m_disks;
    std::map<const void*, parampage::Record> m_heads;
};
