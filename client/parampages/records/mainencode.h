// Main stream encoding, page 570.
#pragma once

#include "streamencode.h"

class MainEncode : public parampage::StreamEncodePage {
public:
    MainEncode();
    // The members of the main stream, for the alarm stream page too.
    static std::vector<parampage::Field> fields(int shift = 0);
};
