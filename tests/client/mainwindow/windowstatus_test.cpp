// The status file of the live pages: its keys as an outside INI reader sees
// them, damaged files, the live pages coming back in their windows with
// their current tabs, a detached window saved off the desktop, and
// device-login mode leaving the file alone.
#include "mw_test_env.h"

#include "globalarg.h"
#include "mainwindow.h"
#include "model_servicelocator.h"
#include "titlebar.h"
#include "widget_status.h"
#include "ztpreview.h"
#include "ztuser.h"
#include "ztwindbase.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QScreen>
#include <QStackedWidget>
#include <QTest>

namespace {

// Points the status path, which GlobalArg hands out by reference, at a file of the test's own and
// puts the old path back at the end of the scope. Declare it before any Main: locals die in
// reverse order, so the windows are then gone before the path changes back.
struct StatusFile {
    explicit StatusFile(const QString& label) : old(GlobalArg::statusConfigPath())
    {
        // Sets only the path and creates no file, so a test that needs content has to write it
        // first.
        path = mwtest::freshDir(label) + QStringLiteral("/statusConfig.ini");
        GlobalArg::statusConfigPath() = path;
    }
    ~StatusFile() { GlobalArg::statusConfigPath() = old; }
    QString old;
    QString path;
};

// A shown main window for one scope. The login type has to be set before the window is built,
// because the tests find the restored windows right after construction and device login must
// already be known by then.
struct Main {
    explicit Main(int loginType = 0)
    {
        Model_ServiceLocator::zt_nLoginType = loginType;
        // The list is static and outlives a window, so entries left by an earlier Main are dropped
        // before the next window is built.
        ZTWindBase::s_preWnds.clear();
        w = new MainWindow;
        w->resize(1400, 900);
        w->show();
        // Delivers the events queued by the resize and show, so that a test starts with a window
        // that has settled.
        QCoreApplication::processEvents();
    }
    ~Main()
    {
        // Detached windows are deleted here one by one, before the main window. The login type
        // then returns to 0, or a test that follows device login would inherit it.
        for (ZTWindBase* sub : w->subWindows())
            delete sub;
        delete w;
        Model_ServiceLocator::zt_nLoginType = 0;
    }
    // Goes through the window's page stack in order and keeps the pages that are live previews.
    // Other pages are skipped, so a position in the result need not be the page's index in the
    // stack.
    QList<ZTPreview*> livePages(ZTWindBase* window) const
    {
        QList<ZTPreview*> out;
        for (int i = 0; i < window->pageStack()->count(); ++i)
            if (auto* p = qobject_cast<ZTPreview*>(window->pageStack()->widget(i)))
                out << p;
        return out;
    }
    MainWindow* w = nullptr;
};

// Builds one window's status with a view for each entry of current, each holding one main view
// with the given layout and no streams. For example {false, true} gives two views with orders 0
// and 1, the second one current.
WindowStatus window(bool main, QRect geometry, QList<bool> current, int layout = 1)
{
    WindowStatus ws;
    ws.isMainWindow = main;
    ws.windowGeometry = geometry;
    for (int i = 0; i < current.size(); ++i) {
        ViewStatus v;
        v.isCurView = current.at(i);
        v.order = i;
        MainViewStatus mv;
        mv.screenIndex = layout;
        v.mainviews << mv;
        ws.views << v;
    }
    return ws;
}

} // namespace

