// The one control bar of a live window grid: follows the pointer from
// window to window, shows the buttons the operator may use on that window's
// channel (rights, the device's capabilities, the window's state, the login
// mode) and turns clicks into calls on the window. A button whose tool is
// not installed yet stays hidden.
#pragma once

#include <QWidget>

class PreviewVideo;
class PreviewVideoFrame;
class QTimer;
class SSToolButton;
class Widget_Video_Controlbar;

class VideoControlBarManager : public QWidget
{
    Q_OBJECT
public:
    // parent: the grid; the manager sits at its origin and draws nothing.
    explicit VideoControlBarManager(QWidget* parent = nullptr);
    ~VideoControlBarManager() override;

    void hideControlBar();
    // Places the bar over the window; false only for a null window.
    bool locateControlBar(PreviewVideoFrame* window);
    void VideoControlbarUp(bool pinned);
    void SetCuriseStatus(bool running) { m_bCruise = running; }
    bool cruiseRunning() const { return m_bCruise; }
    // The grid whose windows the bar serves (the parent unless told).
    void setVideoScreen(QWidget* grid) { m_pScreen = grid; }
    QWidget* videoScreen() const { return m_pScreen; }

    PreviewVideoFrame* currentWindow() const { return m_pCurVideo; }
    Widget_Video_Controlbar* controlBar() const { return m_pControlBar; }
    bool pinTimerRunning() const;

    // Digital zoom of a window, set by the live tiles
    // (PreviewVideoTools::installBuiltIn); null where no tile is (tests of
    // the bar alone), and the zoom button stays hidden.
    static void (*s_zoom)(PreviewVideo* video);

    enum Button { Snapshot, Record, Zoom, Talk, Tag, Fisheye, Playback, ButtonCount };
    SSToolButton* button(Button which) const { return m_buttons[which]; }

signals:
    void setVideoSelRequest(PreviewVideoFrame* window);

public slots:
    void updateButtonStatus();
    void doControlBarWasHiden();
    void OnCaptureBtnClick();
    void OnRecordBtnClick();
    void OnZoomBtnClick();
    void OnTalkBtnClick();
    void OnTagBtnClick();
    void OnFisheyeBtnClick();
    void OnPlaybackBtnClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onEnter(PreviewVideoFrame* window);
    void onLeave(PreviewVideoFrame* window);
    void onHideCheck();
    void barGone(PreviewVideoFrame* window);
    void setRecordImage();
    QPoint cursorHere() const;

    PreviewVideoFrame* m_pCurVideo = nullptr;
    Widget_Video_Controlbar* m_pControlBar = nullptr;
    SSToolButton* m_buttons[ButtonCount] = {};
    QWidget* m_pScreen = nullptr;
    bool m_bEventGuard = false;
    bool m_bCruise = false;
    QTimer* m_hideTimer = nullptr;
    QTimer* m_pinTimer = nullptr;
};
