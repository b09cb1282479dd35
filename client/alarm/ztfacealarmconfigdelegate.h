// The check cell of the alarm linkage page's face-group table: it shows
// whether the group alarms on the shown channel, and a click flips it.
#pragma once

#include <QStyledItemDelegate>

class ztFaceAlarmConfigDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit ztFaceAlarmConfigDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // Where the check box of a cell is drawn.
    static QRect checkRect(const QStyleOptionViewItem& option);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
};
