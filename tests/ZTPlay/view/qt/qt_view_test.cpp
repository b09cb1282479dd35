// The OpenGL view inside a native Qt widget, as the client embeds it: the
// widget's window id is the parent, Qt keeps its own X connection.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <memory>

#ifdef ZT_HAVE_XCOMPOSITE
#include <X11/extensions/Xcomposite.h>
#endif

#include "Video/apple/AppleRender.h"
#include "view_fixture.h"

using namespace zt_view_test;

namespace {

// One application per test, gone before the process ends so the leak
// checker sees Qt's own allocations freed.
struct QtApp {
    int argc = 1;
    char name[16] = "qt_view_test";
    char* argv[2] = {name, nullptr};
    std::unique_ptr<QApplication> app;
    QtApp()
    {
        qputenv("QT_QPA_PLATFORM", "xcb");
        // The X server of the tests comes without a session bus; libdbus
        // would try to launch one and leak when that fails.
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
        app = std::make_unique<QApplication>(argc, argv);
    }
};

Frame last_frame(CAppleRender& render)
{
    Frame f;
    if (!render.GetImplView()->ReadLastFrame(f.rgba, f.width, f.height))
        f.width = f.height = 0;
    return f;
}

} // namespace

TEST(QtView, RedFramesInNativeWidgetFollowItAndSurviveIt)
{
    XConnection x;
    if (!x.get())
        GTEST_SKIP() << "no X display (run under xvfb-run)";
    QtApp qt;
    std::vector<Picture> pictures = red_pictures(320, 240, 4);
    ASSERT_EQ(pictures.size(), 4u);

    auto top = std::make_unique<QWidget>();
    top->setGeometry(0, 0, 400, 300);
    QWidget* video = new QWidget(top.get());
    video->setAttribute(Qt::WA_NativeWindow);
    video->setGeometry(40, 30, 320, 240);
    top->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(top.get()));
    Window parent = Window(video->winId());
    bool screen = false;
#ifdef ZT_HAVE_XCOMPOSITE
    int event = 0, error = 0;
    if (XCompositeQueryExtension(x.get(), &event, &error)) {
        XCompositeRedirectWindow(x.get(), Window(top->winId()), CompositeRedirectAutomatic);
        XSync(x.get(), False);
        screen = true;
    }
#endif

    auto render = std::make_unique<CAppleRender>(reinterpret_cast<void*>(parent), false, nullptr, nullptr);
    MacRenderImplView* view = render->GetImplView();
    ASSERT_TRUE(view->IsWindowed());
    EXPECT_EQ(x.parent_of(view->NativeWindow()), parent);
    view->EnableReadBack(true);
    bool rendered = false;
    ASSERT_EQ(render->Update(pictures[0].pic(), rendered, nullptr), 0);
    QApplication::processEvents();
    Frame f = last_frame(*render);
    ASSERT_EQ(f.width, 320);
    ASSERT_EQ(f.height, 240);
    EXPECT_TRUE(is_red(f.at(0, 0)));
    EXPECT_TRUE(is_red(f.at(160, 120)));
    EXPECT_TRUE(is_red(f.at(319, 239)));
    if (screen) {
        EXPECT_TRUE(eventually([&] {
            QApplication::processEvents();
            return is_red(x.pixel(parent, 160, 120)) && is_red(x.pixel(parent, 1, 238));
        })) << "the server shows the picture in the widget";
    }

    // A layout change of the client: the next picture takes the new size.
    video->setGeometry(10, 10, 240, 180);
    QApplication::processEvents();
    XSync(x.get(), False);
    ASSERT_TRUE(eventually([&] {
        QApplication::processEvents();
        int w = 0, h = 0;
        return x.geometry(parent, w, h) && w == 240 && h == 180;
    }));
    ASSERT_EQ(render->Update(pictures[1].pic(), rendered, nullptr), 0);
    f = last_frame(*render);
    EXPECT_EQ(f.width, 240);
    EXPECT_EQ(f.height, 180);
    EXPECT_TRUE(is_red(f.at(239, 179)));

    // The widget goes first, then pictures still arrive, then the renderer goes.
    top.reset();
    QApplication::processEvents();
    EXPECT_EQ(render->Update(pictures[2].pic(), rendered, nullptr), 0);
    EXPECT_EQ(render->Update(pictures[3].pic(), rendered, nullptr), 0);
    EXPECT_FALSE(view->IsWindowed());
    render.reset();
    QApplication::processEvents();
}
