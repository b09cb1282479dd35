#include "hotkeyitemdelegate.h"

#include "hotkeylineedit.h"

HotkeyItemDelegate::HotkeyItemDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

QWidget* HotkeyItemDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    if (index.column() != 1)
        return nullptr;
    auto* editor = new HotkeyLineEdit(index.row(), parent);
    editor->setFocus(Qt::OtherFocusReason);
    connect(editor, &HotkeyLineEdit::ModifyHot, this, &HotkeyItemDelegate::ModifyHotReq);
    return editor;
}

void HotkeyItemDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (index.column() != 1)
        return;
    if (auto* e = qobject_cast<QLineEdit*>(editor))
        e->setText(index.model()->data(index, Qt::EditRole).toString());
}

void HotkeyItemDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (index.column() != 1)
        return;
    if (auto* e = qobject_cast<QLineEdit*>(editor))
        model->setData(index, e->text(), Qt::EditRole);
}

void HotkeyItemDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                              const QModelIndex&) const
{
    editor->setGeometry(option.rect);
}
