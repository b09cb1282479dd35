// The remote playback page against the device simulator through the real
// backends: the calendar's month marks, the day search's bars per window
// (clipped to the day), its refusals, and playing a recording in a window
// with its title clock until stop or a page switch ends it.
#include "playback_rig.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "model_msghelper.h"
#include "model_servicelocator.h"
#include "recfile_info.h"
#include "widget_playback.h"
#include "widget_playback_option.h"
#include "widget_playback_timectrl.h"
#include "widget_playback_timectrl_popup_menu.h"
#include "widget_playback_video.h"
#include "widget_video.h"
#include "ztcalendar.h"
#include "ztchanneldata.h"
#include "ztcheckbox.h"
#include "zttoolbutton.h"
#include "ztgroupdata.h"
#include "ztdevevents.h"

#include "zt_devsim/devsim.h"
#include "zt_devsim/features.h"
#include "zt_devsim/media_sessions.h"
#include "zt_devsim/recordings.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTest>

#include <memory>

namespace {

uint64_t usOf(const char* text)
{
    QDateTime t = QDateTime::fromString(QLatin1String(text), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    t.setTimeSpec(Qt::UTC);
    return uint64_t(t.toSecsSinceEpoch()) * 1000000ull;
}

QString text(DateTime v)
{
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", int(v & 0xFFFF), int((v >> 16) & 0xFF),
                             int((v >> 24) & 0xFF), recHour(v), recMinute(v), recSecond(v));
}

QStringList bars(Widget_Playback* page, int window)
{
    QStringList out;
    for (const _recfile_info_t& r : page->timeLine()->getAllRecFiles(window))
        out << text(r.begin) + QStringLiteral(" - ") + text(r.end);
    return out;
}

QSet<int> markedDays(ZtCalendar* c)
{
    QSet<int> out;
    const QDate month = c->GetCurrentDate();
    for (ZtCalendarButton* b : c->cells())
        if (b->hasRecord() && b->getDate().month() == month.month())
            out << b->getDate().day();
    return out;
}

// The playback status texts a window receives.
struct StatusTap : QObject {
    explicit StatusTap(QObject* w) { w->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (int(e->type()) == DevEvent_RemotePlayback)
            if (const char* d = static_cast<QDevDataEvent*>(e)->GetData())
                texts << QTime::currentTime().toString(QStringLiteral("ss.zzz")) + QString::fromUtf8(d).simplified();
        return false;
    }
    QStringList texts;
};

// A recorder of three channels with recordings in February and March 2026:
// one across the month's end, one across midnight; the third's later in March.
struct SimRecorder {
    SimRecorder()
    {
        zt_devsim::DeviceConfig cfg;
        cfg.channels = 3;
        cfg.media = zt_devsim::MediaKind::H264;
        cfg.record_frames = 100000; // playbacks run to the end of their file
        sim = std::make_unique<zt_devsim::Device>(cfg);
        sim->recordings().make_segments(0, {{usOf("2026-02-28 23:59:58"), 125, 1},
                                            {usOf("2026-03-03 10:00:00"), 250, 1},
                                            {usOf("2026-03-05 12:30:00"), 1500, 2},
                                            {usOf("2026-03-05 23:59:58"), 125, 1}});
        sim->recordings().make_segments(1, {{usOf("2026-03-05 08:00:00"), 125, 1}});
        // A normal recording, then a motion one.
        sim->recordings().make_segments(2, {{usOf("2026-03-10 08:00:00"), 125, 1}, {usOf("2026-03-10 09:00:00"), 125, 2}});
    }
    std::unique_ptr<zt_devsim::Device> sim;
};

class RemotePlaybackRoad : public ::testing::Test
{
protected:
    void SetUp() override
    {
        r = rig.recorder(1, 3, sim.sim->port());
        ASSERT_TRUE(rig.online(r.device));
        page = rig.page();
    }
    // Shows the day: the page searches the month, then the day.
    void showDay(const QDate& d) { page->calendar()->setSelectDate(d); }

