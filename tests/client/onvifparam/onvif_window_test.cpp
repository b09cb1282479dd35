// The ONVIF settings window against the parameter facade double: the first
// page by channel count, the page buttons, the outcomes of Refresh, Save,
// Restore, Reboot and Upgrade with their one pop-up, and the worker: a slow
// device keeps the event loop running, a closed window or a logout drops
// the answer.
#include "onvif_util.h"

#include "cxmllanguage.h"
#include "ztremoteparametersettinggeneral.h"
#include "ztremoteparametersettinginfo.h"
#include "ztremoteparametersettinglive.h"
#include "ztremoteparametersettingmaintain.h"
#include "ztremoteparametersettingnetwork.h"
#include "zthttp.h"
#include "previewpicstream.h"
#include "qt_sdk_wrapper.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Drives the settings window with answers scripted into the facade double, then compares the
// requests sent, the pop-ups and the state of the widgets. A test opens the window on a
// ScriptedDevice and waits with idle() before it looks at anything, because the calls return later
// than the click that starts them. Opening the window already sends requests, so later counts are
// taken as differences from a value read just before the action. Failures meant for an action are
// scripted after the opening, and hold() and release() of the double keep a call under way while
// the window is examined, closed or logged out.
QString lastRequest(const zt_fake::ParamFacades& f)
{
    const QStringList r = f.requests();
    return r.isEmpty() ? QString() : r.last();
}

} // namespace

TEST(OnvifWindow, TheFirstPageFollowsTheChannelCount)
{
    // With 0 or 1 channels the window opens on the Live page, from 2 on it opens on the network
    // page and hides the Live button. For 0 the double itself still counts one channel, while the
    // device keeps m_ChannelNum 0.
    struct Case {
        int channels;
        int page;
        bool liveShown;
        const char* read;
    } cases[] = {{0, 0, true, R"({"flag":0,"type":"LiveParam"})"},
                 {1, 0, true, R"({"flag":0,"type":"LiveParam"})"},
                 {2, 1, false, R"({"flag":1,"type":"NetworkParam"})"},
                 {16, 1, false, R"({"flag":1,"type":"NetworkParam"})"}};
    for (const Case& c : cases) {
        ScriptedDevice s(c.channels);
        ztRemoteParameterSetting w(nullptr);
        w.setCurDevice(s.d.get());
        w.show();
        // The request list and the title are compared after the opening calls have returned;
        // before that the list could still be short.
        ASSERT_TRUE(idle(w));
        SCOPED_TRACE(c.channels);
        EXPECT_EQ(w.findChild<QStackedWidget*>(QStringLiteral("stackedWidget"))->currentIndex(), c.page);
        EXPECT_EQ(tab(w, "m_pBtnLive")->isVisible(), c.liveShown);
        // The whole list is compared: one service query, then one read for the page shown. A
        // second read, or another order, fails here.
        EXPECT_EQ(s.facades.requests(), (QStringList{QStringLiteral("services"), QLatin1String(c.read)}));
        EXPECT_EQ(w.windowTitle(), LoadStringFromID(581) + QStringLiteral(" Porch  ") + LoadStringFromID(582) +
                                       QStringLiteral(" 127.0.0.1"));
        EXPECT_TRUE(w.supportsOSD());
        EXPECT_TRUE(w.supportsFirmwareUpgrade());
    }
}

