/*
 * Leaves the drawing to QStyledItemDelegate, whose paint calls initStyleOption, so the icon is
 * exchanged there.
 */
#include "ztpreviewmodeldelege.h"

#include "ztitemdelegate.h"

ZTPreviewModelDelege::ZTPreviewModelDelege(QObject* parent) : QStyledItemDelegate(parent) {}

void ZTPreviewModelDelege::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const
{
    QStyledItemDelegate::paint(painter, ZtItemDelegate::withoutFocus(option), index);
}

void ZTPreviewModelDelege::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    // The base call comes first, as it fills the option from the model and would overwrite an icon
    // set earlier.
    QStyledItemDelegate::initStyleOption(option, index);
    ZtItemDelegate::decorateFromRole(option, index, kIconRole);
}
