// The channel table's cells: online and recording icons, the edit button of
// the operation cell, check toggling in a check column.
#pragma once

#include <QIcon>
#include <QPoint>
#include <QStyledItemDelegate>

class QPushButton;
class SSPushButton;

class ModelTablePushbuttonDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit ModelTablePushbuttonDelegate(int checkColumn, QObject* parent = nullptr);
    ~ModelTablePushbuttonDelegate() override;
    void setDeletePushButton(int flag) { m_deleteFlag = flag; }
    // The edit button's rectangle in a cell.
    QRect buttonRect(const QRect& cell, int i = 0) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

signals:
    void delChnRow(int row);
    void ModifyChnRow(int row);

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    bool OperateEvent(QEvent* event, const QStyleOptionViewItem& option, const QModelIndex& index);
    void drawButton(QPainter* painter, const QRect& rect, const QIcon& icon, bool enabled, QWidget* source,
                    bool hovered, bool pressed) const;

    int m_checkColumn = -1;
    int m_deleteFlag = -1;
    QIcon m_offline, m_online, m_recordEmpty, m_record;
    QSize m_buttonSize{20, 20};
    int m_buttonCount = 1;
    int m_spacing = 3;
    int m_pressState = -1;
    SSPushButton* m_pDelete = nullptr;
    SSPushButton* m_pEdit = nullptr;
    QPoint m_mousePos;
    bool m_bHandled = false;
};
