// RTSP service, page 548: port, authentication, account and anonymous access.
#pragma once

#include "cstructpage.h"

class RTSP : public parampage::CStructPage {
public:
    RTSP();
};
