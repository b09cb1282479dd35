// The map view: paints the part of the map picture that the overview's view
// rectangle R selects into an output rectangle, places the object widgets
// over it, zooms (panel, slider, wheel) and pans (arrows, dragging the
// picture, dragging R), and stores the zoom and R with the map.
#pragma once

#include <QList>
#include <QPointer>
#include <QPointF>
#include <QRectF>
#include <QWidget>

class Widget_emap_movePanel;
class Widget_emap_Object;
class ZTEmap;
class ZTEmapObject;
class ZTEmapPicture;
class Dialog_Base;
class alarm_modelitem;
class widget_emap_thumbnails_preview;

class ZTEditEmapWidget : public QWidget
{
    Q_OBJECT
public:
    explicit ZTEditEmapWidget(QWidget* parent = nullptr);
    ~ZTEditEmapWidget() override;

    // Opens the map; w x h is the size the host gives the view (0: its own).
    void init(ZTEmap* map, int w, int h);
    bool isEditMode() const { return m_bEditMode; }
    void setEditMode(bool on) { m_bEditMode = on; }

    ZTEmap* map() const { return m_pMap; }
    ZTEmapPicture* picture() const { return m_pPicture; }
    Widget_emap_movePanel* movePanel() const { return m_pMovePanel; }
    widget_emap_thumbnails_preview* preview() const { return m_pPreview; }
    QRectF outRect() const { return m_outRect; }
    QRectF srcRect() const { return m_srcRect; }
    double zoomRate() const { return m_zoomRate; }
    double fitRate() const { return m_fitRate; }
    const QList<ZTEmapObject*>& objects() const { return m_objects; }
    QList<Dialog_Base*> popups() const;
    // Live pop-ups open over all map views; at most kMaxPopups at a time.
    static int s_nDialogNums;
    static constexpr int kMaxPopups = 6;

public slots:
    void updateEditEmapRes();
    void forwordToLeft();
    void forwordToUp();
    void forwordToDown();
    void forwordToRight();
    void fullScreen();
    void largerres();
    void smaller();
    void valueChangedRes(int value);
    void saveStateToDB();
    // Editing and alarms.
    void ProcessEmapObjectPress();
    void ProcessEmapObjectDBPress();
    void delDialog();
    void deleteEmapObject();
    void addHotRegion();
    void modifyEmapObject();
    // Channels left the tree: their hotspots leave the view.
    void deleteEmapObject(int kind, quint64 id);
    void onTreeChannelResp(quint64 channelId);
    void processArrivedAlarm(alarm_modelitem* item, quint64 channelId);
    void processClearAllAlarmReq();
    void clearAllAlarm();

signals:
    // The selection changed: the selected object's Type, or -1 for none.
    void showEditEmapObjectButton(bool editMode, int type);
    // An object was pressed: its channel, for the tree.
    void pressEmaoObjectReq(quint64 channelId);
    // A hot region was double-clicked in view mode: the map it leads to.
    void onDbClickRegion(ZTEmap* map);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void caculateoutPutImageRect(int w, int h, bool moveRect = true);
    void restoreEmapInitStateFromDb(int w, int h);
    void loadObjects();
    Widget_emap_Object* addObjectWidget(ZTEmapObject* object);
    void select(Widget_emap_Object* widget, bool marks);
    bool acceptsDrag(const QDropEvent* event) const;
    void placeObjects();
    void computeFitRate(int w, int h);
    void pictureFailed();
    QRect overviewCorner() const;
    double pictureWidth() const;
    double pictureHeight() const;

    bool m_bEditMode = true;
    Widget_emap_movePanel* m_pMovePanel = nullptr;
    widget_emap_thumbnails_preview* m_pPreview = nullptr;
    ZTEmapPicture* m_pPicture = nullptr;
    ZTEmap* m_pMap = nullptr;
    QRectF m_outRect;
    QRectF m_srcRect;
    double m_fitRate = 0;
    double m_zoomRate = 1.0;
    int m_startX = 0;
    int m_startY = 0;
    QList<ZTEmapObject*> m_objects;
    QList<QPointer<Dialog_Base>> m_popups;
    // The pressed object's stored position, restored when its write fails.
    QPointF m_storedPos;
};
