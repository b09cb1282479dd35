// The group tree model's per-feature check roles, until the tree model
// writes them itself: a tree model over the nodes below one top node whose
// roles 359 (remote playback; 373 writes the same state without passing it
// on), 369 (picture playback) and 378 (tag playback) can be written. The
// nodes' own check members hold the states, as the real model reads them.
#pragma once

#include "zttreemodel.h"

class ztItemData;

namespace zt_fake {

class CheckTreeModel : public ztTreeModel
{
public:
    explicit CheckTreeModel(ztItemData* top, QObject* parent = nullptr);

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // Writes made, as (role, value), in order.
    QList<QPair<int, int>> writes;

private:
    QModelIndex indexOf(ztItemData* node) const;
    ztItemData* m_top;
};

} // namespace zt_fake
