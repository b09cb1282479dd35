// Outgoing e-mail, page 514: the older layout with 36-byte texts.
#pragma once

#include "cstructpage.h"

class NetEmail : public parampage::CStructPage {
public:
    NetEmail();
};
