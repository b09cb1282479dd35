// The firmware check and upgrade of a device object against the simulator,
// through the real facade, backend and network SDK and the registry's host
// of the device objects (the busy dialog is the shell's real one): the
// operator's check over the device HTTP API closes the busy dialog with its
// answer and offers the dialog; the confirmed upgrade is posted and its
// answer shown; over the private protocol the background check's version
// report makes the next request show the offer at once.
#include "deviceiteminfo.h"
#include "deviceobjecthost.h"
#include "httpobj.h"
#include "cxmllanguage.h"
#include "dialog_base.h"
#include "inprocess_test.h"
#include "popup_spy.h"
#include "waitingdialog.h"
#include "zt_devsim/devsim.h"
#include "zt_devsim/profiles.h"
#include "ztdevparamwrap.h"
#include "ztdeviceupdatewidget.h"
#include "ztupgrade.h"
#include "ZTNet.h"
#include "ZTPlay.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QFile>
#include <QSignalSpy>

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
        QList<int> bars;
        QStringList statuses;
        QString page;
        clienttest::ModalAnswerer answer([&](Dialog_Base*, QWidget* content) {
            auto* w = qobject_cast<ZTDeviceUpdateWidget*>(content);
            ASSERT_NE(w, nullptr);
            EXPECT_EQ(w->ftpMode(), c.ftp);
            auto* bar = w->findChild<QProgressBar*>(QStringLiteral("m_pProgress"));
            auto* status = w->findChild<QLabel*>(QStringLiteral("m_pLabStatus"));
            auto* watch = new QTimer(w);
            QObject::connect(watch, &QTimer::timeout, w, [&bars, &statuses, bar, status] {
                if (bars.isEmpty() || bars.last() != bar->value())
                    bars << bar->value();
                if (!status->text().isEmpty() && (statuses.isEmpty() || statuses.last() != status->text()))
                    statuses << status->text();
            });
            watch->start(5);
            // Never longer than a minute, whatever the device does.
            QTimer::singleShot(60000, w, [w] { emit w->doneRequest(ResultType_Cancel, nullptr); });
            w->findChild<QPushButton*>(QStringLiteral("m_pBtnUpgrade"))->click();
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
        ASSERT_FALSE(bars.isEmpty());
        EXPECT_EQ(bars.last(), 100);
        EXPECT_TRUE(std::any_of(bars.begin(), bars.end(), [](int v) { return v > 0 && v < 100; }))
            << QStringList([&] { QStringList t; for (int v : bars) t << QString::number(v); return t; }()).join(' ').toStdString();
        EXPECT_TRUE(statuses.contains(LoadStringFromID(5772))) << statuses.join('|').toStdString();
    }
}
