// Date, time, daylight saving, NTP and the general system settings, page 524.
#pragma once

#include "cstructpage.h"

class SysParamDst : public parampage::CStructPage {
public:
    SysParamDst();
    int SaveAll(std::string data) override;

protected:
    bool extraFromJson(const Json::Value& obj, parampage::Record& rec) override;
};
