// The small strip along the bottom edge of a local playback window while the
// pointer is over it and the window plays: snapshot, clip recording and
// digital zoom of that window. Six more buttons keep the window's playback
// state but are never shown. The page keeps one more instance for its full
// screen grid (synchronous flag and record image only).
#pragma once

#include <QWidget>

class SSToolButton;
class Widget_LocalPlayback_Video;
class Widget_Video_Controlbar;

class Widget_LocalPlayback_Controlbar : public QWidget
{
    Q_OBJECT
public:
    explicit Widget_LocalPlayback_Controlbar(QWidget* parent);
    ~Widget_LocalPlayback_Controlbar() override;

    void setCurVideoWidget(Widget_LocalPlayback_Video* window) { m_pCurVideoWidget = window; }
    Widget_LocalPlayback_Video* curVideoWidget() const { return m_pCurVideoWidget; }
    void setSyncPlay(bool on) { m_bSyncMode = on; }
    bool syncPlay() const { return m_bSyncMode; }
    void setParent1(QWidget* w) { m_pParent1 = w; }
    void locateControlBar(Widget_LocalPlayback_Video* window);
    void hideControlbar(bool hide);
    void updateControlBar(Widget_LocalPlayback_Video* window);
    void updateRecordState(bool recording);
    void updateBtnZoomState();

    Widget_Video_Controlbar* strip() const { return m_pVideoControlbar; }
    SSToolButton* snapButton() const { return m_pSnapBtn; }
    SSToolButton* recordButton() const { return m_pRecordBtn; }
    SSToolButton* zoomButton() const { return m_pZoomBtn; }
    SSToolButton* playButton() const { return m_pPlayBtn; }
    SSToolButton* stopButton() const { return m_pStopBtn; }
    bool playShowsPause() const { return m_bPlayShowsPause; }
    QString recordImage() const { return m_recordImage; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateWidget();
    void CreateConnection();
    void setImage(SSToolButton* b, const char* name, int states = 6);

    bool m_bSyncMode = false;
    bool m_bPlayShowsPause = false;
    SSToolButton* m_pPlayBtn = nullptr;
    SSToolButton* m_pStopBtn = nullptr;
    SSToolButton* m_pSingleBtn = nullptr;
    SSToolButton* m_pForwardBtn = nullptr;
    SSToolButton* m_pBackwardBtn = nullptr;
    SSToolButton* m_pZoomBtn = nullptr;
    SSToolButton* m_pSnapBtn = nullptr;
    SSToolButton* m_pSoundBtn = nullptr;
    SSToolButton* m_pRecordBtn = nullptr;
    QWidget* m_pParent1 = nullptr;
    Widget_Video_Controlbar* m_pVideoControlbar = nullptr;
    Widget_LocalPlayback_Video* m_pCurVideoWidget = nullptr;
    QString m_recordImage;
};
