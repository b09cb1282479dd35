// An item delegate that draws one check-state role of the shared tree model
// as a check box and toggles it on a left click inside the box: 0 and 1
// become 2, 2 becomes 0. Nodes whose role holds "UnShowCheckBox" (or no
// value) show no box. Keys on a checkable row are swallowed, so the space key
// does not toggle.
#pragma once

#include <QStyledItemDelegate>

class ZTRoleCheckDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit ZTRoleCheckDelegate(int role, QObject* parent = nullptr);

    int checkRole() const { return m_role; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
    // After a toggle was written.
    virtual void toggled() {}

private:
    int m_role;
};
