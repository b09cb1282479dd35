// Wi-Fi radio of one device family, page 717: channel and region.
#pragma once

#include "cstructpage.h"

class QuilmWifi : public parampage::CStructPage {
public:
    QuilmWifi();
};
