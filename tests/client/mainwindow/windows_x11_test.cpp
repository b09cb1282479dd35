// The main window and its page windows on a real X server: screenshots that
// a person would judge (at the maximised size, each size preset, and a
// detached window), a real tab drag with xdotool out of the main window and
// back, and a drag from another process that must be ignored.
#include "mw_test_env.h"

#include "cxmllanguage.h"
#include "hometoolbutton.h"
#include "mainwindow.h"
#include "model_servicelocator.h"
#include "titlebar.h"
#include "zthomepage.h"
#include "zttab.h"
#include "ztwindbase.h"
#include "ztdockwidget.h"
#include "dialog_base.h"
#include "widget_dialogbase.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDrag>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QPainter>
#include <QTest>
#include <QTimer>

#include <cstdio>

namespace {

QImage screen()
{
    QCoreApplication::processEvents();
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
}

void save(const QImage& img, const QString& name)
{
    img.save(mwtest::outputDir() + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// Not blank: many colours, and none covering most of the picture.
::testing::AssertionResult personLike(const QImage& img)
{
    QHash<QRgb, int> counts;
    for (int y = 0; y < img.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            ++counts[line[x] & 0xF8F8F8];
    }
    int top = 0;
    for (int c : counts)
        top = qMax(top, c);
    const double share = double(top) / (img.width() * img.height());
    if (counts.size() < 100 || share > 0.75)
        return ::testing::AssertionFailure() << counts.size() << " colours, the commonest covers " << share;
    return ::testing::AssertionSuccess();
}

// Mean absolute difference of two equally sized pictures, per channel.
double difference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return 255;
    qint64 sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += qAbs(qRed(p) - qRed(q)) + qAbs(qGreen(p) - qGreen(q)) + qAbs(qBlue(p) - qBlue(q));
        }
    return double(sum) / (3.0 * a.width() * a.height());
}

// Visible texts that are the language file's stand-ins for missing numbers.
QStringList placeholders()
{
    QStringList found;
    for (QWidget* w : QApplication::allWidgets()) {
        if (!w->isVisible())
            continue;
        QString text;
        if (auto* l = qobject_cast<QLabel*>(w))
            text = l->text();
        else if (auto* b = qobject_cast<QAbstractButton*>(w))
            text = b->text();
        if (text.contains(QLatin1String("[T")))
            found << w->metaObject()->className() + QStringLiteral(": ") + text;
        if (w->toolTip().contains(QLatin1String("[T")))
            found << w->metaObject()->className() + QStringLiteral(" tip: ") + w->toolTip();
    }
    return found;
}

// Runs xdotool on the test's X server and keeps the event loop going.
bool xdotool(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    if (!p.waitForStarted(5000))
        return false;
    (void)QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; }, 20000);
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// A press at from, a slow move to to, a release there.
bool dragWithMouse(QPoint from, QPoint to)
{
    QStringList a{QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y()),
                  QStringLiteral("sleep"), QStringLiteral("0.3"), QStringLiteral("mousedown"), QStringLiteral("1"),
                  QStringLiteral("sleep"), QStringLiteral("0.3")};
    for (int i = 1; i <= 12; ++i) {
        const QPoint p = from + (to - from) * i / 12;
        a << QStringLiteral("mousemove") << QString::number(p.x()) << QString::number(p.y()) << QStringLiteral("sleep")
          << QStringLiteral("0.08");
    }
    a << QStringLiteral("sleep") << QStringLiteral("0.4") << QStringLiteral("mouseup") << QStringLiteral("1");
    return xdotool(a);
}

struct Main {
    MainWindow* w = nullptr;
    Main()
    {
        Model_ServiceLocator::zt_nLoginType = 0;
        ZTWindBase::s_preWnds.clear();
        w = new MainWindow;
        w->showMaxReq();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
        QTest::qWait(300);
    }
    ~Main()
    {
        for (ZTWindBase* s : w->subWindows())
            delete s;
        delete w;
    }
};

