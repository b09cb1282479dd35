// The grid of the local playback page's windows: the page lays its windows
// into it; it adds the right-click window menu and full screen (a window of
// its own, toggled by Esc).
#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class QStackedWidget;
class Widget_LocalPlayback_Video;
class ZTWidgetAction;
class ztPopMenuWidget;

class Widget_LocalPlayback_Videos : public QWidget
{
    Q_OBJECT
public:
    explicit Widget_LocalPlayback_Videos(QWidget* parent = nullptr);

    void Init();
    void CreateConnection();
    void updateAllBtnState(bool playing);
    void setCurPlayMode(bool synchronous) { m_bSyncPlay = synchronous; }
    void setCurSelWnd(Widget_LocalPlayback_Video* window) { m_pSelected = window; }
    bool syncMode() const { return m_bSyncPlay; }
    void doFullscreen();
    bool isFullScreen_() const { return m_bFullScreen; }

    enum Entry { Play, Stop, Snapshot, Record, Fisheye, FullScreen };
    ZTWidgetAction* action(Entry e) const { return m_actions.value(int(e)); }
    ztPopMenuWidget* menu() const { return m_pMenu; }
    // Refreshes the menu's entries for the selected window (before it opens).
    void refreshMenu();

signals:
    void exitFullscreen();
    void openFisheyeRequest();
    void openFullscreenRequest(bool on);
    void onVideoPlayStateChange(bool playing);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void playSelected();
    void stopSelected();
    void recordSelected();

    bool m_bFullScreen = false;
    bool m_bSyncPlay = false;
    QStackedWidget* m_pStack = nullptr;
    QPointer<Widget_LocalPlayback_Video> m_pSelected;
    ztPopMenuWidget* m_pMenu = nullptr;
    QList<ZTWidgetAction*> m_actions;
};
