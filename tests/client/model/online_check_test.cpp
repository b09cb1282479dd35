// The ONVIF online check while the device management page is open: rounds
// per (scaled) period, devices found offline logged in, an online device that
// did not answer probed at its port on the simulator, rounds stopping with the
// page, and the LAN page's stop and start.
#include "model_test_env.h"

#include "deviceiteminfo.h"
#include "devinceinfo.h"
#include "inprocess_test.h"
#include "mainwindow.h"
#include "model_servicelocator.h"
#include "qt_sdk_wrapper.h"
#include "recording_backend.h"
#include "zt_devsim/devsim.h"
#include "ztequipmentmodel.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>

#include <gtest/gtest.h>

using modeltest::Registry;

namespace {

struct OnvifLogins {
    QMutex lock;
    QStringList addresses;
    OnvifLogins()
    {
        recording_backend::onCall("onvif_device_login", [this](const recording_backend::Call& c, void*) {
            const auto* p = reinterpret_cast<const device_login_param*>(c.raw.at(0));
            QMutexLocker l(&lock);
            addresses << QJsonDocument::fromJson(QByteArray(p->json)).object().value("ip or id").toString();
        });
    }
    int of(const QString& address)
    {
        QMutexLocker l(&lock);
        return addresses.count(address);
    }
};

DeviceIteminfo* onvif(int id, const QString& address, quint16 port, bool online)
{
    auto* d = new DeviceIteminfo(false, nullptr);
    d->m_ID = id;
    d->m_Name = QStringLiteral("cam%1").arg(id);
    d->m_Address = address;
    d->m_Port = port;
    d->m_FactoryType = VendorType_ONVIF;
    if (online) {
        d->login(false, true, QString());
        d->m_OnlineReported = true;
        d->m_LoginStatus = 1;
    }
    return d;
}

size_t searches()
{
    return recording_backend::count("onvif_search_device_start");
}

QWidget* openDeviceManagement()
{
    MainWindow* w = modeltest::mainWindow();
    w->openSubWindow(w->pageNames().key(QStringLiteral("Device_Management")));
    return w->isPageExist(QStringLiteral("Device_Management"));
}

void answer(size_t search, const QString& ip, int port)
{
    const QByteArray json =
        QJsonDocument(QJsonObject{{"ip", ip}, {"media port", port}, {"mac addr", "00:11"}}).toJson();
    ASSERT_TRUE(recording_backend::fireSearch(search, json.constData()));
}

} // namespace