    SimRecorder sim;
    pbtest::Rig rig;
    pbtest::Recorder r;
    Widget_Playback* page = nullptr;
};

} // namespace

TEST_F(RemotePlaybackRoad, MonthMarksDayBarsAndPlayingInAWindow)
{
    showDay(QDate(2026, 3, 5));
    EXPECT_TRUE(markedDays(page->calendar()).isEmpty()) << "no channel checked";
    EXPECT_TRUE(rig.popups.showedText(1225)) << "the day search refused without a channel: "
                                               << rig.popups.lastText().toStdString() << " / "
                                               << Msg().lastText().toStdString();

    ASSERT_TRUE(rig.check(r.channels[0], true));
    // The month search of the checked channel marks the simulator's days.
    ASSERT_TRUE(clienttest::waitFor([&] { return !markedDays(page->calendar()).isEmpty(); }, 20000));
    const QSet<int> marks = markedDays(page->calendar());
    EXPECT_TRUE(marks.contains(3) && marks.contains(5)) << marks.values().size();
    EXPECT_FALSE(marks.contains(4));
    EXPECT_FALSE(marks.contains(10));
    QSet<int> answered;
    for (const auto& p : page->monthDays())
        answered << int(p.second);
    EXPECT_EQ(marks, answered);

    rig.popups.clear();
    page->searchRecFilesByDay();
    // The segment into the next day is drawn to the day's end; the other
    // where it is.
    EXPECT_EQ(bars(page, 0), (QStringList{QStringLiteral("2026-03-05 12:30:00 - 2026-03-05 12:30:59"),
                                          QStringLiteral("2026-03-05 23:59:58 - 2026-03-05 23:59:59")}));
    EXPECT_EQ(page->timeLine()->getAllRecFiles(0).value(0).fillColor, QColor(0xffff0000u)) << "motion";
    EXPECT_EQ(page->windows()[0]->getChannel(), r.channels[0]);
    EXPECT_FALSE(page->waitDialog());
    page->grab().save(clienttest::outputDir() + QStringLiteral("/playback_day_bars.png"));

    // Play: the window leaves its idle colour and its clock follows the stream.
    Widget_Playback_Video* w = page->windows()[0];
    w->setSelected(true);
    ASSERT_TRUE(page->findChild<QWidget*>(QStringLiteral("m_pBtnPlay"))->isEnabled());
    StatusTap tap(w);
    const QStringList& statuses = tap.texts;
    EXPECT_EQ(w->dateLabel()->text(), QString()) << "an idle window shows no time";
    page->playOrPause();
    ASSERT_TRUE(w->m_bPlaying);
    EXPECT_EQ(w->dateLabel()->text(), LoadStringFromID(10151)) << "before the first frame";
    EXPECT_EQ(page->playState(), 2u);
    EXPECT_TRUE(w->renderWidget()->playerDraws());
    EXPECT_FALSE(page->calendar()->isEnabled()) << "the calendar is locked while playing";
    ASSERT_TRUE(clienttest::waitFor(
        [&] { return w->dateLabel()->text().startsWith(QLatin1String("2026-03-05 12:30:")); }, 20000))
        << w->dateLabel()->text().toStdString() << statuses.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(page->timeLine()->getCurPlayTime(0).hour(), 12) << "the pointer follows the play time";
    // The device ends the file (its minute plays at its own pace): the end
    // stops the window.
    sim.sim->media_sessions().end_playbacks();
    ASSERT_TRUE(clienttest::waitFor([&] { return !w->m_bPlaying; }, 20000));
    EXPECT_TRUE(statuses.join(QLatin1Char(' ')).contains(QLatin1String("file play end")));
    EXPECT_EQ(page->playState(), 0u) << "the page's stop all followed";

    // Stop ends a playing window.
    page->playVideo();
    ASSERT_TRUE(w->m_bPlaying);
    // A second search while a window plays is refused.
    rig.popups.clear();
    page->searchRecFilesByDay();
    EXPECT_TRUE(rig.popups.showedText(826));
    page->stopVideo();
    EXPECT_FALSE(w->m_bPlaying);
    EXPECT_EQ(w->playHandle(), nullptr);
    EXPECT_EQ(w->dateLabel()->text(), QString()) << "an idle window shows no time";
    EXPECT_FALSE(w->renderWidget()->playerDraws());
    EXPECT_TRUE(page->calendar()->isEnabled());
    EXPECT_EQ(bars(page, 0).size(), 2);

    // A page switch stops a playing window too.
    page->playVideo();
    ASSERT_TRUE(w->m_bPlaying);
    page->stopAllPlayBack(false);
    EXPECT_FALSE(w->m_bPlaying);
    EXPECT_EQ(bars(page, 0).size(), 2) << "the switch keeps the rows";
    page->stopAllPlayBack(true);
    EXPECT_TRUE(bars(page, 0).isEmpty()) << "closing the tab empties them";
}