// The home page's look as a person would check it, on a picture of the window.
void checkHomeWindow(MainWindow* w, const QImage& shot, const QString& label)
{
    EXPECT_TRUE(personLike(shot)) << label.toStdString();
    const QPoint origin = w->mapToGlobal(QPoint(0, 0));
    // The title background spans the width: every sampled column of the bar
    // is the bar's picture, not the window's background.
    TitleBar* bar = w->titleBar();
    const QPoint barAt = bar->mapTo(w, QPoint(0, 0)) + origin;
    const QRgb background = qRgb(245, 247, 248);
    for (int x = 200; x < bar->width(); x += 37) {
        const QRgb p = shot.pixel(barAt.x() + x, barAt.y() + 50);
        EXPECT_GT(qAbs(qRed(p) - qRed(background)) + qAbs(qGreen(p) - qGreen(background)), 100)
            << label.toStdString() << " title bar at " << x;
    }
    // Every visible tile shows its picture (the upper part, above the caption).
    int tiles = 0;
    for (HomeToolButton* t : w->homePage()->tiles()) {
        // Tiles the window is too narrow for are cut by their frame.
        if (!t->isVisible() || t->visibleRegion().boundingRect() != t->rect())
            continue;
        const QRect r(t->mapTo(w, QPoint(0, 0)) + origin, t->size());
        if (!shot.rect().contains(r))
            continue;
        ++tiles;
        const QImage drawn = shot.copy(r.x(), r.y(), r.width(), 56);
        const QImage picture = QImage(t->normalPath()).convertToFormat(QImage::Format_RGB32).copy(0, 0, r.width(), 56);
        QImage flat(picture.size(), QImage::Format_RGB32);
        flat.fill(background);
        {
            QPainter p(&flat);
            p.drawImage(0, 0, QImage(t->normalPath()).copy(0, 0, r.width(), 56));
        }
        EXPECT_LT(difference(drawn, flat), 12.0) << label.toStdString() << " tile " << t->objectName().toStdString();
    }
    EXPECT_GE(tiles, 10) << label.toStdString();
    EXPECT_EQ(placeholders(), QStringList()) << label.toStdString();
}

} // namespace

TEST(WindowPictures, MaximisedMainWindowWithTheHomePage)
{
    Main m;
    EXPECT_EQ(m.w->geometry(), m.w->screen()->availableGeometry());
    const QImage shot = screen();
    save(shot, QStringLiteral("main-window-maximised"));
    checkHomeWindow(m.w, shot, QStringLiteral("maximised"));
    EXPECT_TRUE(m.w->alarmDock()->isVisible());

    // Drawn without the style sheet, the title bar and the home frames look different.
    const QString sheet = qApp->styleSheet();
    qApp->setStyleSheet(QString());
    QTest::qWait(300);
    const QImage plain = screen();
    qApp->setStyleSheet(sheet);
    QTest::qWait(300);
    save(plain, QStringLiteral("main-window-no-style-sheet"));
    auto region = [&](QWidget* widget, const QImage& img) {
        return img.copy(QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()));
    };
    EXPECT_GT(difference(region(m.w->titleBar(), shot), region(m.w->titleBar(), plain)), 0.5) << "title bar";
    EXPECT_GT(difference(region(m.w->homePage()->operationFrame(), shot),
                         region(m.w->homePage()->operationFrame(), plain)), 2.0) << "home frames";
}

TEST(WindowPictures, EverySizePreset)
{
    Main m;
    struct Row {
        const char* name;
        void (ZTWindBase::*preset)();
        QSize size;
    } rows[] = {{"1024x768", &ZTWindBase::show1024768Response, {1024, 768}},
                {"1280x800", &ZTWindBase::show1280800Response, {1280, 800}},
                {"1920x1080", &ZTWindBase::show19201280Response, {1920, 1080}}};
    for (const Row& r : rows) {
        (m.w->*r.preset)();
        QTest::qWait(400);
        EXPECT_EQ(m.w->size(), r.size.expandedTo(m.w->minimumSize())) << r.name;
        const QImage shot = screen();
        save(shot.copy(m.w->frameGeometry()), QStringLiteral("main-window-%1").arg(QLatin1String(r.name)));
        checkHomeWindow(m.w, shot, QLatin1String(r.name));
    }
}

