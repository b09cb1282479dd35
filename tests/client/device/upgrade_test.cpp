// The firmware check and upgrade of a device object against the simulator,
// through the real facade, backend and network SDK and the registry's host
// of the device objects (the busy dialog is the shell's real one): the
// operator's check over the device HTTP API closes the busy dialog with its
// answer and offers the dialog; the confirmed upgrade is posted and its
// answer shown; over the private protocol the background check's version
// report makes the next request show the offer at once; the check after a
// login takes the device's own route (or none); failed checks and starts
// over the HTTP API say the device's reason or nothing.
#include "deviceiteminfo.h"
#include "deviceobjecthost.h"
#include "httpobj.h"
#include "cxmllanguage.h"
#include "dialog_base.h"
#include "inprocess_test.h"
#include "popup_spy.h"
#include "sim_devlogin_device.h"
#include "sstoolbutton.h"
#include "titlebar.h"
#include "waitingdialog.h"
#include "zt_devsim/devsim.h"
#include "zt_devsim/features.h"
#include "zt_devsim/profiles.h"
#include "ztdevparamwrap.h"
#include "ztdeviceupdatewidget.h"
#include "ztupgrade.h"
#include "ZTNet.h"
#include "ZTPlay.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QFile>
#include <QSignalSpy>
#include <QStackedWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

DeviceObjectHost* registryDeviceHost(); // the client's host of the device objects

namespace {

const char kPassword[] = "Pw-Up42-devupgrade";

size_t posts(const zt_devsim::Device& dev, const std::string& path)
{
    size_t n = 0;
    for (const auto& r : dev.http_requests())
        if (r.target.compare(0, path.size(), path) == 0 && r.status != 0)
            ++n;
    return n;
}

// Notes a busy dialog coming on screen (its answer may close it at once).
struct BusyDialogShown : QObject {
    bool shown = false;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Show && qobject_cast<WaitingDialog*>(o))
            shown = true;
        return false;
    }
};

// The registry's host for the device objects of one test.
struct HostedDevice {
    std::unique_ptr<DeviceIteminfo> d;
    DeviceObjectHost* previous = DeviceIteminfo::s_host;
    explicit HostedDevice(quint16 port)
    {
        static const bool started = [] {
            ZTNetInit();
            ZTPlayInitPlayLib(4, 0, nullptr);
            return true;
        }();
        (void)started;
        DeviceIteminfo::s_host = registryDeviceHost();
        d = std::make_unique<DeviceIteminfo>(true, nullptr);
        d->m_ID = 1;
        d->m_Name = QStringLiteral("devupgrade");
        d->m_Address = QStringLiteral("127.0.0.1");
        d->m_Port = port;
        d->m_WebPort = port;
        d->m_User = QStringLiteral("admin");
        d->m_Password = QString::fromLatin1(kPassword);
    }
    ~HostedDevice()
    {
        d->logout();
        d.reset();
        DeviceIteminfo::s_host = previous;
    }
    void loginOverThePrivateProtocol(const zt_devsim::Profile& p)
    {
        d->m_ChannelNum = p.channels();
        d->m_AnalogNum = int(p.numbers.at("AnalogChNum"));
        d->m_EnableHttpCheck = false;
        d->login(false, true, QString());
    }
    // The operator's request; returns once the busy dialog it showed has
    // closed (it runs modally). shown: a busy dialog came on screen meanwhile.
    void upgradeDev(bool& shown)
    {
        BusyDialogShown spy;
        qApp->installEventFilter(&spy);
        d->upgradeDev(false);
        qApp->removeEventFilter(&spy);
        shown = spy.shown;
    }
};

// A recorder that knows of firmware offered (empty: none newer) and takes
// online (HTTP) upgrades.
zt_devsim::Profile upgradeRecorder(const char* offered)
{
    zt_devsim::Profile p = zt_devsim::make_profile("nvr");
    p.config.password = kPassword;
    p.config.firmware_version = "V1.0.5";
    p.config.firmware_offered = offered;
    p.numbers["ControlBit"] |= 1u << 25;
    return p;
}

int busyDialogs()
{
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<WaitingDialog*>(w))
            ++n;
    return n;
}

} // namespace

