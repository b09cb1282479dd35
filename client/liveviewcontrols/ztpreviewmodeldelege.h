// Item delegate of the live channel trees: no focus frame, and each item's
// icon from the tree's icon role (360) instead of the decoration role.
#pragma once

#include <QStyledItemDelegate>

class ZTPreviewModelDelege : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit ZTPreviewModelDelege(QObject* parent = nullptr);

    static constexpr int kIconRole = 360;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};
