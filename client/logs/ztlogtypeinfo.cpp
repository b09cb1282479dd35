/*
 * Builds the three sub type lists in the constructor by turning pairs of sub type number and text
 * id into entries, and shares them through one instance that is never deleted.
 */
#include "ztlogtypeinfo.h"

#include "cxmllanguage.h"

#include <utility>

namespace {

QList<ZTLogTypeInfo::Entry> entries(std::initializer_list<std::pair<int, int>> rows)
{
    QList<ZTLogTypeInfo::Entry> list;
    for (const auto& r : rows)
        list << ZTLogTypeInfo::Entry(r.first, LoadStringFromID(r.second));
    return list;
}

} // namespace

ZTLogTypeInfo* ZTLogTypeInfo::getInstance()
{
    static ZTLogTypeInfo* info = new ZTLogTypeInfo;
    return info;
}

ZTLogTypeInfo::ZTLogTypeInfo()
{
    m_alarm = entries({{20, 729}, {3, 731},  {4, 732},  {5, 733},  {6, 257},   {8, 186},   {9, 120},   {10, 250}, {11, 734},
                       {12, 179}, {13, 83},  {14, 688}, {15, 1243}, {16, 1251}, {17, 1252}, {18, 1254}, {19, 1253}});
    // Numbers count per kind: 8 is an ordinary sub type here but stands for every sub type in the
    // system list.
    m_operation = entries({{13, 729}, {1, 919}, {2, 738}, {3, 739}, {4, 740}, {5, 741}, {6, 689}, {7, 742}, {8, 216},
                           {9, 743}});
    m_system = entries({{8, 729}, {1, 713}, {2, 714}, {3, 715}, {4, 935}, {5, 744}, {6, 745}, {7, 654}});
}
