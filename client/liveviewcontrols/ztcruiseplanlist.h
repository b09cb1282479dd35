// The tour page's list of tours: a check box to choose tours for deletion
// (none on the default tour), the name and an edit button shown under the
// pointer. Creates, renames and deletes tours through the tour collection.
#pragma once

#include <QListWidget>
#include <QMap>
#include <QWidget>

class QCheckBox;
class QLabel;
class SSToolButton;
class ZTCruisePlan;

class ZTCruisePlanListItem : public QWidget
{
    Q_OBJECT
public:
    ZTCruisePlanListItem(const QString& name, QListWidgetItem* item, QWidget* parent, bool isDefault);

    void ShowOrHideOpBtn(bool show);
    void setCheckBoxState(bool checked);
    bool getCheckBoxState() const;
    void setPlanName(const QString& name);
    QListWidgetItem* listItem() const { return m_pItem; }
    bool isDefault() const { return m_bDefault; }
    QCheckBox* checkBox() const { return m_pChkSel; }
    QLabel* nameLabel() const { return m_pLabName; }
    SSToolButton* modifyButton() const { return m_pBtnModify; }

signals:
    void modifyItemReq(ZTCruisePlanListItem* row);
    void stateChangeReq(int state);

private:
    QListWidgetItem* m_pItem = nullptr;
    bool m_bDefault = false;
    QCheckBox* m_pChkSel = nullptr;
    QLabel* m_pLabSpace = nullptr;
    QLabel* m_pLabName = nullptr;
    SSToolButton* m_pBtnModify = nullptr;
};

class ZTCruisePlanList : public QListWidget
{
    Q_OBJECT
public:
    explicit ZTCruisePlanList(QWidget* parent = nullptr);

    ZTCruisePlanListItem* addCruisePlanItemSub(const QString& name, bool isDefault);
    void addCruisePlanItem();
    void selAllPlan(bool checked);
    // False, after message 1305, when a checked tour is running.
    bool isCruisePreview();
    void delSelItem();
    ZTCruisePlan* getPlanForItem() const;
    ZTCruisePlanListItem* rowWidget(int row) const;
    ZTCruisePlan* planOf(ZTCruisePlanListItem* row) const { return m_plans.value(row); }

public slots:
    void ModifyItemRsp(ZTCruisePlanListItem* row = nullptr);

signals:
    void StateChangeReq(int state);
    void switchCruisePlan(ZTCruisePlan* plan);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QMap<ZTCruisePlanListItem*, ZTCruisePlan*> m_plans;
};

// Whether the live page runs that tour now.
bool isTourRunning(qint64 planId);
