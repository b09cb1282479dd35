// The live page's light, siren and talk controls in device-login mode
// against the simulator's camera through the real backends (offscreen): a
// light switched on the page lands in the camera's light page, the camera's
// report keeps the button, a change made on the camera moves the buttons, a
// cancelled siren confirmation sends nothing; device talk opens the
// camera's talk and the camera ending it closes the page's talk.
#include "grid_env.h"

#include "client_databases.h"
#include "current_user.h"
#include "deviceiteminfo.h"
#include "dialog_base.h"
#include "fake_devices.h"
#include "inprocess_test.h"
#include "model_servicelocator.h"
#include "popup_spy.h"
#include "previewvideoframe.h"
#include "ptzcontrolwidget.h"
#include "sim_devlogin_device.h"
#include "ztchanneldata.h"
#include "ztdebuglog.h"
#include "ztpreview.h"
#include "ztsdkguard.h"
#include "ztvideoscreen.h"
#include "ztvideoscreen_tile.h"
#include "ztpopmenuwidget.h"
#include "ztwidgetaction.h"

#include "onvif_sim.h"

#include "zt_devsim/devsim.h"
#include "zt_devsim/features.h"
#include "zt_devsim/media_sessions.h"
#include "zt_devsim/param_records.h"
#include "zt_devsim/profiles.h"

#include <QAbstractButton>
#include <QLoggingCategory>
#include <QMutex>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

using gridtest::Page;

namespace {

// Used in two places that must agree: as the `sub` of the messages counted by lightSets() and as
// the page number of the camera's stored record.
constexpr uint32_t kLightPage = 715;
// Positions of the two values inside that record.
constexpr int kFloodLightMode = 13, kAudioAlarmSwitch = 15;

class PageDevices : public ::testing::Test
{
protected:
    // Both values are static and would carry over into the next test. The destructor also runs
    // after a failed ASSERT has left the test body early, so the reset does not depend on the test
    // reaching its end.
    ~PageDevices() override
    {
        Model_ServiceLocator::zt_nLoginType = 0;
        ZTPreview::s_bOpenDevTalk = false;
    }
    // A camera with a flood light and a siren ("PageControl2" bits 27, 28)
    // that keeps its light page.
    static void lightCamera(zt_devsim::Profile& p) { p.numbers["PageControl2"] |= (1u << 27) | (1u << 28); }
    // The camera's channel in the first tile, selected.
    static ztChannelData* select(Page& p, DeviceIteminfo* d)
    {
        PreviewVideoFrame* tile = p.grid()->videoList().at(0);
        ztChannelData* ch = d->m_Channels.value(0);
        // Null tells the caller that the device has no channel yet, so the tests assert on the
        // result before they touch a button.
        if (!ch)
            return nullptr;
        // The tile gets its channel first, then becomes the selected one, and only then is the
        // page told, so that the page finds both in place when it updates its buttons.
        tile->setChannel(ch, false);
        p.grid()->setSelectedVideo(tile);
        p.page->doCurVideoStatusChanged(tile);
        return ch;
    }
    // Counts the messages the camera has received so far, so a test compares two readings instead
    // of expecting a fixed number.
    static int lightSets(zt_devsim::Device& sim)
    {
        int n = 0;
        // The comparison adds 1 for a match and 0 otherwise.
        for (const zt_devsim::Message& m : sim.messages())
            n += m.type == 216 && m.sub == kLightPage;
        return n;
    }

    static void startSdks()
    {
        // A static local is set once per process, so the SDKs are started by the first test that
        // needs them and not again by later ones.
        static const bool started = [] {
            ZtSdkGuard::initAll();
            return true;
        }();
        (void)started;
    }
    // A camera of tools/onvifsim as a one-channel ONVIF device, logged out.
    DeviceIteminfo* addOnvifCamera(OnvifSim& cam, int id, ztChannelData** channel = nullptr)
    {
        zt_fake::DeviceSpec spec;
        spec.id = id;
        spec.name = QStringLiteral("ONVIF camera %1").arg(id);
        // Group and channel numbers are derived from the id, so several cameras can exist side by
        // side: id 41 gets group 141 and channel 4100, id 42 gets 142 and 4200.
        spec.groupId = 100 + id;
        spec.vendor = VendorType_ONVIF;
        spec.wired = true;
        DeviceIteminfo* d = services.addDevice(spec);
        services.addGroup(spec.groupId, spec.name);
        // The device finds the simulator by address and port alone, so `cam` must stay alive as
        // long as the device is logged in.
        d->m_Address = QStringLiteral("127.0.0.1");
        d->m_Port = quint16(cam.port());
        d->m_User = QStringLiteral("admin");
        d->m_Password = QStringLiteral("123456");
        d->m_ChannelNum = 1;
        // The channel is handed out only through the optional pointer. Callers that just log in
        // leave it null.
        ztChannelData* ch = services.addChannel(100 * id, d, 0);
        if (channel)
            *channel = ch;
        return d;
    }

