// The strip of comparison pictures: one tile per picture object (a JSON
// object with a base64 face picture and its flags), in rows that wrap. The
// strip keeps the object behind each tile and reports changes by signals;
// it knows nothing of devices or requests.
#pragma once

#include <QFrame>
#include <QJsonObject>
#include <QList>
#include <QMap>

class QAction;
class ZTFlowlayout;
class ztAttendanceFaceImageWidget;
class ztPopMenuWidget;

class ZTComparePicWidget : public QFrame
{
    Q_OBJECT
public:
    // The most tiles the strip holds.
    static constexpr int kMaxTiles = 200;

    explicit ZTComparePicWidget(QWidget* parent = nullptr);
    ~ZTComparePicWidget() override;

    // Shows the faces as tiles after the existing ones, or instead of them.
    void AddPicWidget(const QList<QJsonObject>& faces, bool clear);
    void SetSelPicEffect(ztAttendanceFaceImageWidget* tile);
    // Lists are appended to, in the tile map's order.
    void getSelPic(QList<QJsonObject>& list, bool checkedOnly) const;
    void getAllPic(QList<QJsonObject>& list) const;
    void setAllPicChkStates(bool checked);
    void delSelPic(QList<QJsonObject>& list);
    // Renumbers the tiles by display position.
    void SortPic();
    void setType(int kind) { m_nTileType = kind; }
    int tileCount() const { return m_tileMap.size(); }

    // The tiles in display order.
    QList<ztAttendanceFaceImageWidget*> tiles() const;
    QJsonObject pictureOf(ztAttendanceFaceImageWidget* tile) const { return m_tileMap.value(tile); }
    ztPopMenuWidget* menu() const { return m_pMenu; }
    QAction* uploadAction() const { return m_pActUpload; }

    // The key that holds the picture of a comparison face object.
    static QString pictureKey(const QJsonObject& face);

signals:
    void addPicFinish();
    void picSelReq(int state);
    void uploadPicReq(QJsonObject picture);
    void updataCurPicStatus(QJsonObject picture);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void removeTile(ztAttendanceFaceImageWidget* tile);

    ZTFlowlayout* m_pLayout = nullptr;
    QMap<ztAttendanceFaceImageWidget*, QJsonObject> m_tileMap;
    int m_nTileType = 0;
    ztPopMenuWidget* m_pMenu = nullptr;
    QAction* m_pActUpload = nullptr;
    QObject* m_pMenuTile = nullptr;
};