TEST(WindowPictures, DetachedWindowAtItsSize)
{
    Main m;
    m.w->openSubWindow(3);
    QCursor::setPos(300, 200);
    ZTWindBase::s_dragExec = [](QDrag*) { return Qt::IgnoreAction; };
    m.w->dragWidget(m.w->titleBar()->currentIndex());
    ZTWindBase::s_dragExec = nullptr;
    ASSERT_EQ(m.w->subWindows().size(), 1);
    ZTWindBase* sub = m.w->subWindows().first();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sub));
    QTest::qWait(300);
    EXPECT_EQ(sub->geometry(), QRect(300, 200, 800, 600));
    const QImage shot = screen().copy(sub->geometry());
    save(shot, QStringLiteral("detached-window"));
    EXPECT_TRUE(personLike(shot));
    const QRgb p = shot.pixel(400, 30);
    EXPECT_NE(p, qRgb(245, 247, 248)) << "the title background reaches across";
    EXPECT_EQ(placeholders(), QStringList());
    EXPECT_TRUE(sub->isActiveWindow()) << "a window-manager-bypassing window takes the keyboard when shown";
}

TEST(TabDrag, OutOfTheMainWindowAndBackWithTheMouse)
{
    Main m;
    m.w->openSubWindow(3);
    QWidget* log = m.w->isPageExist(QStringLiteral("Local_Log"));
    ASSERT_TRUE(log);
    TitleBar* bar = m.w->titleBar();
    const int index = bar->currentIndex();
    const QPoint tab = bar->mapToGlobal(bar->tabRect(index).center());
    const QPoint drop(900, 600);
    ASSERT_TRUE(dragWithMouse(tab, drop));
    ASSERT_TRUE(QTest::qWaitFor([&] { return m.w->subWindows().size() == 1; }, 10000)) << "a window of its own";
    ZTWindBase* sub = m.w->subWindows().first();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sub));
    EXPECT_EQ(sub->pageStack()->indexOf(log), 0);
    EXPECT_EQ(m.w->pageStack()->indexOf(log), -1);
    // At the cursor as far as the window fits wholly on the screen.
    const QRect screenArea = sub->screen()->availableGeometry();
    EXPECT_TRUE(screenArea.contains(sub->geometry())) << "wholly on the screen";
    EXPECT_LT(qAbs(sub->geometry().left() - drop.x()), 40) << "at the cursor";
    EXPECT_EQ(sub->geometry().bottom(), screenArea.bottom()) << "moved up only as far as it must";
    QTest::qWait(300);
    save(screen(), QStringLiteral("tab-dragged-out"));

    // Its tab dropped on the main window's title bar: the page returns.
    QPointer<ZTWindBase> guard = sub;
    const QPoint subTab = sub->titleBar()->mapToGlobal(sub->titleBar()->tabRect(0).center());
    const QPoint onBar = bar->mapToGlobal(QPoint(bar->tabRect(0).right() + 30, bar->height() / 2));
    ASSERT_TRUE(dragWithMouse(subTab, onBar));
    ASSERT_TRUE(QTest::qWaitFor([&] { return m.w->pageStack()->indexOf(log) >= 0; }, 10000));
    EXPECT_TRUE(m.w->subWindows().isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return guard.isNull(); }, 5000)) << "the empty window closed";
}

TEST(TabDrag, ADragFromAnotherProcessIsIgnored)
{
    Main m;
    const int tabs = m.w->titleBar()->count();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZT_MW_CHILD"), QStringLiteral("foreign-drag"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), QStringList());
    ASSERT_TRUE(child.waitForStarted());
    // The child's window stands at (100, 700), 300 x 120, above ours.
    QTest::qWait(2500);
    TitleBar* bar = m.w->titleBar();
    const QPoint onBar = bar->mapToGlobal(QPoint(bar->tabRect(0).right() + 30, bar->height() / 2));
    ASSERT_TRUE(dragWithMouse(QPoint(250, 760), onBar));
    QTest::qWait(500);
    EXPECT_EQ(m.w->titleBar()->count(), tabs) << "nothing taken in";
    EXPECT_TRUE(m.w->subWindows().isEmpty());
    (void)QTest::qWaitFor([&] { return child.state() == QProcess::NotRunning; }, 10000);
    EXPECT_EQ(child.exitCode(), 0) << "the child's drag ran";
}

