// Basic network settings, page 511, read and saved with the device's IPv6
// record (600) and three fields of its RTSP record (548).
#pragma once

#include "cstructpage.h"

class NetBase : public parampage::CStructPage {
public:
    NetBase();
    std::string QueryAll(bool defaults) override;
    int SaveAll(std::string data) override;
    void forgetDevice(const void* key) override;

private:
    // The IPv6 and RTSP records of a device's last query; empty when the
    // device did not answer them.
    std::map<const void*, parampage::Record> m_ipv6, m_rtsp;
};
