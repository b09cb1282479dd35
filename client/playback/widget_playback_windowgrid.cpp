/*
 * Arranges playback windows in a grid, offers a right-click menu for the selected one and switches
 * itself in and out of full screen. Init creates the menu actions in a list that the rest of the
 * code indexes by Entry. A right click runs refreshMenu just before the popup, so the entries
 * follow the window's state, the user's rights and the grid's modes at that moment. The window
 * entries act on m_pSelected and do nothing without it. placeWindows rebuilds the layout from
 * scratch, while doFullscreen moves the whole grid between its stack and the desktop.
 */
#include "widget_playback_windowgrid.h"

#include "cxmllanguage.h"
#include "model_servicelocator.h"
#include "resfun.h"
#include "widget_playback_window.h"
#include "ztappsettings.h"
#include "ztvideoscreenlayout.h"
#include "ztvideoscreenlayoutmenu.h"
#include "ztcuruserright.h"
#include "ztpopmenuwidget.h"
#include "ztwidgetaction.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QStackedWidget>
#include <QWindow>

namespace {
QIcon themed(const char* name)
{
    return QIcon(ResFun::GetPngResUrlByName(QLatin1String(name), true));
}
} // namespace

Widget_Playback_WindowGrid::Widget_Playback_WindowGrid(const Edition& edition, QWidget* parent)
    : QWidget(parent), m_edition(edition)
{
    setObjectName(QLatin1String(edition.objectName));
    // Init has to come first: CreateConnection looks up actions that Init appends to the list.
    Init();
    CreateConnection();
}

void Widget_Playback_WindowGrid::Init()
{
    setAcceptDrops(true);
    auto* grid = new QGridLayout(this);
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    m_pMenu = new ztPopMenuWidget(this);
    // The rows must stand in the order of the Entry values, since m_actions is indexed by them. A
    // row added or moved here needs the same change there, or a click would run another entry's
    // handler.
    static const struct { int text; const char* icon; } entries[] = {
        {827, "preview/action_play"},   {828, "preview/action_stop"},    {30, "preview/action_snap"},
        {207, "preview/action_record"}, {88, "preview/action_fisheye"}, {99, "preview/action_fullscreen"},
    };
    for (const auto& e : entries) {
        auto* a = new ZTWidgetAction(m_pMenu);
        a->setText(LoadStringFromID(e.text));
        a->setIcon(themed(e.icon));
        a->setActionSize(QSize(240, 40));
        m_pMenu->addAction(a);
        m_actions << a;
    }
    m_pMenu->insertSeparator(m_actions.at(FullScreen));
    ZTAppSettings* s = Model_ServiceLocator::getSettings();
    // Read once, when the grid is built. Without settings the entry stays hidden.
    m_actions.at(Fisheye)->setVisible(s && s->m_bFisheyeEnabled);
}

void Widget_Playback_WindowGrid::CreateConnection()
{
    connect(m_actions.at(Play), &QAction::triggered, this, [this] { playSelected(true); });
    connect(m_actions.at(Stop), &QAction::triggered, this, [this] { playSelected(false); });
    connect(m_actions.at(Snapshot), &QAction::triggered, this, [this] {
        m_pMenu->hide();
        snapshotSelected();
    });
    connect(m_actions.at(Record), &QAction::triggered, this, [this] { recordSelected(); });
    connect(m_actions.at(Fisheye), &QAction::triggered, this, [this] {
        if (!m_pSelected)
            return;
        m_pMenu->hide();
        emit openFisheyeRequest();
    });
    connect(m_actions.at(FullScreen), &QAction::triggered, this, [this] {
        // Toggles before the signal goes out, so the signal carries the new state: true after
        // entering, false after leaving. On leaving, exitFullscreen has already been emitted by
        // then.
        doFullscreen();
        m_pMenu->hide();
        emit openFullscreenRequest(m_bFullScreen);
    });
}

// Only stores the pointer; the menu catches up at the next right click. Null means no selection.
void Widget_Playback_WindowGrid::setCurSelWnd(Widget_Playback_Window* window)
{
    m_pSelected = window;
}

void Widget_Playback_WindowGrid::playSelected(bool play)
{
    // Kept in a local so that the call, the menu update and the flags refer to one window even if
    // the selection changes meanwhile.
    Widget_Playback_Window* w = m_pSelected;
    if (!w)
        return;
    if (play)
        w->playFromMenu();
    else
        w->stop();
    m_pMenu->hide();
    // The entries follow the state the window reports after the call, whereas the signal below
    // carries what was asked for.
    setPlayEntries(w->m_bPlaying, w->pausesRecording());
    emit onVideoPlayStateChange(play);
}

