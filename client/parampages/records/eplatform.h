// Access to a power-grid video platform, page 709: the device's name,
// password and ids there, the platform's address and ports.
#pragma once

#include "cstructpage.h"

class EPlatform : public parampage::CStructPage {
public:
    EPlatform();
    std::string QueryAll(bool defaults) override;
};