TEST(OnlineCheck, RoundsWhileTheDeviceManagementPageIsOpen)
{
    Registry r;
    zt_devsim::DeviceConfig cfg;
    zt_devsim::Device sim(cfg);
    ZTEquipmentModel* m = Model_ServiceLocator::getDevicesModel();
    QWidget* page = openDeviceManagement();
    ASSERT_NE(page, nullptr);

    OnvifLogins logins;
    DeviceIteminfo* silent = onvif(1, QStringLiteral("127.0.0.1"), sim.port(), true);
    DeviceIteminfo* found = onvif(2, QStringLiteral("127.0.0.2"), 8000, false);
    DeviceIteminfo* present = onvif(3, QStringLiteral("127.0.0.3"), 8000, true);
    m->addDevice(silent);
    m->addDevice(found);
    m->addDevice(present);
    const int loginsBefore = logins.of("127.0.0.1");
    const int presentBefore = logins.of("127.0.0.3");

    m->OpenOnvifSearchTime();
    m->OpenOnvifSearchTime(); // armed once
    EXPECT_TRUE(m->isOnlineCheckArmed());
    ASSERT_TRUE(clienttest::waitFor([] { return searches() == 1; }, 15000));
    const auto json = QJsonDocument::fromJson(QByteArray::fromStdString(
        recording_backend::calls("onvif_search_device_start").at(0).args.at(0))).object();
    EXPECT_EQ(json.value("oem type").toString(), QStringLiteral("default"));

    answer(0, "127.0.0.2", 8000);
    answer(0, "127.0.0.2", 8000); // the same device twice
    answer(0, "127.0.0.3", 8000);
    // The silent device's simulator stops accepting before its probe.
    sim.stop_accepting();
    ASSERT_TRUE(recording_backend::fireSearch(0, nullptr));
    ASSERT_TRUE(clienttest::waitFor([&] { return !m->isOnlineSearchRunning(); }, 10000));
    // Found while offline: logged in once; found online: left alone.
    EXPECT_EQ(logins.of("127.0.0.2"), 1);
    EXPECT_EQ(logins.of("127.0.0.3"), presentBefore);

    // After the period the refused probe marks the silent device offline and
    // logs it in again.
    ASSERT_TRUE(clienttest::waitFor([&] { return logins.of("127.0.0.1") > loginsBefore; }, 15000));
    EXPECT_FALSE(silent->m_OnlineReported);
    EXPECT_EQ(logins.of("127.0.0.1"), loginsBefore + 1);
    // And one period later the next round searches.
    ASSERT_TRUE(clienttest::waitFor([] { return searches() == 2; }, 15000));

    // The LAN page stops the running search and starts a round at once.
    m->stopOnvifSearch();
    EXPECT_FALSE(m->isOnlineSearchRunning());
    m->startOnvifSearch();
    EXPECT_EQ(searches(), 3u);
    EXPECT_TRUE(m->isOnlineSearchRunning());

    // A probe that connects leaves its device online.
    sim.resume_accepting();
    silent->m_OnlineReported = true;
    ASSERT_TRUE(recording_backend::fireSearch(2, nullptr));
    ASSERT_TRUE(clienttest::waitFor([&] { return searches() == 4; }, 15000));
    EXPECT_TRUE(silent->m_OnlineReported);
    EXPECT_EQ(logins.of("127.0.0.1"), loginsBefore + 1);

    // A closed page stops the rounds after the current wait (the probe's
    // period, then the period before the search; 1.5 s each at the test's
    // time scale).
    modeltest::mainWindow()->tabClosed(page);
    ASSERT_EQ(modeltest::mainWindow()->isPageExist(QStringLiteral("Device_Management")), nullptr);
    ASSERT_TRUE(recording_backend::fireSearch(3, nullptr));
    ASSERT_TRUE(clienttest::waitFor([&] { return !m->isOnlineSearchRunning() && m->isOnlineTimerRunning(); }, 10000));
    ASSERT_TRUE(clienttest::waitFor([&] { return !m->isOnlineTimerRunning(); }, 15000));
    clienttest::waitFor([] { return false; }, 500);
    EXPECT_EQ(searches(), 4u);
    EXPECT_FALSE(m->isOnlineTimerRunning());
}

TEST(OnlineCheck, FoundDevicesAreCleaned)
{
    Registry r;
    ZTEquipmentModel* m = Model_ServiceLocator::getDevicesModel();
    struct Case {
        const char* p2p;
        const char* want;
    } cases[] = {{"ABCD", ""}, {"ABCDE-1234", ""}, {"ABCDEF1234", "ABCDEF1234"}, {"ABCDEFGH", "ABCDEFGH"}};
    for (const Case& c : cases) {
        DevinceInfo rec;
        rec.m_P2PID = QString::fromLatin1(c.p2p);
        rec.m_Address = QStringLiteral("unique-%1").arg(c.p2p);
        EXPECT_TRUE(m->createDevInfolist(&rec));
        EXPECT_EQ(rec.m_P2PID, QString::fromLatin1(c.want)) << c.p2p;
    }
    // Unnamed devices get numbered names.
    DevinceInfo a, b;
    m->createDevInfolist(&a);
    m->createDevInfolist(&b);
    EXPECT_FALSE(a.m_DevName.isEmpty());
    EXPECT_NE(a.m_DevName, b.m_DevName);
}
