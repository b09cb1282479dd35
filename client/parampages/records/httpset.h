// The HTTP alarm push, page 804: one 1028-byte record for the device, the
// server's name, URL and account and one entry per alarm type. A save
// without "Password" keeps the stored password; an empty text clears it.
#pragma once

#include "cstructpage.h"

class HttpSet : public parampage::CStructPage {
public:
    HttpSet();
    std::string QueryAll(bool) override { return CStructPage::QueryAll(false); }

protected:
    void extraToJson(const parampage::Record& rec, Json::Value& obj) override;
    bool extraFromJson(const Json::Value& obj, parampage::Record& rec) override;
};
