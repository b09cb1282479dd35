// The cloud drive upload, page 563: read as current values only.
#pragma once

#include "cstructpage.h"

class NormalCloSto : public parampage::CStructPage {
public:
    NormalCloSto();
};