// A row filtered by record type plays what it shows: with "Normal"
// unticked, Play starts in the motion recording after the normal one, and a
// seek into the hidden normal recording does not play it.
TEST_F(RemotePlaybackRoad, PlayInARowFilteredByRecordTypeStartsInWhatTheRowShows)
{
    ASSERT_TRUE(rig.check(r.channels[2], true));
    showDay(QDate(2026, 3, 10));
    ASSERT_TRUE(clienttest::waitFor([&] { return bars(page, 0).size() == 2 && !page->waitDialog(); }, 20000))
        << bars(page, 0).join(QLatin1Char(',')).toStdString();
    Widget_Playback_TimeCtrl* line = page->timeLine();
    Widget_Playback_TimeCtrl_Popup_Menu* popup = line->getPopupMenu();
    emit line->filterButtons()[0]->clicked(line->filterButtons()[0]);
    ASSERT_TRUE(popup->isVisible());
    popup->findChild<ZtCheckBox*>(QStringLiteral("recTypeSecond"))->click(); // "Normal"
    popup->findChild<QPushButton*>(QStringLiteral("recTypeConfirm"))->click();
    popup->hide();
    ASSERT_EQ(line->recordTypeFilter(0), 2) << "the alarm kinds only";

    Widget_Playback_Video* w = page->windows()[0];
    w->setSelected(true);
    page->playOrPause();
    ASSERT_TRUE(w->m_bPlaying);
    ASSERT_TRUE(clienttest::waitFor([&] { return w->dateLabel()->text().startsWith(QLatin1String("2026-03-10 ")); },
                                    20000))
        << w->dateLabel()->text().toStdString();
    EXPECT_TRUE(w->dateLabel()->text().startsWith(QLatin1String("2026-03-10 09:00:0")))
        << "starts in the motion recording the row shows: " << w->dateLabel()->text().toStdString();
    emit line->SendChangePos(QTime(8, 0, 2), 0);
    QTest::qWait(1500);
    EXPECT_TRUE(w->dateLabel()->text().startsWith(QLatin1String("2026-03-10 09:00:0")))
        << "a seek into the hidden recording: " << w->dateLabel()->text().toStdString();
    page->stopVideo();
}

