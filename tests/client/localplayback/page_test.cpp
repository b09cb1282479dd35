// The local playback page in process on the suite's X server: checked
// channels mark their recording days from a real "Local" database, a day
// search fills the windows with the index rows of record files the player
// SDK wrote, and the windows play them through the real player into native
// windows, alone or in step; the time line's geometry and seek rules.
#include "local_files.h"

#include "current_user.h"
#include "deviceiteminfo.h"
#include "fake_devices.h"
#include "foreign_drops.h"
#include "local_database.h"
#include "model_servicelocator.h"
#include "popup_spy.h"
#include "globalarg.h"
#include "widget_localplayback.h"
#include "widget_localplayback_fisheye.h"
#include "sstoolbutton.h"
#include "ztwidgetaction.h"
#include "widget_localplayback_timectrl.h"
#include "widget_localplayback_video.h"
#include "widget_localplayback_videos.h"
#include "widget_video.h"
#include "ztcalendar.h"
#include "ztchanneldata.h"
#include "ztclock.h"
#include "ztgroupdata.h"
#include "ztlocalmanualrecordfileinfotable.h"
#include "ztlocalrecordfileinfosmng.h"
#include "ztlocalrecordfileinfotable.h"
#include "ztlocaltreemodel.h"
#include "ztlocalalarmrecordfileinfotable.h"
#include "zttreemodel.h"
#include "zttreeview.h"
#include "ztuser.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QScreen>
#include <QTest>

#include <memory>

namespace {

[[maybe_unused]] QImage screenShot(QWidget* w)
{
    QScreen* s = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    const QPoint p = w->mapToGlobal(QPoint(0, 0));
    return s->grabWindow(0, p.x(), p.y(), w->width(), w->height()).toImage();
}

[[maybe_unused]] double movingShare(const QImage& img)
{
    if (img.isNull())
        return 0;
    int hits = 0, all = 0;
    for (int y = 0; y < img.height(); y += 4)
        for (int x = 0; x < img.width(); x += 4) {
            const QColor c = img.pixelColor(x, y);
            ++all;
            if (qAbs(c.red() - 18) + qAbs(c.green() - 27) + qAbs(c.blue() - 35) > 40 && c.value() > 30)
                ++hits;
        }
    return all ? double(hits) / all : 0;
}

} // namespace

class LocalPage : public ::testing::Test
{
protected:
    LocalPage()
    {
        GlobalArg::supportPlayBackWnd() = 16;
    }

    void SetUp() override
    {
        ASSERT_TRUE(db.ok());
        ASSERT_TRUE(local.ok());
        ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
        ASSERT_NE(tree, nullptr);
        top = fakes.addGroup(1, QStringLiteral("All"));
        top->setTreeItemType(1);
        fakes.attach(tree->getRoot(), top);
        zt_fake::DeviceSpec spec;
        spec.id = 5;
        spec.groupId = 105;
        spec.name = QStringLiteral("Recorder");
        device = fakes.addDevice(spec);
        group = fakes.addGroup(105, spec.name);
        group->setTreeItemType(2);
        fakes.attach(top, group);
        for (int c = 0; c < 4; ++c) {
            ztChannelData* ch = fakes.addChannel(quint64(50 + c), device, c, 105, QStringLiteral("Door %1").arg(c + 1));
            ch->setTreeItemType(3);
            fakes.attach(group, ch);
            channels << ch;
        }
    }

    void TearDown() override
    {
        page.reset();
        if (ztTreeModel* tree = Model_ServiceLocator::getGroupModel())
            tree->resetLocalPlaybackCheckLs();
        QCoreApplication::processEvents();
    }

    Widget_LocalPlayback* makePage()
    {
        page = std::make_unique<Widget_LocalPlayback>(nullptr);
        page->resize(1400, 860);
        page->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(page.get()));
        return page.get();
    }

    // A manual recording of the channel written by the player and indexed as
    // the recorder indexes it; times in local wall-clock time.
    QString recording(ztChannelData* ch, const QDateTime& start, int seconds = 6,
                      zt_test::Codec codec = zt_test::Codec::H264)
    {
        const QString path = roots.record() + QStringLiteral("/Manual Record/") + start.toString("yyyyMMdd") +
                             QStringLiteral("/%1_5_%2_%3.rf").arg(ch->m_id).arg(ch->itemName()).arg(
                                 start.toString("yyyyMMddhhmmss"));
        if (!lptest::writeRecord(path, codec, start, seconds))
            return QString();
        auto* row = new ZTLocalRecordFileInfo;
        row->GroupDevId = quint64(device->m_ID);
        row->ChannelId = ch->m_id;
        row->filePath = path;
        row->StartTime = start;
        row->EndTime = start.addSecs(seconds);
        row->SaveStartTime = start;
        row->SaveTime = start.addSecs(seconds);
        Model_ServiceLocator::getManualRecordFile()->AddManualRecord(row);
        delete row;
        return path;
    }

    // A scheduled recording as the recorder indexes it, by its own calls on
    // its own clock: the row at the file's named time, its times at close
    // from the player's stamps of the first and the last frame, on this
    // computer's clock (a camera `cameraAhead` seconds off stamps the file).
    QString scheduled(ztChannelData* ch, const QDateTime& start, int seconds, int cameraAhead = 0)
    {
        const QString path = roots.record() + QLatin1Char('/') + start.toString("yyyyMMdd") +
                             QStringLiteral("/%1_%2_%3.rf").arg(ch->m_id).arg(ch->itemName()).arg(
                                 start.toString("yyyyMMddhhmmss"));
        if (!lptest::writeRecord(path, zt_test::Codec::H264, start.addSecs(cameraAhead), seconds))
            return QString();
        ZTLocalRecordFileInfosMng index;
        ZtClock::setClock([start] { return start; });
        delete index.addRecordFile(ch, path);
        ZtClock::setClock([start, seconds] { return start.addSecs(seconds + 1); });
        const quint64 first = quint64(start.toSecsSinceEpoch()) * 1000000;
        index.updateVideoTimes(ch, first, first + quint64(seconds - 1) * 1000000);
        ZtClock::setClock(nullptr);
        return path;
    }

    bool check(ztChannelData* ch, bool on)
    {
        ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
        const QModelIndex i = tree->indexFromObject(ch);
        return i.isValid() && tree->setData(i, on ? 2 : 0, 366);
    }

    bool marked(const QDate& day) const
    {
        for (ZtCalendarButton* b : page->calendar()->cells())
            if (b->getDate() == day)
                return b->hasRecord();
        return false;
    }

    // Search the calendar's day; true when the windows' files are ready.
    bool search()
    {
        QMetaObject::invokeMethod(page.get(), "onBtnSearchClicked");
        return clienttest::waitFor([this] { return !page->waitDialog(); }, 20000);
    }

    zt_fake::ClientDatabases db{clienttest::appDir()};
    zt_fake::LocalDatabase local{clienttest::appDir()};
    zt_fake::CurrentUser user;
    zt_fake::FakeDevices fakes;
    zt_fake::PopupSpy popups;
    lptest::Roots roots;
    ztGroupData* top = nullptr;
    ztGroupData* group = nullptr;
    DeviceIteminfo* device = nullptr;
    QList<ztChannelData*> channels;
    std::unique_ptr<Widget_LocalPlayback> page;
};

