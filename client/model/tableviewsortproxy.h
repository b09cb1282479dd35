// The sort proxy of the channel and account tables: the online and
// recording columns (4 and 5) sort by their status roles, numbers and flags
// by value, dates by time, everything else as locale-aware text.
#pragma once

#include <QSortFilterProxyModel>

class TableViewSortProxy : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit TableViewSortProxy(QObject* parent = nullptr) : QSortFilterProxyModel(parent) {}

    // false before true; numbers of the left value's type; any other type false.
    static bool compareVariant(const QVariant& left, const QVariant& right);

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
};
