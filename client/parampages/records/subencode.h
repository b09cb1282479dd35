// Sub stream encoding, page 571.
#pragma once

#include "streamencode.h"

class SubEncode : public parampage::StreamEncodePage {
public:
    SubEncode();
};
