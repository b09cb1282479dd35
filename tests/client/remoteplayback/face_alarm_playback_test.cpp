// A face-alarm card's Playback against the device simulator through the
// real backends, in native windows: the recording around the event plays in
// the one-window player's dialog (its video moves); a card whose event has
// no recording opens no dialog, says so and frees its player.
#include "playback_rig.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "dialog_base.h"
#include "previewfacelist.h"
#include "widget_playback_fisheye.h"
#include "widget_playback_video.h"
#include "ztfacealarmreport.h"
#include "ztpopmenuwidget.h"

#include "zt_devsim/devsim.h"
#include "zt_devsim/recordings.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QJsonObject>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

qint64 utcSeconds(const char* text)
{
    QDateTime t = QDateTime::fromString(QLatin1String(text), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    t.setTimeSpec(Qt::UTC);
    return t.toSecsSinceEpoch();
}

// A picture of one colour (an idle or not yet drawn video area).
bool uniform(const QImage& img)
{
    // Inside its frame line.
    const QImage i = img.copy(img.rect().adjusted(4, 4, -4, -4)).convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < i.height(); y += 3)
        for (int x = 0; x < i.width(); x += 3)
            if (i.pixel(x, y) != i.pixel(0, 0))
                return false;
    return true;
}

Widget_Playback_Fisheye* shownPlayer()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && qobject_cast<Dialog_Base*>(w))
            if (auto* p = w->findChild<Widget_Playback_Fisheye*>())
                return p;
    return nullptr;
}

} // namespace

TEST(FaceAlarmPlayback, TheCardsPlaybackPlaysTheEventsRecordingAndWithoutOneFreesItsPlayer)
{
    zt_devsim::DeviceConfig cfg;
    cfg.channels = 2;
    cfg.media = zt_devsim::MediaKind::H264;
    cfg.record_frames = 100000;
    auto sim = std::make_unique<zt_devsim::Device>(cfg);
    sim->recordings().make_segments(0, {{uint64_t(utcSeconds("2026-03-05 12:30:00")) * 1000000ull, 1500, 2}});
    pbtest::Rig rig;
    pbtest::Recorder r = rig.recorder(1, 2, sim->port());
    ASSERT_TRUE(rig.online(r.device));

    ZTFaceAlarmReport strip;
    PreViewFaceList* list = strip.faceList();
    strip.resize(266, 900);
    strip.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&strip));
    // Active, as the window a user right-clicks in is: without a window
    // manager a shown window is not, so only an open menu made the program
    // active, and a focus change left over from the last menu or pop-up then
    // made it inactive, which closes every open menu.
    strip.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&strip));
    int serial = 0;
    auto deliver = [&](const char* start) {
        const qint64 s = utcSeconds(start);
        list->receiveFaceAlarm(QJsonObject{{"UniquelyId", QStringLiteral("%1-0-{%2}").arg(r.device->m_ID).arg(++serial)},
                                           {"alarmType", "FaceInfo"}, {"Chn", 0}, {"GrpId", 2}, {"Id", 7},
                                           {"Name", "Ada"}, {"StartTime", double(s)}, {"EndTime", double(s + 20)}});
    };
    // The card's menu, its Playback clicked as the user clicks it.
    auto playback = [&] {
        // A card just delivered is laid out by the list in its own time.
        if (!QTest::qWaitFor([&] { return list->count() > 0 && list->entryAt(0) && list->visualItemRect(list->item(0)).isValid(); }, 10000))
            return false;
        const QPoint at = list->visualItemRect(list->item(0)).center();
        bool clicked = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!clicked && list->menu()->isVisible()) {
                clicked = true;
                QTimer::singleShot(0, list->menu(), [&] {
                    QTest::mouseClick(list->menu(), Qt::LeftButton, {},
                                      list->menu()->actionGeometry(list->playbackAction()).center());
                });
            }
        });
        poll.start(20);
        QTest::mouseClick(list->viewport(), Qt::RightButton, {}, at);
        QContextMenuEvent menu(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(list->viewport(), &menu);
        if (!clicked)
            ADD_FAILURE() << "no menu: " << list->count() << " rows, the card pressed is "
                          << (list->currentEntry() == list->entryAt(0) ? "the first" : "another")
                          << ", its alarm " << (list->currentAlarm() == list->alarmAt(0) ? "current" : "not current");
        return clicked;
    };

    // No recording that day: no dialog, the player goes, the device's answer said.
    deliver("2026-03-06 09:00:00");
    ASSERT_TRUE(playback());
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->player() == nullptr; }, 30000)) << "the player is freed";
    EXPECT_EQ(shownPlayer(), nullptr);
    EXPECT_TRUE(rig.popups.showedText(154)) << rig.popups.lastText().toStdString();

    // Inside the recording: the player's dialog plays it.
    deliver("2026-03-05 12:30:05");
    QImage first, later;
    bool moved = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        Widget_Playback_Fisheye* p = shownPlayer();
        if (!p)
            return;
        const QImage now = pbtest::screenShot(p->video());
        if (uniform(now))
            return; // no picture drawn yet
        if (first.isNull()) {
            first = now;
        } else if (now != first && !moved) {
            moved = true;
            later = now;
            QTimer::singleShot(0, [p] {
                for (QWidget* w = p; w; w = w->parentWidget())
                    if (auto* f = qobject_cast<Dialog_Base*>(w)) {
                        f->reject();
                        return;
                    }
            });
        }
    });
    watch.start(400);
    QTimer::singleShot(60000, [&] {
        if (Widget_Playback_Fisheye* p = shownPlayer())
            for (QWidget* w = p; w; w = w->parentWidget())
                if (auto* f = qobject_cast<Dialog_Base*>(w))
                    f->reject();
    });
    ASSERT_TRUE(playback());
    ASSERT_TRUE(QTest::qWaitFor([&] { return moved || (!first.isNull() && !shownPlayer()); }, 70000));
    EXPECT_TRUE(moved) << "the video of the recording moves";
    const QString out = qEnvironmentVariable("ZT_TEST_BINARY_DIR") + QStringLiteral("/test-output/");
    first.save(out + QStringLiteral("face-alarm-playback-1.png"));
    later.save(out + QStringLiteral("face-alarm-playback-2.png"));
    QTest::qWait(100);
}
