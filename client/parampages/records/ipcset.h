// The IP channels of a recorder, page 530: one 528-byte record per channel
// (the bound camera's address, account, protocol and identity), the cameras
// the recorder finds on its network (408-byte records of a temporary query),
// and the saves that bind, change and free channels or change a camera's
// network settings (848). Everything is kept per device.
#pragma once

#include "crecordpage.h"

#include <map>
#include <set>
#include <string>

class IPCSet : public parampage::CRecordPage {
public:
    IPCSet();
    std::string QueryAll(bool defaults) override;
    std::string QueryOne(int) override { return "err"; }
    std::string GetAll() override;
    std::string QueryAll2() override;
    int SaveAll(std::string data) override;
    void forgetDevice(const void* key) override;

    int AddIpc(const Json::Value& data);
    int ModifyIPCInfo(const Json::Value& data);
    int DeleteIpc(const Json::Value& data);
    int setRemoteIpcNet(const Json::Value& data);

private:
    std::map<const void*, parampage::Records> m_search;
    std::map<const void*, std::set<std::string>> m_bound;
};
