// The attendance corrections of one person of the personnel list: the stored
// corrections in a checkable table beside a form that adds a correction (a
// leave type over a run of days, a start and an end time, a remark) or
// changes the one picked in the table. Moving between adding and changing
// turns the form over like a card.
#pragma once

#include "widget_dialogbase.h"

#include <QList>
#include <QMap>
#include <QStringList>

struct FillCheckInfo;
class QGridLayout;
class QLabel;
class QPushButton;
class QTableView;
class QTextEdit;
class QTimeEdit;
class QTimer;
class SSPushButton;
class ZtCheckBoxHeaderView;
class ZTPersonFillCheckModel;
class ZTXPComboBox;
class ZtCalendar;
class ztPersonFillCheckDelegate;
class ztPersonelFillCheckTable;
class ztTransformWidget;

class ztAIAttendanceFillCheck : public Widget_DialogBase
{
    Q_OBJECT
public:
    explicit ztAIAttendanceFillCheck(QWidget* parent = nullptr);
    ~ztAIAttendanceFillCheck() override;

    // Reads the person's corrections (personId 0 keeps the list) and shows them.
    void getPersonFillCheckInfo(int personId);

    // What tests and the host look at.
    const QList<FillCheckInfo*>& corrections() const { return m_list; }
    FillCheckInfo* currentCorrection() const { return m_pCurrent; }
    ZTPersonFillCheckModel* model() const { return m_pModel; }
    ztTransformWidget* flip() const { return m_pFlip; }
    QTimer* flipTimer() const { return m_pFlipTimer; }

    QLabel* m_pLabTitle = nullptr;
    SSPushButton* m_pBtnBack = nullptr;
    SSPushButton* m_pBtnDelete = nullptr;
    ZtCalendar* m_pFrameDate = nullptr;
    ZTXPComboBox* m_pComMainType = nullptr;
    ZTXPComboBox* m_pComSubType = nullptr;
    QTimeEdit* m_pTimeStart = nullptr;
    QTimeEdit* m_pTimeEnd = nullptr;
    QTextEdit* m_pTextRemark = nullptr;
    QPushButton* m_pBtnSave = nullptr;
    QPushButton* m_pBtnCancel = nullptr;
    QTableView* m_pTableView = nullptr;
    QWidget* m_ptransWidget = nullptr;

public slots:
    void curMaintypeChange(const QString& mainType);
    void onDeleteClicked();
    void onSaveClicked();
    void onCancelClicked();
    void onBackClicled();
    void modfiyRow(int row);

private:
    void CreateWidget();
    void Createconnect();
    void CreateLayout();
    void init();
    void translateLanguage();
    void showList();
    void turnOver();
    // Back to adding a correction: title, back button, today, empty remark, 00:00.
    void toNewState();
    void fillSubTypes(const QString& mainType);

    QLabel* m_pLabMainType = nullptr;
    QLabel* m_pLabSubType = nullptr;
    QLabel* m_pLabStartTime = nullptr;
    QLabel* m_pLabEndTime = nullptr;
    QLabel* m_pLabRemark = nullptr;
    ZtCheckBoxHeaderView* m_pHeader = nullptr;
    ZTPersonFillCheckModel* m_pModel = nullptr;
    ztPersonFillCheckDelegate* m_pDelegate = nullptr;
    QTimer* m_pFlipTimer = nullptr;
    ztTransformWidget* m_pFlip = nullptr;
    ztPersonelFillCheckTable* m_pStore = nullptr;
    int m_personId = 0;
    QList<FillCheckInfo*> m_list;
    FillCheckInfo* m_pCurrent = nullptr;
    // Every record read or made, freed with the editor: the store's queued
    // jobs and the form may still hold one the list has replaced.
    QList<FillCheckInfo*> m_owned;
    QMap<QString, QStringList> m_types;
};
