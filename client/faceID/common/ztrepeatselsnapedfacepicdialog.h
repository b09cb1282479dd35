// Picks face pictures from what one device snapped: a search over a period,
// channels and a similarity, optionally against head pictures (the faces to
// look for); every result is fetched in pages of at most 200 and shown ten
// to a page. Results checked when Search is pressed first become compare
// faces on the device, join the head pictures, and the search runs again.
// Mode 1 picks one picture, any other mode several. OK ends with 1, Cancel
// and the frame's close button with -1.
#pragma once

#include "widget_dialogbase.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QVariant>

class DeviceIteminfo;
class QCheckBox;
class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class SSToolButton;
class SelChannelWidget;
class ZtWaitBox;
class ZTSearchPicWidget;
class ZtDateTimeEdit;
class ztPicSelwidget;

class ZTRepeatSelSnapedFacePicDialog : public Widget_DialogBase
{
    Q_OBJECT
public:
    ZTRepeatSelSnapedFacePicDialog(DeviceIteminfo* device, QWidget* parent);
    ~ZTRepeatSelSnapedFacePicDialog() override;

    // Shows the record as the only head picture, checked.
    void setPic(QJsonObject pic);
    // true shows the results' select-all box, false hides it.
    void hideChk(bool show);
    // Appends the checked results of the page shown.
    void getSelPic(QList<QJsonObject>& out) const;
    // The callers' run: the picker of a mode with one head picture in a
    // frame titled 631, centred on the screen; false when it ends otherwise
    // than with OK or its owner went away meanwhile, else the picked results.
    static bool pick(DeviceIteminfo* device, int mode, const QJsonObject& head, bool showChk, QObject* owner,
                     QList<QJsonObject>& picked);

    void OnSearchSnappedFaces();
    void ToSearchSnapedFace(const QList<QJsonObject>& heads);
    void ToAddCompareFaces(const QList<QJsonObject>& records);
    void GetSnapsInfoByPage();
    void ShowByPage();
    void parseRepeatDialogObj_SearchSnapedFaces(QJsonObject data);
    void parseRepeatDialogObj_GetSnapedFaces(QJsonObject data);
    void parseRepeatDialogObj_AddCompareFaces(QJsonObject data);

    int m_nSelMode = 0;
    int m_nStartIndex = 0;
    int m_nRemainCount = 0;
    int m_nResultCount = 0;
    QList<QJsonObject> m_SnapInfoList;
    QList<QJsonObject> m_CompareFaceList;
    QPointer<DeviceIteminfo> m_pDevice;
    ZtWaitBox* m_pWaitBox = nullptr;
    SelChannelWidget* m_pSelChannel = nullptr;

    // The form.
    QLabel* m_pLabStartTime = nullptr;
    ZtDateTimeEdit* m_pDateStart = nullptr;
    QLabel* m_pLabEndTime = nullptr;
    ZtDateTimeEdit* m_pDateEnd = nullptr;
    SSToolButton* m_pBtnPrevDay = nullptr;
    QComboBox* m_pComBoxDaySearch = nullptr;
    SSToolButton* m_pBtnNextDay = nullptr;
    QPushButton* m_pBtnChannels = nullptr;
    QPushButton* m_pBtnSearch = nullptr;
    ztPicSelwidget* m_pHeadPic = nullptr;
    QCheckBox* m_pChkSelectAllHeadPic = nullptr;
    QPushButton* m_pBtnDelete = nullptr;
    QLabel* m_pLabSimilarity = nullptr;
    QLineEdit* m_pLineSimilarity = nullptr;
    QLabel* m_pLabPersent = nullptr;
    ZTSearchPicWidget* m_pWidSelPic = nullptr;
    QCheckBox* m_pChkSelectAll = nullptr;
    SSToolButton* m_pBtnFirst = nullptr;
    SSToolButton* m_pBtnPrev = nullptr;
    QLineEdit* m_pLinePage = nullptr;
    QLabel* m_pLabPage = nullptr;
    SSToolButton* m_pBtnNext = nullptr;
    SSToolButton* m_pBtnLast = nullptr;
    QPushButton* m_pBtnOk = nullptr;
    QPushButton* m_pBtnCancel = nullptr;

public slots:
    void On_Req_Failed_Slot(const QString& msgId);
    void RepeatVisitor_rspSlot(QJsonObject reply);
    void stopWaitForDialg();
    void OnPageBtnClick();
    void OnDeleteBtnClick();
    void OnSearchBtnClick();
    void OnPrevDayBtnClick();
    void OnNextDayBtnClick();
    void OnPicClickReq(QVariant id);
    void setSelAllChkBoxStatus(int state);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildForm();
    void init();
    void CreateConnect();
    void startWaitForDialg();
    // Sends one request and notes it as the current search's.
    void send(const QString& msgType, const QString& tag, const QJsonObject& data);
    // Whether a reply of that tag belongs to the current search (and takes it off the waiting list).
    bool takeReply(const QString& tag);
    int pageCount() const;
    void showHeads(const QList<QJsonObject>& heads);

    struct Request {
        QString path;
        int index = 0;
        QJsonObject body;
    };
    void post(const QString& tag, const Request& request);

    // Each search's number; every request waits under the number of the
    // search that sent it, so a reply of an earlier search is dropped.
    int m_nSearch = 0;
    QMap<QString, QList<int>> m_waiting;
    // Per tag, the current search's request held back behind an earlier one's.
    QMap<QString, Request> m_deferred;
};
