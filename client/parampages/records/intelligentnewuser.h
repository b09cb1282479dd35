// Intelligent snapshot area, page 826: one 208-byte record per channel with
// one detection rectangle.
#pragma once

#include "crecordpage.h"

class IntelligentNewUser : public parampage::CRecordPage {
public:
    IntelligentNewUser();
};
