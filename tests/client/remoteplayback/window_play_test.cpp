// A playback window against the device simulator playing at the pace of the
// recording: the device's refusals and the end of its file as the window's
// status events, the play modes as the device gets them (its per-session
// log), reverse play on a recorder without it, and day searches that one
// channel refuses and another answers late or never ends; a recorder behind
// the P2P server whose playback ends at the relay limit once relayed.
#include "playback_rig.h"
#include "relay_server.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "widget_playback.h"
#include "widget_playback_timectrl.h"
#include "widget_playback_video.h"
#include "widget_video.h"
#include "ztcalendar.h"
#include "ztchanneldata.h"
#include "ztdevevents.h"
#include "ztsdkguard.h"

#include "zt_devsim/devsim.h"
#include "zt_devsim/features.h"
#include "zt_devsim/media_sessions.h"
#include "zt_devsim/recordings.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace {

uint64_t usOf(const char* text)
{
    QDateTime t = QDateTime::fromString(QLatin1String(text), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    t.setTimeSpec(Qt::UTC);
    return uint64_t(t.toSecsSinceEpoch()) * 1000000ull;
}

// The playback status texts a window receives.
struct StatusTap : QObject {
    explicit StatusTap(QObject* w) { w->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (int(e->type()) == DevEvent_RemotePlayback)
            if (const char* d = static_cast<QDevDataEvent*>(e)->GetData())
                texts << QString::fromUtf8(d).simplified();
        return false;
    }
    bool saw(const QString& status) const
    {
        for (const QString& t : texts)
            if (t.contains(QStringLiteral("\"%1\"").arg(status)))
                return true;
        return false;
    }
    QStringList texts;
};

// A 5 minute recording on channels 1 and 2, sent at its own pace; the
// information block rewritten before the login (playback capability,
// reverse bit).
// relayedOnly: a recorder behind a P2P relay, which takes only connections
// that begin with the relay's prefix.
std::unique_ptr<zt_devsim::Device> pacedRecorder(const std::function<void(zt_devsim::Bytes&)>& info = nullptr,
                                                 bool relayedOnly = false)
{
    zt_devsim::DeviceConfig cfg;
    cfg.channels = 3;
    cfg.media = zt_devsim::MediaKind::H264;
    cfg.record_frames = 100000;
    cfg.playback_real_time = true;
    cfg.relayed_only = relayedOnly;
    auto sim = std::make_unique<zt_devsim::Device>(cfg);
    for (int ch = 0; ch < 2; ++ch)
        sim->recordings().make_segments(ch, {{usOf("2026-03-05 12:00:00"), 7500, 1}});
    if (info) {
        zt_devsim::Faults f;
        f.info_rewrite = info;
        sim->set_faults(f);
    }
    return sim;
}

class PlaybackWindowRoad : public ::testing::Test
{
protected:
    void start(const std::function<void(zt_devsim::Bytes&)>& info = nullptr)
    {
        sim = pacedRecorder(info);
        r = rig.recorder(1, 3, sim->port());
        ASSERT_TRUE(rig.online(r.device));
        ASSERT_NO_FATAL_FAILURE(openPage());
    }
    // The recorder reached only through the P2P server stand-in under its
    // P2P id, the stand-in reporting the link in `mode`.
    void startRelayed(const QString& id, const char* mode)
    {
        sim = pacedRecorder(nullptr, true);
        r = rig.recorder(1, 3);
        ASSERT_NO_FATAL_FAILURE(loginThrough(id, mode));
        ASSERT_NO_FATAL_FAILURE(openPage());
    }
    void loginThrough(const QString& id, const char* mode)
    {
        // The P2P server's requests run on the network SDK's HTTP runtime,
        // which the program starts with the SDKs.
        static const bool sdk = [] {
            ZtSdkGuard::initAll();
            return true;
        }();
        (void)sdk;
        relay.reset();
        relay = std::make_unique<zt_fake::RelayServer>(id, sim->port(), QString::fromLatin1(mode));
        ASSERT_TRUE(relay->listening());
        DeviceIteminfo* d = r.device;
        d->m_Address = id;
        d->m_P2PID = id;
        d->m_LoginType = int(DeviceIteminfo::s_devtype.indexOf(QStringLiteral("zt")));
        d->login(false, false, QString());
        ASSERT_TRUE(rig.online(d)) << d->m_LoginStatus;
    }
    void openPage()
    {
        page = rig.page();
        page->calendar()->setSelectDate(QDate(2026, 3, 10));
        ASSERT_TRUE(rig.check(r.channels[0], true));
        ASSERT_TRUE(clienttest::waitFor([&] { return !page->monthDays().isEmpty(); }, 20000));
        page->calendar()->setSelectDate(QDate(2026, 3, 5));
        ASSERT_EQ(page->timeLine()->getAllRecFilesCount(0), 1);
        w = page->windows()[0];
        w->setSelected(true);
    }
    // Plays until the title clock shows the recording's time.
    ::testing::AssertionResult playing()
    {
        if (!w->play())
            return ::testing::AssertionFailure() << "play refused";
        if (clienttest::waitFor([&] { return w->dateLabel()->text().startsWith(QLatin1String("2026-03-05 12:")); },
                                20000))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "title " << w->dateLabel()->text().toStdString();
    }
    // In the order the device accepted their connections, so the last is the
    // newest: each connection's open is read on a thread of its own, and a
    // session the client left at once (a seek before a speed change) can be
    // listed after the one that replaced it.
    std::vector<zt_devsim::MediaSession> playbacks() const
    {
        std::vector<zt_devsim::MediaSession> out;
        for (const zt_devsim::MediaSession& s : sim->media_sessions().sessions())
            if (s.open_type == 121)
                out.push_back(s);
        std::stable_sort(out.begin(), out.end(),
                         [](const zt_devsim::MediaSession& a, const zt_devsim::MediaSession& b) {
                             return a.connection < b.connection;
                         });
        return out;
    }

    std::unique_ptr<zt_devsim::Device> sim;
    std::unique_ptr<zt_fake::RelayServer> relay;
    pbtest::Rig rig;
    pbtest::Recorder r;
    Widget_Playback* page = nullptr;
    Widget_Playback_Video* w = nullptr;
};

} // namespace