// Gives the entries their basic state, without regard to rights or to sync and smart mode;
// refreshMenu narrows it afterwards.
void Widget_Playback_WindowGrid::setPlayEntries(bool playing, bool paused)
{
    // With recordFollowsPlay, Record is enabled exactly while playing and a pause does not matter.
    // Otherwise only a pause blocks it.
    const bool recordable = m_edition.recordFollowsPlay ? playing : !paused;
    m_actions.at(Play)->setEnabled(!playing);
    m_actions.at(Stop)->setEnabled(playing);
    m_actions.at(Snapshot)->setEnabled(playing);
    m_actions.at(Fisheye)->setEnabled(playing && !m_bFullScreen);
    m_actions.at(Record)->setEnabled(recordable);
}

void Widget_Playback_WindowGrid::showRecordEntry(bool recording)
{
    m_actions.at(Record)->setText(LoadStringFromID(recording ? 272 : 263));
    m_actions.at(Record)->setIcon(themed(recording ? "preview/action_record_rec" : "preview/action_record"));
}

// Works from general to specific: the play state sets the entries, then rights, sync play and
// smart mode override them. The order matters, because setPlayEntries would switch back on what a
// later step had switched off.
void Widget_Playback_WindowGrid::refreshMenu()
{
    Widget_Playback_Window* w = m_pSelected;
    ztChannelData* channel = w ? w->getChannel() : nullptr;
    if (channel && w->holdsRecords()) {
        const bool paused = w->pausesRecording();
        setPlayEntries(w->m_bPlaying, paused);
        showRecordEntry(w->m_bRecording);
        ZTCurUserRight* rights = Model_ServiceLocator::getCurUserRight();
        if (w->m_bPlaying) {
            m_actions.at(Snapshot)->setEnabled(rights && rights->isPermissionChannelCapture(channel));
            // Replaces the choice made in setPlayEntries, so in either edition Record needs
            // playback, the right and no pause. Without a rights object both entries are off.
            m_actions.at(Record)->setEnabled(rights && rights->isPermissionChannelRecord(channel) && !paused);
        } else {
            m_actions.at(Snapshot)->setEnabled(false);
            m_actions.at(Record)->setEnabled(false);
        }
        // A single window cannot be started or stopped during sync play. With the rights given,
        // Snapshot and Record stay usable.
        if (m_bSyncPlay) {
            m_actions.at(Play)->setEnabled(false);
            m_actions.at(Stop)->setEnabled(false);
            if (m_edition.syncBlocksFisheye)
                m_actions.at(Fisheye)->setEnabled(false);
        }
        if (m_bSmartMode) {
            m_actions.at(Fisheye)->setEnabled(false);
            m_actions.at(FullScreen)->setEnabled(false);
        }
    } else {
        // FullScreen is not in this list, as it acts on the grid and needs no selected window.
        for (Entry e : {Play, Stop, Record, Snapshot, Fisheye})
            m_actions.at(e)->setEnabled(false);
    }
    m_actions.at(FullScreen)->setText(LoadStringFromID(m_bFullScreen ? 205 : 99));
}

// Fills the cells row by row from windows[start], which lets the caller page through them: with
// nine windows, a plain 2x2 layout and a start of 4, windows 4 to 7 are shown. The others stay
// hidden.
void Widget_Playback_WindowGrid::placeWindows(const QList<QWidget*>& windows, ZTVideoScreenLayout* layout, int start,
                                              int margins, QWidget* home)
{
    for (QWidget* w : windows)
        w->hide();
    if (QLayout* old = this->layout()) {
        while (QLayoutItem* item = old->takeAt(0)) {
            // A layout item does not own its widget, so deleting the item below leaves the window
            // alive. The window goes back to `home`, where it waits if the new grid has no cell
            // for it.
            if (QWidget* w = item->widget())
                if (w->parentWidget() != home)
                    w->setParent(home);
            delete item;
        }
        // Must be gone before the new grid is made, because Qt does not install a layout on a
        // widget that still has one.
        delete old;
    }
    // Installed first: the windows enter the grid as they are added, so the
    // show below is not undone by a later re-parenting.
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(margins, margins, margins, margins);
    grid->setSpacing(1);
    // Without a layout the grid is one cell and shows a single window.
    quint8 rows = 1, columns = 1;
    if (layout)
        layout->dimension(rows, columns);
    int pos = start;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            int value = 1, rowSpan = 1, colSpan = 1;
            // In a custom layout the value only tells whether a window starts in the cell, and the
            // spans are separate. Otherwise the value is the span both ways: a 2 at row 0, column
            // 0 makes that window cover 2x2 cells.
            if (layout && layout->isCustom()) {
                value = layout->getScreenValue(r, c);
                rowSpan = layout->getScreenRowSize(r, c);
                colSpan = layout->getScreencolumnSize(r, c);
            } else if (layout) {
                value = layout->cellSize(quint8(r), quint8(c));
                rowSpan = colSpan = value;
            }
            // A 0 marks a cell where no window starts. Skipping it leaves `pos` alone, so the
            // window goes to the next usable cell.
            if (value == 0 || pos >= windows.size())
                continue;
            QWidget* w = windows[pos];
            // Spans below 1 are raised to 1, since QGridLayout reads -1 as "up to the edge".
            grid->addWidget(w, r, c, qMax(1, rowSpan), qMax(1, colSpan));
            w->show();
            ++pos;
        }
    // Equal stretches make rows and columns share the space evenly, whatever size the windows ask
    // for.
    for (int r = 0; r < rows; ++r)
        grid->setRowStretch(r, 1);
    for (int c = 0; c < columns; ++c)
        grid->setColumnStretch(c, 1);
}

