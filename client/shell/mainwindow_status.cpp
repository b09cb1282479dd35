// The live pages' windows across runs: which page windows held live pages,
// where they stood, which tab was current, and each page's grid.
#include "mainwindow.h"

#include "cxmllanguage.h"
#include "model_servicelocator.h"
#include "titlebar.h"
#include "widget_status.h"
#include "ztuser.h"
#include "ztpreview.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

namespace {

// The logged-in account, whose file the grid is kept in.
QString accountName()
{
    const ZTUser* user = Model_ServiceLocator::getCurUser();
    return user ? user->Name : QString();
}

bool isLiveView(QWidget* page)
{
    return page && page->objectName() == QLatin1String("Mainview");
}

// A tab's data holds its page as a void pointer; data of another kind, such as the invalid
// QVariant of a missing tab, gives null.
QWidget* pageOfData(const QVariant& data)
{
    return data.canConvert<void*>() ? static_cast<QWidget*>(data.value<void*>()) : nullptr;
}

} // namespace

void MainWindow::saveWindowsStatus()
{
    if (Model_ServiceLocator::zt_nLoginType == 1)
        return;
    // The two lists run in step: entry k of status describes window k, which the second loop
    // relies on when it looks up a page's window with indexOf().
    QList<QWidget*> windows;
    QList<WindowStatus> status;
    for (QWidget* page : m_pPages) {
        if (!isLiveView(page))
            continue;
        QWidget* w = page->window();
        if (windows.contains(w))
            continue;
        auto* base = qobject_cast<ZTWindBase*>(w);
        WindowStatus ws;
        ws.isCurWindow = w->isActiveWindow();
        ws.isFullScreen = base ? base->isMaximizedState() : w->isMaximized();
        ws.isMainWindow = !(base && base->isSubWindow());
        ws.maxTabIndex = base && base->titleBar() ? base->titleBar()->count() - 1 : 0;
        const QRect normal = base ? base->normalGeometry() : QRect();
        // A maximised window is saved with its normal geometry when that is valid, so a restore
        // has a size to go back to.
        ws.windowGeometry = base && base->isMaximizedState() && normal.isValid() ? normal : w->geometry();
        windows << w;
        status << ws;
    }
    // With no live page open nothing is written, and the stored record stays as it was.
    if (windows.isEmpty())
        return;
    for (int k = 0; k < m_pPages.size(); ++k) {
        QWidget* page = m_pPages.at(k);
        auto* live = qobject_cast<ZTPreview*>(page);
        if (!isLiveView(page) || !live)
            continue;
        const int w = windows.indexOf(page->window());
        if (w < 0)
            continue;
        auto* base = qobject_cast<ZTWindBase*>(page->window());
        ViewStatus view;
        view.isCurView = base && base->titleBar() &&
                         pageOfData(base->titleBar()->getData(base->titleBar()->currentIndex())) == page;
        // The position counts other pages too, so orders can have gaps: live pages at 0 and 2 are
        // saved as 0 and 2.
        view.order = k;
        view.viewType = 1;
        MainViewStatus mv;
        live->getLastStatus(mv);
        // Called after getLastStatus(), so the grid is read before the screen is closed. Saving is
        // therefore not a mere read of the pages.
        live->closeScreen();
        view.mainviews << mv;
        status[w].views << view;
    }
    Widget_Status::saveAccountStatus(accountName(), status);
}

QRect MainWindow::restoredGeometry(const QRect& saved, const QList<QRect>& screens, const QRect& defaultScreen,
                                   bool fullScreen, bool* maximise)
{
    // The screen that holds the saved top left corner is used, or the default one if none does.
    QRect s = defaultScreen;
    for (const QRect& g : screens)
        if (g.contains(saved.topLeft()))
            s = g;
    // The overlap decides the result. If less than a fifth of the screen's width or height is
    // covered, the window opens maximised: on a screen 1920 wide the limit is 384.
    const QRect inter = s.intersected(saved);
    // With no overlap the window is centred by size: 800x600 on a 1920x1080 screen goes to (560,
    // 240). A side longer than the screen starts at 0.
    if (inter.isEmpty()) {
        const int dx = s.width() - saved.width();
        const int dy = s.height() - saved.height();
        *maximise = fullScreen;
        return QRect(dx >= -1 ? dx / 2 : 0, dy >= -1 ? dy / 2 : 0, saved.width(), saved.height());
    }
    *maximise = fullScreen || inter.width() < 0.2 * s.width() || inter.height() < 0.2 * s.height();
    return saved;
}

void MainWindow::restoreWindowsStatus()
{
    if (Model_ServiceLocator::zt_nLoginType == 1)
        return;
    QList<WindowStatus> status = Widget_Status::readAccountStatus(accountName());
    if (status.isEmpty())
        return;
    QList<QRect> screens;
    for (QScreen* s : QGuiApplication::screens())
        screens << s->geometry();
    const QRect primary = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry() : QRect();
    for (WindowStatus& ws : status) {
        ZTWindBase* target = this;
        if (!ws.isMainWindow) {
            target = new ZTWindBase(nullptr, true);
            target->setSubWindowFlag();
            m_subWindows.append(target);
            bool maximise = false;
            const QRect r = restoredGeometry(ws.windowGeometry, screens, primary, ws.isFullScreen, &maximise);
            target->setGeometry(r);
            // Set before maxWindowRespone(), so the rectangle to return to is known by the time
            // the window is maximised.
            target->setNormalGeometry(r);
            if (maximise)
                target->maxWindowRespone();
            target->hide();
        }
        int n = 0;
        int cur = -1;
        for (ViewStatus& view : ws.views) {
            if (view.viewType != 1)
                continue;
            auto* page = new ZTPreview(target);
            openPage(page, QStringLiteral("Mainview"), QStringLiteral("home/Header/MainViewTab"),
                     QStringLiteral("home/Header/MainViewTab_on"), LoadStringFromID(132));
            for (MainViewStatus& mv : view.mainviews)
                page->restoreLastStatus(mv);
            s_bOpenPreview = true;
            if (view.isCurView)
                cur = n;
            ++n;
        }
        if (!target->titleBar())
            continue;
        // TitleBar::addTab() puts a new tab in front of earlier ones, so the position is counted
        // from the end. With three pages and the first current, n is 3 and cur is 0, which gives
        // 2, or 3 in the main window, where one leading slot is added.
        const int index = cur < 0 ? 0 : n - 1 - cur + (target == this ? 1 : 0);
        target->titleBar()->setCurrentIndex(index);
    }
}