TEST(WindowLayout, TheFileHoldsItsNestedArraysForAnOutsideReader)
{
    StatusFile f(QStringLiteral("status-keys"));
    WindowStatus ws = window(true, QRect(10, 20, 800, 600), {true});
    ws.isFullScreen = true;
    StreamStatus st;
    // Larger than 32 bits can hold (4294967295 at most), so a channel id cut to an int on the way
    // to the file or back would show.
    st.groupChannelID = 7000000001LL;
    st.videoIndex = 5;
    st.isCurSelected = 1;
    st.isSoundOn = 1;
    ws.views[0].mainviews[0].streams << st;
    // Replaces the layout 1 that the helper put in, so the value found in the file must come from
    // this view.
    ws.views[0].mainviews[0].screenIndex = 10;
    QList<WindowStatus> list{ws, window(false, QRect(5000, 5000, 640, 480), {false, true})};
    Widget_Status::saveWidgetsStatus(list);

    // Backslashes are unescaped twice, by C++ and then by Python, so four here are one in the key.
    // Setting optionxform to str keeps the case of the keys, which configparser would otherwise
    // lower. A missing section or key raises KeyError, Python ends with a non-zero code and the
    // check on rc fails.
    const QString script = QStringLiteral(
        "import configparser,sys\n"
        "c=configparser.ConfigParser(interpolation=None)\n"
        "c.optionxform=str\n"
        "c.read(sys.argv[1])\n"
        "w=c['window_status']\n"
        "for k in ['size','1\\\\isMainWindow','1\\\\isFullScreen','1\\\\windowGeometry','2\\\\isMainWindow',"
        "'1\\\\view_status\\\\size','2\\\\view_status\\\\size','1\\\\view_status\\\\1\\\\isCurView',"
        "'1\\\\view_status\\\\1\\\\viewType','1\\\\view_status\\\\1\\\\mainview_status\\\\1\\\\screenIndex',"
        "'1\\\\view_status\\\\1\\\\mainview_status\\\\1\\\\stream_status\\\\size',"
        "'1\\\\view_status\\\\1\\\\mainview_status\\\\1\\\\stream_status\\\\1\\\\groupChannelID',"
        "'1\\\\view_status\\\\1\\\\mainview_status\\\\1\\\\stream_status\\\\1\\\\videoIndex',"
        "'1\\\\view_status\\\\1\\\\mainview_status\\\\1\\\\stream_status\\\\1\\\\isCurSelected',"
        "'1\\\\view_status\\\\1\\\\mainview_status\\\\1\\\\stream_status\\\\1\\\\isSoundOn',"
        "'1\\\\view_status\\\\1\\\\Emap_status\\\\size']:\n"
        "  print(k+'='+w[k])\n");
    int rc = 0;
    const QString out = mwtest::run(QStringLiteral("python3"), {QStringLiteral("-c"), script, f.path}, &rc);
    ASSERT_EQ(rc, 0) << out.toStdString();
    // Array entries count from 1, and an empty array still has its size key, as Emap_status shows.
    // The viewType of 1 was never set by this test, so it is the default of ViewStatus. The
    // rectangle is in the text form QSettings uses.
    for (const char* line :
         {"size=2", "1\\isMainWindow=true", "1\\isFullScreen=true", "1\\windowGeometry=@Rect(10 20 800 600)",
          "2\\isMainWindow=false", "1\\view_status\\size=1", "2\\view_status\\size=2",
          "1\\view_status\\1\\isCurView=true", "1\\view_status\\1\\viewType=1",
          "1\\view_status\\1\\mainview_status\\1\\screenIndex=10",
          "1\\view_status\\1\\mainview_status\\1\\stream_status\\size=1",
          "1\\view_status\\1\\mainview_status\\1\\stream_status\\1\\groupChannelID=7000000001",
          "1\\view_status\\1\\mainview_status\\1\\stream_status\\1\\videoIndex=5",
          "1\\view_status\\1\\mainview_status\\1\\stream_status\\1\\isCurSelected=1",
          "1\\view_status\\1\\mainview_status\\1\\stream_status\\1\\isSoundOn=1",
          "1\\view_status\\1\\Emap_status\\size=0"})
        EXPECT_TRUE(out.contains(QLatin1String(line))) << line << "\n" << out.toStdString();

    const QList<WindowStatus> back = Widget_Status::readWidgetsStatus();
    ASSERT_EQ(back.size(), 2);
    EXPECT_EQ(back.at(0).windowGeometry, QRect(10, 20, 800, 600));
    // value(0) yields a default element when the list is empty, so a lost view ends in a failed
    // size check and not in an index out of range. The at() calls that follow rely on this check.
    ASSERT_EQ(back.at(0).views.value(0).mainviews.value(0).streams.size(), 1);
    EXPECT_EQ(back.at(0).views.at(0).mainviews.at(0).streams.at(0).groupChannelID, 7000000001LL);
    EXPECT_EQ(back.at(1).views.size(), 2);
    EXPECT_TRUE(back.at(1).views.at(1).isCurView);
}

