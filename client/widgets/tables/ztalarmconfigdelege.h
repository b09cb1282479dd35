// The check box of the configuration trees, drawn from a role of the tree
// model rather than the check-state role: kind 0 the local record schedule
// (role 365), any other kind the alarm linkage copy (role 363). A left
// press inside the box toggles it (0 and 1 become 2, 2 becomes 0); the
// release does nothing; keys over a checkable item are swallowed.
#pragma once

#include <QStyledItemDelegate>

class ZTAlarmConfigDelege : public QStyledItemDelegate
{
    Q_OBJECT
public:
    ZTAlarmConfigDelege(int kind, QObject* parent);

    int role() const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

signals:
    void UpDateConfigView();
    void UpDatascheduleView();

private:
    qint32 m_kind;
};