int mainWindowTestChild(const QString& name)
{
    if (name != QLatin1String("foreign-drag"))
        return 3;
    // A window whose press starts a drag of our format with 8 bytes that name
    // nothing in the other process.
    class Source : public QWidget
    {
    public:
        bool dragged = false;

    protected:
        void mousePressEvent(QMouseEvent*) override
        {
            auto* drag = new QDrag(this);
            auto* mime = new QMimeData;
            const quint64 address = 0x12345678;
            mime->setData(QStringLiteral("tab-drag-data"), QByteArray(reinterpret_cast<const char*>(&address), 8));
            drag->setMimeData(mime);
            drag->exec(Qt::MoveAction);
            dragged = true;
            QCoreApplication::quit();
        }
    };
    Source s;
    s.setWindowFlags(Qt::Window | Qt::BypassWindowManagerHint | Qt::WindowStaysOnTopHint);
    s.setGeometry(100, 700, 300, 120);
    s.show();
    s.raise();
    QTimer::singleShot(15000, [] { QCoreApplication::exit(2); });
    const int rc = QCoreApplication::exec();
    return s.dragged ? rc : 1;
}

// A frame that bypasses the window manager (the login frame is one) gets the
// keyboard back with a click into it after another window took it.
TEST(FrameKeyboard, AClickIntoTheFrameTakesTheKeyboardBack)
{
    auto* content = new Widget_DialogBase(nullptr);
    content->setFixedSize(300, 120);
    auto* field = new QLineEdit(content);
    field->setGeometry(20, 40, 200, 26);
    Dialog_Base frame(content, QStringLiteral("frame"), nullptr, true, 0);
    frame.move(100, 100);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame.isActiveWindow(); }, 5000));
    // Another window takes the keyboard (as the desktop does on a click).
    QWidget other;
    other.setGeometry(600, 100, 200, 150);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return other.isActiveWindow() && !frame.isActiveWindow(); }, 5000));
    // A real click into the frame's field, then keys.
    const QPoint at = field->mapToGlobal(QPoint(20, 13));
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                         QStringLiteral("click"), QStringLiteral("1")}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame.isActiveWindow(); }, 5000))
        << "the frame has the keyboard again; active: "
        << (QApplication::activeWindow() ? QApplication::activeWindow()->metaObject()->className() : "none")
        << " at " << at.x() << "," << at.y() << " under the pointer: "
        << (QApplication::widgetAt(at) ? QApplication::widgetAt(at)->metaObject()->className() : "none")
        << " frame " << frame.geometry().x() << "," << frame.geometry().y() << " " << frame.width() << "x"
        << frame.height() << " visible " << frame.isVisible();
    ASSERT_TRUE(xdotool({QStringLiteral("type"), QStringLiteral("abc")}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return field->text() == QLatin1String("abc"); }, 5000))
        << field->text().toStdString();
}

