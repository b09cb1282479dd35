// The texts of the device object, from the language file of the client
// library (the device library itself knows no language file).
#include "deviceiteminfo.h"

#include "cxmllanguage.h"

QString DeviceIteminfo::getDevLoginStatus() const
{
    static const int texts[] = {66, 68, 67, 63, 301, 305, 316, 64, 290, 304, 95, 126, 1302, 172, 174, 1845, 1900, 1905, 1906};
    if (m_LoginStatus < 0 || m_LoginStatus >= int(sizeof texts / sizeof texts[0]))
        return LoadStringFromID(66);
    if (m_LoginStatus == 12)
        return LoadStringFromID(1302).arg(m_LoginLimitCount).arg(m_LockSeconds);
    return LoadStringFromID(texts[m_LoginStatus]);
}