TEST_F(RemotePlaybackRoad, SegmentsAreClippedToTheDayAndEachWindowGetsItsChannel)
{
    ASSERT_TRUE(rig.check(r.channels[0], true));
    ASSERT_TRUE(rig.check(r.channels[1], true));
    struct Case {
        QDate day;
        QStringList window0, window1;
    } cases[] = {
        // From the previous month's last day: drawn from midnight.
        {QDate(2026, 3, 1), {QStringLiteral("2026-03-01 00:00:00 - 2026-03-01 00:00:02")}, {}},
        // A segment that crosses midnight is drawn to the day's end too.
        {QDate(2026, 3, 5),
         {QStringLiteral("2026-03-05 12:30:00 - 2026-03-05 12:30:59"),
          QStringLiteral("2026-03-05 23:59:58 - 2026-03-05 23:59:59")},
         {QStringLiteral("2026-03-05 08:00:00 - 2026-03-05 08:00:04")}},
        // The day after a segment that crossed midnight.
        {QDate(2026, 3, 6), {QStringLiteral("2026-03-06 00:00:00 - 2026-03-06 00:00:02")}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.day.toString(Qt::ISODate).toStdString());
        rig.popups.clear();
        page->calendar()->setSelectDate(c.day);
        EXPECT_EQ(bars(page, 0), c.window0);
        EXPECT_EQ(bars(page, 1), c.window1);
        EXPECT_EQ(page->windows()[0]->getChannel(), r.channels[0]);
        if (c.window1.isEmpty()) {
            EXPECT_TRUE(rig.popups.showedText(156)) << "one channel without recordings that day";
        }
    }
    // A day without recordings on any checked channel.
    rig.popups.clear();
    page->calendar()->setSelectDate(QDate(2026, 3, 4));
    EXPECT_TRUE(bars(page, 0).isEmpty());
    EXPECT_TRUE(rig.popups.showedText(155));
    // A month without recordings refuses the day search.
    rig.popups.clear();
    page->calendar()->setSelectDate(QDate(2026, 4, 5));
    EXPECT_TRUE(markedDays(page->calendar()).isEmpty());
    EXPECT_TRUE(rig.popups.showedText(825));
    // The previous month shows the day the month-end segment began.
    page->calendar()->setSelectDate(QDate(2026, 2, 10));
    EXPECT_TRUE(markedDays(page->calendar()).contains(28));
}

TEST_F(RemotePlaybackRoad, UncheckingAChannelClearsOnlyItsOwnDays)
{
    page->calendar()->setSelectDate(QDate(2026, 3, 10));
    ASSERT_TRUE(rig.check(r.channels[0], true));
    ASSERT_TRUE(clienttest::waitFor([&] { return markedDays(page->calendar()).contains(3); }, 20000));
    ASSERT_TRUE(rig.check(r.channels[1], true));
    ASSERT_TRUE(clienttest::waitFor(
        [&] {
            for (const auto& p : page->monthDays())
                if (p.first == r.channels[1]->m_id)
                    return true;
            return false;
        },
        20000));
    ASSERT_TRUE(rig.check(r.channels[0], false));
    const QSet<int> marks = markedDays(page->calendar());
    EXPECT_TRUE(marks.contains(5)) << "channel 2 also holds the 5th";
    EXPECT_FALSE(marks.contains(3)) << "only channel 1 held the 3rd";
}

