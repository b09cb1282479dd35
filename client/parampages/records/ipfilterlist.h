// Black and white lists of 64 address ranges each, page 863, IPv4 or IPv6.
#pragma once

#include "cstructpage.h"

class IPFilterList : public parampage::CStructPage {
public:
    IPFilterList();

protected:
    void extraToJson(const parampage::Record& rec, Json::Value& obj) override;
    bool extraFromJson(const Json::Value& obj, parampage::Record& rec) override;
};
