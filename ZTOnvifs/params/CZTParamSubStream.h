// Sub-stream video encoding (parameter type 571): the second profile; a set
// leaves the encoding and its H.264 settings as they are.
#pragma once

#include "params/CZTParamStream.h"

class CZTParamSubStream : public CZTParamStream {
public:
    CZTParamSubStream() : CZTParamStream(false) {}
};
