// The snapped-face engine flag while a device picture picker runs: set for
// the guard's life, back to 0 by every way out.
#pragma once

#include "faceoperateobj.h"

class FaceEngineFlag
{
public:
    FaceEngineFlag() { FaceOperateObj::s_EngineType = 1; }
    ~FaceEngineFlag() { FaceOperateObj::s_EngineType = 0; }
    FaceEngineFlag(const FaceEngineFlag&) = delete;
    FaceEngineFlag& operator=(const FaceEngineFlag&) = delete;
};