TEST(DeviceUpgrade, OperatorCheckAndUpgradeOverTheHttpApi)
{
    struct Case {
        const char* name;
        const char* offered;      // the newer firmware the device knows of
        bool newer;               // the dialog lists the versions
        const char* startAnswer;  // the pop-up after the confirmation
    } cases[] = {
        {"a newer version", "V2.1.0", true, "Upgrading,please wait"},
        {"the latest already", "", false, "No new firmware"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(httpObj::pinFilePath());
        zt_devsim::DeviceConfig cfg;
        cfg.name = "devupgrade";
        cfg.password = kPassword;
        cfg.channels = 2;
        cfg.device_kind = 3;
        cfg.http_connect_states = {"Online", "Online"};
        cfg.firmware_version = "V1.0.5";
        cfg.firmware_offered = c.offered;
        zt_devsim::Device dev(cfg);
        zt_devsim::HttpFaults faults;
        faults.tls_not_found = true; // the session over plain HTTP
        dev.set_http_faults(faults);

        HostedDevice h(dev.port());
        h.d->login(true, true, QString());
        ASSERT_TRUE(clienttest::waitFor([&] { return h.d->m_LoginStatus == 1; }, 60000));
        ASSERT_EQ(h.d->m_IsHttps, 0);
        // HTTP API devices are not asked in the background.
        clienttest::waitFor([] { return false; }, 300);
        EXPECT_EQ(posts(dev, "/API/Maintenance/AutoUpgrade/Check"), 0u);
        EXPECT_EQ(h.d->m_UpgradeState, 0);
        EXPECT_FALSE(h.d->ishasUpgrade());

        QSignalSpy dialogs(h.d.get(), &DeviceIteminfo::upgradeDialogRequested);
        clienttest::ModalAnswerer answer(clienttest::closeUpgradeDialog);
        zt_fake::PopupSpy popups;
        bool busyShown = false;
        h.upgradeDev(busyShown);
        // Back here: the check's answer closed the busy dialog.
        EXPECT_TRUE(busyShown);
        EXPECT_EQ(busyDialogs(), 0);
        EXPECT_EQ(posts(dev, "/API/Maintenance/AutoUpgrade/Check"), 1u);
        ASSERT_EQ(dialogs.count(), 1);
        EXPECT_EQ(answer.seen(), 1);
        const QList<QVariant> shown = dialogs.takeFirst();
        EXPECT_FALSE(shown.at(0).toBool()); // the online form
        const QStringList labels = shown.at(1).toStringList();
        if (c.newer) {
            ASSERT_EQ(labels.size(), 4);
            EXPECT_EQ(labels.at(0), QStringLiteral("The current device type is SIM-devupgrade"));
            EXPECT_TRUE(labels.at(1).contains(QStringLiteral("V1.0.5"))) << labels.at(1).toStdString();
            EXPECT_TRUE(labels.at(2).contains(QStringLiteral("V2.1.0"))) << labels.at(2).toStdString();
            EXPECT_TRUE(shown.at(2).toString().isEmpty());
        } else {
            EXPECT_TRUE(labels.isEmpty());
            EXPECT_FALSE(shown.at(2).toString().isEmpty()); // the "latest version" text
        }
        EXPECT_EQ(h.d->m_UpgradeState, 2);

        // The operator confirms.
        h.d->upgradeDevice(false);
        ASSERT_TRUE(clienttest::waitFor([&] { return popups.count() > 0; }, 30000));
        EXPECT_EQ(posts(dev, "/API/Maintenance/AutoUpgrade/Set"), 1u);
        EXPECT_EQ(popups.lastText(), QString::fromLatin1(c.startAnswer));
    }
    QFile::remove(httpObj::pinFilePath());
}

TEST(DeviceUpgrade, BackgroundVersionReportOverThePrivateProtocol)
{
    struct Case {
        const char* name;
        const char* offered;
        int state;      // after the background check
        bool pending;   // the next request shows the offer at once
    } cases[] = {
        {"a newer version", "V2.1.0", 1, true},
        {"the latest already", "", 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const zt_devsim::Profile p = upgradeRecorder(c.offered);
        auto dev = zt_devsim::start_profile_device(p);
        HostedDevice h(dev->port());
        h.loginOverThePrivateProtocol(p);
        ASSERT_TRUE(clienttest::waitFor([&] { return h.d->m_LoginStatus == 1; }, 60000));
        ASSERT_EQ(h.d->m_IsHttps, 2);
        ASSERT_TRUE(h.d->m_pParamWrap->isSupportHttpUpgrade());
        // The background check's report: remembered, nothing shown.
        QSignalSpy dialogs(h.d.get(), &DeviceIteminfo::upgradeDialogRequested);
        clienttest::ModalAnswerer answer(clienttest::closeUpgradeDialog);
        ASSERT_TRUE(clienttest::waitFor([&] { return h.d->m_UpgradeState != 0; }, 30000));
        EXPECT_EQ(h.d->m_UpgradeState, c.state);
        EXPECT_EQ(dialogs.count(), 0);
        const auto asked = [&] {
            const std::vector<uint16_t> all = zt_devsim::status_requests(*dev);
            return std::count(all.begin(), all.end(), uint16_t(615));
        };
        EXPECT_EQ(asked(), 1);

        if (c.pending) {
            // The next press shows the found version without asking again.
            EXPECT_TRUE(h.d->ishasUpgrade());
            ASSERT_EQ(dialogs.count(), 1);
            const QStringList labels = dialogs.at(0).at(1).toStringList();
            ASSERT_EQ(labels.size(), 4);
            EXPECT_TRUE(labels.at(2).contains(QStringLiteral("V2.1.0")));
            EXPECT_EQ(asked(), 1);
            EXPECT_EQ(answer.seen(), 1);
            continue;
        }
        // Nothing pending: the press asks again, with the busy dialog, which
        // the report closes.
        EXPECT_FALSE(h.d->ishasUpgrade());
        bool busyShown = false;
        h.upgradeDev(busyShown);
        EXPECT_TRUE(busyShown);
        EXPECT_EQ(busyDialogs(), 0);
        EXPECT_EQ(asked(), 2);
        ASSERT_EQ(dialogs.count(), 1);
        EXPECT_TRUE(dialogs.at(0).at(1).toStringList().isEmpty());
        EXPECT_FALSE(dialogs.at(0).at(2).toString().isEmpty());
        EXPECT_EQ(h.d->m_UpgradeState, 2);
    }
}

TEST(DeviceUpgrade, ConfirmedUpgradeOverThePrivateProtocolShowsProgressUntilTheDeviceIsBack)
{
    struct Case {
        const char* name;
        bool ftp;
        uint16_t command; // what the confirmation sends
    } cases[] = {
        {"online firmware", false, 361},
        {"a prepared FTP file", true, 320},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const zt_devsim::Profile p = upgradeRecorder("V2.1.0");
        auto dev = zt_devsim::start_profile_device(p);
        HostedDevice h(dev->port());
        h.loginOverThePrivateProtocol(p);
        ASSERT_TRUE(clienttest::waitFor([&] { return h.d->m_LoginStatus == 1; }, 60000));
        ASSERT_TRUE(clienttest::waitFor([&] { return h.d->m_UpgradeState == 1; }, 30000));
        const size_t loginsBefore = dev->logins().size();

        // The operator confirms; what the dialog shows meanwhile is noted.
        QStringList statuses;
        bool okShown = false;
        clienttest::ModalAnswerer answer([&](Dialog_Base*, QWidget* content) {
            auto* w = qobject_cast<ZTDeviceUpdateWidget*>(content);
            ASSERT_NE(w, nullptr);
            EXPECT_EQ(w->ftpMode(), c.ftp);
            auto* status = w->findChild<QLabel*>(QStringLiteral("m_LabTip"));
            auto* watch = new QTimer(w);
            QObject::connect(watch, &QTimer::timeout, w, [&statuses, &okShown, w, status] {
                if (!status->text().isEmpty() && (statuses.isEmpty() || statuses.last() != status->text()))
                    statuses << status->text();
                for (QPushButton* b : w->findChildren<QPushButton*>())
                    okShown |= b->isVisible() && b->text() == LoadStringFromID(754);
            });
            watch->start(5);
            // Never longer than a minute, whatever the device does.
            QTimer::singleShot(60000, w, [w] { emit w->doneRequest(ResultType_Cancel, nullptr); });
            w->OnBtnYesClicked();
        });
        // Back from here once the dialog has closed.
        if (c.ftp) {
            // The answer to the operator's FTP check (which cleared the
            // background flag): a new file is ready.
            h.d->m_Upgrade.m_bBackground = false;
            emit h.d->FtpUpgradeData(ztUpgrade::createData(QStringLiteral("{\"status\":1}")));
        }
        else
            EXPECT_TRUE(h.d->ishasUpgrade());
        EXPECT_EQ(answer.seen(), 1);
        size_t sent = 0;
        for (const auto& m : dev->messages())
            sent += m.type == c.command;
        EXPECT_EQ(sent, 1u);
        // It closed because the device came back after its restart.
        EXPECT_GT(dev->logins().size(), loginsBefore);
        EXPECT_EQ(h.d->m_LoginStatus, 1);
        // Writing, then done with the OK button, before the restart closed it.
        const int writing = statuses.indexOf(LoadStringFromID(1025));
        const int done = statuses.indexOf(LoadStringFromID(520));
        EXPECT_GE(writing, 0) << statuses.join('|').toStdString();
        EXPECT_GT(done, writing) << statuses.join('|').toStdString();
        EXPECT_TRUE(okShown);
    }
}

namespace {

// The answer of the FTP upgrade query (remote test 626): status at byte 4.
zt_devsim::Bytes ftpFiles(uint32_t status)
{
    zt_devsim::Bytes b(264, 0);
    for (int i = 0; i < 4; ++i)
        b[size_t(4 + i)] = uint8_t(status >> (8 * i));
    return b;
}

int visibleBusyDialogs()
{
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        n += qobject_cast<WaitingDialog*>(w) && w->isVisible();
    return n;
}

size_t messagesOf(const zt_devsim::Device& dev, uint16_t type)
{
    size_t n = 0;
    for (const auto& m : dev.messages())
        n += m.type == type;
    return n;
}

// What the title bar's upgrade dialogs showed, closed as they come.
struct ShownDialogs {
    QList<QPair<int, QString>> shown; // page, first line or information
    clienttest::ModalAnswerer answer{[this](Dialog_Base*, QWidget* content) {
        auto* w = qobject_cast<ZTDeviceUpdateWidget*>(content);
        ASSERT_NE(w, nullptr);
        const int page = w->findChild<QStackedWidget*>()->currentIndex();
        const char* label = page == 0 ? "m_LabDevType" : "m_LabLatest";
        shown << qMakePair(page, w->findChild<QLabel*>(QLatin1String(label))->text());
        busyWhenShown << visibleBusyDialogs();
        lines.clear();
        for (const char* l : {"m_LabDevType", "m_LabOldVer", "m_LabNewVer"})
            lines << w->findChild<QLabel*>(QLatin1String(l))->text();
        clienttest::closeUpgradeDialog(nullptr, content);
    }};
    QStringList lines; // the offer lines of the last one
    QList<int> busyWhenShown;
};

} // namespace

// The title bar of the device-login mode: the background check lights the
// button (or stays silent), a click replays what it found without asking
// again, else asks; the FTP route's answers; a camera is never offered.
TEST(DeviceUpgrade, TitleBarNoticeOfTheDeviceLoginDevice)
{
    const auto lit = [](TitleBar& bar) { return bar.upgradeButton()->imagePath().contains("Upgrade_on"); };
    {
        SCOPED_TRACE("online route, a newer firmware");
        zt_fake::SimDevLoginDevice dl("login-nvr8", [](zt_devsim::Profile& p) {
            p.config.firmware_version = "V1.0.5";
            p.config.firmware_offered = "V2.1.0";
            p.numbers["ControlBit"] |= 1u << 25;
        });
        DeviceIteminfo* d = dl.device();
        QSignalSpy reports(d, &DeviceIteminfo::upgradeByDevLogin);
        ASSERT_TRUE(dl.online());
        ASSERT_TRUE(clienttest::waitFor([&] { return reports.count() == 1; }, 30000));
        // The title bar is made once the device is online, as the main window is.
        TitleBar bar(nullptr);
        EXPECT_FALSE(bar.upgradeButton()->isHidden());
        ShownDialogs dialogs;
        bar.recvUpdateInfo(reports.at(0).at(0).toJsonObject());
        EXPECT_TRUE(lit(bar));
        EXPECT_TRUE(dialogs.shown.isEmpty());
        const auto asked = [&] {
            const std::vector<uint16_t> all = zt_devsim::status_requests(dl.sim());
            return std::count(all.begin(), all.end(), uint16_t(615));
        };
        EXPECT_EQ(asked(), 1);
        bar.upgradeButton()->click();
        ASSERT_EQ(dialogs.shown.size(), 1);
        EXPECT_EQ(dialogs.shown.at(0).first, 0);
        EXPECT_TRUE(dialogs.lines.at(0).startsWith("The current device type is ")) << dialogs.lines.at(0).toStdString();
        EXPECT_TRUE(dialogs.lines.at(1).contains("V1.0.5"));
        EXPECT_TRUE(dialogs.lines.at(2).contains("V2.1.0"));
        EXPECT_EQ(asked(), 1); // replayed, not asked again
        EXPECT_FALSE(lit(bar));
        // The next click asks the device (the busy dialog closes on its answer).
        bar.upgradeButton()->click();
        EXPECT_EQ(asked(), 2);
        EXPECT_EQ(dialogs.shown.size(), 2);
        EXPECT_EQ(busyDialogs(), 0);
    }
    {
        SCOPED_TRACE("online route, the latest already");
        zt_fake::SimDevLoginDevice dl("login-nvr8", [](zt_devsim::Profile& p) {
            p.config.firmware_version = "V1.0.5";
            p.numbers["ControlBit"] |= 1u << 25;
        });
        QSignalSpy reports(dl.device(), &DeviceIteminfo::upgradeByDevLogin);
        ASSERT_TRUE(dl.online());
        ASSERT_TRUE(clienttest::waitFor([&] { return reports.count() == 1; }, 30000));
        TitleBar bar(nullptr);
        ShownDialogs dialogs;
        bar.recvUpdateInfo(reports.at(0).at(0).toJsonObject());
        EXPECT_FALSE(lit(bar));
        EXPECT_TRUE(dialogs.shown.isEmpty());
        EXPECT_TRUE(dl.device()->m_Upgrade.m_PendingReport.isEmpty());
    }
    {
        SCOPED_TRACE("FTP route");
        zt_fake::SimDevLoginDevice dl("login-nvr8", [](zt_devsim::Profile& p) {
            p.numbers["RemoteFtpUpgradeSupport"] = 1;
            p.numbers["ControlBit"] &= ~(1u << 25); // no online upgrade: the FTP route
        });
        dl.sim().features().set_test_answer(626, ftpFiles(0));
        QSignalSpy notices(dl.device(), &DeviceIteminfo::FtpUpgradeData);
        ASSERT_TRUE(dl.online());
        ASSERT_TRUE(clienttest::waitFor([&] { return notices.count() == 1; }, 30000))
            << "626 asked " << messagesOf(dl.sim(), 626) << " times, FTP "
            << dl.device()->m_pParamWrap->isSupportFtpUpgrade() << ", HTTP "
            << dl.device()->m_pParamWrap->isSupportHttpUpgrade();
        TitleBar bar(nullptr);
        EXPECT_FALSE(bar.upgradeButton()->isHidden());
        ShownDialogs dialogs;
        // No file in the background: silent; a click asks and says so.
        bar.recvFtpUpdateInfo(notices.at(0).at(0).toJsonObject());
        EXPECT_TRUE(dialogs.shown.isEmpty());
        bar.upgradeButton()->click();
        ASSERT_TRUE(clienttest::waitFor([&] { return dialogs.shown.size() == 1; }, 30000));
        EXPECT_EQ(dialogs.shown.at(0), qMakePair(1, LoadStringFromID(549)));
        EXPECT_EQ(messagesOf(dl.sim(), 626), 2u);
        // A file is ready: the offer in the FTP form, the busy dialog gone first.
        dl.sim().features().set_test_answer(626, ftpFiles(1));
        bar.upgradeButton()->click();
        ASSERT_TRUE(clienttest::waitFor([&] { return dialogs.shown.size() == 2; }, 30000));
        EXPECT_EQ(dialogs.shown.at(1), qMakePair(0, LoadStringFromID(574)));
        EXPECT_FALSE(lit(bar));
        // Each answer's dialog came after the busy dialog had gone.
        EXPECT_EQ(dialogs.busyWhenShown, (QList<int>{0, 0}));
    }
    {
        SCOPED_TRACE("a camera");
        zt_fake::SimDevLoginDevice dl("login-ipc", [](zt_devsim::Profile& p) {
            p.config.firmware_version = "V1.0.5";
            p.config.firmware_offered = "V2.1.0";
            p.numbers["ControlBit"] |= 1u << 25;
        });
        QSignalSpy reports(dl.device(), &DeviceIteminfo::upgradeByDevLogin);
        ASSERT_TRUE(dl.online());
        ASSERT_TRUE(clienttest::waitFor([&] { return reports.count() == 1; }, 30000));
        TitleBar bar(nullptr);
        ShownDialogs dialogs;
        bar.recvUpdateInfo(reports.at(0).at(0).toJsonObject());
        bar.upgradeButton()->click();
        EXPECT_FALSE(lit(bar));
        EXPECT_TRUE(dialogs.shown.isEmpty());
    }
}

// The check after each login goes the way the device offers: over the
// private protocol the HTTP way (the version query 615) before the FTP way
// (the remote test 626), nothing without either; a device on its HTTP API is
// not asked in the background at all.
TEST(DeviceUpgrade, TheCheckAfterLoginTakesTheDevicesOwnRoute)
{
    struct Case {
        const char* name;
        bool online, ftp; // the device's upgrade abilities
        size_t versionQueries, ftpQueries;
    } cases[] = {
        {"both ways", true, true, 1, 0},
        {"online only", true, false, 1, 0},
        {"FTP only", false, true, 0, 1},
        {"neither", false, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zt_devsim::Profile p = upgradeRecorder("V2.1.0");
        if (!c.online)
            p.numbers["ControlBit"] &= ~(1u << 25);
        p.numbers["RemoteFtpUpgradeSupport"] = c.ftp ? 1 : 0;
        auto dev = zt_devsim::start_profile_device(p);
        dev->features().set_test_answer(626, ftpFiles(1));
        HostedDevice h(dev->port());
        QSignalSpy ftpNotices(h.d.get(), &DeviceIteminfo::FtpUpgradeData);
        h.loginOverThePrivateProtocol(p);
        ASSERT_TRUE(clienttest::waitFor([&] { return h.d->m_LoginStatus == 1; }, 60000));
        ASSERT_EQ(h.d->m_pParamWrap->isSupportHttpUpgrade(), c.online);
        ASSERT_EQ(h.d->m_pParamWrap->isSupportFtpUpgrade(), c.ftp);
        const auto versionQueries = [&] {
            const std::vector<uint16_t> all = zt_devsim::status_requests(*dev);
            return size_t(std::count(all.begin(), all.end(), uint16_t(615)));
        };
        if (c.versionQueries || c.ftpQueries) {
            ASSERT_TRUE(clienttest::waitFor([&] { return h.d->m_UpgradeState != 0; }, 30000));
        }
        clienttest::waitFor([] { return false; }, 500); // nothing else comes
        EXPECT_EQ(versionQueries(), c.versionQueries);
        EXPECT_EQ(messagesOf(*dev, 626), c.ftpQueries);
        EXPECT_EQ(ftpNotices.count(), int(c.ftpQueries));
        // Whatever came was found in the background: kept, not shown.
        EXPECT_EQ(h.d->m_UpgradeState, c.versionQueries || c.ftpQueries ? 1 : 0);
        EXPECT_EQ(h.d->m_Upgrade.m_bFtp, !c.online && c.ftp);
    }
    {
        SCOPED_TRACE("both ways over the HTTP API");
        zt_devsim::DeviceConfig cfg;
        cfg.name = "devupgrade";
        cfg.password = kPassword;
        cfg.channels = 2;
        cfg.device_kind = 3;
        cfg.http_connect_states = {"Online", "Online"};
        cfg.firmware_version = "V1.0.5";
        cfg.firmware_offered = "V2.1.0";
        zt_devsim::Device dev(cfg);
        zt_devsim::HttpFaults faults;
        faults.tls_not_found = true;
        dev.set_http_faults(faults);
        HostedDevice h(dev.port());
        h.d->login(true, true, QString());
        ASSERT_TRUE(clienttest::waitFor([&] { return h.d->m_LoginStatus == 1; }, 60000));
        ASSERT_EQ(h.d->m_IsHttps, 0);
        clienttest::waitFor([] { return false; }, 1000);
        EXPECT_EQ(posts(dev, "/API/Maintenance/AutoUpgrade/Check"), 0u);
        EXPECT_EQ(posts(dev, "/API/Maintenance/AutoUpgrade/Set"), 0u);
        EXPECT_EQ(messagesOf(dev, 626), 0u);
        const std::vector<uint16_t> queries = zt_devsim::status_requests(dev);
        EXPECT_EQ(std::count(queries.begin(), queries.end(), uint16_t(615)), 0);
        EXPECT_EQ(h.d->m_UpgradeState, 0);
        EXPECT_TRUE(h.d->m_Upgrade.m_PendingReport.isEmpty());
    }
    QFile::remove(httpObj::pinFilePath());
}

// The operator's check over the HTTP API when the device's answer is no
// offer: a failure without a reason only closes the busy dialog, one with a
// reason shows it, a dropped connection closes the busy dialog too; a
// refused or dropped start says its reason or nothing. No dialog opens.
TEST(DeviceUpgrade, FailedChecksAndStartsOverTheHttpApi)
{
    const std::string check = "/API/Maintenance/AutoUpgrade/Check", set = "/API/Maintenance/AutoUpgrade/Set";
    struct Case {
        const char* name;
        std::string path;
        const char* body;               // the device's answer (200); null: the fault below
        zt_devsim::HttpReplyFault fault;
        const char* popup;              // null: none
    } cases[] = {
        {"check failed, no reason", check, R"({"result":"failed"})", zt_devsim::HttpReplyFault::None, nullptr},
        {"check failed, empty reason", check, R"({"result":"failed","reason":""})", zt_devsim::HttpReplyFault::None, nullptr},
        {"check failed with a reason", check, R"({"result":"failed","reason":"Upgrade server unreachable"})",
         zt_devsim::HttpReplyFault::None, "Upgrade server unreachable"},
        {"check answer not JSON", check, "<html>busy</html>", zt_devsim::HttpReplyFault::None, nullptr},
        {"check connection dropped", check, nullptr, zt_devsim::HttpReplyFault::Close, nullptr},
        {"start dropped", set, nullptr, zt_devsim::HttpReplyFault::Close, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(httpObj::pinFilePath());
        zt_devsim::DeviceConfig cfg;
        cfg.name = "devupgrade";
        cfg.password = kPassword;
        cfg.channels = 2;
        cfg.device_kind = 3;
        cfg.http_connect_states = {"Online", "Online"};
        cfg.firmware_version = "V1.0.5";
        cfg.firmware_offered = "V2.1.0";
        zt_devsim::Device dev(cfg);
        zt_devsim::HttpFaults faults;
        faults.tls_not_found = true;
        if (c.body)
            faults.bodies[c.path] = c.body;
        else
            faults.reply_faults[c.path] = c.fault;
        dev.set_http_faults(faults);
        HostedDevice h(dev.port());
        h.d->login(true, true, QString());
        ASSERT_TRUE(clienttest::waitFor([&] { return h.d->m_LoginStatus == 1; }, 60000));
        ASSERT_EQ(h.d->m_IsHttps, 0);
        QSignalSpy dialogs(h.d.get(), &DeviceIteminfo::upgradeDialogRequested);
        clienttest::ModalAnswerer answer(clienttest::closeUpgradeDialog);
        zt_fake::PopupSpy popups;
        // Requests the device got, answered or not.
        const auto received = [&](const std::string& path) {
            int n = 0;
            for (const auto& r : dev.http_requests())
                n += r.target.compare(0, path.size(), path) == 0;
            return n;
        };
        if (c.path == check) {
            bool busyShown = false;
            h.upgradeDev(busyShown); // returns once the busy dialog closed
            EXPECT_TRUE(busyShown);
            EXPECT_EQ(busyDialogs(), 0);
            EXPECT_GE(received(check), 1); // a dropped request goes once more
        } else {
            h.d->upgradeDevice(false);
            ASSERT_TRUE(clienttest::waitFor([&] { return received(set) >= 1; }, 30000));
        }
        clienttest::waitFor([&] { return popups.count() > 0; }, c.popup ? 30000 : 1000);
        EXPECT_EQ(dialogs.count(), 0);
        EXPECT_EQ(answer.seen(), 0);
        if (c.popup) {
            ASSERT_EQ(popups.count(), 1);
            EXPECT_EQ(popups.lastText(), QString::fromLatin1(c.popup));
        } else {
            EXPECT_EQ(popups.count(), 0) << popups.lastText().toStdString();
        }
    }
    QFile::remove(httpObj::pinFilePath());
}
