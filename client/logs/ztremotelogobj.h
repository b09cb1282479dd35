// Device log operation texts (least form until the log search is built: a
// numbered text for every operation).
#pragma once

#include "cxmllanguage.h"

#include <QString>

class ZTRemoteLogObj
{
public:
    static void initOpert() {}
    // The text of a device log operation number.
    static QString getOpert(int operation) { return LoadStringFromID(7502).arg(operation); }
};
