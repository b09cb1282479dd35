// Hardware decoding is never offered on this platform.
#pragma once

class ztGpuDec
{
public:
    static bool isSupportGpuDec() { return false; }
};