    // These live as long as one test, so each test starts with its own devices and its own record
    // of popups. They are still there when the fixture's destructor body runs.
    zt_fake::ClientDatabases db{clienttest::appDir()};
    zt_fake::CurrentUser user{true};
    zt_fake::FakeDevices services;
    zt_fake::PopupSpy popups;
};

} // namespace

TEST_F(PageDevices, LightsReachTheCameraAndTheCamerasChangesMoveTheButtons)
{
    zt_fake::SimDevLoginDevice cam("login-ipc", lightCamera);
    // The later checks read the camera's light page from these records, so they are switched on
    // before the camera goes online.
    cam.sim().features().records().enable(true);
    ASSERT_TRUE(cam.online());
    DeviceIteminfo* d = cam.device();
    Page p;
    auto* light = p.find<QAbstractButton>("m_pBtnLight");
    auto* buzzer = p.find<QAbstractButton>("m_pBtnBuzzer");
    ASSERT_TRUE(light && buzzer);
    ASSERT_TRUE(select(p, d));
    EXPECT_TRUE(light->isVisibleTo(p.page.get()));
    EXPECT_TRUE(buzzer->isVisibleTo(p.page.get()));
    // Connected before the first click, so a report that comes quickly is not missed.
    QSignalSpy reports(d, &DeviceIteminfo::updateFloodLightBtnStatus);
    // Reads the record anew on each call, so the waits below see the camera's present state and
    // not a copy from the start.
    auto record = [&cam] { return cam.sim().features().records().record(kLightPage, 0); };

    // On: read, then set with the light's mode; the camera reports it back.
    light->click();
    ASSERT_TRUE(clienttest::waitFor([&] { return record().at(kFloodLightMode) == 1; }, 20000));
    // The record changes before the page has to know of it. Waiting for the report as well makes
    // sure that the button is checked in its final state, after the camera's answer was handled.
    ASSERT_TRUE(clienttest::waitFor([&] { return reports.size() >= 1; }, 20000));
    EXPECT_EQ(reports.last().at(0).toJsonObject().value("FloodLightMode").toInt(), 1);
    EXPECT_TRUE(light->isChecked());
    // Off again.
    light->click();
    ASSERT_TRUE(clienttest::waitFor([&] { return record().at(kFloodLightMode) == 0; }, 20000));
    EXPECT_FALSE(light->isChecked());

    // The siren asks first: a cancel sends nothing and leaves it off.
    const int setsBefore = lightSets(cam.sim());
    {
        // The answerer lives only inside the block, so the next one, which confirms, does not meet
        // it. It is created before the click because the question is answered while the click is
        // still running.
        clienttest::ModalAnswerer no([](Dialog_Base*, QWidget* content) { clienttest::answerConfirm(content, false); });
        buzzer->click();
        EXPECT_EQ(no.seen(), 1);
    }
    EXPECT_FALSE(buzzer->isChecked());
    // Gives anything the cancelled click might have queued the chance to go out before the
    // messages are counted.
    QCoreApplication::processEvents();
    // The count shows that nothing was sent. The record alone would not, since a set that repeats
    // the old values leaves it unchanged.
    EXPECT_EQ(lightSets(cam.sim()), setsBefore);
    EXPECT_EQ(record().at(kAudioAlarmSwitch), 0);
    {
        clienttest::ModalAnswerer yes([](Dialog_Base*, QWidget* content) { clienttest::answerConfirm(content, true); });
        buzzer->click();
        EXPECT_EQ(yes.seen(), 1);
    }
    ASSERT_TRUE(clienttest::waitFor([&] { return record().at(kAudioAlarmSwitch) == 1; }, 20000));

    // Changed on the camera itself: its report moves both buttons.
    zt_devsim::Device::LightState s;
    s.channel = 0;
    // The opposite of what the page shows at this point, light off and siren on, so both buttons
    // have to move.
    s.flood_light_mode = 1;
    s.siren = false;
    EXPECT_GE(cam.sim().set_light(s), 1);
    ASSERT_TRUE(clienttest::waitFor([&] { return light->isChecked() && !buzzer->isChecked(); }, 20000));
    EXPECT_EQ(record().at(kFloodLightMode), 1) << "the camera's page agrees";
    // A picture of the final state for looking at, no check depends on it.
    p.page->grab().save(clienttest::outputDir() + "/live_page_lights.png");
}

