// The zero channel, page 601: one 352-byte record for the device, the mosaic
// stream's switch, frame rate, bit rate, layout, dwell time and the channel
// at each mosaic position. Every key is written by a save.
#pragma once

#include "cstructpage.h"

class ZeroChannel : public parampage::CStructPage {
public:
    ZeroChannel();
};