// Fewer than five windows need no choice of layout: the button disappears and the result is null,
// which showLayoutPicker accepts.
ZTVideoScreenLayoutMenu* Widget_Playback_WindowGrid::makeLayoutPicker(int windowCount, QWidget* button)
{
    if (windowCount < 5) {
        button->hide();
        return nullptr;
    }
    // Created without a parent, so Qt will not delete it along with the grid; the caller has to
    // look after it.
    auto* picker = new ZTVideoScreenLayoutMenu(nullptr);
    picker->setLayoutNums(windowCount);
    picker->hide();
    return picker;
}

void Widget_Playback_WindowGrid::showLayoutPicker(ZTVideoScreenLayoutMenu* picker, QWidget* button)
{
    if (!picker)
        return;
    const QPoint p = button->mapToGlobal(QPoint(0, 0));
    // The picker's right edge meets the button's left edge, 150 pixels higher. For a button at
    // (800, 600) and a picker 200 wide that is (600, 450).
    picker->move(p.x() - picker->width(), p.y() - 150);
    picker->show();
}

// A click on a child window gets here only if the child leaves the event unaccepted, since Qt then
// passes it up to the parent.
void Widget_Playback_WindowGrid::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        refreshMenu();
        m_pMenu->popup(mapToGlobal(event->pos()) + QPoint(2, 2));
    }
    QWidget::mouseReleaseEvent(event);
}

void Widget_Playback_WindowGrid::doFullscreen()
{
    // Remembered on first use, because in full screen the grid has no parent and could not find
    // its way back. A grid that does not sit in a stack does nothing.
    if (!m_pStack)
        m_pStack = qobject_cast<QStackedWidget*>(parentWidget());
    if (!m_pStack)
        return;
    if (!m_bFullScreen) {
        QWidget* mainWindow = m_pStack->window();
        const QList<QScreen*> screens = QGuiApplication::screens();
        // Taken before the main window is hidden, so that full screen opens on the monitor the
        // user was looking at.
        QScreen* shown = m_pStack->screen();
        m_pStack->removeWidget(this);
        setParent(nullptr);
        // A first geometry on the primary screen. With two or more screens, that of the screen
        // showing the stack replaces it.
        if (QScreen* primary = QGuiApplication::primaryScreen())
            setGeometry(QRect(QPoint(0, 0), primary->availableGeometry().size()));
        if (mainWindow)
            mainWindow->hide();
        if (screens.size() >= 2 && shown)
            setGeometry(shown->geometry());
        showMaximized();
        // Changing the flags hides the widget and may recreate its native window. That is why
        // screen and geometry are set again below and show() has to follow.
        setWindowFlags(Qt::WindowFlags(0x400));
        if (screens.size() >= 2 && shown) {
            // windowHandle is null until a native window exists, so one is created before the
            // screen is assigned.
            if (!windowHandle())
                create();
            if (windowHandle())
                windowHandle()->setScreen(shown);
            setGeometry(shown->geometry());
        }
        show();
        activateWindow();
        raise();
        setFocus(Qt::OtherFocusReason);
        m_bFullScreen = true;
        return;
    }
    setParent(m_pStack);
    m_pStack->addWidget(this);
    showNormal();
    setWindowFlags(Qt::WindowFlags(0x12));
    // The stack never left the main window, so it still leads to it although it was hidden.
    if (QWidget* mainWindow = m_pStack->window())
        mainWindow->show();
    m_bFullScreen = false;
    // Emitted after the flag is cleared, so a slot that refreshes the menu already sees the
    // windowed state.
    emit exitFullscreen();
}

void Widget_Playback_WindowGrid::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        doFullscreen();
        // Without acceptEscape the key goes on to QWidget, which leaves it unaccepted, so a parent
        // widget may handle it as well.
        if (m_edition.acceptEscape) {
            event->accept();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}