// A device that refuses the day search for lack of rights (the report names
// the refused channels), or never ends it (the batch ends at the scaled
// time-out and the searches are stopped).
// How the device answers a month or day search, and what the page says: a rights
// refusal names the channels; a refusal with another code, an answer that
// is no search answer (garbage, three bytes), a closed connection and no
// answer at all each say the search failed and why, channel by channel,
// never that there are no recordings. Only the unanswered one waits for the
// time-out.
TEST_F(RemotePlaybackRoad, RefusedFailedAndUnendedSearchesSayWhy)
{
    page->calendar()->setSelectDate(QDate(2026, 3, 10));
    // The calendar's month search answered with garbage: said, not an empty
    // month.
    zt_devsim::Script garbage{0, 0, false, false, zt_devsim::Bytes(40, 0xAB)};
    sim.sim->features().script(111, garbage);
    sim.sim->features().script(112, garbage);
    rig.popups.clear();
    ASSERT_TRUE(rig.check(r.channels[0], true));
    const QString monthFailed = LoadStringFromID(10035).arg(r.channels[0]->itemName(), LoadStringFromID(10037));
    EXPECT_TRUE(clienttest::waitFor([&] { return rig.popups.lastText() == monthFailed; }, 20000))
        << rig.popups.lastText().toStdString();
    EXPECT_TRUE(markedDays(page->calendar()).isEmpty());
    sim.sim->features().clear_scripts();
    ASSERT_TRUE(rig.check(r.channels[0], false));
    ASSERT_TRUE(rig.check(r.channels[0], true));
    ASSERT_TRUE(rig.check(r.channels[1], true));
    ASSERT_TRUE(clienttest::waitFor([&] { return markedDays(page->calendar()).contains(5); }, 20000));
    auto failed = [&](const QString& why) {
        return LoadStringFromID(10035).arg(r.channels[0]->itemName(), why) + QLatin1Char('\n')
               + LoadStringFromID(10035).arg(r.channels[1]->itemName(), why);
    };
    struct Case {
        const char* name;
        zt_devsim::Script script;
        QString report;
        bool timeOut;
    } cases[] = {
        // The refusal comes with its end: the batch ends at once.
        {"no authority", zt_devsim::Script{50, 0, false, false, {}},
         QStringLiteral("CH1,CH2,") + LoadStringFromID(183), false},
        {"refused with another code", zt_devsim::Script{7, 0, false, false, {}},
         failed(LoadStringFromID(10036).arg(QStringLiteral("7"))), false},
        {"garbage", zt_devsim::Script{0, 0, false, false, zt_devsim::Bytes(40, 0xAB)},
         failed(LoadStringFromID(10037)), false},
        {"three bytes", zt_devsim::Script{0, 0, false, false, zt_devsim::Bytes{1, 2, 3}},
         failed(LoadStringFromID(10037)), false},
        {"no answer", zt_devsim::Script{0, 0, true, false, {}}, failed(LoadStringFromID(10039)), true},
        // Last: the connection closes (the recorder logs in again); the
        // second channel's search was lost with it, or could not be sent.
        {"a closed connection", zt_devsim::Script{0, 0, false, true, {}}, failed(LoadStringFromID(10038)), false},
    };
    const QString notSent = LoadStringFromID(10035).arg(r.channels[0]->itemName(), LoadStringFromID(10038))
                            + QLatin1Char('\n')
                            + LoadStringFromID(10035).arg(r.channels[1]->itemName(), LoadStringFromID(10042));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim.sim->features().script(111, c.script);
        sim.sim->features().script(112, c.script);
        rig.popups.clear();
        QElapsedTimer t;
        t.start();
        page->searchRecFilesByDay();
        EXPECT_FALSE(page->waitDialog()) << "the batch ended";
        if (c.timeOut)
            EXPECT_GE(t.elapsed(), page->searchTimer()->interval() * 9 / 10) << "at the time-out (a coarse timer)";
        else
            EXPECT_LT(t.elapsed(), page->searchTimer()->interval()) << "by its end";
        EXPECT_TRUE(bars(page, 0).isEmpty());
        if (rig.popups.lastText() != notSent)
            EXPECT_EQ(rig.popups.lastText().toStdString(), c.report.toStdString());
        else
            EXPECT_EQ(QLatin1String(c.name), QLatin1String("a closed connection"));
        EXPECT_FALSE(rig.popups.showedText(155)) << "never \"no recordings\"";
        if (c.timeOut) {
            EXPECT_EQ(r.channels[0]->m_recordDayId, nullptr) << "the unanswered search was stopped";
        }
        sim.sim->features().clear_scripts();
    }
}

