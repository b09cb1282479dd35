// The live picture of an ONVIF camera's first channel with its on-screen
// name and time, which the operator edits and drags. Pictures come through
// the facade's picture callback, at most one per 200 ms.
#pragma once

#include "ztremoteparamrecords.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <atomic>

class DeviceIteminfo;
class PreviewPicStream;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTimer;
class ztChannelData;
struct PICTURE_RENDER_INFO;

class ztRemoteParameterSettingLive : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kGridWidth = 704;
    static constexpr int kGridHeight = 576;
    static constexpr int kThrottleMs = 200;

    explicit ztRemoteParameterSettingLive(QWidget* parent = nullptr);
    ~ztRemoteParameterSettingLive() override;

    void setCurDevice(DeviceIteminfo* device);
    void startStream(int channel);
    void stopStream();
    // Takes the record over; null shows the kept one again.
    void setNameTime(InfoShow* info);
    // The form copied into the kept record (still owned here); null before
    // the first record.
    InfoShow* getNameTime();
    void readImage();

    static void DrawCallback(const PICTURE_RENDER_INFO* info, void* user);

    PreviewPicStream* preview() const { return m_pPreview; }
    void* session() const { return m_pSession; }
    const QImage& lastPicture() const { return m_lastImage; }
    QTimer* refreshTimer() const { return m_pTimer; }
    // Pictures handed on to the preview (tests count them).
    int picturesShown() const { return m_nShown; }
    // Milliseconds since the epoch of the last picture passed on.
    static std::atomic<qint64> s_oldtime;

public slots:
    void logoutStreamstop(qint64 deviceId, qint64 channel);
    void modifyDataFormat(int index);
    void modifyTimeFormat(int index);

protected:
    void customEvent(QEvent* event) override;

private:
    void CreateWidget();
    void CreateConnection();
    void CreateLayout();
    void translateLanguage();
    void onTick();

    QPointer<DeviceIteminfo> m_pDevice;
    void* m_pSession = nullptr;
    class devBase* m_pSessionFacade = nullptr;
    QList<ztChannelData*> m_channels;
    InfoShow* m_pInfo = nullptr;
    QTimer* m_pTimer = nullptr;
    QImage m_lastImage;
    int m_nShown = 0;

    QLabel* m_pLabChannel = nullptr;
    QComboBox* m_pComChannel = nullptr;
    QLabel* m_pLabName = nullptr;
    QLineEdit* m_pLineName = nullptr;
    QLabel* m_pLabHourSys = nullptr;
    QComboBox* m_pComHourSys = nullptr;
    QLabel* m_pLabDateMode = nullptr;
    QComboBox* m_pComDateMode = nullptr;
    QLabel* m_pLabShowName = nullptr;
    QCheckBox* m_pChkShowName = nullptr;
    QLabel* m_pLabShowTime = nullptr;
    QCheckBox* m_pChkShowTime = nullptr;
    PreviewPicStream* m_pPreview = nullptr;
    QLabel* m_pLabInformation = nullptr;
};
