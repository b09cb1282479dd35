// The item delegate of the local playback page's channel tree: a check box
// on channel rows bound to the tree's local-playback check (role 366), the
// local-playback icon (role 367) on every row, and a click on the box
// written back to role 366.
#pragma once

#include <QStyledItemDelegate>

class ZTLocalPlayBackModelDelege : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit ZTLocalPlayBackModelDelege(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};
