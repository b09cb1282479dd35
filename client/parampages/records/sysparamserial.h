// The device's own serial port, page 504: one 12-byte record.
#pragma once

#include "cstructpage.h"

class SysParamSerial : public parampage::CStructPage {
public:
    SysParamSerial();
};
