// Restores settings groups to their factory defaults, page 521: no query;
// each save sends a record of its own flags only.
#pragma once

#include "cparambase.h"

class Defaultparam : public CParamBase {
public:
    int SaveAll(std::string data) override;
};
