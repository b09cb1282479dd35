// Device log operation texts (least form until the log search is built).
#pragma once

class ZTRemoteLogObj
{
public:
    static void initOpert() {}
};