TEST_F(PageDevices, DeviceTalkOpensTheCamerasTalkAndTheCameraEndingItClosesIt)
{
    zt_fake::SimDevLoginDevice cam("login-ipc");
    ASSERT_TRUE(cam.online());
    DeviceIteminfo* d = cam.device();
    Page p;
    auto* talk = p.find<QAbstractButton>("m_pBtnDevTalk");
    ASSERT_TRUE(talk);
    zt_devsim::MediaSessions& media = cam.sim().media_sessions();
    // Counts the talk sessions the camera accepted. Ended ones stay in the list: the second talk
    // below is expected to bring the count to 2, although the first is closed by then.
    auto talks = [&media] {
        int n = 0;
        for (const zt_devsim::MediaSession& s : media.sessions())
            n += s.open_type >= 141 && s.open_type <= 145 && s.result == 0;
        return n;
    };

    talk->click();
    // The talk object exists as soon as the click returns, before the camera has answered, so this
    // shows only that the page has started. The wait on talks() shows that the camera took part.
    ASSERT_TRUE(d->m_pDevTalk);
    EXPECT_TRUE(ZTPreview::s_bOpenDevTalk);
    ASSERT_TRUE(clienttest::waitFor([&] { return talks() == 1; }, 20000));
    // The camera ends it: "talk close" closes the page's talk.
    ASSERT_TRUE(clienttest::waitFor([&] { return media.close_talks() >= 1 || !d->m_pDevTalk; }, 20000));
    // The page learns of the end through a message from the camera, hence the wait. Closing by the
    // button, further down, is checked without one.
    ASSERT_TRUE(clienttest::waitFor([&] { return !d->m_pDevTalk; }, 20000));
    EXPECT_FALSE(ZTPreview::s_bOpenDevTalk);

    // Opened again and closed by the button: the camera's talk ends.
    talk->click();
    ASSERT_TRUE(d->m_pDevTalk);
    // If the wait fails, the message lists each session as "type:result", which shows whether the
    // camera refused a talk or never got the request.
    ASSERT_TRUE(clienttest::waitFor([&] { return talks() == 2; }, 20000)) << [&] {
        std::string s;
        for (const zt_devsim::MediaSession& m : media.sessions())
            s += std::to_string(m.open_type) + ":" + std::to_string(m.result) + " ";
        return s;
    }();
    talk->click();
    // No wait here: the button has to close the page's talk before the click returns.
    EXPECT_FALSE(d->m_pDevTalk);
    EXPECT_FALSE(ZTPreview::s_bOpenDevTalk);

    // The camera refuses: message 169, nothing stays open.
    zt_devsim::MediaFaults busy;
    // Set before the click, so the next opening is refused with this result.
    busy.talk_result = 20;
    media.set_faults(busy);
    popups.clear();
    talk->click();
    // The message and the closing may come in either order, so the first wait accepts whichever is
    // seen first. The second insists on the closed talk.
    ASSERT_TRUE(clienttest::waitFor([&] { return !d->m_pDevTalk || popups.showedText(169); }, 20000));
    ASSERT_TRUE(clienttest::waitFor([&] { return !d->m_pDevTalk; }, 20000)) << "a refused talk is closed";
    EXPECT_FALSE(ZTPreview::s_bOpenDevTalk);
}

