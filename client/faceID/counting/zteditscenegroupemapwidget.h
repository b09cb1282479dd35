// The group map's canvas: the picture at 20 to 200 percent, panned with the
// panel's buttons, the wheel and the mouse, and one hotspot per camera, which
// edit mode lets the user drag. Positions are in the navigator frame (320 by
// 180 units over the whole picture).
#pragma once

#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QRectF>
#include <QWidget>

class QToolButton;
class Widget_emap_movePanel;
class ztEditSceneObject;
class ztSceneSingleEmap;

class ztEditScene_emap_Object : public QWidget
{
    Q_OBJECT
public:
    ztEditScene_emap_Object(ztEditSceneObject* data, QWidget* parent);

    ztEditSceneObject* getEmapObject() const { return m_pData; }
    void mousePress();
    void clearMousePress();
    bool isSelectedObject() const { return m_bSelected; }
    // The name as drawn: whole below 9 characters, else 5 and "...".
    static QString getObjectNameDrawText(const QString& name);

signals:
    void eMapObjectPress();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool m_bSelected = false;
    QWidget* m_Emapobject = nullptr;
    QPointer<ztEditSceneObject> m_pData;
    QString m_strName;
    QColor m_textColor{QStringLiteral("Black")};
    QColor m_labelColor{QStringLiteral("White")};
};

// The navigator: the view rectangle and the hotspot widgets. Its overview is
// never shown in the group map, so it draws nothing of its own.
class ztEditScene_thumbnails_preview : public QWidget
{
    Q_OBJECT
public:
    explicit ztEditScene_thumbnails_preview(QWidget* parent);

    void InitWidget(ztSceneSingleEmap* map);
    void setInputParam(double width, double height, double dx, double dy);
    void restorLastStatus() { emit updateEditEmapRequest(); }
    void ChangeBackImage(const QByteArray& bytes);
    QWidget* getFullWidgetWidget() const { return m_Fullwidget; }
    double frameWidth() const { return m_Fullwidget->width(); }
    double frameHeight() const { return m_Fullwidget->height(); }

    QRectF m_view;
    QList<ztEditScene_emap_Object*> m_listObjects;
    QPointer<ztEditScene_emap_Object> m_pSelected;

signals:
    void updateEditEmapRequest();

private:
    void showPanel();

    QToolButton* emapHideShowBtn = nullptr;
    QWidget* m_Fullwidget = nullptr;
    ztSceneSingleEmap* m_pMap = nullptr;
    QPixmap m_overview;
    bool m_bExpanded = true;
};

class ztEditSceneGroupEmapWidget : public QWidget
{
    Q_OBJECT
public:
    explicit ztEditSceneGroupEmapWidget(QWidget* parent);

    void init(ztSceneSingleEmap* map);
    void AddEmapImage(const QByteArray& bytes);

    bool m_bEditMode = false;

    Widget_emap_movePanel* panel() const { return m_pPanel; }
    ztEditScene_thumbnails_preview* navigator() const { return m_pNavigator; }
    const QRectF& outputRect() const { return m_outRect; }
    const QRectF& sourceRect() const { return m_srcRect; }
    double zoom() const { return m_zoom; }
    double fitRate() const { return m_fitRate; }
    const QPixmap& picture() const { return m_picture; }

public slots:
    void forwordToLeft();
    void forwordToUp();
    void forwordToDown();
    void forwordToRight();
    void fullScreen();
    void largerres();
    void smaller();
    void valueChangedRes(int value);
    void updateEditEmapRes();
    void ProcessEmapObjectPress();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void loadPicture(const QByteArray& bytes);
    void caculateComparedRate();
    void createWidget();
    void restoreEmapInitStateFromDb();
    void caculateoutPutImageRect();
    void caculateoutPutImageRectForRestore();
    void computeOutput();
    void updateEmapObjectsShow();
    void setSlider(double percent);
    QRectF navigatorArea() const;
    void clearSelection();

    ztSceneSingleEmap* m_pMap = nullptr;
    Widget_emap_movePanel* m_pPanel = nullptr;
    ztEditScene_thumbnails_preview* m_pNavigator = nullptr;
    QPixmap m_picture;
    QRectF m_outRect;
    QRectF m_srcRect;
    double m_fitRate = 0;
    double m_zoom = 1.0;
    QPoint m_anchor;
    bool m_bAnchor = false;
};
