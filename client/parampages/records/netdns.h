// Dynamic DNS registration, page 512.
#pragma once

#include "cstructpage.h"

class NetDNS : public parampage::CStructPage {
public:
    NetDNS();
};
