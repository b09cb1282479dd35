// Main-stream video encoding (parameter type 570): the first profile.
#pragma once

#include "params/CZTParamStream.h"

class CZTParamMainStream : public CZTParamStream {
public:
    CZTParamMainStream() : CZTParamStream(true) {}
};
