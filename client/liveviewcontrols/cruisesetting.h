// The tour page: the list of tours on the left and, on the right, the name
// of the chosen tour above its plan editor. Every change is stored at once.
#pragma once

#include <QFrame>

class QCheckBox;
class QLabel;
class QScrollArea;
class QToolButton;
class ZTCruisePlanList;
class ZTCruisePlanWidget;

class CruiseSetting : public QFrame
{
    Q_OBJECT
public:
    explicit CruiseSetting(QWidget* parent = nullptr);

    ZTCruisePlanList* planList() const { return m_pCruiseSettingList; }
    ZTCruisePlanWidget* planEditor() const { return m_pWidgetTask; }
    QCheckBox* selectAll() const { return m_pChkAll; }
    QToolButton* addButton() const { return m_pBtnAdd; }
    QToolButton* deleteButton() const { return m_pBtnDel; }
    QLabel* nameLabel() const { return m_pLabCruiseName; }

public slots:
    void StateChangeRsp(int state);

private:
    void CreateWidget();
    void CreateConnection();
    void CreateLayout();
    void SetStyle();
    void translateLanguage();
    void showCurrentPlan();

    int m_nChecked = 0;
    QFrame* m_pLeftFrame = nullptr;
    QFrame* m_pHeader = nullptr;
    QCheckBox* m_pChkAll = nullptr;
    ZTCruisePlanList* m_pCruiseSettingList = nullptr;
    QToolButton* m_pBtnAdd = nullptr;
    QToolButton* m_pBtnDel = nullptr;
    QLabel* m_pLabCruiseName = nullptr;
    QScrollArea* m_pScrollArea = nullptr;
    ZTCruisePlanWidget* m_pWidgetTask = nullptr;
};
