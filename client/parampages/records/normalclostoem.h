// The mail account of the cloud upload, page 564: read as current values only.
#pragma once

#include "cstructpage.h"

class NormalCloStoEm : public parampage::CStructPage {
public:
    NormalCloStoEm();
};