// Each reachable button from a camera's window, in a row: the page shown,
// Save and Refresh, the preview, and the one read it sends (or none); the
// button of the page already shown does nothing.
TEST(OnvifWindow, EachPageButtonShowsItsPageAndReadsItsKind)
{
    ScriptedDevice s(1);
    ztRemoteParameterSetting w(nullptr);
    w.setCurDevice(s.d.get());
    w.show();
    ASSERT_TRUE(idle(w));
    auto* stack = w.findChild<QStackedWidget*>(QStringLiteral("stackedWidget"));
    auto* sub = w.findChild<QStackedWidget*>(QStringLiteral("stackedWidget_2"));
    auto* save = w.saveButton();
    auto* refresh = w.refreshButton();
    ASSERT_TRUE(save && refresh);
    // The rows run in order on one window, so a row's result depends on the page the row before it
    // left. The second m_pBtnNetWork row sends nothing just because the first one already shows
    // page 1.
    struct Case {
        const char* button;
        int page, subPage;
        bool save, refresh, streaming;
        const char* read; // null: nothing sent
    } rows[] = {
        {"m_pBtnLive", 0, 0, true, true, true, nullptr}, // already shown
        {"m_pBtnNetWork", 1, 0, false, true, false, R"({"flag":1,"type":"NetworkParam"})"},
        {"m_pBtnNetWork", 1, 0, false, true, false, nullptr},
        {"m_pBtnReboot", 5, 0, false, false, false, nullptr},
        {"m_pBtnInfo", 5, 1, false, true, false, R"({"flag":0,"type":"BaseParam"})"},
        {"m_pBtnInfo", 5, 1, false, true, false, nullptr},
        {"m_pBtnMaintain", 5, 0, false, false, false, nullptr},
        {"m_pBtnLive", 0, 0, true, true, true, R"({"flag":0,"type":"LiveParam"})"},
    };
    // The camera's tree has no channel here: the preview opens on its own.
    w.livePage()->startStream(0);
    for (const Case& c : rows) {
        SCOPED_TRACE(c.button);
        const int before = s.facades.calls();
        // Coming back to the Live page needs its stream started by hand, as after the opening. The
        // first row finds page 0 still shown with its stream running, and takes the other branch.
        if (QLatin1String(c.button) == QLatin1String("m_pBtnLive") && stack->currentIndex() != 0) {
            click(tab(w, c.button));
            w.livePage()->startStream(0);
        } else {
            click(tab(w, c.button));
        }
        ASSERT_TRUE(idle(w));
        EXPECT_EQ(stack->currentIndex(), c.page);
        // The inner stack counts on page 5 alone, where m_pBtnReboot and m_pBtnMaintain lead to
        // sub-page 0 and m_pBtnInfo to 1. The 0 in the other rows is not compared.
        if (c.page == 5) {
            EXPECT_EQ(sub->currentIndex(), c.subPage);
        }
        EXPECT_EQ(save->isEnabled(), c.save);
        EXPECT_EQ(refresh->isEnabled(), c.refresh);
        // Leaving the Live page must end the preview session, not just hide it.
        EXPECT_EQ(w.livePage()->session() != nullptr, c.streaming);
        if (c.read) {
            EXPECT_EQ(s.facades.calls(), before + 1);
            EXPECT_EQ(lastRequest(s.facades), QLatin1String(c.read));
        } else {
            // With nothing sent, the last request is still that of an earlier row, so the count is
            // what tells.
            EXPECT_EQ(s.facades.calls(), before);
        }
        EXPECT_TRUE(tab(w, c.button)->isSelectedEx());
    }
}

