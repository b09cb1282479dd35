// The group tab of device management: the group tree with its search on the
// left, the channels below the clicked group on the right. Group editing
// and channel moving are off (their buttons are hidden).
#pragma once

#include <QModelIndex>
#include <QPoint>
#include <QWidget>

class CheckBoxTableView;
class QAction;
class QLineEdit;
class QPushButton;
class TreeViewLineDelegate;
class ztDevTreeView;
class ztTreeModelProxy;

class widget_device_group : public QWidget
{
    Q_OBJECT
public:
    explicit widget_device_group(QWidget* parent = nullptr);
    ~widget_device_group() override;
    QPoint getCenterPos() const;
    ztDevTreeView* treeView() const { return m_pTreeView; }
    CheckBoxTableView* channelTable() const { return m_chTableView; }
    ztTreeModelProxy* proxy() const { return m_pProxy; }

signals:
    void updatachnTable(const QModelIndex& index);
    void StartWaitForDialgRequest(int x, int y);
    void StopWaitForDialgRequest();

public slots:
    void SearchOrg();

protected:
    void customEvent(QEvent* event) override;

private:
    void createWidget();
    void initWindows();
    void createConnection();

    QLineEdit* m_SearchOrg = nullptr;
    QAction* m_pSearchAction = nullptr;
    ztDevTreeView* m_pTreeView = nullptr;
    QPushButton* m_pAddGroup = nullptr;
    QPushButton* m_pDeleteGroup = nullptr;
    QPushButton* m_pSynchronous = nullptr;
    QPushButton* m_pAdd = nullptr;
    QPushButton* m_pDel = nullptr;
    CheckBoxTableView* m_chTableView = nullptr;
    ztTreeModelProxy* m_pProxy = nullptr;
    TreeViewLineDelegate* m_pLineDelegate = nullptr;
};
