// The group trees' delegate: the drop line of a dragged item (role 357).
#pragma once

#include <QStyledItemDelegate>

class TreeViewLineDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    TreeViewLineDelegate() : QStyledItemDelegate(nullptr) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
