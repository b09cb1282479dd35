// One tile of the scene video grid: the live stream of one channel, drawn
// by the device facade into the tile's native video area, with the
// channel's label and count bar on top; a black placeholder and the setup
// button while no stream runs.
#pragma once

#include "ztscenecounts.h"

#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "deviceiteminfo.h"

class QLabel;
class QToolButton;
class devBase;
#include "ztchanneldata.h"
class ztDisplayNumbar;

class ztScenePreview : public QWidget
{
    Q_OBJECT
public:
    explicit ztScenePreview(QWidget* parent);
    ~ztScenePreview() override;

    void setCurChannel(ztChannelData* channel);
    ztChannelData* getCurChannel() const { return m_pChannel.data(); }
    void startPreview();
    void stopPreview();
    void readImage();
    void setIsAttendance(bool on);
    void setCurInfoHide(bool hide);
    bool isStreaming() const { return m_pSession != nullptr; }

    ztDisplayNumbar* countBar() const { return m_pBar; }
    QLabel* channelLabel() const { return m_pLabel; }
    QToolButton* setupButton() const { return m_pBtnToSetup; }
    QWidget* videoArea() const { return m_pVideo; }

    // Written by the grid.
    bool m_bPlaced = false;
    // A held tile keeps its channel but no stream; let go, it opens it (or
    // waits for its device to come back).
    void setHeld(bool held);
    bool isHeld() const { return m_bHeld; }
    bool m_bDisplayBar = false;
    bool m_bCompact = false;

signals:
    void sendnumber(displayNumbar* record);
    void toSetupWidget();

public slots:
    void logoutStreamstop(quint64 deviceId, qint32 channel);
    void setpoint();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void deviceStatusChanged(quint64 id);
    // Tells the session's player whether the tile shows, so that a tile on a
    // hidden page or grid decodes nothing until it shows again.
    void tellShown();
    // The facade that opened the session, while it is still the device's.
    devBase* sessionFacade() const;

    QWidget* m_pFrame = nullptr;
    QWidget* m_pVideo = nullptr;
    QToolButton* m_pBtnToSetup = nullptr;
    ztDisplayNumbar* m_pBar = nullptr;
    QLabel* m_pLabel = nullptr;
    QTimer m_overlayTimer;
    qint32 m_nChannel = -1;
    QPointer<ztChannelData> m_pChannel; // the tree may delete it
    QPointer<DeviceIteminfo> m_pDevice;
    void* m_pSession = nullptr;
    devBase* m_pSessionFacade = nullptr;
    quint64 m_sessionSerial = 0;
    bool m_bToldShown = true; // what the session's player was last told
    QImage m_placeholder;
    bool m_bInfoHidden = false;
    bool m_bAttendance = false;
    // Closed by the device's logout: reopened when it is online again.
    bool m_bClosedByLogout = false;
    bool m_bHeld = false;
};
