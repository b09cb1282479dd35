// Address filter of up to 16 rows, page 809: IPv4 or MAC addresses.
#pragma once

#include "cstructpage.h"

class NetFilter : public parampage::CStructPage {
public:
    NetFilter();

protected:
    void extraToJson(const parampage::Record& rec, Json::Value& obj) override;
    bool extraFromJson(const Json::Value& obj, parampage::Record& rec) override;
};