TEST_F(LocalPage, CheckedChannelsMarkTheirDaysAndAnUncheckKeepsTheOthers)
{
    const QDate today = QDate::currentDate();
    const QDate first(today.year(), today.month(), 1);
    const QDate last = first.addDays(first.daysInMonth() - 1);
    ASSERT_FALSE(recording(channels[0], QDateTime(first, QTime(8, 0))).isEmpty());
    ASSERT_FALSE(recording(channels[1], QDateTime(last, QTime(23, 59, 50), Qt::LocalTime), 5).isEmpty());
    // Outside the month: never marked.
    ASSERT_FALSE(recording(channels[1], QDateTime(last.addDays(1), QTime(0, 0, 10)), 5).isEmpty());
    makePage();

    struct Step {
        const char* name;
        int channel;
        bool on;
        bool first, last;
    };
    const Step steps[] = {
        {"first channel", 0, true, true, false},
        {"second channel", 1, true, true, true},
        {"first unchecked", 0, false, false, true},
        {"both unchecked", 1, false, false, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        check(channels[s.channel], s.on);
        ASSERT_TRUE(clienttest::waitFor([this] { return !page->waitDialog(); }));
        EXPECT_EQ(marked(first), s.first);
        EXPECT_EQ(marked(last), s.last);
    }
    EXPECT_FALSE(marked(last.addDays(1)));
}

TEST_F(LocalPage, SpeedCyclesAndSingleFrame)
{
    const QDateTime a(QDate::currentDate(), QTime(10, 0, 0));
    ASSERT_FALSE(recording(channels[0], a, 10).isEmpty());
    makePage();
    check(channels[0], true);
    ASSERT_TRUE(clienttest::waitFor([this] { return !page->waitDialog(); }));
    ASSERT_TRUE(search());
    Widget_LocalPlayback_Video* w = page->getPlaybackWndByIndex(0);
    w->setSelected(true);
    QMetaObject::invokeMethod(page.get(), "playVideo");
    ASSERT_TRUE(w->m_bPlaying);
    struct Press {
        const char* slot;
        QString label;
        unsigned state;
    };
    const Press presses[] = {
        {"slowerVideo", ">>1/2", 1}, {"slowerVideo", ">>1/4", 1}, {"slowerVideo", ">>1/8", 1},
        {"slowerVideo", ">>1/16", 1}, {"slowerVideo", ">>1/2", 1}, {"normalPlayVideo", "", 2},
        {"fasterVideo", ">>2x", 1},  {"fasterVideo", ">>4x", 1},  {"fasterVideo", ">>8x", 1},
        {"fasterVideo", ">>16x", 1}, {"fasterVideo", ">>2x", 1},  {"onBtnPlaySingleClicked", ">>>", 1},
        {"slowerVideo", ">>1/2", 1}, {"onBtnPlaySingleClicked", ">>>", 1}, {"fasterVideo", ">>2x", 1},
    };
    for (const Press& p : presses) {
        SCOPED_TRACE(std::string(p.slot) + " " + p.label.toStdString());
        QMetaObject::invokeMethod(page.get(), p.slot);
        EXPECT_EQ(w->speedText(), p.label);
        EXPECT_EQ(page->playState(), p.state);
    }
    QMetaObject::invokeMethod(page.get(), "stopAllVideo");
}

// A file the recorder indexed at 10:00 local time: the time line shows it
// from 10:00, the playing window's title and pointer read today 10:00, and a
// seek on the line moves them to the time it names. Outside UTC the rows held
// the UTC hour and the title the player's UTC time.
TEST_F(LocalPage, ARecordedFileShowsPlaysAndSeeksAtTheLocalTimeOfItsName)
{
    const QDateTime start(QDate::currentDate(), QTime(10, 0, 0));
    const QString path = scheduled(channels[0], start, 10);
    ASSERT_FALSE(path.isEmpty());
    makePage();
    check(channels[0], true);
    ASSERT_TRUE(clienttest::waitFor([this] { return !page->waitDialog(); }));
    EXPECT_TRUE(marked(start.date()));
    ASSERT_TRUE(search());
    ASSERT_EQ(page->timeLine()->GetWndRecFileNum(0), 1);
    const _recfile_info_t span = page->timeLine()->spans(0).first();
    EXPECT_EQ(QTime(recHour(span.begin), recMinute(span.begin), recSecond(span.begin)), QTime(10, 0, 0));
    EXPECT_EQ(QTime(recHour(span.end), recMinute(span.end), recSecond(span.end)), QTime(10, 0, 9));

    Widget_LocalPlayback_Video* w = page->getPlaybackWndByIndex(0);
    w->setSelected(true);
    QMetaObject::invokeMethod(page.get(), "playVideo");
    ASSERT_TRUE(w->m_bPlaying);
    auto shown = [w] { return QDateTime::fromString(w->titleTime(), QStringLiteral("yyyy-MM-dd hh:mm:ss")); };
    ASSERT_TRUE(clienttest::waitFor([&] { return shown().isValid(); }, 20000)) << w->titleTime().toStdString();
    EXPECT_EQ(shown().date(), start.date()) << w->titleTime().toStdString();
    EXPECT_GE(shown().time(), QTime(10, 0, 0)) << w->titleTime().toStdString();
    EXPECT_LE(shown().time(), QTime(10, 0, 9)) << w->titleTime().toStdString();
    const QTime pointer = page->timeLine()->pointerTime(0);
    EXPECT_GE(pointer, QTime(10, 0, 0)) << pointer.toString().toStdString();
    EXPECT_LE(pointer, QTime(10, 0, 9)) << pointer.toString().toStdString();

    // The line's seek (its position signal) away from where it plays.
    const QTime target = shown().time() < QTime(10, 0, 5) ? QTime(10, 0, 7) : QTime(10, 0, 1);
    emit page->timeLine()->SendChangePos(target, 0);
    ASSERT_TRUE(clienttest::waitFor([&] { return qAbs(shown().time().secsTo(target)) <= 1; }, 20000))
        << w->titleTime().toStdString() << " for " << target.toString().toStdString();
    EXPECT_EQ(shown().date(), start.date());
    EXPECT_LE(qAbs(page->timeLine()->pointerTime(0).secsTo(target)), 2);
    QMetaObject::invokeMethod(page.get(), "stopAllVideo");
}

// A recording from a camera whose clock is two hours ahead, dated by this
// computer as the recorder dates it: the line draws it at this computer's
// time, it plays titled so, and a click on the line plays the second
// clicked, not the file's start (the file's stamps say two hours later).
TEST_F(LocalPage, ARecordingFromACameraOffByHoursPlaysTheSecondClickedOnTheLine)
{
    const QDateTime start(QDate::currentDate(), QTime(10, 0, 0));
    ASSERT_FALSE(scheduled(channels[0], start, 300, 2 * 3600).isEmpty());
    makePage();
    check(channels[0], true);
    ASSERT_TRUE(clienttest::waitFor([this] { return !page->waitDialog(); }));
    ASSERT_TRUE(search());
    Widget_LocalPlayback_TimeCtrl* line = page->timeLine();
    ASSERT_EQ(line->GetWndRecFileNum(0), 1);
    const auto timeOf = [](DateTime v) { return QTime(recHour(v), recMinute(v), recSecond(v)); };
    EXPECT_EQ(timeOf(line->spans(0).first().begin), QTime(10, 0, 0));
    EXPECT_EQ(timeOf(line->spans(0).first().end), QTime(10, 4, 59));

    Widget_LocalPlayback_Video* w = page->getPlaybackWndByIndex(0);
    w->setSelected(true);
    QMetaObject::invokeMethod(page.get(), "playVideo");
    ASSERT_TRUE(w->m_bPlaying);
    auto shown = [w] { return QDateTime::fromString(w->titleTime(), QStringLiteral("yyyy-MM-dd hh:mm:ss")); };
    ASSERT_TRUE(clienttest::waitFor([&] { return shown().isValid(); }, 20000)) << w->titleTime().toStdString();
    EXPECT_GE(shown(), start) << w->titleTime().toStdString();
    EXPECT_LT(shown(), start.addSecs(300)) << "this computer's time: " << w->titleTime().toStdString();

    // A click well after where it plays, at a pixel of its last minutes.
    const int rowY = 40;
    int x = -1;
    QTime clicked;
    for (int px = 121; px < line->width() && x < 0; ++px) {
        QTime t(0, 0, 0);
        if (line->GetCurTimeByPos(px, t) && t >= QTime(10, 2, 30) && t <= QTime(10, 4, 30)) {
            x = px;
            clicked = t;
        }
    }
    ASSERT_GE(x, 0) << "no pixel of its last minutes at this width";
    ASSERT_LT(shown().time(), QTime(10, 1, 0)) << w->titleTime().toStdString();
    const QPoint clickAt(x, rowY);
    for (QEvent::Type type : {QEvent::MouseMove, QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(type, clickAt, line->mapToGlobal(clickAt), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(line, &e);
    }
    ASSERT_TRUE(clienttest::waitFor([&] { return shown().time() >= QTime(10, 2, 0); }, 20000))
        << w->titleTime().toStdString() << " after a click at " << clicked.toString().toStdString();
    EXPECT_EQ(shown().date(), start.date());
    EXPECT_LE(qAbs(shown().time().secsTo(clicked)), 2) << w->titleTime().toStdString();
    EXPECT_LE(qAbs(line->pointerTime(0).secsTo(clicked)), 2);
    QMetaObject::invokeMethod(page.get(), "stopAllVideo");
}

// An MP4 part the recorder is still writing, beside a closed part of the
// same channel earlier that day: the day search draws both in time order,
// the part being written up to its last written second; it plays, and on
// past that second as the writer goes on; a click on the closed part plays
// it. The part being written used to sort first and hide every closed one.
TEST_F(LocalPage, APartBeingWrittenPlaysUpToItsLastWrittenSecondAndOnAsItGrows)
{
    const QDateTime start(QDate::currentDate(), QTime(10, 0, 0));
    ztChannelData* ch = channels[0];
    const QDateTime closedStart(start.date(), QTime(9, 0, 0));
    const int closedSeconds = 240;
    ASSERT_FALSE(scheduled(ch, closedStart, closedSeconds).isEmpty());
    const QString path = roots.record() + QLatin1Char('/') + start.toString("yyyyMMdd") +
                         QStringLiteral("/%1_%2_%3.mp4").arg(ch->m_id).arg(ch->itemName()).arg(
                             start.toString("yyyyMMddhhmmss"));
    QDir().mkpath(QFileInfo(path).absolutePath());
    const zt_test::MediaSpec v = zt_test::media_spec(zt_test::Codec::H264, 320, 240, 12 * 25, 25);
    const auto frames = zt_test::av_frames(v, zt_test::audio_spec(zt_test::AudioCodec::ALAW, 12),
                                           quint64(start.toSecsSinceEpoch()) * 1000000ull);
    ASSERT_FALSE(frames.empty());
    void* writer = ZTPlayCreateRecordFile(path.toUtf8().constData());
    ASSERT_NE(writer, nullptr);
    struct Closer {
        void* f;
        ~Closer() { ZTPlayDestroyRecordFile(f); }
    } closer{writer};
    size_t at = 0;
    const auto writeUpTo = [&](int seconds) {
        for (; at < frames.size(); ++at) {
            const auto* h = reinterpret_cast<const __ZT_FRAME_S__*>(frames[at].data());
            if (h->Time >= quint64(start.addSecs(seconds).toSecsSinceEpoch()) * 1000000ull)
                break;
            ZTPlayInputRecordFile(writer, h, int(frames[at].size()));
        }
    };
    writeUpTo(6);
    {
        // Indexed as the recorder indexes a part it opens: no times yet.
        ZTLocalRecordFileInfosMng index;
        ZtClock::setClock([start] { return start; });
        delete index.addRecordFile(ch, path);
        ZtClock::setClock(nullptr);
    }
    makePage();
    check(ch, true);
    ASSERT_TRUE(clienttest::waitFor([this] { return !page->waitDialog(); }));
    ASSERT_TRUE(search());
    Widget_LocalPlayback_TimeCtrl* line = page->timeLine();
    ASSERT_EQ(line->GetWndRecFileNum(0), 2) << "the closed part and the part being written";
    const auto timeOf = [](DateTime v) { return QTime(recHour(v), recMinute(v), recSecond(v)); };
    const _recfile_info_t closed = line->spans(0).at(0);
    const _recfile_info_t span = line->spans(0).at(1);
    EXPECT_EQ(timeOf(closed.begin), QTime(9, 0, 0));
    EXPECT_EQ(timeOf(closed.end), QTime(9, 3, 59));
    const QTime spanEnd = timeOf(span.end);
    EXPECT_EQ(timeOf(span.begin), QTime(10, 0, 0));
    EXPECT_GE(spanEnd, QTime(10, 0, 4)) << spanEnd.toString().toStdString();
    EXPECT_LE(spanEnd, QTime(10, 0, 6)) << spanEnd.toString().toStdString();
    EXPECT_EQ(popups.count(), 0) << popups.lastText().toStdString();
    // Both are drawn on the window's row, each in its colour.
    const int rowY = 40;
    const QImage drawn = line->grab().toImage();
    const auto xOf = [line](QTime t) { return 120 + line->ChangeTimeToPos(t.hour(), t.minute(), t.second()); };
    EXPECT_EQ(drawn.pixelColor(xOf(QTime(9, 2, 0)), rowY), closed.fillColor) << "the closed part is drawn";
    EXPECT_EQ(drawn.pixelColor(xOf(QTime(10, 0, 2)), rowY), span.fillColor) << "the part being written is drawn";

    Widget_LocalPlayback_Video* w = page->getPlaybackWndByIndex(0);
    w->setSelected(true);
    QMetaObject::invokeMethod(page.get(), "playVideo");
    ASSERT_TRUE(w->m_bPlaying);
    auto shown = [w] { return QDateTime::fromString(w->titleTime(), QStringLiteral("yyyy-MM-dd hh:mm:ss")); };
    ASSERT_TRUE(clienttest::waitFor([&] { return shown().isValid(); }, 20000)) << w->titleTime().toStdString();
    EXPECT_EQ(shown().date(), start.date());
    EXPECT_GE(shown().time(), closedStart.time()) << "plays the day's parts in order: " << w->titleTime().toStdString();
    EXPECT_LT(shown().time(), QTime(9, 4, 0)) << w->titleTime().toStdString();
    // To the part being written by the line's seek.
    emit line->SendChangePos(QTime(10, 0, 0), 0);
    ASSERT_TRUE(clienttest::waitFor([&] { return shown().time() >= QTime(10, 0, 0); }, 20000))
        << w->titleTime().toStdString();
    EXPECT_LE(shown().time(), QTime(10, 0, 4)) << w->titleTime().toStdString();
    // Near the end of what was written (its reading, ahead of the picture,
    // has met the end), the writer goes on: the window plays past the
    // second that was the last when it opened.
    ASSERT_TRUE(clienttest::waitFor([&] { return shown().time() >= QTime(10, 0, 4); }, 30000))
        << w->titleTime().toStdString();
    writeUpTo(12);
    ASSERT_TRUE(clienttest::waitFor([&] { return shown().time() >= QTime(10, 0, 8); }, 30000))
        << w->titleTime().toStdString() << " playing " << w->m_bPlaying;
    EXPECT_EQ(QFileInfo::exists(path + QStringLiteral(".journal")), true) << "not repaired while written";

    // A click on the closed part (a pixel whose time is well inside it)
    // plays it.
    int x = -1;
    QTime clicked;
    for (int px = 121; px < line->width() && x < 0; ++px) {
        QTime t(0, 0, 0);
        if (line->GetCurTimeByPos(px, t) && t >= QTime(9, 0, 5) && t <= QTime(9, 3, 50)) {
            x = px;
            clicked = t;
        }
    }
    ASSERT_GE(x, 0) << "no pixel of the closed part at this width";
    const QPoint clickAt(x, rowY);
    for (QEvent::Type type : {QEvent::MouseMove, QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(type, clickAt, line->mapToGlobal(clickAt), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(line, &e);
    }
    ASSERT_TRUE(clienttest::waitFor([&] { return shown().time() < QTime(9, 4, 0); }, 20000))
        << w->titleTime().toStdString() << " after a click at " << clicked.toString().toStdString();
    EXPECT_EQ(shown().date(), start.date());
    EXPECT_LE(qAbs(shown().time().secsTo(clicked)), 3) << w->titleTime().toStdString();
    QMetaObject::invokeMethod(page.get(), "stopAllVideo");
}

// A recording across local midnight: both days are marked and each draws
// its share (to the day's end on the first, from midnight on the second);
// on the second it plays from midnight, and a seek plays the time of that
// day. The line placed it by its time of day alone and drew it on neither.
TEST_F(LocalPage, ARecordingAcrossMidnightIsDrawnOnBothDaysAndPlaysFromTheClick)
{
    const QDate first(2026, 3, 5), second = first.addDays(1);
    const QDateTime start(first, QTime(23, 59, 52));
    ASSERT_FALSE(recording(channels[0], start, 16).isEmpty());
    makePage();
    check(channels[0], true);
    page->calendar()->setSelectDate(first);
    ASSERT_TRUE(clienttest::waitFor([&] { return !page->waitDialog() && marked(first); }));
    EXPECT_TRUE(marked(second));
    Widget_LocalPlayback_TimeCtrl* line = page->timeLine();
    const auto timeOf = [](DateTime v) { return QTime(recHour(v), recMinute(v), recSecond(v)); };
    const auto xOf = [line](QTime t) { return 120 + line->ChangeTimeToPos(t.hour(), t.minute(), t.second()); };
    struct Day {
        QDate day;
        QTime from, to;
    };
    for (const Day& d : {Day{first, QTime(23, 59, 52), QTime(23, 59, 59)}, Day{second, QTime(0, 0), QTime(0, 0, 8)}}) {
        SCOPED_TRACE(d.day.toString(Qt::ISODate).toStdString());
        page->calendar()->setSelectDate(d.day);
        ASSERT_TRUE(clienttest::waitFor([this] { return !page->waitDialog(); }));
        ASSERT_TRUE(search());
        ASSERT_EQ(line->GetWndRecFileNum(0), 1);
        const _recfile_info_t span = line->spans(0).first();
        EXPECT_EQ(timeOf(span.begin), d.from);
        EXPECT_EQ(timeOf(span.end), d.to);
        const QImage drawn = line->grab().toImage();
        EXPECT_EQ(drawn.pixelColor(xOf(d.from), 40), span.fillColor) << "the day's share is drawn";
    }

    Widget_LocalPlayback_Video* w = page->getPlaybackWndByIndex(0);
    w->setSelected(true);
    QMetaObject::invokeMethod(page.get(), "playVideo");
    ASSERT_TRUE(w->m_bPlaying);
    auto shown = [w] { return QDateTime::fromString(w->titleTime(), QStringLiteral("yyyy-MM-dd hh:mm:ss")); };
    ASSERT_TRUE(clienttest::waitFor([&] { return shown().isValid(); }, 20000)) << w->titleTime().toStdString();
    EXPECT_EQ(shown().date(), second) << "plays the day's share: " << w->titleTime().toStdString();
    emit line->SendChangePos(QTime(0, 0, 5), 0);
    ASSERT_TRUE(clienttest::waitFor([&] { return shown() >= QDateTime(second, QTime(0, 0, 4)); }, 20000))
        << w->titleTime().toStdString();
    EXPECT_LE(shown(), QDateTime(second, QTime(0, 0, 8))) << w->titleTime().toStdString();
    QMetaObject::invokeMethod(page.get(), "stopAllVideo");
}

TEST_F(LocalPage, LayoutsSelectionAndDoubleClick)
{
    makePage();
    EXPECT_EQ(page->currentLayout(), 1);
    EXPECT_EQ(page->currentWindow(), page->windows().at(0));
    struct Case {
        int fromLayout, selectPos, toLayout, expectPos;
    };
    const Case cases[] = {{10, 9, 3, 0}, {10, 9, 8, 0}, {10, 9, 7, 9}, {10, 2, 1, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.toLayout);
        page->SetScreenLayout(c.fromLayout);
        page->windows().at(c.selectPos)->setSelected(true);
        page->SetScreenLayout(c.toLayout);
        EXPECT_EQ(page->windows().indexOf(page->currentWindow()), c.expectPos);
    }
    page->SetScreenLayout(1);
    page->windows().at(2)->setSelected(true);
    page->mouseDoubleRes();
    EXPECT_EQ(page->currentLayout(), 0);
    EXPECT_TRUE(page->windows().at(2)->isVisible());
    EXPECT_FALSE(page->windows().at(0)->isVisible());
    page->mouseDoubleRes();
    EXPECT_EQ(page->currentLayout(), 1);
    // A window dropped on another swaps places; indexes stay.
    Widget_LocalPlayback_Video* a = page->windows().at(0);
    Widget_LocalPlayback_Video* b = page->windows().at(3);
    page->changeFramPositionRsp(a, b);
    EXPECT_EQ(page->windows().at(3), a);
    EXPECT_EQ(page->windows().at(0), b);
    EXPECT_EQ(page->currentWindow(), a);
    EXPECT_EQ(a->getWndIndex(), 0);
}

// --- the time line alone

class LocalTimeLine : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GlobalArg::supportPlayBackWnd() = 16;
        line = std::make_unique<Widget_LocalPlayback_TimeCtrl>(nullptr);
        line->setSearchChlNum(4);
    }
    static _recfile_info_t span(QTime a, QTime b, quint32 bits, QColor c)
    {
        _recfile_info_t s;
        s.begin = makeRecDateTime(2024, 3, 5, a.hour(), a.minute(), a.second());
        s.end = makeRecDateTime(2024, 3, 5, b.hour(), b.minute(), b.second());
        s.recordType = bits;
        s.fillColor = c;
        return s;
    }
    std::unique_ptr<Widget_LocalPlayback_TimeCtrl> line;
};

TEST_F(LocalTimeLine, GeometryAtThreeWidthsAndZoomLevels)
{
    struct Width {
        int w, ppd, right;
    };
    for (const Width& c : {Width{1000, 66, 88}, Width{812, 51, 80}, Width{1291, 90, 91}}) {
        line->resize(c.w, 130);
        QResizeEvent e(QSize(c.w, 130), QSize());
        QCoreApplication::sendEvent(line.get(), &e);
        EXPECT_EQ(line->divWidth(), c.ppd) << c.w;
        EXPECT_EQ(line->rightWidth(), c.right) << c.w;
    }
    line->resize(1000, 130);
    QResizeEvent e(QSize(1000, 130), QSize());
    QCoreApplication::sendEvent(line.get(), &e);
    QTime t(0, 0, 0);
    EXPECT_FALSE(line->GetCurTimeByPos(119, t));
    EXPECT_TRUE(line->GetCurTimeByPos(120 + 66, t));
    EXPECT_EQ(t, QTime(2, 0, 0));
    // Reference 23:30 at level 1 shows the last twelve hours; 09:40 at level 2 starts at 09:30.
    line->ShowPointer(0, true, false);
    line->SetPointerPos(0, 23, 30, 0, false);
    line->btnZoomOut();
    EXPECT_EQ(line->startTime(), QTime(12, 0));
    line->SetPointerPos(0, 9, 40, 0, false);
    line->btnZoomOut();
    EXPECT_EQ(line->startTime(), QTime(9, 30));
    EXPECT_EQ(line->divMinutes(), 30);
    line->btnZoomIn();
    line->btnZoomIn();
    line->btnZoomIn();
    EXPECT_EQ(line->zoomIndex(), 0);
    EXPECT_EQ(line->divMinutes(), 120);
}

// A pointer move the widget has taken when this returns (QTest's moves go
// through the platform's cursor and may arrive after the next press).
static void moveOver(QWidget* w, const QPoint& p, Qt::MouseButtons held)
{
    QMouseEvent e(QEvent::MouseMove, p, w->mapToGlobal(p), Qt::NoButton, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

TEST_F(LocalTimeLine, SpansOverlapRankAndZeroLength)
{
    line->resize(1000, 130);
    line->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(line.get()));
    const QColor yellow(255, 255, 0), green(0, 255, 0), blue(50, 160, 225);
    line->AddWndRecTime(0, span(QTime(2, 0), QTime(6, 0), 4, yellow));   // x 186 .. 318
    line->AddWndRecTime(0, span(QTime(4, 0), QTime(8, 0), 1, green));    // starts where the first ends
    line->AddWndRecTime(0, span(QTime(5, 0), QTime(7, 0), 0x80, blue));   // ends before the one before: skipped
    line->AddWndRecTime(1, span(QTime(12, 0), QTime(12, 0), 1, green));   // zero length: two pixels
    line->AddWndRecTime(2, span(QTime(23, 0), QTime(1, 0), 1, green));    // crosses midnight: nothing
    const QImage img = line->grab().toImage();
    const int y0 = 40, y1 = 65, y2 = 90;
    EXPECT_EQ(img.pixelColor(250, y0), yellow);
    EXPECT_EQ(img.pixelColor(320, y0), green);
    EXPECT_EQ(img.pixelColor(300, y0), yellow) << "the lower rank span paints over the higher";
    EXPECT_EQ(img.pixelColor(120 + 6 * 66 - 1, y1), QColor(199, 214, 222));
    EXPECT_EQ(img.pixelColor(120 + 6 * 66 + 1, y1), green);
    EXPECT_EQ(img.pixelColor(120 + 11 * 66 + 40, y2), QColor(199, 214, 222));
    img.save(clienttest::outputDir() + QStringLiteral("/local_time_line.png"));

    // A click after the last span end sends nothing; one inside sends its time.
    QList<QPair<QTime, int>> asked;
    QObject::connect(line.get(), &Widget_LocalPlayback_TimeCtrl::SendChangePos,
                     [&](QTime t, int w) { asked.append({t, w}); });
    for (int x : {120 + 66 * 3, 120 + 66 * 5})
        for (int row : {0}) {
            const QPoint p(x, 35 + 25 * row);
            moveOver(line.get(), p, Qt::NoButton);
            QTest::mousePress(line.get(), Qt::LeftButton, Qt::NoModifier, p);
            moveOver(line.get(), p, Qt::LeftButton);
            QTest::mouseRelease(line.get(), Qt::LeftButton, Qt::NoModifier, p);
        }
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].first, QTime(6, 0));
    EXPECT_EQ(asked[0].second, 0);
    const QPoint beyond(120 + 66 * 9, 35);
    moveOver(line.get(), beyond, Qt::NoButton);
    QTest::mousePress(line.get(), Qt::LeftButton, Qt::NoModifier, beyond);
    moveOver(line.get(), beyond, Qt::LeftButton);
    QTest::mouseRelease(line.get(), Qt::LeftButton, Qt::NoModifier, beyond);
    EXPECT_EQ(asked.size(), 1);
    EXPECT_TRUE(line->IsValidTime(0, QTime(5, 0)));
    EXPECT_FALSE(line->IsValidTime(3, QTime(5, 0)));
}

TEST_F(LocalPage, GridMenuFollowsTheCurrentWindow)
{
    makePage();
    Widget_LocalPlayback_Videos* grid = page->grid();
    grid->setCurSelWnd(page->currentWindow());
    grid->refreshMenu();
    for (auto e : {Widget_LocalPlayback_Videos::Play, Widget_LocalPlayback_Videos::Stop,
                   Widget_LocalPlayback_Videos::Snapshot, Widget_LocalPlayback_Videos::Record,
                   Widget_LocalPlayback_Videos::Fisheye})
        EXPECT_FALSE(grid->action(e)->isEnabled()) << int(e);
    EXPECT_TRUE(grid->action(Widget_LocalPlayback_Videos::FullScreen)->isEnabled());
    EXPECT_EQ(grid->action(Widget_LocalPlayback_Videos::FullScreen)->text(), LoadStringFromID(99));
    // Export without files: its own message (1148 is the page title).
    popups.clear();
    QMetaObject::invokeMethod(page.get(), "onBtnDownloadClicked");
    EXPECT_TRUE(popups.showedText(10150));
    // Search without a checked channel: 1225.
    QMetaObject::invokeMethod(page.get(), "onBtnSearchClicked");
    EXPECT_TRUE(popups.showedText(1225));
    // A page change stops, false changes nothing.
    page->openOrCloseVideoForPageChange(false);
    page->openOrCloseVideoForPageChange(true);
    EXPECT_EQ(page->playState(), 0u);
}

// Drops name windows and tree nodes by their address: one that comes from no
// window or tree view of this page swaps nothing, searches nothing and marks
// no channel, whatever address it carries.
TEST_F(LocalPage, ForeignDropsCarryingAddressesChangeNothing)
{
    makePage();
    Widget_LocalPlayback_Video* target = page->windows().at(0);
    Widget_LocalPlayback_Video* other = page->windows().at(1);
    QSignalSpy swaps(target, &Widget_LocalPlayback_Video::changeFramPosition);
    QSignalSpy searches(target, &Widget_LocalPlayback_Video::dragSearhRequest);
    QSignalSpy groups(target, &Widget_LocalPlayback_Video::openDragDev);
    const QString tree = QStringLiteral("DragedIndex");
    clienttest::expectForeignDropsRefused(
        target, {{"a window's address", Widget_Playback_Window::windowDragFormat(), Widget_Playback_Window::windowDragData(other)},
                 {"a channel node", tree, ZtTreeView::dragPayload(3, qint64(reinterpret_cast<quintptr>(channels[0])))},
                 {"a group node", tree, ZtTreeView::dragPayload(2, qint64(reinterpret_cast<quintptr>(group)))},
                 {"a forged address", tree, ZtTreeView::dragPayload(3, 0x1234)}});
    EXPECT_EQ(swaps.count(), 0);
    EXPECT_EQ(searches.count(), 0);
    EXPECT_EQ(groups.count(), 0);
    EXPECT_EQ(page->windows().at(1), other);
    EXPECT_EQ(target->getChannel(), nullptr);
}

// Every window of a day search gets its spans before the search ends, not
// only the first to report; four windows then play in step under one
// session until the files end.
TEST_F(LocalPage, EveryWindowOfADaySearchGetsItsSpansAndTheyPlayInStep)
{
    const QDate today = QDate::currentDate();
    for (int c = 0; c < 4; ++c)
        ASSERT_FALSE(recording(channels[c], QDateTime(today, QTime(10, 0, 0)), 6 + c).isEmpty());
    makePage();
    int before = 0;
    for (int n : {2, 4}) {
        SCOPED_TRACE(n);
        for (int c = before; c < n; ++c)
            check(channels[c], true);
        before = n;
        ASSERT_TRUE(clienttest::waitFor([this] { return !page->waitDialog(); }));
        const QList<ztChannelData*> checked = page->checkedChannels();
        ASSERT_EQ(checked.size(), n);
        ASSERT_TRUE(search());
        for (int j = 0; j < 4; ++j) {
            SCOPED_TRACE(j);
            Widget_LocalPlayback_Video* w = page->getPlaybackWndByIndex(j);
            EXPECT_EQ(w->getChannel(), checked.value(j));
            EXPECT_EQ(w->getRecFileCount(), j < n ? 1 : 0);
            EXPECT_EQ(page->timeLine()->GetWndRecFileNum(j), j < n ? 1 : 0);
        }
        EXPECT_FALSE(popups.showedText(155));
        EXPECT_FALSE(popups.showedText(156));
    }

    QMetaObject::invokeMethod(page.get(), "switchSyncMode");
    ASSERT_TRUE(page->syncMode());
    QMetaObject::invokeMethod(page.get(), "playVideo");
    ASSERT_NE(page->syncSession(), nullptr);
    EXPECT_EQ(page->syncSessions().size(), 4);
    for (int j = 0; j < 4; ++j)
        EXPECT_TRUE(page->getPlaybackWndByIndex(j)->m_bPlaying) << j;
    // The shortest file ends first, the longest later: the group stops all.
    // Files play at their own pace: under a loaded machine that takes long.
    ASSERT_TRUE(clienttest::waitFor([this] { return !page->syncSession(); }, 150000));
    EXPECT_FALSE(page->anyWindowPlaying());
    EXPECT_EQ(page->playState(), 0u);
    EXPECT_TRUE(page->syncSessions().isEmpty());
}

// The fisheye view takes over the current window's files and time and gives
// them back when it closes.
TEST_F(LocalPage, TheFisheyeViewTakesOverAWindowAndGivesItBack)
{
    const QDate today = QDate::currentDate();
    ASSERT_FALSE(recording(channels[0], QDateTime(today, QTime(11, 0, 0)), 10).isEmpty());
    makePage();
    check(channels[0], true);
    ASSERT_TRUE(clienttest::waitFor([this] { return !page->waitDialog(); }));
    ASSERT_TRUE(search());
    Widget_LocalPlayback_Video* w = page->getPlaybackWndByIndex(0);
    w->setSelected(true);
    QMetaObject::invokeMethod(page.get(), "playVideo");
    ASSERT_TRUE(w->m_bPlaying);
    QMetaObject::invokeMethod(page.get(), "onBtnFisheyeClicked");
    ASSERT_EQ(page->fisheyeSource(), w);
    EXPECT_FALSE(w->m_bPlaying) << "the window stops while the view plays its files";
    Widget_LocalPlayback_Video* view = page->fisheyeWindow()->video();
    EXPECT_EQ(view->getChannel(), channels[0]);
    EXPECT_EQ(view->getRecFileCount(), 1);
    EXPECT_TRUE(page->fisheyeWindow()->timeLine()->IsValidTime(0, QTime(11, 0, 5)));
    ASSERT_TRUE(clienttest::waitFor([view] { return view->m_bPlaying; }, 10000));
    QMetaObject::invokeMethod(page.get(), "quitFisheyeMode");
    EXPECT_EQ(page->fisheyeSource(), nullptr);
    ASSERT_TRUE(clienttest::waitFor([w] { return w->m_bPlaying; }, 10000));
    EXPECT_EQ(w->getRecFileCount(), 1) << "the window keeps its own files";
    QMetaObject::invokeMethod(page.get(), "stopAllVideo");
}

// The registry's tree of locally recorded groups: copies of the groups with
// a channel under a local record strategy, all their channels in order,
// filled once; checks of its own up to the window count.
TEST_F(LocalPage, TheLocalTreeCopiesRecordedGroupsOnceAndKeepsItsOwnChecks)
{
    ASSERT_NE(Model_ServiceLocator::getLocalTreeModel(), nullptr);
    ztChannelData* fifth = fakes.addChannel(54, device, 4, 105, QStringLiteral("Door 5"));
    fifth->setTreeItemType(3);
    fakes.attach(group, fifth);
    channels << fifth;
    channels[2]->m_nRecordStrategyId = 7; // only the third is recorded
    ztGroupData* lobby = fakes.addGroup(106, QStringLiteral("Lobby"));
    lobby->setTreeItemType(2);
    fakes.attach(top, lobby);
    ztChannelData* hall = fakes.addChannel(60, device, 5, 106, QStringLiteral("Hall"));
    hall->setTreeItemType(3);
    fakes.attach(lobby, hall);

    qRegisterMetaType<ztItemData*>();
    ztLocalTreeModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    model.setupModelData();
    ASSERT_EQ(model.rowCount(), 1) << "a group without a recorded channel is left out";
    const QModelIndex g = model.index(0, 0);
    EXPECT_EQ(g.data().toString(), QStringLiteral("Recorder"));
    ASSERT_EQ(model.rowCount(g), 5);
    for (int r = 0; r < 5; ++r) {
        const QModelIndex c = model.index(r, 0, g);
        EXPECT_EQ(c.data().toString(), channels[r]->itemName()) << r;
        EXPECT_EQ(c.data(Qt::CheckStateRole), QVariant(0));
        EXPECT_EQ(model.parent(c), g);
    }
    EXPECT_FALSE(g.data(Qt::CheckStateRole).isValid());
    hall->m_nRecordStrategyId = 8;
    model.setupModelData();
    EXPECT_EQ(model.rowCount(), 1) << "filled once";

    const int saved = GlobalArg::supportPlayBackWnd();
    GlobalArg::supportPlayBackWnd() = 4;
    QSignalSpy asked(&model, &ztLocalTreeModel::localPbMonthSearchReq);
    auto channel = [&](int r) { return model.index(r, 0, g); };
    for (int r : {3, 0, 1, 2})
        EXPECT_FALSE(model.setData(channel(r), 2)) << "the base model's answer, stored or not";
    EXPECT_EQ(asked.count(), 4);
    popups.clear();
    EXPECT_FALSE(model.setData(channel(4), 2));
    EXPECT_TRUE(popups.showedText(285));
    EXPECT_EQ(channel(4).data(Qt::CheckStateRole), QVariant(0));
    EXPECT_EQ(asked.count(), 4) << "a refused check asks for nothing";
    QList<ztItemData*> order;
    for (int r : {3, 0, 1, 2})
        order << static_cast<ztItemData*>(channel(r).internalPointer());
    EXPECT_EQ(model.getChkItemLs(), order);
    // 1 takes the node off the list but is stored as it is; an uncheck of a
    // node never checked still asks.
    model.setData(channel(0), 1);
    EXPECT_EQ(channel(0).data(Qt::CheckStateRole), QVariant(1));
    EXPECT_EQ(model.getChkItemLs().size(), 3);
    model.setData(channel(4), 0);
    ASSERT_EQ(asked.count(), 6);
    EXPECT_EQ(asked.last().at(1).toBool(), false);
    GlobalArg::supportPlayBackWnd() = saved;

    // A removed group takes its nodes off the checked list: it held freed nodes.
    model.delGroupData(105);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_TRUE(model.getChkItemLs().isEmpty());
    channels[2]->m_nRecordStrategyId = -1;
}
