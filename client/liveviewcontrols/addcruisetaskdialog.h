// Builds or edits one view: its name, for a tour step its dwell time, its
// split-screen layout and the channels in the layout's windows with their
// streams. Tour-step mode (the start) writes into the view and ends with
// result 1; view mode (setisCruiset) also hands the saved-views tree a
// filled entry through sigInform.
#pragma once

#include "widget_dialogbase.h"

#include <QStringList>

class CruiseTaskTree;
class QLabel;
class QLineEdit;
class QPushButton;
class SSToolButton;
class ZTVideoScreenLayoutMenu;
class ZTView;
class ZTViewScreen;
#include "zttreeitem.h"
class ztTreeModelProxy;

class AddCruiseTaskDialog : public Widget_DialogBase
{
    Q_OBJECT
public:
    AddCruiseTaskDialog(ZTView* view, QWidget* parent = nullptr);
    ~AddCruiseTaskDialog() override;

    void setTaskNames(QStringList names) { m_taskNames = names; }
    void setisCruiset();
    bool isChanged() const;
    // The layout index a group drop of that many bound windows asks for.
    static int layoutForWindows(int windows);

    int currentLayout() const { return m_nCurLayout; }
    ZTViewScreen* screen() const { return m_pScreen; }
    CruiseTaskTree* tree() const { return m_pTree; }
    QLineEdit* nameEdit() const { return m_pEditName; }
    QLineEdit* timeEdit() const { return m_pEditTime; }
    QPushButton* saveButton() const { return m_pBtnSave; }
    QPushButton* cancelButton() const { return m_pBtnCancel; }
    SSToolButton* layoutButton() const { return m_pBtnLayout; }
    ZTVideoScreenLayoutMenu* layoutMenu() const { return m_pLayoutMenu; }

public slots:
    void Init();
    void InitParam();
    void showLayoutMenu();
    void switchScreenLayout(int index);
    void OnSaveBtnClick();
    void OnCancelBtnClick();
    void mainStreamAll();
    void subStreamAll();

signals:
    void sigInform(ztTreeItem* item, int op);

private slots:
    void growLayout(int windows);

private:
    void streamAll(int kind);
    void applyLayout(int index);
    void writeView();

    ZTView* m_pView = nullptr;
    ztTreeItem* m_pItem = nullptr;
    QStringList m_taskNames;
    int m_nCurLayout = 1;
    bool m_bCruise = true;
    int m_nOp = 0;
    ztTreeModelProxy* m_pProxy = nullptr;
    ZTVideoScreenLayoutMenu* m_pLayoutMenu = nullptr;

    CruiseTaskTree* m_pTree = nullptr;
    QLabel* m_pLabName = nullptr;
    QLineEdit* m_pEditName = nullptr;
    QLabel* m_pLabTime = nullptr;
    QLineEdit* m_pEditTime = nullptr;
    SSToolButton* m_pBtnLayout = nullptr;
    ZTViewScreen* m_pScreen = nullptr;
    QPushButton* m_pBtnCancel = nullptr;
    QPushButton* m_pBtnSave = nullptr;
};
