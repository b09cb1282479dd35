// Registration with a GB/T 28181 SIP server, page 722: the server, the
// device's id, one id per channel (64), the password and the alarm id.
#pragma once

#include "cstructpage.h"

class GB28181 : public parampage::CStructPage {
public:
    GB28181();

protected:
    void extraToJson(const parampage::Record& rec, Json::Value& obj) override;
    bool extraFromJson(const Json::Value& obj, parampage::Record& rec) override;
};