TEST(WindowLayout, DamagedFilesReadAsLittleOrNothing)
{
    StatusFile f(QStringLiteral("status-damaged"));
    // A null text stands for no file at all; windows is the exact number of windows the reader
    // should return.
    struct Row {
        const char* what;
        const char* text;
        int windows;
    };
    // Sizes in the file are not taken at their word: 999999999 windows read as 64, and the loop
    // below allows at most 256 views where the file claims 2000000000. Values of the wrong type do
    // not drop the window, so the last row still gives one.
    const Row rows[] = {
        {"no file", nullptr, 0},
        {"not INI", "\x01\x02garbage\n[[[\n", 0},
        {"huge sizes", "[window_status]\nsize=999999999\n1\\view_status\\size=2000000000\n", 64},
        {"wrong types", "[window_status]\nsize=1\n1\\isMainWindow=maybe\n1\\windowGeometry=abc\n", 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Clears what the previous row wrote; the row without text depends on the file being
        // absent.
        QFile::remove(f.path);
        if (r.text) {
            // The file object ends with this block, which closes and flushes it before the reader
            // opens the same path.
            QFile out(f.path);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(r.text);
        }
        const QList<WindowStatus> read = Widget_Status::readWidgetsStatus();
        EXPECT_EQ(read.size(), r.windows);
        for (const WindowStatus& w : read)
            EXPECT_LE(w.views.size(), 256);
    }
}

TEST(WindowLayout, LivePagesComeBackInTheirWindowsWithTheirCurrentTabs)
{
    StatusFile f(QStringLiteral("status-windows"));
    {
        // Lives in an inner scope, so the first main window is destroyed before the second one is
        // built from the saved state.
        Main m;
        m.w->openSubWindow(0, false);
        m.w->openSubWindow(0, false);
        QList<ZTPreview*> pages = m.livePages(m.w);
        ASSERT_EQ(pages.size(), 2);
        // Gives the two pages different layouts, 1 and 10, which is how the rest of the test tells
        // them apart after the restart.
        pages.at(1)->switchScreenLayout(10);
        // The first-opened page is current in the main window.
        m.w->titleBar()->setCurrentByData(QVariant::fromValue(static_cast<void*>(pages.at(0))));
        m.w->saveWindowsStatus();
    }
    // The window keeps the grid in the logged-in account's own file.
    const ZTUser* user = Model_ServiceLocator::getCurUser();
    // Without a logged-in user the name is empty, and the account path for an empty name is the
    // shared file.
    const QString account = user ? user->Name : QString();
    QList<WindowStatus> saved = Widget_Status::readAccountStatus(account);
    ASSERT_EQ(saved.size(), 1);
    EXPECT_TRUE(saved.at(0).isMainWindow);
    ASSERT_EQ(saved.at(0).views.size(), 2);
    // A detached window with one page joins the file.
    saved << window(false, QRect(100, 100, 800, 600), {true}, 4);
    Widget_Status::saveAccountStatus(account, saved);

    Main m;
    QList<ZTPreview*> pages = m.livePages(m.w);
    ASSERT_EQ(pages.size(), 2);
    ASSERT_EQ(m.w->subWindows().size(), 1);
    ZTWindBase* sub = m.w->subWindows().at(0);
    QList<ZTPreview*> subPages = m.livePages(sub);
    ASSERT_EQ(subPages.size(), 1);
    EXPECT_EQ(subPages.at(0)->curLayoutIndex(), 4);
    QList<int> layouts;
    for (ZTPreview* p : pages)
        layouts << p->curLayoutIndex();
    // Sorted because this check asks which layouts came back, not in which order the pages stand.
    std::sort(layouts.begin(), layouts.end());
    EXPECT_EQ(layouts, (QList<int>{1, 10}));
    auto* current = qobject_cast<ZTPreview*>(m.w->getCurrentWidget());
    ASSERT_TRUE(current);
    // With two views, the second is taken as current when the first is not. Comparing layouts is
    // enough to identify the page, since they differ.
    const int savedCurrent = saved.at(0).views.at(0).isCurView ? 0 : 1;
    EXPECT_EQ(current->curLayoutIndex(), saved.at(0).views.at(savedCurrent).mainviews.at(0).screenIndex)
        << "the same page is current again";
    EXPECT_EQ(sub->getCurrentWidget(), subPages.at(0));
    EXPECT_EQ(sub->geometry(), QRect(100, 100, 800, 600));
}

TEST(WindowLayout, DetachedWindowsOffTheDesktopComeBackCentred)
{
    const QRect screen(0, 0, 1920, 1080);
    struct Row {
        QRect saved;
        bool full;
        QRect expect;
        bool maximise;
    };
    // Centring on 1920 by 1080 gives (1920 - 800) / 2 = 560 and (1080 - 600) / 2 = 240. A window
    // still partly on screen keeps its place, but with 120 px showing it is to be maximised even
    // though full is false. One larger than the screen goes to 0,0 and keeps its size.
    const Row rows[] = {
        {{5000, 5000, 800, 600}, false, {560, 240, 800, 600}, false},
        {{-3000, 100, 800, 600}, true, {560, 240, 800, 600}, true},
        {{100, 100, 800, 600}, false, {100, 100, 800, 600}, false},
        {{1800, 100, 800, 600}, false, {1800, 100, 800, 600}, true}, // 120 px of 1920 on screen
        {{5000, 5000, 3000, 2000}, false, {0, 0, 3000, 2000}, false},
    };
    for (const Row& r : rows) {
        // Reset for each row, so a result of true cannot carry over from the row before.
        bool maximise = false;
        EXPECT_EQ(MainWindow::restoredGeometry(r.saved, {screen}, screen, r.full, &maximise), r.expect) << r.saved.x();
        EXPECT_EQ(maximise, r.maximise) << r.saved.x();
    }
    StatusFile f(QStringLiteral("status-offscreen"));
    // Larger than the smallest page window, off every screen.
    const QSize size(1000, 700);
    Widget_Status::saveWidgetsStatus(QList<WindowStatus>{window(false, QRect(QPoint(9000, 9000), size), {true})});
    Main m;
    ASSERT_EQ(m.w->subWindows().size(), 1);
    const QRect desk = QGuiApplication::primaryScreen()->geometry();
    const QRect g = m.w->subWindows().at(0)->geometry();
    EXPECT_EQ(g.size(), size);
    const int dx = desk.width() - size.width();
    const int dy = desk.height() - size.height();
    // The same centring, worked out from the real primary screen because its size depends on the
    // platform. On 1920 by 1080 the corner would be at 460,190; a side where the window is larger
    // than the screen starts at 0.
    EXPECT_EQ(g.topLeft(), QPoint(dx >= -1 ? dx / 2 : 0, dy >= -1 ? dy / 2 : 0));
    EXPECT_TRUE(desk.intersects(g)) << "on the desktop";
}

TEST(WindowLayout, DeviceLoginNeitherWritesNorReadsTheFile)
{
    StatusFile f(QStringLiteral("status-devlogin"));
    // The detached window in the file makes the test tell: if device login did read it, subWindows
    // would not be empty.
    Widget_Status::saveWidgetsStatus(QList<WindowStatus>{window(false, QRect(100, 100, 800, 600), {true, false})});
    QFile file(f.path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    {
        // The inner scope also closes the window before the bytes are compared, so a write during
        // closing would be noticed as well as one by the explicit save.
        Main m(1);
        EXPECT_TRUE(m.w->subWindows().isEmpty()) << "nothing restored";
        m.w->saveWindowsStatus();
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before) << "nothing written";
}

// Each account gets its grid back after another account used the program
// (a user switch restarts it); a file written by an earlier version, one for
// every account, is read by an account that has none of its own yet.
TEST(WindowLayout, EachAccountKeepsItsOwnGridAndReadsTheSharedFileUntilItHasOne)
{
    StatusFile f(QStringLiteral("status-accounts"));
    Widget_Status::saveWidgetsStatus(QList<WindowStatus>{window(false, QRect(100, 100, 800, 600), {true}, 4)});
    QFile shared(f.path);
    ASSERT_TRUE(shared.open(QIODevice::ReadOnly));
    const QByteArray sharedBefore = shared.readAll();
    shared.close();
    auto as = [](const QString& name) {
        ZTUser u;
        u.Name = name;
        u.Type = name == QLatin1String("admin") ? 0 : 1;
        Model_ServiceLocator::setCurUser(&u);
    };
    // Returns -1, a layout that no step expects, unless there is exactly one detached window with
    // exactly one live page.
    auto subLayout = [](Main& m) {
        if (m.w->subWindows().size() != 1)
            return -1;
        const QList<ZTPreview*> pages = m.livePages(m.w->subWindows().at(0));
        return pages.size() == 1 ? pages.at(0)->curLayoutIndex() : -1;
    };
    // Taken as a path, this name would lead out of the directory. The checks at the end expect its
    // file to exist beside the shared one.
    const QString other = QStringLiteral("night shift/../../x");
    // The second step shows the separation: admin has just saved 10, yet the other account still
    // reads 4 from the shared file. Later each finds what it left itself, 10 and 6.
    struct Step {
        const char* who;
        int reads;  // the detached page's layout found at the start
        int leaves; // its layout at the close
    } steps[] = {
        {"admin", 4, 10},
        {"night shift/../../x", 4, 6},
        {"admin", 10, 10},
        {"night shift/../../x", 6, 6},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.who);
        // The user must be set before Main is built, because the account decides which file the
        // windows are restored from.
        as(QLatin1String(s.who));
        Main m;
        EXPECT_EQ(subLayout(m), s.reads);
        // The expectation above does not stop the loop, so the window count is checked again
        // before at(0) is used.
        if (m.w->subWindows().size() == 1)
            m.livePages(m.w->subWindows().at(0)).at(0)->switchScreenLayout(s.leaves);
        m.w->saveWindowsStatus();
    }
    Model_ServiceLocator::setCurUser(nullptr);
    ASSERT_TRUE(shared.open(QIODevice::ReadOnly));
    EXPECT_EQ(shared.readAll(), sharedBefore) << "the shared file stays as it was";
    const QString own = Widget_Status::accountPath(other);
    EXPECT_EQ(QFileInfo(own).absolutePath(), QFileInfo(f.path).absolutePath()) << own.toStdString();
    EXPECT_TRUE(QFileInfo::exists(own));
    EXPECT_TRUE(QFileInfo::exists(Widget_Status::accountPath(QStringLiteral("admin"))));
    EXPECT_EQ(Widget_Status::accountPath(QString()), f.path);
}
