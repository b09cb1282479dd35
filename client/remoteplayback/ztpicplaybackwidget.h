// The tile page of picture playback: the pictures of one page as tiles in a
// flow layout, each mapped to the picture object it shows.
#pragma once

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QWidget>

class ZTFlowlayout;
class ZTPlayBackImageWidget;

class ZTPicPlayBackWidget : public QWidget
{
    Q_OBJECT
public:
    explicit ZTPicPlayBackWidget(QWidget* parent = nullptr);

    // Replace the tiles: pictures of a face-session reply, or answers of the
    // HTTP API (their "picture" member).
    void AddPlayBackPicWidget(const QList<QJsonObject>& pictures);
    void AddAPIPlayBackPicWidget(const QList<QJsonObject>& answers);
    void getSelPlayBackImage(QList<QJsonObject>& out) const;
    void setAllImageChkStates(bool on);
    // The tiles in display order.
    QList<ZTPlayBackImageWidget*> tiles() const { return m_order; }

signals:
    void addPicPlayBackFinish();
    void picSelImageReq(int state);

private:
    void clearTiles();
    void addTile(ZTPlayBackImageWidget* tile, const QJsonObject& picture);
    void finish();

    ZTFlowlayout* m_pLayout = nullptr;
    QMap<ZTPlayBackImageWidget*, QJsonObject> m_tiles;
    QList<ZTPlayBackImageWidget*> m_order;
};
