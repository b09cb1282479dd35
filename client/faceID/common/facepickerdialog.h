// What the two face picture pickers share beside their own left column and
// requests: the form (the name row over the picture grid, the paging bar,
// the block of chosen pictures), the name filter, the boxes that tick a
// whole page or the whole strip, OK ending only with a ticked picture in
// the strip, and the modal busy box with its watchdog.
#pragma once

#include "facepickerform.h"
#include "widget_dialogbase.h"

#include <QJsonObject>

class QHBoxLayout;
class QStackedWidget;
class ZTSearchPicWidget;
class QVBoxLayout;
class ZtWaitBox;

class FacePickerDialog : public Widget_DialogBase
{
    Q_OBJECT
public:
    FacePickerDialog(QWidget* parent, int watchdogMs);
    ~FacePickerDialog() override;

    ZtWaitBox* m_pWaitBox = nullptr;

    // The form.
    QStackedWidget* m_pRightStack = nullptr;
    QWidget* m_pGrpFacePage = nullptr;
    QLabel* m_pLabName = nullptr;
    QLineEdit* m_pEditName = nullptr;
    ZTSearchPicWidget* m_pSearchPic = nullptr;
    QFrame* m_pPageBtnFrame = nullptr;
    QCheckBox* m_pChkAll = nullptr;
    SSToolButton* m_pBtnFirst = nullptr;
    SSToolButton* m_pBtnPrev = nullptr;
    QLineEdit* m_pEditPage = nullptr;
    QLabel* m_pLabPage = nullptr;
    SSToolButton* m_pBtnNext = nullptr;
    SSToolButton* m_pBtnLast = nullptr;
    QLabel* m_pLabSelPic = nullptr;
    QCheckBox* m_pChkSelAll = nullptr;
    QPushButton* m_pBtnCancel = nullptr;
    QPushButton* m_pBtnOK = nullptr;
    ztPicSelwidget* facePicWidget = nullptr;

public slots:
    void startWaitForDialg(QWidget* parent = nullptr);
    void stopWaitForDialg();
    void On_Req_Failed_Slot(const QString& msgId);
    void OnNameEditTextChange(QString text);
    virtual void selPicObjSlot(int state, QJsonObject record) = 0;

protected:
    // Whether a request the hub gave up is one of this picker's (its wait
    // ends only on its own).
    virtual bool ownsRequest(const QString& msgId) const
    {
        Q_UNUSED(msgId)
        return true;
    }
    // The form in three steps, so that a picker adds its own pages to the
    // right stack between them: `left` beside the right column, with the
    // name row as the stack's first page; then the grid, the paging bar
    // (returned, for extras) and the chosen block.
    QVBoxLayout* buildUpper(QWidget* left, int leftStretch);
    FacePickerForm::PageBar buildLower(QVBoxLayout* right);
    // The texts and the page box both pickers show; caption is the strip's.
    void initShared(int caption);
    // The connections both pickers make.
    void connectShared();

private:
    QVBoxLayout* m_pOuter = nullptr;
    QHBoxLayout* m_pUpper = nullptr;
};
