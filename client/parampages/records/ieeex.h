// 802.1X port authentication, page 819.
#pragma once

#include "cstructpage.h"

class IEEEX : public parampage::CStructPage {
public:
    IEEEX();
};