// An ONVIF camera (tools/onvifsim) through the real ONVIF backend: the PTZ
// panel's moves, stops and presets leave the live page as the camera's PTZ
// requests.
TEST_F(PageDevices, PtzOfAnOnvifCameraReachesTheCamera)
{
    // The backends have to be running before a device can log in.
    startSdks();
    OnvifSim cam(R"({"profiles": 1})");
    ASSERT_GT(cam.port(), 0);
    // Counts the requests of one kind by their name in the simulator's log.
    auto ops = [&cam](const char* op) {
        int n = 0;
        for (const Json::Value& r : cam.requests())
            n += r["op"].asString() == op;
        return n;
    };
    ztChannelData* ch = nullptr;
    DeviceIteminfo* d = addOnvifCamera(cam, 40, &ch);
    d->login(false, false, QString());
    // Waits for the facade as well as for the online state, since the PTZ calls need both.
    ASSERT_TRUE(clienttest::waitFor([d] { return d->isOnlineDev() && d->facade(); }, 30000)) << d->m_LoginStatus;

    Page p;
    auto* full = p.find<PTZControlWidget>("m_pPtzControl");
    ASSERT_TRUE(full);
    PreviewVideoFrame* tile = p.grid()->videoList().at(0);
    tile->setChannel(ch, false);
    p.grid()->setSelectedVideo(tile);
    p.page->doCurVideoStatusChanged(tile);
    // The panel's signals are emitted directly, so the path under test starts at the page's slots.
    // The order matters: each release follows the press it belongs to. The first argument of the
    // preset calls counts from 0, so 3 stands for preset 4.
    struct Case {
        const char* name;
        std::function<void()> act;
        const char* op;
    } cases[] = {
        {"up, held", [&] { emit full->ptzNormalCtrl(1, true, 50, QString()); }, "ContinuousMove"},
        {"up, let go", [&] { emit full->ptzNormalCtrl(1, false, 50, QString()); }, "Stop"},
        {"zoom in", [&] { emit full->ptzNormalCtrl(10, true, 30, QString()); }, "ContinuousMove"},
        {"zoom in, let go", [&] { emit full->ptzNormalCtrl(10, false, 30, QString()); }, "Stop"},
        {"preset 4 set", [&] { emit full->ptzPresetCtrlReq(3, 16, 5, 50); }, "SetPreset"},
        {"preset 4 called", [&] { emit full->ptzPresetCtrlReq(3, 18, 5, 50); }, "GotoPreset"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // "ContinuousMove" and "Stop" each occur twice in the table, so a case passes only when a
        // new request arrives after its own action.
        const int before = ops(c.op);
        c.act();
        EXPECT_TRUE(clienttest::waitFor([&] { return ops(c.op) > before; }, 20000));
    }
    // Lets the outstanding PTZ calls finish before the popups are checked and the device is logged
    // out, so a late refusal would still be noticed.
    EXPECT_TRUE(clienttest::waitFor([&] { return p.page->ptzPendingCalls() == 0; }, 20000));
    EXPECT_FALSE(popups.showedText(183)) << "no refusal";
    d->logout();
}

// The tile menu of an ONVIF camera's channel offers main and sub stream
// when the camera has a second profile, and the choice reaches the SDK: the
// tile then plays the second profile's stream. A camera of one profile gets
// no stream choice.
TEST_F(PageDevices, TheTileMenuSwitchesAnOnvifCameraToItsSecondProfile)
{
    startSdks();
    // The rest of a JSON object, including its closing brace. Each camera puts its own opening
    // brace and profile count in front of it, so the two differ in nothing but the number of
    // profiles.
    const std::string peer = R"("cache": ")" + zt_test::cache_dir() + R"(", "rtsp_peer": {"media": ["h264"], "after": "loop"}})";
    OnvifSim two(R"({"profiles": 2, )" + peer);
    OnvifSim one(R"({"profiles": 1, )" + peer);
    ASSERT_GT(two.port(), 0);
    ASSERT_GT(one.port(), 0);
    // Counts the RTSP DESCRIBE requests whose address ends in the given path. This tells from the
    // camera's side which profile's stream was asked for.
    const auto described = [](const OnvifSim& cam, const char* path) {
        int n = 0;
        for (const Json::Value& r : cam.requests())
            n += r["rtsp"].asString() == "DESCRIBE" && QString::fromStdString(r["uri"].asString()).endsWith(QLatin1String(path));
        return n;
    };
    // All false at the start, so a menu that never opened looks like one without stream entries.
    // That is why `shown` is asserted before the other values are used.
    struct Menu {
        bool shown = false, mainVisible = false, mainEnabled = false, subVisible = false, subEnabled = false;
    };
    Page p;
    // Right-clicks the tile; reads the stream entries while the menu is
    // open, then clicks `click` (an entry's object name) or closes it.
    const auto rightClick = [&p](PreviewVideoFrame* tile, const char* click) {
        Menu m;
        // Queued before the right-click, so it runs while the menu is open, even if the menu keeps
        // the mouse event from returning. It fires before rightClick() ends, at the latest in
        // processEvents() below, so the references to `m` and `click` are still valid.
        QTimer::singleShot(0, [&] {
            ztPopMenuWidget* menu = p.grid()->popMenu();
            m.shown = menu->isVisible();
            auto* main = menu->findChild<ZTWidgetAction*>(QStringLiteral("tileMenuMainStream"));
            auto* sub = menu->findChild<ZTWidgetAction*>(QStringLiteral("tileMenuSubStream"));
            // The values are read together and only if both entries exist, otherwise they stay
            // false.
            if (main && sub) {
                m.mainVisible = main->isVisible();
                m.mainEnabled = main->isEnabled();
                m.subVisible = sub->isVisible();
                m.subEnabled = sub->isEnabled();
            }
            // A null `click` means that the menu is only looked at. An entry that is not visible
            // is not clicked.
            if (click)
                if (auto* entry = menu->findChild<ZTWidgetActionWidget*>(QLatin1String(click)))
                    if (entry->isVisible()) {
                        QTest::mouseClick(entry, Qt::LeftButton, Qt::NoModifier, entry->rect().center());
                        // Lets the choice take effect before the menu is hidden.
                        QCoreApplication::processEvents();
                    }
            // Closes the menu in every case, also when no entry was clicked, so the right-click
            // can return.
            menu->hide();
        });
        // The event goes to the grid at the tile's centre, since it is the grid that owns the
        // menu.
        QTest::mouseRelease(p.grid(), Qt::RightButton, Qt::NoModifier, tile->geometry().center());
        QCoreApplication::processEvents();
        return m;
    };

    ztChannelData* chTwo = nullptr;
    ztChannelData* chOne = nullptr;
    DeviceIteminfo* dTwo = addOnvifCamera(two, 41, &chTwo);
    DeviceIteminfo* dOne = addOnvifCamera(one, 42, &chOne);
    // Both logins are started before the wait, so one time limit covers the two.
    dTwo->login(false, false, QString());
    dOne->login(false, false, QString());
    ASSERT_TRUE(clienttest::waitFor([&] { return dTwo->isOnlineDev() && dOne->isOnlineDev(); }, 30000))
        << dTwo->m_LoginStatus << " " << dOne->m_LoginStatus;
    // Sets the channels' own online flag by hand, separate from the device's login state checked
    // above.
    for (auto* c : {chTwo, chOne})
        c->m_bOnline = true;

    p.grid()->openChannel(chTwo);
    // openChannel() picks the tile itself, so the test has to ask which one it was. A negative
    // number would mean that the channel is in no tile.
    const int at = p.tileOf(chTwo);
    ASSERT_GE(at, 0);
    PreviewVideoFrame* tile = p.grid()->videoList().at(at);
    ASSERT_TRUE(clienttest::waitFor([&] { return described(two, "/stream1") > 0; }, 30000)) << "the main profile first";
    // The second profile must still be untouched here, otherwise its later request would not prove
    // that the menu caused it.
    EXPECT_EQ(described(two, "/stream2"), 0);
    p.grid()->setSelectedVideo(tile);
    Menu m = rightClick(tile, "tileMenuSubStream");
    ASSERT_TRUE(m.shown);
    EXPECT_TRUE(m.mainVisible && m.subVisible) << "two profiles: both streams offered";
    EXPECT_FALSE(m.mainEnabled) << "on the main stream already";
    EXPECT_TRUE(m.subEnabled);
    EXPECT_TRUE(clienttest::waitFor([&] { return described(two, "/stream2") > 0; }, 30000)) << "the sub profile plays";
    // 1 is the sub stream and 0 the main stream. The choice is kept on the channel and must agree
    // with what the tile's video reports.
    EXPECT_EQ(chTwo->m_streamType, 1);
    ASSERT_TRUE(ztgrid::video(tile));
    EXPECT_EQ(ztgrid::video(tile)->streamType(), 1);
    // Back to the main stream from the menu.
    const int mainBefore = described(two, "/stream1");
    m = rightClick(tile, "tileMenuMainStream");
    // The entry of the running stream is disabled, so after the switch the two have changed roles.
    EXPECT_TRUE(m.mainEnabled);
    EXPECT_FALSE(m.subEnabled) << "on the sub stream now";
    // The first opening has already asked for this stream, so only a count above the earlier one
    // shows the switch back.
    EXPECT_TRUE(clienttest::waitFor([&] { return described(two, "/stream1") > mainBefore; }, 30000));
    EXPECT_EQ(chTwo->m_streamType, 0);

    p.grid()->openChannel(chOne);
    const int atOne = p.tileOf(chOne);
    ASSERT_GE(atOne, 0);
    PreviewVideoFrame* tileOne = p.grid()->videoList().at(atOne);
    ASSERT_TRUE(clienttest::waitFor([&] { return described(one, "/stream1") > 0; }, 30000));
    p.grid()->setSelectedVideo(tileOne);
    // Looks at the menu without choosing anything.
    m = rightClick(tileOne, nullptr);
    ASSERT_TRUE(m.shown);
    EXPECT_FALSE(m.mainVisible || m.subVisible) << "one profile: no stream choice";
    EXPECT_FALSE(popups.showedText(183));
    // The streams are stopped before the devices they belong to are logged out.
    p.grid()->stopAllPreview();
    dTwo->logout();
    dOne->logout();
}

namespace {

// A message handler can be called from any thread that logs, so the list is touched only with this
// lock held.
QMutex g_zentorMutex;
QStringList g_zentorLines;
QtMessageHandler g_otherHandler = nullptr;

// Keeps the client's category lines; the rest goes on as before.
void keepZentorLines(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    // The category can be null, and qstrcmp() compares the text and not the pointers. Matching
    // lines are kept and not passed on.
    if (context.category && qstrcmp(context.category, "zentor") == 0) {
        QMutexLocker lock(&g_zentorMutex);
        g_zentorLines << text;
        return;
    }
    // Everything else goes to the handler that was in place before. Without one the text is
    // dropped.
    if (g_otherHandler)
        g_otherHandler(type, context, text);
}

// Returns a copy made under the lock, so the test can search it while other threads go on logging.
QStringList zentorLines()
{
    QMutexLocker lock(&g_zentorMutex);
    return g_zentorLines;
}

} // namespace

// The ONVIF SDK's lines of a login ("ipc utc ..." per request) come out as the
// client's debug lines when those are switched on, and not at all otherwise.
TEST_F(PageDevices, OnvifSdkLinesFollowTheClientsDebugLines)
{
    startSdks();
    OnvifSim cam(R"({"profiles": 1})");
    ASSERT_GT(cam.port(), 0);
    g_otherHandler = qInstallMessageHandler(keepZentorLines);
    // Puts the global logging state back when the test ends, also after a failed ASSERT. `debug`
    // is read on construction, before the loop changes the rules.
    struct Restore {
        const bool debug = ztDebugLog().isDebugEnabled();
        ~Restore()
        {
            qInstallMessageHandler(g_otherHandler);
            QLoggingCategory::setFilterRules(debug ? QStringLiteral("zentor.debug=true") : QString());
            // Comes after the rules are back, because the SDK's lines are switched according to
            // the state the category has at this call.
            ZtSdkGuard::followDebugLines();
        }
    } restore;
    // Each pass logs in a new device with its own id, 41, 42 and 43, so every pass has a full
    // login to listen to.
    int id = 41;
    // The second pass shows that the lines can be switched off after they were on, the third that
    // they come back.
    for (const bool on : {true, false, true}) {
        SCOPED_TRACE(on ? "debug lines on" : "debug lines off");
        QLoggingCategory::setFilterRules(on ? QStringLiteral("zentor.debug=true")
                                            : QStringLiteral("zentor.debug=false"));
        // Has to follow the change of the rules. Without this call the SDK would keep the setting
        // of the pass before.
        ZtSdkGuard::followDebugLines();
        {
            QMutexLocker lock(&g_zentorMutex);
            // Emptied after the switch, so lines from the earlier pass are not counted in this
            // one.
            g_zentorLines.clear();
        }
        DeviceIteminfo* d = addOnvifCamera(cam, id++);
        d->login(false, false, QString());
        ASSERT_TRUE(clienttest::waitFor([d] { return d->isOnlineDev() && d->facade(); }, 30000))
            << d->m_LoginStatus;
        d->logout();
        const QStringList lines = zentorLines();
        // This counts every SDK line, the next only those of the "ipc utc" form. The pass with
        // lines on needs at least one of that form, the pass with lines off allows no SDK line of
        // any form.
        const int sdk = lines.filter(QStringLiteral("ZTOnvif: ")).size();
        const int utc = lines.filter(QRegularExpression(QStringLiteral("^ZTOnvif: ipc utc \\S+"))).size();
        if (on) {
            EXPECT_GT(utc, 0) << lines.join(QLatin1Char('\n')).toStdString();
        } else {
            EXPECT_EQ(sdk, 0) << lines.join(QLatin1Char('\n')).toStdString();
        }
    }
}