// The device's refusals of a playback and the end of its file, as the
// window's status events: the message shown, whether the window stops, and a
// second event of the same status changes nothing more.
TEST_F(PlaybackWindowRoad, StatusEventsOfTheDevicesRefusalsAndTheFilesEnd)
{
    ASSERT_NO_FATAL_FAILURE(start());
    struct Case {
        const char* name;
        uint16_t refusal; // 0: plays, then the device ends the file
        const char* status;
        int text; // 0: none
        bool stops;
    } cases[] = {
        {"busy with another playback", 322, "device playback", 1146, true},
        {"no bandwidth left", 68, "not enough bandwidth", 1439, true},
        // The window leaves a refusal for lack of rights alone: the right is
        // checked before the session opens.
        {"no authority", 50, "no authority", 0, false},
        {"end of the file", 0, "file play end", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zt_devsim::MediaFaults faults;
        if (c.refusal)
            faults.playback_channel_results[0] = c.refusal;
        sim->media_sessions().set_faults(faults);
        rig.popups.clear();
        StatusTap tap(w);
        const size_t before = playbacks().size();
        if (c.refusal) {
            ASSERT_TRUE(w->play());
        } else {
            ASSERT_TRUE(playing());
            sim->media_sessions().end_playbacks();
        }
        ASSERT_TRUE(clienttest::waitFor([&] { return tap.saw(QLatin1String(c.status)); }, 20000))
            << tap.texts.join(QLatin1Char(' ')).toStdString();
        QTest::qWait(200);
        ASSERT_GT(playbacks().size(), before);
        EXPECT_EQ(playbacks().back().result, c.refusal);
        if (c.text)
            EXPECT_TRUE(rig.popups.showedText(c.text)) << rig.popups.lastText().toStdString();
        else
            EXPECT_TRUE(rig.popups.lastText().isEmpty()) << rig.popups.lastText().toStdString();
        EXPECT_EQ(w->m_bPlaying, !c.stops);
        EXPECT_EQ(w->playHandle() == nullptr, c.stops);

        // The same status once more: a stopped window stays stopped.
        const QByteArray again = QByteArray("{\"status\":\"") + c.status + "\"}";
        QDevDataEvent e(DevEvent_RemotePlayback, again.constData(), w);
        QCoreApplication::sendEvent(w, &e);
        EXPECT_EQ(w->m_bPlaying, !c.stops);
        EXPECT_EQ(w->getChannel(), r.channels[0]) << "the window keeps its channel";
        w->stop();
        EXPECT_FALSE(w->m_bPlaying);
    }
}

// A recorder of the maker's P2P ids behind the P2P server: its day search
// and playback go over the stand-in's tunnel with the relay prefix on every
// socket. Reported in P2P mode the link has no limit; logged in again and
// reported relayed, the device object marks itself relayed and a playback
// ends at the relay limit (five minutes, scaled) with its message, its
// handle gone and its channel kept.
TEST_F(PlaybackWindowRoad, ARelayedPlaybackEndsAtTheRelayLimit)
{
    const QString id = QStringLiteral("ZTV5700000001");
    ASSERT_NO_FATAL_FAILURE(startRelayed(id, "p2p"));
    DeviceIteminfo* d = r.device;
    auto* limit = w->findChild<QTimer*>(QStringLiteral("relayLimitTimer"));
    ASSERT_NE(limit, nullptr);
    EXPECT_EQ(d->m_LoginStatus, int(DevLogin_P2PMode));
    EXPECT_EQ(d->m_RelayMode, 0);
    ASSERT_TRUE(playing());
    EXPECT_FALSE(limit->isActive()) << "a P2P link has no limit";
    w->stop();

    // The logout takes the channel out of the window; it is checked and
    // searched again once the device is back.
    d->logout();
    EXPECT_EQ(w->getChannel(), nullptr);
    ASSERT_NO_FATAL_FAILURE(loginThrough(id, "relay"));
    ASSERT_TRUE(clienttest::waitFor([&] { return d->m_LoginStatus == int(DevLogin_RelayMode); }, 20000))
        << d->m_LoginStatus;
    EXPECT_EQ(d->m_RelayMode, 1) << "the login came through the relay";
    ASSERT_NO_FATAL_FAILURE(openPage());
    rig.popups.clear();
    const size_t before = playbacks().size();
    QElapsedTimer t;
    t.start();
    ASSERT_TRUE(playing());
    EXPECT_TRUE(limit->isActive());
    ASSERT_TRUE(clienttest::waitFor([&] { return !w->m_bPlaying; }, 90000));
    EXPECT_GE(t.elapsed(), 25000) << "300 s at the time scale of 10";
    EXPECT_TRUE(rig.popups.showedText(996)) << rig.popups.lastText().toStdString();
    EXPECT_EQ(w->playHandle(), nullptr);
    EXPECT_EQ(w->getChannel(), r.channels[0]) << "the window keeps its channel";
    ASSERT_EQ(playbacks().size(), before + 1) << "one session, not opened again";
    const std::vector<std::string> tags = sim->relay_tags();
    EXPECT_NE(std::find(tags.begin(), tags.end(), "[normal]playback_ch_0"), tags.end())
        << ::testing::PrintToString(tags);
    EXPECT_EQ(sim->unprefixed_connections(), 0) << "every socket came through the relay";
}

// A recording no decoder takes (the device sends frames whose pictures hold
// no start code): the player reports nothing (its "create decoder failed"
// is a shortage of decoders, which no stream causes), so the window plays
// on dark, with no message and its clock on its idle text, and Stop ends it;
// the same channel's good stream then plays.
TEST_F(PlaybackWindowRoad, AStreamNoDecoderTakesStaysDarkWithoutAMessageAndStops)
{
    ASSERT_NO_FATAL_FAILURE(start());
    zt_devsim::MediaFaults faults;
    faults.undecodable_playback_channels = {0};
    sim->media_sessions().set_faults(faults);
    rig.popups.clear();
    StatusTap tap(w);
    const QString idleClock = w->dateLabel()->text();
    const size_t before = playbacks().size();
    ASSERT_TRUE(w->play());
    ASSERT_TRUE(clienttest::waitFor([&] { return playbacks().size() > before && playbacks().back().sent.size() >= 50; },
                                    20000));
    QTest::qWait(500);
    EXPECT_TRUE(w->m_bPlaying);
    EXPECT_NE(w->playHandle(), nullptr);
    EXPECT_TRUE(rig.popups.lastText().isEmpty()) << rig.popups.lastText().toStdString();
    EXPECT_FALSE(tap.saw(QStringLiteral("create decoder failed"))) << tap.texts.join(' ').toStdString();
    EXPECT_EQ(idleClock, QString()) << "an idle window shows no time";
    EXPECT_EQ(w->dateLabel()->text(), LoadStringFromID(10151)) << "no picture, no play time: the window says it opens";
    const QImage shot = pbtest::screenShot(w->renderWidget());
    int bright = 0;
    for (int y = shot.height() / 4; y < shot.height() * 3 / 4; y += 8)
        for (int x = shot.width() / 4; x < shot.width() * 3 / 4; x += 8)
            bright += qGray(shot.pixel(x, y)) > 40;
    EXPECT_LE(bright, 2) << "a dark window";
    w->stop();
    EXPECT_FALSE(w->m_bPlaying);
    EXPECT_EQ(w->playHandle(), nullptr);

    sim->media_sessions().set_faults(zt_devsim::MediaFaults());
    EXPECT_TRUE(playing());
    w->stop();
}

// Every play mode as the device gets it: the newest playback session's
// speed request (124 with its code; none for the plain stream), the order
// of the frames it sends, and a seek as a session from the new time.
TEST_F(PlaybackWindowRoad, PlayModesReachTheDeviceAsItsSessionsShow)
{
    // Playback capability 2: key-frame speeds and backward play on the device.
    ASSERT_NO_FATAL_FAILURE(start([](zt_devsim::Bytes& b) { b[282] = 2; }));
    ASSERT_TRUE(playing());
    auto speedCode = [](const zt_devsim::MediaSession& s) {
        int code = 0;
        for (const auto& m : s.messages)
            if (m.first == 124)
                code = m.second;
        return code;
    };
    struct Step {
        const char* name;
        std::function<int(Widget_Playback_Video*)> act;
        int code;          // the newest session's speed request
        const char* label; // the title's speed label
        bool backwards;    // its frames run backwards
    } steps[] = {
        {"2 times faster", [](Widget_Playback_Video* v) { return v->faster(); }, 0, ">>2x", false},
        {"4 times faster", [](Widget_Playback_Video* v) { return v->faster(); }, 2, ">>4x", false},
        {"8 times faster", [](Widget_Playback_Video* v) { return v->faster(); }, 4, ">>8x", false},
        {"16 times faster", [](Widget_Playback_Video* v) { return v->faster(); }, 5, ">>16x", false},
        {"back to 2 times faster", [](Widget_Playback_Video* v) { return v->faster(); }, 0, ">>2x", false},
        {"2 times slower", [](Widget_Playback_Video* v) { return v->slower(); }, 0, ">>1/2", false},
        // Backwards from later in the file, so that it does not run out.
        {"2 times reverse",
         [](Widget_Playback_Video* v) {
             v->changeVideoPlayTime(QTime(12, 3, 0));
             return v->reverse();
         },
         20, "<<2x", true},
        {"normal", [](Widget_Playback_Video* v) { return v->normalPlay(); }, 0, "", false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        const size_t before = playbacks().size();
        ASSERT_EQ(s.act(w), 0);
        EXPECT_EQ(w->speedLabel()->text(), QLatin1String(s.label));
        EXPECT_EQ(w->m_nPlayState, s.code == 0 && !*s.label ? 2 : 1);
        // A new speed on the device is a new session with its request;
        // frames flow in it before the next step.
        const bool reached = clienttest::waitFor(
            [&] {
                const auto all = playbacks();
                const zt_devsim::MediaSession& last = all.back();
                size_t frames = 0;
                for (const auto& u : last.sent)
                    frames += u.kind != 0;
                return speedCode(last) == s.code && frames >= 3 && (s.code == 0 || all.size() > before);
            },
            20000);
        const auto all = playbacks();
        ASSERT_TRUE(reached) << "sessions " << all.size() << " newest asks " << speedCode(all.back());
        std::vector<uint64_t> times;
        for (const auto& u : all.back().sent)
            if (u.kind != 0)
                times.push_back(u.time_us);
        ASSERT_GE(times.size(), 3u);
        EXPECT_EQ(times[2] < times[1], s.backwards) << "frames in the device's order";
        if (s.code >= 1 && s.code <= 9)
            for (const auto& u : all.back().sent)
                if (u.kind != 0) {
                    EXPECT_EQ(u.kind, 'I') << "key frames only at key-frame speeds";
                }
    }
    // A seek: a session from the new time, its frames from the key frame
    // before it.
    ASSERT_EQ(w->normalPlay(), 0);
    const size_t before = playbacks().size();
    w->changeVideoPlayTime(QTime(12, 1, 30));
    const uint64_t target = usOf("2026-03-05 12:01:30");
    uint64_t first = 0;
    const bool repositioned = clienttest::waitFor(
        [&] {
            const auto all = playbacks();
            if (all.size() <= before)
                return false;
            for (const auto& u : all.back().sent)
                if (u.kind != 0) {
                    first = u.time_us;
                    return true;
                }
            return false;
        },
        20000);
    ASSERT_TRUE(repositioned);
    const zt_devsim::Bytes open = playbacks().back().open_payload;
    ASSERT_GE(open.size(), 20u);
    EXPECT_EQ(QString::asprintf("%02d:%02d:%02d", open[16], open[17], open[18]), QStringLiteral("12:01:30"));
    EXPECT_LE(first, target);
    EXPECT_GE(first + 1100000, target) << "from the key frame before the time";
    EXPECT_TRUE(clienttest::waitFor(
        [&] { return w->dateLabel()->text().startsWith(QLatin1String("2026-03-05 12:01:")); }, 20000))
        << w->dateLabel()->text().toStdString();
    w->stop();
}

// A recorder without backward play: reverse is refused with its message
// and the device gets nothing.
TEST_F(PlaybackWindowRoad, ReverseOnARecorderWithoutItIsRefusedUnsent)
{
    ASSERT_NO_FATAL_FAILURE(start([](zt_devsim::Bytes& b) { b[500] = 0; }));
    ASSERT_TRUE(playing());
    const auto before = playbacks();
    rig.popups.clear();
    EXPECT_EQ(w->reverse(), -1);
    EXPECT_TRUE(rig.popups.showedText(1147));
    EXPECT_TRUE(w->speedLabel()->text().isEmpty());
    EXPECT_EQ(w->m_nPlayState, 2);
    QTest::qWait(500);
    const auto after = playbacks();
    ASSERT_EQ(after.size(), before.size()) << "no new session";
    for (const auto& m : after.back().messages)
        EXPECT_NE(m.first, 124) << "no speed request";
    w->stop();
}

// One channel answered, one refused for lack of rights, one never ended:
// the batch ends at the time-out with the answered channel's bars, the
// report names the refused channel, and the device saw each search.
TEST_F(PlaybackWindowRoad, ADaySearchRefusedOnOneChannelAndUnendedOnAnotherEndsAtTheTimeOut)
{
    ASSERT_NO_FATAL_FAILURE(start());
    sim->recordings().make_segments(2, {{usOf("2026-03-05 09:00:00"), 125, 1}});
    ASSERT_TRUE(rig.check(r.channels[1], true));
    ASSERT_TRUE(rig.check(r.channels[2], true));
    auto monthOf = [&](ztChannelData* c) {
        for (const auto& p : page->monthDays())
            if (p.first == c->m_id)
                return true;
        return false;
    };
    ASSERT_TRUE(clienttest::waitFor([&] { return monthOf(r.channels[1]) && monthOf(r.channels[2]); }, 20000));
    ASSERT_FALSE(page->waitDialog());
    zt_devsim::Script refuse;
    refuse.ack = 50;
    zt_devsim::Script withhold;
    withhold.silent = true;
    sim->features().script_search_channel(1, refuse);
    sim->features().script_search_channel(2, withhold);
    rig.popups.clear();
    QElapsedTimer t;
    t.start();
    page->searchRecFilesByDay();
    EXPECT_FALSE(page->waitDialog());
    EXPECT_GE(t.elapsed(), page->searchTimer()->interval() * 9 / 10) << "at the time-out";
    EXPECT_EQ(page->timeLine()->getAllRecFilesCount(0), 1);
    EXPECT_EQ(page->timeLine()->getAllRecFilesCount(1), 0);
    EXPECT_EQ(page->timeLine()->getAllRecFilesCount(2), 0);
    EXPECT_EQ(rig.popups.lastText(), QStringLiteral("CH2,") + LoadStringFromID(183));
    EXPECT_EQ(r.channels[2]->m_recordDayId, nullptr) << "the unended search was stopped";
    QStringList log;
    for (const std::string& l : sim->features().search_log())
        log << QString::fromStdString(l);
    EXPECT_TRUE(log.contains(QStringLiteral("search day ch=0 answered"))) << log.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("search day ch=1 refused=50")));
    EXPECT_TRUE(log.contains(QStringLiteral("search day ch=2 withheld")));

    // The same device answering late, within the time-out: the batch ends
    // with the late answer.
    zt_devsim::Script late;
    late.delay_ms = page->searchTimer()->interval() / 3;
    sim->features().clear_scripts();
    sim->features().script_search_channel(2, late);
    rig.popups.clear();
    t.restart();
    page->searchRecFilesByDay();
    EXPECT_FALSE(page->waitDialog());
    EXPECT_LT(t.elapsed(), page->searchTimer()->interval());
    EXPECT_EQ(page->timeLine()->getAllRecFilesCount(2), 1) << "the late channel's bar";
    EXPECT_EQ(page->timeLine()->getAllRecFilesCount(1), 1);
}

