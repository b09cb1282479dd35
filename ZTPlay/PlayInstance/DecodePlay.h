// Decoding without a view: pictures reach the application only through
// its callbacks.
#pragma once
#include "NetStreamPlay.h"

class CDecodePlay : public CNetStreamPlay {
public:
    CDecodePlay();
};
