// The map list of the e-map page: an add tile and one thumbnail tile per map
// with modify and delete buttons; a double click opens the map.
#pragma once

#include <QFrame>
#include <QMap>

class ZTCruiseTaskWidget;
class ZTEmap;
class ZTFlowlayout;

class ZTSelMapWidget : public QFrame
{
    Q_OBJECT
public:
    explicit ZTSelMapWidget(QWidget* parent = nullptr);

    void Init();
    QWidget* addTile() const;
    QWidget* tileOf(const ZTEmap* map) const;
    QList<QWidget*> tiles() const;
    ZTEmap* mapOf(QWidget* tile) const { return m_tiles.value(tile, nullptr); }

    // The tile's picture, read through the bounded decoder.
    static QPixmap tilePicture(const QString& path, const QSize& size);

signals:
    void openEmapEdit(ZTEmap* map, QWidget* previous);
    void removeMapWidget(QWidget* tile);

public slots:
    void ModifyOrDelRsp(bool modify);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ZTCruiseTaskWidget* makeTile(ZTEmap* map);
    void showTile(ZTCruiseTaskWidget* tile, ZTEmap* map);
    void addMaps();
    void removeMap(QWidget* tile, ZTEmap* map);

    ZTFlowlayout* m_pLayout = nullptr;
    ZTCruiseTaskWidget* m_pAddTile = nullptr;
    QMap<QWidget*, ZTEmap*> m_tiles;
};
