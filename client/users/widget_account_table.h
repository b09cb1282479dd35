// The accounts page: the local accounts in a table with a check box in its
// header, an edit and a delete button drawn in every row, and the add and
// multiple-delete buttons above. Adding and changing run the account editor
// in a dialog frame; deleting asks first and lets the accounts model delete
// (the account, its channel rights and its logs).
#pragma once

#include "widget_dialogbase.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>

class QPushButton;
class SSPushButton;
class ZtCheckBoxHeaderView;

class ZTAccountTableView : public QTableView
{
    Q_OBJECT
public:
    explicit ZTAccountTableView(QWidget* parent = nullptr);
    int hoveredRow() const { return m_hoverRow; }
    void setHoveredRow(int row);

protected:
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void repaintRow(int row);
    int m_hoverRow = -1;
};

class ztAccountTableBtnDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit ztAccountTableBtnDelegate(int checkColumn, QObject* parent = nullptr);
    ~ztAccountTableBtnDelegate() override;
    void setDeletePushButton(int value) { m_unused = value; }
    // Button i (0 edit, 1 delete) of the operation cell.
    QRect buttonRect(const QRect& cell, int i) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

signals:
    void modifyRow(int row);
    void delChnRow(int row);

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    int m_checkColumn;
    int m_width = 20;
    int m_height = 20;
    int m_count = 2;
    int m_spacing = 3;
    int m_pressState = -1;
    QPoint m_pos;
    int m_unused = 0;
    SSPushButton* m_pEdit = nullptr;
    SSPushButton* m_pDelete = nullptr;
};

class AccountCheckBoxTableView : public ZTAccountTableView
{
    Q_OBJECT
public:
    explicit AccountCheckBoxTableView(QWidget* parent = nullptr);
    void setModelAndDelegate(QAbstractItemModel* model, int checkColumn, bool flag, int value);
    ZtCheckBoxHeaderView* getHeaderView() const { return m_pHeader; }
    ztAccountTableBtnDelegate* btnDelegate() const { return m_pDelegate; }

signals:
    void modifyRowReq(int viewRow);
    void deleteRowReq(int viewRow);

public slots:
    void checkStateChange(Qt::CheckState state);
    void headerCheckBoxChange(Qt::CheckState state);
    void sortByColumnRes(int column);

private:
    ZtCheckBoxHeaderView* m_pHeader = nullptr;
    ztAccountTableBtnDelegate* m_pDelegate = nullptr;
    bool m_flag = false;
    int m_value = -1;
};

class Widget_Account_Table : public Widget_DialogBase
{
    Q_OBJECT
public:
    explicit Widget_Account_Table(QWidget* parent = nullptr);

    QPoint getCenterPos() const;
    AccountCheckBoxTableView* tableView() const { return m_pTable; }
    QPushButton* addButton() const { return m_pBtnAdd; }
    QPushButton* deleteButton() const { return m_pBtnDel; }

signals:
    void StartWaitForDialgRequest(int x, int y);

public slots:
    void CheckUserRights();
    void OnAddBtnClicked();
    void modifyRow(int viewRow);
    void deleteRow(int viewRow);
    void deleteCheckedRows();

private:
    int modelRow(int viewRow) const;
    static void enableTree();

    QPushButton* m_pBtnAdd = nullptr;
    QPushButton* m_pBtnDel = nullptr;
    AccountCheckBoxTableView* m_pTable = nullptr;
};
