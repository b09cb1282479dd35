// Remote playback: a deep queue paced by time stamps, with speeds, and
// flow control of the sender through -1 results and message 1.
#pragma once
#include "NetStreamPlay.h"

class CNetFilePlay : public CNetStreamPlay {
public:
    CNetFilePlay();
};