// Every action's outcome is one pop-up with its text (or none).
TEST(OnvifWindow, RefreshSaveRestoreAndRebootSayTheirOutcomeOnce)
{
    // A row scripts rc and answer for one kind, runs act, and expects one pop-up with text and the
    // given growth of the set and query counters. "save without OSD" expects text 1825 with 0
    // sets, so the window must stop before it calls the device.
    struct Case {
        const char* name;
        const char* services;
        const char* type; // the scripted kind
        int rc;
        const char* answer;
        std::function<void(ztRemoteParameterSetting&)> act;
        int text; // 0: no pop-up
        int sets, queries;
    };
    // The inner lambda copies the name pointer, which points to a literal, so it stays valid after
    // press has returned. A name other than m_pBtnSave gives the Refresh button.
    auto press = [](const char* name) {
        return [name](ztRemoteParameterSetting& w) {
            (QLatin1String(name) == QLatin1String("m_pBtnSave") ? w.saveButton() : w.refreshButton())->click();
        };
    };
    const char* osd = R"({"FirmwareUpgrade": true, "SupportOSD": true})";
    const char* noOsd = R"({"FirmwareUpgrade": false, "SupportOSD": false})";
    // The outcomes differ by code: a refresh with -1 says 1799, with QT_PARAM_REFUSED 10470. An
    // unreadable service answer says 1799 as well, not the 1825 of a service known to be absent.
    const Case cases[] = {
        {"refresh ok", osd, "LiveParam", 0, R"({"data":{"ChnName":"Gate"}})", press("m_pBtnRefresh"), 212, 0, 1},
        {"refresh failed", osd, "LiveParam", -1, "", press("m_pBtnRefresh"), 1799, 0, 1},
        {"refresh refused", osd, "LiveParam", QT_PARAM_REFUSED, "", press("m_pBtnRefresh"), 10470, 0, 1},
        {"refresh not json", osd, "LiveParam", 0, "<html>", press("m_pBtnRefresh"), 0, 0, 1},
        {"save ok", osd, "LiveParam", 0, R"({"data":{"ChnName":"Gate"}})", press("m_pBtnSave"), 1281, 1, 0},
        {"save failed", osd, "LiveParam", -1, "", press("m_pBtnSave"), 1171, 1, 0},
        {"save without OSD", noOsd, "LiveParam", 0, "{}", press("m_pBtnSave"), 1825, 0, 0},
        {"save, services not read", "not json", "LiveParam", 0, "{}", press("m_pBtnSave"), 1799, 0, 0},
        {"restore ok", osd, "Restore", 0, "", [](ztRemoteParameterSetting& w) { w.RestoreClickedSlot(); }, 1800, 1, 0},
        {"restore failed", osd, "Restore", -1, "", [](ztRemoteParameterSetting& w) { w.RestoreClickedSlot(); }, 1801, 1,
         0},
        {"reboot failed", osd, "Reboot", -1, "", [](ztRemoteParameterSetting& w) { w.RebootClickedSlot(); }, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedDevice s(1);
        // Replaces the services answer from the ScriptedDevice constructor; it has to be in place
        // before the window opens and asks.
        s.facades.script(QStringLiteral("services"), 0, c.services);
        s.facades.script(QStringLiteral("LiveParam"), 0, R"({"data":{"ChnName":"Gate","ShowChnNameFlag":1}})");
        ztRemoteParameterSetting w(nullptr);
        w.setCurDevice(s.d.get());
        w.show();
        ASSERT_TRUE(idle(w));
        // Scripted after the opening read has returned, so that a failure meant for the action
        // does not spoil the opening.
        s.facades.script(QLatin1String(c.type), c.rc, c.answer);
        // The opening has already raised the query counter, hence the differences below.
        const int sets = s.facades.sets(), queries = s.facades.queries();
        // Created after the opening, so that the count of 1 belongs to the action.
        zt_fake::PopupSpy spy;
        c.act(w);
        ASSERT_TRUE(idle(w));
        // Lets events still queued after the call be delivered, so that a late or second pop-up is
        // counted too.
        QCoreApplication::processEvents();
        if (c.text) {
            EXPECT_EQ(spy.count(), 1);
            EXPECT_TRUE(spy.showedText(c.text)) << spy.lastText().toStdString();
        } else {
            EXPECT_EQ(spy.count(), 0) << spy.lastText().toStdString();
        }
        EXPECT_EQ(s.facades.sets() - sets, c.sets);
        EXPECT_EQ(s.facades.queries() - queries, c.queries);
        // No row may start the countdown; for "reboot failed" this is the main check, as that row
        // shows no pop-up.
        EXPECT_FALSE(w.maintainPage()->countingDown());
    }
}

// The Live page's save carries the held record; the network page's save
// stays disabled, and its record's DHCP value is never sent.
TEST(OnvifWindow, TheLiveSaveSendsTheFormAndTheNetworkPageCannotSave)
{
    ScriptedDevice s(1);
    s.facades.script(QStringLiteral("LiveParam"), 0,
                     R"({"data":{"ChnName":"Gate","DateMode":1,"TimeMode":1,"ShowDateTimeFlag":1,"ShowChnNameFlag":1,)"
                     R"("ChnNamePosX":0,"ChnNamePosY":0,"DateTimePosX":0,"DateTimePosY":0}})");
    s.facades.script(QStringLiteral("NetworkParam"), 0,
                     R"({"data":{"IPAddr":"10.1.1.5","NetMask":"255.255.0.0","EnableDHCP":1,"NetworkMode":1,"Port":554}})");
    ztRemoteParameterSetting w(nullptr);
    w.setCurDevice(s.d.get());
    w.show();
    ASSERT_TRUE(idle(w));
    // One field is edited. The others in the request must come from the record read at the
    // opening, which is why DateMode and ShowChnNameFlag are compared with the scripted 1.
    w.findChild<QLineEdit*>(QStringLiteral("m_pLineName"))->setText(QStringLiteral("Back gate"));
    w.saveButton()->click();
    ASSERT_TRUE(idle(w));
    // The save is the last request of the exchange. A plain read also has the type LiveParam, but
    // does not carry the edited name.
    const QJsonObject sent = QJsonDocument::fromJson(lastRequest(s.facades).toUtf8()).object();
    EXPECT_EQ(sent.value(QStringLiteral("type")).toString(), QStringLiteral("LiveParam"));
    EXPECT_EQ(sent.value(QStringLiteral("ChnName")).toString(), QStringLiteral("Back gate"));
    EXPECT_EQ(sent.value(QStringLiteral("DateMode")).toInt(), 1);
    EXPECT_EQ(sent.value(QStringLiteral("ShowChnNameFlag")).toInt(), 1);
    EXPECT_EQ(w.livePage()->preview()->nameLabel()->text(), QStringLiteral("Back gate"))
        << "the saved record is shown again";

    click(tab(w, "m_pBtnNetWork"));
    ASSERT_TRUE(idle(w));
    auto* save = w.saveButton();
    EXPECT_FALSE(save->isEnabled());
    // Taken after the page's own read, so the next set can be told apart from it.
    const int sets = s.facades.sets();
    w.onSaveClicked(); // the page's save path, were it reachable
    ASSERT_TRUE(idle(w));
    // Fatal on purpose: without a set, lastRequest() would give the page's read, and the checks
    // below would look at the wrong request.
    ASSERT_EQ(s.facades.sets(), sets + 1);
    const QJsonObject net = QJsonDocument::fromJson(lastRequest(s.facades).toUtf8()).object();
    EXPECT_EQ(net.value(QStringLiteral("IPAddr")).toString(), QStringLiteral("10.1.1.5"));
    // The key must be missing altogether. Sending it with 0 or with the 1 that was read would both
    // fail.
    EXPECT_FALSE(net.contains(QStringLiteral("EnableDHCP")));
}

// An upgrade: a device that answered without the service is told so; an
// empty address uploads nothing and is no failure; a failed or unreadable
// read, or a service query never answered (asked again at the click), is
// told as the device's silence or refusal, never as a missing function.
TEST(OnvifWindow, UpgradeAddressesAndPrompts)
{
    // servicesRc and services script the service query, rc and answer the Upgrade query. The first
    // row has a usable address but no upgrade service, so it expects text 1825 and 0 queries: the
    // address is not even asked for.
    struct Case {
        const char* services;
        int servicesRc;
        int rc;
        const char* answer;
        int prompt; // 0: nothing said
        int queries;
    } cases[] = {
        {R"({"FirmwareUpgrade": false, "SupportOSD": true})", 0, 0, R"({"data":{"url":"http://127.0.0.1:9/x"}})", 1825, 0},
        {R"({"FirmwareUpgrade": true, "SupportOSD": true})", 0, 0, R"({"data":{"url":""}})", 0, 1},
        {R"({"FirmwareUpgrade": true, "SupportOSD": true})", 0, -1, "", 1799, 1},
        {R"({"FirmwareUpgrade": true, "SupportOSD": true})", 0, QT_PARAM_REFUSED, "", 10470, 1},
        {R"({"FirmwareUpgrade": true, "SupportOSD": true})", 0, 0, "not json", 1799, 1},
        {"", -1, 0, R"({"data":{"url":""}})", 1799, 0},
        {"not json", 0, 0, R"({"data":{"url":""}})", 1799, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.services);
        ScriptedDevice s(1);
        s.facades.script(QStringLiteral("services"), c.servicesRc, c.services);
        s.facades.script(QStringLiteral("Upgrade"), c.rc, c.answer);
        ztRemoteParameterSetting w(nullptr);
        w.setCurDevice(s.d.get());
        w.show();
        ASSERT_TRUE(idle(w));
        click(tab(w, "m_pBtnReboot"));
        // Service queries are counted apart, by services(). The last two rows therefore expect 0
        // here although the window asks for the services again at the click.
        const int queries = s.facades.queries();
        w.UpgradeClickedSlot();
        ASSERT_TRUE(idle(w));
        auto* info = w.maintainPage()->findChild<QLabel*>(QStringLiteral("m_pLabInformation"));
        // The outcome goes to the label of the maintenance page; prompt 0 means that the label
        // stays empty.
        EXPECT_EQ(info->text(), c.prompt ? LoadStringFromID(c.prompt) : QString()) << c.answer;
        EXPECT_EQ(s.facades.queries() - queries, c.queries);
        EXPECT_EQ(w.maintainPage()->uploader()->pendingReply(), nullptr) << "nothing posted";
    }
    // The service query answered at the click after a silence at opening:
    // the upgrade goes on.
    ScriptedDevice s(1);
    // The opening query fails, and the script is changed to a good answer before the click.
    // Without a second query the upgrade would stop at the first failure.
    s.facades.script(QStringLiteral("services"), -1, "");
    ztRemoteParameterSetting w(nullptr);
    w.setCurDevice(s.d.get());
    w.show();
    ASSERT_TRUE(idle(w));
    click(tab(w, "m_pBtnReboot"));
    s.facades.script(QStringLiteral("services"), 0, R"({"FirmwareUpgrade": true, "SupportOSD": true})");
    s.facades.script(QStringLiteral("Upgrade"), 0, R"({"data":{"url":""}})");
    // Both counters are read after the opening: the click must add one service query and then one
    // Upgrade query.
    const int services = s.facades.services(), queries = s.facades.queries();
    w.UpgradeClickedSlot();
    ASSERT_TRUE(idle(w));
    EXPECT_EQ(s.facades.services() - services, 1) << "asked again";
    EXPECT_EQ(s.facades.queries() - queries, 1);
    EXPECT_TRUE(w.maintainPage()->findChild<QLabel*>(QStringLiteral("m_pLabInformation"))->text().isEmpty());
}

// A slow device: the event loop keeps running during the call, the
// buttons are disabled and the busy indicator is up; afterwards all comes
// back.
TEST(OnvifWindow, ASlowDeviceKeepsTheEventLoopRunning)
{
    ScriptedDevice s(1);
    ztRemoteParameterSetting w(nullptr);
    w.setCurDevice(s.d.get());
    w.show();
    ASSERT_TRUE(idle(w));
    // Called after the opening is done, so that it is the refresh that hangs and not the first
    // read.
    s.facades.hold();
    w.refreshButton()->click();
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(10);
    // Twenty ticks of a 10 ms timer while the call is still running. If the call blocked the main
    // thread, the timer could not fire and the wait would run out.
    ASSERT_TRUE(clienttest::waitFor([&] { return ticks >= 20 && s.facades.running() == 1; }, 10000));
    EXPECT_TRUE(w.isBusy());
    EXPECT_FALSE(w.refreshButton()->isEnabled());
    EXPECT_FALSE(w.saveButton()->isEnabled());
    EXPECT_FALSE(tab(w, "m_pBtnReboot")->isEnabled());
    EXPECT_NE(w.findChild<QWidget*>(QStringLiteral("paramBusy")), nullptr) << "the busy indicator";
    // Installed before release(), since the pop-up appears once the held call returns.
    zt_fake::PopupSpy spy;
    s.facades.release();
    ASSERT_TRUE(idle(w));
    QCoreApplication::processEvents();
    EXPECT_TRUE(spy.showedText(212));
    EXPECT_TRUE(w.refreshButton()->isEnabled());
    EXPECT_TRUE(tab(w, "m_pBtnReboot")->isEnabled());
    // The indicator is gone from the window's children, not merely hidden.
    EXPECT_EQ(w.findChild<QWidget*>(QStringLiteral("paramBusy")), nullptr);
}

// A window closed, or a device logged out, during a call: the answer is
// dropped, and the facade the call holds lives until it has returned.
TEST(OnvifWindow, ACloseOrLogoutDuringACallDropsTheAnswer)
{
    // Both ways end with the same demand: no pop-up after the held call returns. After a close the
    // window is gone, after a logout it is still there and must become idle.
    for (const bool logout : {false, true}) {
        SCOPED_TRACE(logout ? "logout" : "close");
        ScriptedDevice s(1);
        // On the heap because WA_DeleteOnClose deletes the window at close(); the QPointer turns
        // null then and tells the two cases apart below.
        auto* w = new ztRemoteParameterSetting(nullptr);
        w->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<ztRemoteParameterSetting> guard(w);
        w->setCurDevice(s.d.get());
        w->show();
        ASSERT_TRUE(idle(*w));
        s.facades.hold();
        w->refreshButton()->click();
        // The call must have begun, or there would be no answer under way to drop.
        ASSERT_TRUE(clienttest::waitFor([&] { return s.facades.running() == 1; }));
        zt_fake::PopupSpy spy;
        if (logout) {
            s.d->logout();
            // The device gives up its facade at once, although the held call is still using it.
            EXPECT_EQ(s.d->facade(), nullptr);
        } else {
            w->close();
            // close() only posts the deletion, and an ordinary round of event processing may leave
            // a DeferredDelete event waiting. It is sent explicitly until the guard is null.
            ASSERT_TRUE(clienttest::waitFor([&] {
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                return guard.isNull();
            }));
        }
        s.facades.release();
        // The call has returned here, but its answer may still be on the way to the main thread.
        // The pause and the event processing that follow give it time to arrive, so that a count
        // of 0 means something.
        ASSERT_TRUE(clienttest::waitFor([&] { return s.facades.running() == 0; }));
        QTest::qWait(50);
        QCoreApplication::processEvents();
        EXPECT_EQ(spy.count(), 0) << spy.lastText().toStdString();
        if (guard) {
            EXPECT_TRUE(idle(*guard));
        }
        // Deletes nothing after a close, as the guard is null. After a logout it frees the window
        // while its device s still exists.
        delete guard.data();
    }
}
