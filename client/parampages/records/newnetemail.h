// Outgoing e-mail, page 813: the newer layout with 128-byte texts, the
// attached stream and a flag per receiver.
#pragma once

#include "cstructpage.h"

class NewNetEmail : public parampage::CStructPage {
public:
    NewNetEmail();
};
