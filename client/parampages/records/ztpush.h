// Push notification registration, page 596: a phone's push token, the push
// service's identifiers and credentials, names and types, built afresh into
// one 1824-byte record for every save; "time out" is the set's time-out.
// Nothing in the program builds these requests; they reach the dispatcher
// from a caller. Queries answer "err".
#pragma once

#include "cparambase.h"

class ZTPush : public CParamBase {
public:
    int SaveAll(std::string data) override;
};
