#include "ztequipment.h"

#include <QStringList>

int ZTEquipment::Sortline = 9;

bool ZTEquipment::IpSort(const QString& a, const QString& b, bool ascending, int depth)
{
    const int x = a.section(QLatin1Char('.'), depth, depth).toInt();
    const int y = b.section(QLatin1Char('.'), depth, depth).toInt();
    if (depth > 2 || x != y)
        return ascending ? x < y : y < x;
    return IpSort(a, b, ascending, depth + 1);
}

// Strict orderings (equal keys compare false), so std::sort is well defined.
bool ZTEquipment::AscendingtoData(const ZTEquipment* a, const ZTEquipment* b)
{
    if (Sortline == 2)
        return IpSort(a->m_Address, b->m_Address, true, 0);
    return a->m_DevName < b->m_DevName;
}

bool ZTEquipment::DescendingtoData(const ZTEquipment* a, const ZTEquipment* b)
{
    if (Sortline == 2)
        return IpSort(a->m_Address, b->m_Address, false, 0);
    return b->m_DevName < a->m_DevName;
}
