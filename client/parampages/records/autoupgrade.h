// The automatic firmware upgrade switches, page 556.
#pragma once

#include "cstructpage.h"

class AutoUpgrade : public parampage::CStructPage {
public:
    AutoUpgrade();
};
