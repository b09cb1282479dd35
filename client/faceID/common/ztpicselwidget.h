// A single row of picture tiles between two arrow buttons: the pictures a
// picker dialog's user has chosen so far, or the head pictures of the persons
// a repeat-visitor picker works on. The owner reads the ticked ones back
// with getSelPic.
//
// The same strip shows the extra face pictures of one library face
// (ztpicselwidget_extra.cpp): a tile per picture with a delete button and an
// add tile at the end; adding and deleting ask the device of the face, whose
// face request hub answers; the owner refills the strip on AddPicFinish and
// DelPicFinish.
#pragma once

#include "ztwaitbox.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QVariant>
#include <QWidget>

struct ZtFaceRequest;
class DeviceIteminfo;
class QHBoxLayout;
class QTimer;
class ZTRepeatVisitorsFaceImage;
class ZTRepeatVisitorsObj;
class QListWidget;
class QListWidgetItem;
class QToolButton;
class ZTFaceImageWidget;

class ztPicSelwidget : public QWidget
{
    Q_OBJECT
public:
    explicit ztPicSelwidget(QWidget* parent = nullptr);
    ~ztPicSelwidget() override;

    void AddPicWidget(QList<QJsonObject> records, bool replace);
    void AddHeadPicByMore(QList<QJsonObject> records);
    void AddHeadPicBySingle(QList<QJsonObject> records);
    void setChkStatus(QVariant id);
    // Every ticked tile with an ordinal, by ordinal; tiles of equal ordinal
    // (possible after a removal and an addition) in row order.
    void getSelPic(QList<QJsonObject>& out) const;
    void delPicById(QJsonObject record);
    void delSelPic(QJsonObject record);
    void setBtn(bool disable);

    // The tiles and the records they show (owners may take a copy).
    QMap<ZTFaceImageWidget*, QJsonObject> picMap() const { return m_mapPic; }
    QListWidget* list() const { return m_pList; }
    QToolButton* forwardButton() const { return m_pBtnForward; }
    QToolButton* backwardButton() const { return m_pBtnBackward; }

    // --- extra face pictures of a library face
    // Mode 1 read-only, any other editable (with the add tile).
    void RepeatAddPicWidget(QList<QJsonObject> extraFaces, int mode, DeviceIteminfo* dev, ZTRepeatVisitorsObj* visitor);
    void FaceConfigAddEtrFace(QList<QJsonObject> extraFaces, DeviceIteminfo* dev, QJsonObject face);
    void AdditionalPic(DeviceIteminfo* dev);
    void DelAddPic(bool all);
    void selPicByLocal(QList<QJsonObject>& out, QJsonObject unused);
    bool selPicByDevCapture(QList<QJsonObject>& out, QJsonObject unused);
    void OnAddExtrPicJson(QList<QJsonObject> records);
    // The device's whole reply to the add or the delete.
    void parseRepeatDetailObj_AddExtraFaces(QJsonObject reply);
    void parseRepeatDetailObj_DeleteExtraFaces(QJsonObject reply);
    // The extra-face tiles in strip order (the add tile last).
    QList<ZTRepeatVisitorsFaceImage*> extraTiles() const;
    ZTRepeatVisitorsFaceImage* addTile() const { return m_pAddTile; }
    WaitingDialog* waitDialog() const { return m_pWaitBox->dialog(); }
    QTimer* waitTimer() const { return m_pWaitBox->watchdog(); }

    // The records of the last confirmed add; the owner takes them after AddPicFinish.
    QList<QJsonObject> m_listAddExtraFaces;
    // The record of the tile last chosen for deletion.
    QJsonObject m_delExtraFace;

public slots:
    void selPic(bool checked);
    void delSelPic();
    void OnDelPicReq(ZTRepeatVisitorsFaceImage* tile);
    void OnPicIsClickReq(int id);
    void RepeatVisitor_rspSlot(QJsonObject reply);
    void startWaitForDialg();
    void stopWaitForDialg();
    void On_Req_Failed_Slot(const QString& msgId);
    void on_btn_forward_clicked();
    void on_btn_backward_clicked();

signals:
    void HeadPicSelReq(int state);
    void HeadPicClickReq(QVariant id);
    void CurPicSel();
    void AddPicFinish();
    void DelPicFinish();

private:
    bool shows(const QJsonObject& record) const;
    ZTFaceImageWidget* addTile(const QJsonObject& record, const QByteArray& picture, int kind, int ordinal,
                               const QString& title);
    ZTFaceImageWidget* addHeadTile(const QJsonObject& record, int ordinal);
    void removeTile(ZTFaceImageWidget* tile);
    void removeAll();
    void highlight(ZTFaceImageWidget* tile);

    QHBoxLayout* m_pLayout = nullptr;
    QToolButton* m_pBtnForward = nullptr;
    QListWidget* m_pList = nullptr;
    QToolButton* m_pBtnBackward = nullptr;
    QMap<ZTFaceImageWidget*, QJsonObject> m_mapPic;
    QMap<ZTFaceImageWidget*, QListWidgetItem*> m_mapItem;

    ZTRepeatVisitorsFaceImage* makeExtraTile(const QByteArray& picture, const QJsonObject& record);
    void sendExtraRequest(const ZtFaceRequest& request, const QJsonObject& body);
    void restoreAfterFailure();

    QPointer<DeviceIteminfo> m_pDev;
    QJsonObject m_faceObj;
    QMap<ZTRepeatVisitorsFaceImage*, QJsonObject> m_mapExtra;
    QMap<ZTRepeatVisitorsFaceImage*, QListWidgetItem*> m_mapExtraItem;
    ZTRepeatVisitorsFaceImage* m_pAddTile = nullptr;
    // The tile whose deletion waits for the device: it comes back when the
    // device refuses.
    QPointer<ZTRepeatVisitorsFaceImage> m_pDeleting;
    ZtWaitBox* m_pWaitBox = nullptr;
};
