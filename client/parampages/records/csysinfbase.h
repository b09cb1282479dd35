// What a device reports about itself, page 502, with the extended record 803
// on request. Only the name, the number and the P2P switch are saved.
#pragma once

#include "cparambase.h"
#include "paramcodec.h"

#include <map>

class CSysInfBase : public CParamBase {
public:
    std::string QueryAll(bool defaults) override { (void)defaults; return "err"; }
    std::string QueryAll(std::string request) override;
    int SaveAll(std::string data) override;
    void forgetDevice(const void* key) override { m_records.erase(key); }
    void StructToJson();

private:
    struct Device {
        parampage::Record main, second;
        bool withSecond = false;
    };
    std::map<const void*, Device> m_records;
    parampage::Record m_main;
};
