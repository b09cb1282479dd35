// The map of the live counts view's current group: the map data of the group
// (picture, device frame, hotspots), and the map page with its buttons (new
// picture, edit hotspots, full screen) around the editor.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

class SSToolButton;
class QStackedWidget;
class ztEditSceneGroupEmapWidget;

// One camera placed on the map; x and y in the 320 by 180 navigator frame.
class ztEditSceneObject : public QObject
{
    Q_OBJECT
public:
    explicit ztEditSceneObject(QObject* parent) : QObject(parent) {}

    double m_x = 0;
    double m_y = 0;
    int m_chnId = 0;
    QString m_name;
};

class ztSceneSingleEmap : public QObject
{
    Q_OBJECT
public:
    explicit ztSceneSingleEmap(QObject* parent) : QObject(parent) {}
    ~ztSceneSingleEmap() override { ClearData(); }

    void ClearData();
    // The picture is set (also to empty bytes) by every fetch and new picture.
    bool isImageSet() const { return m_bImageSet; }
    void setImage(const QByteArray& bytes)
    {
        m_byteImage = bytes;
        m_bImageSet = true;
    }

    QByteArray m_byteImage;
    double m_dZoomRate = 1.0;
    double m_dViewX = 0, m_dViewY = 0;
    double m_dRefWidth = 0, m_dRefHeight = 0;
    double m_dViewWidth = 320, m_dViewHeight = 180;
    double m_dScaleX = 0, m_dScaleY = 0;
    bool m_bImageChanged = false;
    QList<ztEditSceneObject*> m_listObject;

    // Every camera of the device's reply in its order: a shown hotspot, or
    // the entry as received (a camera without live counts, or any camera
    // when the reply gives no frame), sent back unchanged.
    struct Camera {
        QPointer<ztEditSceneObject> hotspot;
        QJsonObject received;
    };
    QList<Camera> m_cameras;

private:
    bool m_bImageSet = false;
};

class ztSceneGroupEmap : public QWidget
{
    Q_OBJECT
public:
    explicit ztSceneGroupEmap(QWidget* parent);

    void InitEmapWidget(ztSceneSingleEmap* map, bool enabled);
    bool isEnabledMap() const { return m_bEnabled; }
    bool isFullScreenMap() const { return m_bFullScreen; }
    ztEditSceneGroupEmapWidget* editor() const { return m_pEditor; }

    SSToolButton* m_BtnAddEmap = nullptr;
    SSToolButton* m_BtnEditEmap = nullptr;
    SSToolButton* m_BtnFullScreen = nullptr;

signals:
    void SendSetEmapSig();

public slots:
    void dofullOrRestoreScreen();
    void onAddEmapClicked();
    void onEditEmapClicked();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    ztEditSceneGroupEmapWidget* m_pEditor = nullptr;
    QPointer<QStackedWidget> m_pStacked;
    bool m_bStackedLooked = false;
    bool m_bFullScreen = false;
    bool m_bEnabled = false;
};
