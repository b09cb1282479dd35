// The floating bar of an alarm or e-map video tile: snapshot, local
// recording and digital zoom of one live window, each under the current
// user's channel rights.
#pragma once

#include <QFrame>
#include <QPointer>

class PreviewVideo;
class SSToolButton;

class ZTVideoControlBar : public QFrame
{
    Q_OBJECT
public:
    ZTVideoControlBar(PreviewVideo* video, QWidget* parent);

    // Enables the buttons by the rights on the window's channel; the record
    // image follows the window's recording state.
    void updateButtonStatus();
    // The tile made a new window.
    void setVideo(PreviewVideo* video);
    PreviewVideo* video() const { return m_video; }

public slots:
    void doStartCapture();
    void doStartOrStopRecord();
    void doSwitchMagnifierMode();
    void doOpenOrCloseSound();

private:
    void CreateWidget();
    void CreateConnection();
    void CreateLayout();
    void SetStyle();
    void translateLanguage();
    void setRecordImage();

    QPointer<PreviewVideo> m_video;
    SSToolButton* m_pSnap = nullptr;
    SSToolButton* m_pRecord = nullptr;
    SSToolButton* m_pZoom = nullptr;
};
