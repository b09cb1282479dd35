// The grid of a playback page's windows, shared by the local and the remote
// page: the page lays its windows into it; the grid adds the right-click
// window menu and full screen (a window of its own, toggled by Esc). An
// edition says how its selected window snapshots and records.
#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class QStackedWidget;
class Widget_Playback_Window;
class ZTVideoScreenLayout;
class ZTVideoScreenLayoutMenu;
class ZTWidgetAction;
class ztPopMenuWidget;

class Widget_Playback_WindowGrid : public QWidget
{
    Q_OBJECT
public:
    void Init();
    void CreateConnection();
    void setCurPlayMode(bool synchronous) { m_bSyncPlay = synchronous; }
    void setCurSelWnd(Widget_Playback_Window* window);
    bool syncMode() const { return m_bSyncPlay; }
    void doFullscreen();
    bool isFullScreen_() const { return m_bFullScreen; }

    enum Entry { Play, Stop, Snapshot, Record, Fisheye, FullScreen };
    ZTWidgetAction* action(Entry e) const { return m_actions.value(int(e)); }
    ztPopMenuWidget* menu() const { return m_pMenu; }
    // Refreshes the menu's entries for the selected window (before it opens).
    void refreshMenu();
    // Lays the windows, from list position `start`, into the cells of the
    // layout (row by row, each cell spanning what the layout gives it) as the
    // grid's new layout, spacing 1. Every window is hidden first; those that
    // get no cell stay hidden, and those taken out of the old layout go back
    // to `home`.
    void placeWindows(const QList<QWidget*>& windows, ZTVideoScreenLayout* layout, int start, int margins,
                      QWidget* home);
    // The layout picker of a page with that many windows, hidden (none, and
    // the page's picker button hidden, below five windows).
    static ZTVideoScreenLayoutMenu* makeLayoutPicker(int windowCount, QWidget* button);
    // Shows the picker left of its button, 150 pixels above the button's top.
    static void showLayoutPicker(ZTVideoScreenLayoutMenu* picker, QWidget* button);

signals:
    void exitFullscreen();
    void openFisheyeRequest();
    void openFullscreenRequest(bool on);
    void onVideoPlayStateChange(bool playing);

protected:
    // What differs between the editions.
    struct Edition {
        const char* objectName;
        // The record entry is enabled with play (else whenever not paused).
        bool recordFollowsPlay;
        // Synchronous play disables the fisheye entry too.
        bool syncBlocksFisheye;
        // Esc is taken here; otherwise it goes on to the parent as well.
        bool acceptEscape;
    };
    Widget_Playback_WindowGrid(const Edition& edition, QWidget* parent);

    virtual void snapshotSelected() = 0;
    virtual void recordSelected() = 0;

    // The entries as the window's play state allows them.
    void setPlayEntries(bool playing, bool paused);
    void showRecordEntry(bool recording);

    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

    bool m_bSmartMode = false;
    QPointer<Widget_Playback_Window> m_pSelected;

private:
    void playSelected(bool play);

    const Edition m_edition;
    bool m_bFullScreen = false;
    bool m_bSyncPlay = false;
    QStackedWidget* m_pStack = nullptr;
    ztPopMenuWidget* m_pMenu = nullptr;
    QList<ZTWidgetAction*> m_actions;
};
