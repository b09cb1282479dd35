// The VPN client, page 872: one 392-byte record for the device. A save
// without "VpnPassword" keeps the stored password; an empty text clears it.
#pragma once

#include "cstructpage.h"

class NetVPN : public parampage::CStructPage {
public:
    NetVPN();
    std::string QueryAll(bool) override { return CStructPage::QueryAll(false); }
};
