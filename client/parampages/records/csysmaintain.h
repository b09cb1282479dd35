// The automatic maintenance schedule, default user and infrared lamp, page 525.
#pragma once

#include "cstructpage.h"

class CSysMaintain : public parampage::CStructPage {
public:
    CSysMaintain();
};
