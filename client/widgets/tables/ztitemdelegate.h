// Item delegate of the client's lists and tables: no focus frame around the
// current item, and an item's picture from a second data role.
#pragma once

#include <QStyledItemDelegate>

class ZtItemDelegate : public QStyledItemDelegate
{
public:
    ZtItemDelegate() = default;

    static constexpr int kPictureRole = Qt::UserRole + 2;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The option's decoration from the item's value of `role`: a pixmap, a
    // colour (a square of the decoration size), an icon or an image. A null
    // value or one of another kind (a text) leaves the option as it is.
    static void decorateFromRole(QStyleOptionViewItem* option, const QModelIndex& index, int role);
    // The option without its focus state.
    static QStyleOptionViewItem withoutFocus(const QStyleOptionViewItem& option);

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};
