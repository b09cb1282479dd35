// Built-in PoE switch addresses, page 713. The query's input block is the
// zeroed record itself.
#pragma once

#include "cstructpage.h"

class SwitchSet : public parampage::CStructPage {
public:
    SwitchSet();
    std::string QueryAll(bool defaults) override;
};
