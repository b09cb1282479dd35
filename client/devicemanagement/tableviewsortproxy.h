// The sort and filter proxy of the device, channel and account tables
// (least form until device management is built: a plain proxy).
#pragma once

#include <QSortFilterProxyModel>

class TableViewSortProxy : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit TableViewSortProxy(QObject* parent = nullptr) : QSortFilterProxyModel(parent) {}
};
