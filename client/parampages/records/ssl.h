// HTTPS service, page 822: on/off, port and type.
#pragma once

#include "cstructpage.h"

class SSL : public parampage::CStructPage {
public:
    SSL();
};
