// The check boxes of the statistics tabs' channel trees: each tab's
// selection is a check mark of its own tree role, drawn as a check box and
// toggled on a left click in it. Items whose role reads "UnShowCheckBox"
// show none.
#pragma once

#include <QStyledItemDelegate>

class ztStatisticsCheckDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    int checkRole() const { return m_role; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

protected:
    // faceRules: the face trees' guards (the option must be enabled, only a
    // left click in the box is handled) and toggle (a partly checked device
    // becomes checked); the others toggle to checked only from unchecked and
    // take every event of a checkable row.
    ztStatisticsCheckDelegate(int role, bool faceRules, QObject* parent);
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    int m_role;
    bool m_faceRules;
};
