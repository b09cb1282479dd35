// Blocking alarm, page 582: registered, but the devices have no such
// record: every query and save fails without contacting the device.
#pragma once

#include "cparambase.h"

class AlarmBlock : public CParamBase {
public:
    std::string QueryAll(bool) override { return "err"; }
    int SaveAll(std::string) override { return 0; }
};
