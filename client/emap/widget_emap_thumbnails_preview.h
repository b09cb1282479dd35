// The overview in the map view's bottom-right corner: the whole map squeezed
// into a 210 x 180 frame (the map's coordinate system for objects and the
// saved view) with the view rectangle R over it. Dragging R pans; every change
// of R ends in updateEditEmapRequest(). It also holds the view's object
// widgets and the selected one.
#pragma once

#include <QPixmap>
#include <QPointer>
#include <QRectF>
#include <QWidget>

class QToolButton;
class Widget_emap_Object;
class ZTEmap;
class ZTEmapPicture;

class widget_emap_thumbnails_preview : public QWidget
{
    Q_OBJECT
public:
    explicit widget_emap_thumbnails_preview(QWidget* parent = nullptr);

    // picture: the view's decoded picture, shared; the overview keeps a copy
    // scaled to its frame once it is there.
    void init(ZTEmap* map, ZTEmapPicture* picture = nullptr);
    void setInputParam(double w, double h, double dx, double dy);
    void restorLastStatus();
    // False when the row refused the position (the record keeps it).
    bool saveEmapobjectPos(double dx, double dy, Widget_emap_Object* widget);
    QWidget* getFullWidgetWidget() const { return m_pFullwidget; }
    QToolButton* collapseButton() const { return m_pHideShowBtn; }

    QRectF viewRect() const { return m_rect; }
    // Restoring a saved view sets R as stored.
    void setViewRect(const QRectF& r) { m_rect = r; }
    double frameWidth() const;
    double frameHeight() const;

    QList<Widget_emap_Object*> m_objects;
    Widget_emap_Object* m_pSelected = nullptr;

public slots:
    void showPanel(bool checked);

signals:
    void updateEditEmapRequest();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void pictureReady();
    void paintFrame();

    ZTEmap* m_pMap = nullptr;
    QPointer<ZTEmapPicture> m_picture;
    QPixmap m_thumb;
    QRectF m_rect;
    int m_lastX = 0;
    int m_lastY = 0;
    QWidget* m_pFullwidget = nullptr;
    QToolButton* m_pHideShowBtn = nullptr;
};
