/*
 * Decides the row order for the sort: lessThan reads both cells from the source model, picks a
 * comparison by the type of the left one and hands flags and numbers to compareVariant.
 */
#include "tableviewsortproxy.h"

#include <QDateTime>

bool TableViewSortProxy::compareVariant(const QVariant& left, const QVariant& right)
{
    switch (int(left.type())) {
    case QVariant::Bool: return !left.toBool() && right.toBool();
    case QVariant::Int: return left.toInt() < right.toInt();
    case QVariant::UInt: return left.toUInt() < right.toUInt();
    case QVariant::LongLong: return left.toLongLong() < right.toLongLong();
    case QVariant::ULongLong: return left.toULongLong() < right.toULongLong();
    case QVariant::Double: return left.toDouble() < right.toDouble();
    default: return false;
    }
}

bool TableViewSortProxy::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    // Both cells come from the sorted column, so the left one alone settles the role.
    const int role = left.column() == 5 ? 258 : left.column() == 4 ? 257 : int(Qt::DisplayRole);
    const QVariant l = sourceModel()->data(left, role);
    const QVariant r = sourceModel()->data(right, role);
    // A cell without a value never ranks below another, nor another below it.
    if (!l.isValid() || !r.isValid())
        return false;
    switch (int(l.type())) {
    case QVariant::DateTime: return l.toDateTime() < r.toDateTime();
    case QVariant::Bool:
    case QVariant::Int:
    case QVariant::UInt:
    case QVariant::LongLong:
    case QVariant::ULongLong:
    // By value 2 comes before 10; as text "10" would come first.
    case QVariant::Double: return compareVariant(l, r);
    default: return QString::localeAwareCompare(l.toString(), r.toString()) < 0;
    }
}
