#include "hotkeyitemmodel.h"

namespace {
QStringList keyNames()
{
    QStringList names;
    for (int i = 1; i <= 12; ++i)
        names << QStringLiteral("F%1").arg(i);
    for (char c = 'A'; c <= 'Z'; ++c)
        names << QStringLiteral("command+") + QLatin1Char(c);
    return names;
}
} // namespace

const QStringList HotkeyItemModel::m_KeyList = keyNames();
