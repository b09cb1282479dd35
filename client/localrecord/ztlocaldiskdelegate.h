// The save-path table's delegate: check boxes in column 0, the folder
// picker's edit button in column 3, a double click on the folder opens the
// picker too.
#pragma once

#include <QStyledItemDelegate>

class SSPushButton;

class ztlocaldiskdelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit ztlocaldiskdelegate(QObject* parent = nullptr);
    ~ztlocaldiskdelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    // The edit button's place in a cell.
    static QRect buttonRect(const QRect& cell);

signals:
    void ChangePath(int row);
    void ModifyPath(int row);
    void ChangeRetainSize(int);

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    SSPushButton* m_pButton = nullptr;
    int m_nState = -1; // -1 none, 0 mouse over, 1 pressed
    int m_x = 0, m_y = 0;
};
