// The hot-key table's model (least form until the hot keys are built: the
// names of the keys that can be bound).
#pragma once

#include <QStringList>

class HotkeyItemModel
{
public:
    // "F1" to "F12" (0 to 11), then "command+A" to "command+Z" (12 to 37).
    static const QStringList m_KeyList;
};