// A channel dropped onto the grid whose month search cannot start (its
// recorder is not logged in) leaves at once with the refusal, no modal wait
// for an end that never comes; its day search, never sent, is named.
TEST_F(RemotePlaybackRoad, ADroppedChannelWhoseMonthSearchIsRefusedDoesNotWait)
{
    pbtest::Recorder offline = rig.recorder(2, 1);
    rig.popups.clear();
    QElapsedTimer t;
    t.start();
    page->openDragDevResp(offline.group);
    EXPECT_LT(t.elapsed(), page->searchTimer()->interval() / 2);
    EXPECT_FALSE(page->waitDialog());
    EXPECT_FALSE(page->windows()[0]->m_bPlaying);
    QStringList shown;
    for (const auto& m : rig.popups.shown())
        shown << m.text;
    EXPECT_TRUE(shown.contains(LoadStringFromID(229))) << shown.join('|').toStdString();
    EXPECT_TRUE(shown.contains(LoadStringFromID(10035).arg(offline.channels[0]->itemName(), LoadStringFromID(10042))))
        << "the day search that could not be sent is named: " << shown.join('|').toStdString();
}

// The stream a day search asks for: the sub stream only when the operator
// chose it and the recorder plays back its sub stream ("PageControl" bit 11
// of its login); a recorder without the bit is searched in its main stream.
TEST(RemotePlaybackStream, TheDaySearchAsksForTheSubStreamOnlyOfARecorderThatPlaysItBack)
{
    auto recorder = [](bool playsSub) {
        zt_devsim::DeviceConfig cfg;
        cfg.channels = 1;
        cfg.media = zt_devsim::MediaKind::H264;
        auto sim = std::make_unique<zt_devsim::Device>(cfg);
        sim->recordings().make_segments(0, {{usOf("2026-03-05 08:00:00"), 125, 1}});
        if (playsSub) {
            zt_devsim::Faults f;
            f.info_rewrite = [](zt_devsim::Bytes& b) { b[416 + 1] |= 0x08; }; // "PageControl" bit 11
            sim->set_faults(f);
        }
        return sim;
    };
    std::unique_ptr<zt_devsim::Device> subSim = recorder(true), mainSim = recorder(false);
    pbtest::Rig rig;
    pbtest::Recorder withSub = rig.recorder(1, 1, subSim->port());
    pbtest::Recorder without = rig.recorder(2, 1, mainSim->port());
    ASSERT_TRUE(rig.online(withSub.device));
    ASSERT_TRUE(rig.online(without.device));
    Widget_Playback* page = rig.page();

    auto* panel = dynamic_cast<Widget_Playback_Option*>(page->optionPanel());
    ASSERT_NE(panel, nullptr);
    QAbstractButton* search = nullptr;
    for (QAbstractButton* b : page->findChildren<QAbstractButton*>(QStringLiteral("tablebtn")))
        if (b->text() == LoadStringFromID(764))
            search = b;
    ASSERT_NE(search, nullptr);
    page->calendar()->setSelectDate(QDate(2026, 3, 5));
    struct Case {
        const char* name;
        ztChannelData* channel;
        bool chooseSub;
        const char* stream;
    } cases[] = {
        {"sub stream of the recorder that plays it back", withSub.channels[0], true, "sub stream"},
        {"main stream chosen", withSub.channels[0], false, "main stream"},
        {"sub stream of a recorder without it", without.channels[0], true, "main stream"},
    };
    for (const Case& c : cases) {
        for (ztChannelData* ch : {withSub.channels[0], without.channels[0]})
            if (ch != c.channel)
                rig.check(ch, false);
        ASSERT_TRUE(rig.check(c.channel, true)) << c.name;
        ASSERT_TRUE(clienttest::waitFor([&] { return !page->waitDialog() && search->isEnabled(); }, 20000)) << c.name;
        (c.chooseSub ? panel->subStream() : panel->mainStream())->click();
        ASSERT_EQ(panel->getStreamType(true), QLatin1String(c.chooseSub ? "sub stream" : "main stream")) << c.name;
        search->click();
        ASSERT_TRUE(clienttest::waitFor([&] { return !page->waitDialog() && search->isEnabled(); }, 20000)) << c.name;
        Widget_Playback_Video* w = page->windows()[0];
        EXPECT_EQ(w->getChannel(), c.channel) << c.name;
        EXPECT_EQ(w->streamType().toStdString(), c.stream) << c.name;
    }
}
