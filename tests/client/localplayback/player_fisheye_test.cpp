// The record file player's fisheye panel against the recording backend
// (offscreen): what reaches the playing session of each mode button, of the
// mouse over the picture and of closing the panel, and that nothing is
// sent without a session.
#include "inprocess_test.h"
#include "recording_backend.h"
#include "widget_menu_openvideo.h"
#include "ztfisheyemodewidget.h"

#include <QAbstractButton>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cstdio>

namespace rb = recording_backend;

namespace {

QJsonObject gesture(const char* flag, double x, double y)
{
    return QJsonObject{{QStringLiteral("mouse flag"), QLatin1String(flag)},
                       {QStringLiteral("mouse x"), double(float(x))},
                       {QStringLiteral("mouse y"), double(float(y))}};
}

QList<QJsonObject> gestures(size_t from)
{
    QList<QJsonObject> out;
    const std::vector<rb::Call> calls = rb::calls("zt_fisheye_mouse_control");
    for (size_t i = from; i < calls.size(); ++i)
        out << QJsonDocument::fromJson(QByteArray::fromStdString(calls.at(i).args.at(1))).object();
    return out;
}

} // namespace

// A mode chosen while nothing plays is not sent, also not once play
// starts; with a session every button of the four mountings sends its own
// mode to it, 0 to 40 once each; the mouse over the picture becomes the
// panel's gestures (positions as fractions of the area, rounded to whole
// pixels first); closing the panel ends in the plain picture (41), after
// which the mouse sends nothing.
TEST(RecordPlayerFisheye, ModesAndGesturesReachThePlayingSession)
{
    rb::reset();
    struct Reset {
        ~Reset() { rb::reset(); }
    } reset;
    rb::onCall("zt_get_file_time", [](const rb::Call& c, void*) {
        std::snprintf(reinterpret_cast<char*>(c.raw.at(1)), size_t(c.raw.at(2)), "%s",
                      R"({"begin time":"2024-03-05 10:00:00","end time":"2024-03-05 10:01:00"})");
    });
    QTemporaryDir dir;
    const QString path = dir.path() + "/clip.rf";
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(64, 'r'));
    }
    Widget_Menu_OpenVideo w(nullptr, nullptr);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    auto* panel = w.findChild<ZTFisheyeModeWidget*>("fisheyeCtrlPanel");
    ASSERT_TRUE(panel);

    w.hideOrShowFishDlg();
    ASSERT_TRUE(panel->isVisible());
    panel->m_ceilBtnList.at(6)->click();
    w.setFileName(path);
    void* session = w.playID();
    ASSERT_TRUE(rb::isFake(session));
    EXPECT_EQ(rb::count("zt_set_fishsye_mode"), 0u);

    const QList<QAbstractButton*>* pages[] = {&panel->m_ceilBtnList, &panel->m_wallBtnList, &panel->m_desktopBtnList,
                                              &panel->m_tiltBtnList};
    QSet<int> modes;
    int buttons = 0;
    for (int m = 0; m < 4; ++m) {
        panel->m_mountBtnList.at(m)->click();
        for (QAbstractButton* b : *pages[m]) {
            const size_t before = rb::count("zt_set_fishsye_mode");
            b->click();
            ASSERT_EQ(rb::count("zt_set_fishsye_mode"), before + 1);
            const rb::Call c = rb::calls("zt_set_fishsye_mode").back();
            EXPECT_EQ(c.raw.at(0), uintptr_t(session));
            modes << int(c.raw.at(1));
            ++buttons;
        }
    }
    EXPECT_EQ(buttons, 41);
    EXPECT_EQ(modes.size(), 41);
    EXPECT_EQ(*std::min_element(modes.begin(), modes.end()), 0);
    EXPECT_EQ(*std::max_element(modes.begin(), modes.end()), 40);

    QWidget* area = reinterpret_cast<QWidget*>(w.videoArea());
    const double W = area->width(), H = area->height();
    ASSERT_GT(W, 0);
    const size_t first = rb::count("zt_fisheye_mouse_control");
    QTest::mousePress(area, Qt::LeftButton, Qt::NoModifier, QPoint(100, 50));
    QMouseEvent move(QEvent::MouseMove, QPointF(300.5, 200.4), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(area, &move);
    QTest::mouseRelease(area, Qt::LeftButton, Qt::NoModifier, QPoint(310, 210));
    QWheelEvent wheel(QPointF(5, 5), QPointF(area->mapToGlobal(QPoint(5, 5))), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(area, &wheel);
    QJsonObject turn = gesture("mouse wheel", 301 / W, 200 / H);
    turn.insert(QStringLiteral("mouse delta"), -120);
    const QList<QJsonObject> expected = {
        gesture("mouse lbutton down", 100 / W, 50 / H),
        gesture("mouse move", 301 / W, 200 / H),
        gesture("mouse lbutton up", 301 / W, 200 / H),
        turn,
    };
    const QList<QJsonObject> got = gestures(first);
    ASSERT_EQ(got.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(got.at(i), expected.at(i)) << i << " " << QJsonDocument(got.at(i)).toJson().constData();
    for (const auto& c : rb::calls("zt_fisheye_mouse_control"))
        EXPECT_EQ(c.raw.at(0), uintptr_t(session));

    // Double clicks name the left and the right button, any other an empty
    // flag; each is sent at the last handled position.
    const struct {
        Qt::MouseButton button;
        const char* flag;
    } clicks[] = {{Qt::LeftButton, "mouse lbutton dbclick"}, {Qt::RightButton, "mouse rbutton dbclick"}, {Qt::MiddleButton, ""}};
    for (const auto& k : clicks) {
        SCOPED_TRACE(k.flag);
        const size_t from = rb::count("zt_fisheye_mouse_control");
        QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(40, 30), k.button, k.button, Qt::NoModifier);
        QCoreApplication::sendEvent(area, &twice);
        EXPECT_EQ(gestures(from), QList<QJsonObject>{gesture(k.flag, 301 / W, 200 / H)});
    }

    // Closing: the panel's reset (0), then the plain picture.
    w.hideOrShowFishDlg();
    EXPECT_FALSE(panel->isVisible());
    const std::vector<rb::Call> set = rb::calls("zt_set_fishsye_mode");
    ASSERT_GE(set.size(), 2u);
    EXPECT_EQ(int(set.back().raw.at(1)), 41);
    EXPECT_EQ(int(set.at(set.size() - 2).raw.at(1)), 0);
    const size_t after = rb::count("zt_fisheye_mouse_control");
    QTest::mouseClick(area, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    EXPECT_EQ(rb::count("zt_fisheye_mouse_control"), after);
    w.closeRsp();
}
