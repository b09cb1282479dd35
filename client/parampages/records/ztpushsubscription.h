// The alarm kinds the device pushes, page 728: one 620-byte record for the
// device; a save builds the record afresh (every byte the page does not use
// goes out as 0). A refused query answers "no_right" and a refused save 2.
#pragma once

#include "cstructpage.h"

class ZTPushSubscription : public parampage::CStructPage {
public:
    ZTPushSubscription();
    std::string QueryAll(bool defaults) override;
    int SaveAll(std::string data) override;
};