// A day of two files with a gap between them: a window playing alone goes
// on from the first file into the second, as synchronous play does.
TEST_F(PlaybackWindowRoad, AWindowPlaysOnFromTheFirstFileOfTheDayIntoTheNext)
{
    zt_devsim::DeviceConfig cfg;
    cfg.channels = 3;
    cfg.media = zt_devsim::MediaKind::H264;
    cfg.record_frames = 100000;
    cfg.playback_real_time = true;
    sim = std::make_unique<zt_devsim::Device>(cfg);
    sim->recordings().make_segments(0, {{usOf("2026-03-05 12:00:00"), 75, 1}, {usOf("2026-03-05 12:00:30"), 75, 1}});
    r = rig.recorder(1, 3, sim->port());
    ASSERT_TRUE(rig.online(r.device));
    page = rig.page();
    page->calendar()->setSelectDate(QDate(2026, 3, 10));
    ASSERT_TRUE(rig.check(r.channels[0], true));
    ASSERT_TRUE(clienttest::waitFor([&] { return !page->monthDays().isEmpty(); }, 20000));
    page->calendar()->setSelectDate(QDate(2026, 3, 5));
    ASSERT_EQ(page->timeLine()->getAllRecFilesCount(0), 2);
    w = page->windows()[0];
    w->setSelected(true);
    StatusTap tap(w);
    ASSERT_TRUE(playing());
    EXPECT_TRUE(clienttest::waitFor([&] { return w->dateLabel()->text().startsWith(QLatin1String("2026-03-05 12:00:3")); },
                                    30000))
        << "title " << w->dateLabel()->text().toStdString() << " playing " << w->m_bPlaying << " statuses "
        << tap.texts.join(' ').toStdString();
    EXPECT_TRUE(w->m_bPlaying || tap.saw(QStringLiteral("file play end")));
}