// A frame that comes up on its own (the alarm pop-up) over the page in use:
// the page keeps the keyboard, a real click made just as the frame appears
// lands on the page's button beneath it, and once the frame has been on
// screen a moment a click reaches it.
TEST(FrameKeyboard, APassiveFrameLeavesTheKeyboardAndTheClickUnderWay)
{
    QWidget page;
    page.setGeometry(50, 50, 700, 500);
    auto* field = new QLineEdit(&page);
    field->setGeometry(20, 20, 200, 26);
    auto* under = new QPushButton(QStringLiteral("under"), &page);
    under->setGeometry(200, 150, 300, 200);
    under->setFocusPolicy(Qt::NoFocus); // as the map and the tiles: a click leaves the keyboard where it is
    int underClicks = 0;
    QObject::connect(under, &QPushButton::clicked, [&] { ++underClicks; });
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    page.activateWindow();
    field->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.isActiveWindow() && field->hasFocus(); }, 5000));

    auto* content = new Widget_DialogBase(nullptr);
    content->setFixedSize(320, 200);
    auto* inFrame = new QPushButton(QStringLiteral("in the frame"), content);
    inFrame->setGeometry(0, 0, 320, 200);
    int frameClicks = 0;
    QObject::connect(inFrame, &QPushButton::clicked, [&] { ++frameClicks; });
    Dialog_Base frame(content, QStringLiteral("Alarm video"), nullptr, false, 0);
    frame.move(page.mapToGlobal(under->geometry().topLeft()) - QPoint(20, 20));
    const QPoint at = under->mapToGlobal(under->rect().center());
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())}));

    frame.showPassive();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    ASSERT_TRUE(frame.geometry().contains(at));
    ASSERT_TRUE(xdotool({QStringLiteral("click"), QStringLiteral("1")}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return underClicks == 1; }, 3000)) << "the click went to the frame";
    EXPECT_EQ(frameClicks, 0);
    EXPECT_TRUE(page.isActiveWindow());
    EXPECT_FALSE(frame.isActiveWindow());
    ASSERT_TRUE(xdotool({QStringLiteral("type"), QStringLiteral("abc")}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return field->text() == QLatin1String("abc"); }, 5000))
        << "the keyboard left the page: " << field->text().toStdString();

    // Later the frame is the operator's to click.
    QTest::qWait(Dialog_Base::kPassThroughMs + 300);
    ASSERT_TRUE(xdotool({QStringLiteral("click"), QStringLiteral("1")}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return frameClicks == 1; }, 3000));
    EXPECT_EQ(underClicks, 1);
}

// The alarm pop-up comes up without the keyboard; a real press into it makes
// it the operator's window, which takes keys (Escape closes it). Left alone,
// every key typed meanwhile stays on the page in use.
TEST(FrameKeyboard, APassiveFrameTakesTheKeyboardOnlyOncePressedInto)
{
    struct Case {
        const char* name;
        bool press;
        const char* page_text; // what the page's field holds at the end
        bool frame_open;
    };
    const Case cases[] = {
        {"typing into the page while it comes up", false, "abc", true},
        {"a press into it, then keys", true, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget page;
        page.setGeometry(50, 50, 700, 500);
        auto* field = new QLineEdit(&page);
        field->setGeometry(20, 20, 200, 26);
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
        page.activateWindow();
        field->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return page.isActiveWindow() && field->hasFocus(); }, 5000));

        auto* content = new Widget_DialogBase(nullptr);
        content->setFixedSize(320, 200);
        auto* tile = new QLabel(QStringLiteral("channel"), content);
        tile->setGeometry(0, 0, 320, 200);
        Dialog_Base frame(content, QStringLiteral("Alarm video"), nullptr, false, 0);
        frame.move(page.geometry().topLeft() + QPoint(300, 150));
        frame.showPassive();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
        EXPECT_TRUE(page.isActiveWindow());
        if (c.press) {
            // Once the frame has been on screen a moment a press reaches it.
            QTest::qWait(Dialog_Base::kPassThroughMs + 300);
            const QPoint at = tile->mapToGlobal(tile->rect().center());
            ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                                 QStringLiteral("click"), QStringLiteral("1")}));
            EXPECT_TRUE(QTest::qWaitFor([&] { return frame.isActiveWindow(); }, 5000))
                << "the frame took the keyboard";
        }
        ASSERT_TRUE(xdotool({QStringLiteral("type"), QStringLiteral("abc")}));
        if (c.press) {
            ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return frame.isVisible() == c.frame_open; }, 5000));
        QTest::qWait(300);
        EXPECT_EQ(field->text().toStdString(), c.page_text);
        EXPECT_EQ(frame.isVisible(), c.frame_open);
    }
}
