// The leave types of the attendance rules: leave groups in a list (add,
// delete, search, rename in place) and the child types of the shown group in
// a table (add, delete the checked ones, rename in place). The page holds the
// working copy; the rules tab loads it once and takes it back when it saves.
#pragma once

#include <QMap>
#include <QStringList>
#include <QWidget>

class QAction;
class QModelIndex;
class QLineEdit;
class QListView;
class QTableView;
class QToolButton;
class ZtCheckBoxHeaderView;
class ztLeaveTypeDelegate;
class ztLeaveTypeListWidgetDelegate;
class ztLeaveTypeListWidgetModel;
class ztLeaveTypeModel;

class Attendance_LeaveSetupWidget : public QWidget
{
    Q_OBJECT
public:
    explicit Attendance_LeaveSetupWidget(QWidget* parent = nullptr);

    void setLeaveTypeData(const QStringList& groups, const QMap<QString, QStringList>& types);
    // The group names as the list shows them now (renames included).
    QStringList saveGroupData();
    // The child types of the groups saveGroupData returned.
    QMap<QString, QStringList> saveChirdData();

    ztLeaveTypeListWidgetModel* listModel() const { return m_pListModel; }
    ztLeaveTypeListWidgetDelegate* listDelegate() const { return m_pListDelegate; }
    ztLeaveTypeModel* tableModel() const { return m_pTableModel; }
    ztLeaveTypeDelegate* tableDelegate() const { return m_pTableDelegate; }
    ZtCheckBoxHeaderView* header() const { return m_pHeader; }
    QListView* groupView() const { return m_pGroupView; }
    QTableView* typeView() const { return m_pTypeView; }
    QAction* searchAction() const { return m_pSearch; }
    QMap<QString, QStringList> childTypes() const { return m_types; }
    int shownRow() const { return m_shownRow; }

public slots:
    void GroupViewInit();
    void SearchGroupClicked();
    void setTypeData(const QModelIndex& index);

private:
    void init();
    void CreateConnect();
    void storeShownGroup();
    void addGroup();
    void deleteGroup();
    void closeGroupEditors(int except = -1);

    QStringList m_groups;
    QMap<QString, QStringList> m_types;
    int m_shownRow = -1; // the list row whose child types the table holds
    QString m_nameAtEditorOpen;
    QList<int> m_openEditors;
    QAction* m_pSearch = nullptr;
    QToolButton* m_btnGroupAdd = nullptr;
    QToolButton* m_btnGroupDel = nullptr;
    QToolButton* m_btnChirdAdd = nullptr;
    QToolButton* m_btnChirdDel = nullptr;
    QLineEdit* m_pSearchEdit = nullptr;
    QListView* m_pGroupView = nullptr;
    QTableView* m_pTypeView = nullptr;
    ztLeaveTypeListWidgetModel* m_pListModel = nullptr;
    ztLeaveTypeListWidgetDelegate* m_pListDelegate = nullptr;
    ztLeaveTypeModel* m_pTableModel = nullptr;
    ztLeaveTypeDelegate* m_pTableDelegate = nullptr;
    ZtCheckBoxHeaderView* m_pHeader = nullptr;
};
