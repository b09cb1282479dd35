// One page of face or object results as a wrapping grid of picture tiles.
// Each fill replaces every tile (a page of snapped faces after another gives
// the shown tiles their new records instead); the grid keeps the record each tile was made
// from, turns tile events into its own signals and keeps one tile
// highlighted. Paging and requests stay with the owner.
#pragma once

#include "ztfaceimagewidget.h"

#include <QFrame>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>

class QAction;
class ZTFlowlayout;
class ZTRepeatVisitorsObj;
class ztPopMenuWidget;

class ZTSearchPicWidget : public QFrame
{
    Q_OBJECT
public:
    explicit ZTSearchPicWidget(QWidget* parent = nullptr);
    ~ZTSearchPicWidget() override;

    void AddPicWidget(QList<QJsonObject> records);
    // As AddPicWidget, once the page's pictures are decoded on the pool
    // (decoded here, 30 pictures held the event loop 1.5-8 ms on a busy
    // machine); then shown is called. The tiles shown stay until then. Any
    // fill or emptying meanwhile drops it, shown included.
    void AddPicWidgetDecoded(QList<QJsonObject> records, std::function<void()> shown);
    void AddDoubleClickedPic(QList<QJsonObject>& records);
    void AddHVPicWidget(QList<QJsonObject> records);
    void AddSearchPic(QList<ZTRepeatVisitorsObj*> visitors, bool showLabel);
    void AddRepeatVisitorsPic(QList<ZTRepeatVisitorsObj*>& visitors, bool unused, int unused2, int minVisits);
    void AddPicPersonSerach(QList<QJsonObject> faces, QList<qint64> checkedIds, bool manage);
    void AddGrpFacePic(QList<QJsonObject> faces, QMap<ZTFaceImageWidget*, QJsonObject> chosen);

    static void sortByRule(QList<QJsonObject>& records);

    void getSelPic(QList<QJsonObject>& out) const;
    void setAllPicChkStates(bool checked);
    void setOnePicChkStates(QJsonObject record);
    void setChkStatus(QVariant id);
    void setUnChecked(qint64 id);
    bool judgePic(QVariant id) const;
    void SetSelPicEffect(ZTFaceImageWidget* tile);
    void compareName(QString text);
    void DelSelPic();
    void DelAllPic();

    // true faces, false human and vehicle objects (the page's mode).
    void setFaceMode(bool face) { m_bFace = face; }
    bool faceMode() const { return m_bFace; }
    // The tiles in display order, and the registry (tile -> record).
    QList<ZTFaceImageWidget*> tiles() const;
    const QMap<ZTFaceImageWidget*, QJsonObject>& picMap() const { return m_mapPic; }
    int faceTileCount() const;
    ztPopMenuWidget* quickCompareMenu() const { return m_pMenu; }
    ZTFaceImageWidget* currentTile() const { return m_pCurTile; }
    // Makes up to `count` snapped-face tiles ahead, hidden and one per turn
    // of the event loop, for the first page of snapped faces to take: made
    // there, a page's 30 new tiles held the event loop for 15-20 ms.
    void warmTiles(int count);

public slots:
    void selPicStatus(int state);

signals:
    void addPicFinish();
    void picDoubleClickReq(QVariant id);
    void picClickReq(QVariant id);
    void picSelReq(int state);
    void quickCompareReq(QVariant id);
    void selPicObj(int state, QJsonObject record);
    void OpenInfoPage(QVariant id);
    void showinfo(QJsonObject record);
    void ChangeFaceInfoSig(QJsonObject record);
    void DeleteFaceInfoSig(QJsonObject record);
    void MoveToFaceInfoSig(QJsonObject record);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void customEvent(QEvent* event) override;

private:
    enum Wiring { ClickAndChecks, ChecksOnly, Visitors };
    struct DecodeGuard;
    void fillSnapped(const QList<QJsonObject>& records, const QList<QByteArray>& pictures, const QVector<QImage>& decoded);
    ZTFaceImageWidget* addTile(const QJsonObject& record, const QString& pictureKey, int kind, bool showInfo, Wiring wiring);
    ZTFaceImageWidget* visitorTile(ZTRepeatVisitorsObj* visitor, int at, const QList<ZTFaceImageWidget*>& kept);
    void fillVisitors(const QList<ZTRepeatVisitorsObj*>& visitors, bool showLabel, bool repeatFill, int minVisits);
    void clearTiles();
    void removeTile(ZTFaceImageWidget* tile);
    // A face tile of this kind no longer shown, kept hidden for the next fill.
    void spareTile(ZTFaceImageWidget* tile, int kind);
    void finishChecks();
    int engineKind() const;
    static QString timeTitle(const QJsonObject& record);
    static QString channelText(const QString& prefix, const QJsonObject& record);

    ZTFlowlayout* m_pLayout = nullptr;
    QMap<ZTFaceImageWidget*, QJsonObject> m_mapPic;
    ztPopMenuWidget* m_pMenu = nullptr;
    QAction* m_pActCompare = nullptr;
    QPointer<ZTFaceImageWidget> m_pCurTile;
    bool m_bFace = true;
    // The tiles shown are snapped-face tiles of this kind (AddPicWidget's), 0 if not.
    int m_snapKind = 0;
    // The same for visitor tiles (AddSearchPic's and AddRepeatVisitorsPic's).
    int m_visitorKind = 0;
    // warmTiles' tiles, not shown and in no layout yet, of m_spareKind.
    QList<ZTFaceImageWidget*> m_spareTiles;
    int m_spareKind = 0;
    // Counts the fills: a decoded page of an older count is dropped.
    quint64 m_fillTicket = 0;
    QList<QJsonObject> m_decodingRecords;
    std::function<void()> m_decodedShown;
    // Shared with the decoding job: it posts its pictures only while this grid stands.
    std::shared_ptr<DecodeGuard> m_decodeGuard;
};
