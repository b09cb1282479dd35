// The editor of the hot-key table's key column (column 1): a HotkeyLineEdit
// whose chosen key travels on as ModifyHotReq(row, key index).
#pragma once

#include <QStyledItemDelegate>

class HotkeyItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit HotkeyItemDelegate(QObject* parent = nullptr);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

signals:
    void ModifyHotReq(int row, int keyIndex);
};
