// The staggered login of the device list against the recording backend:
// how many logins each 500 ms step starts, devices with a facade skipped,
// and devices deleted or added during a run.
#include "model_test_env.h"

#include "deviceiteminfo.h"
#include "inprocess_test.h"
#include "model_servicelocator.h"
#include "qt_sdk_wrapper.h"
#include "recording_backend.h"
#include "ztequipmentmodel.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>

#include <gtest/gtest.h>

#include <chrono>

using modeltest::Registry;

namespace {

// The address of every login the backend saw, with its time.
struct Logins {
    QMutex lock;
    QStringList addresses;
    std::vector<std::chrono::steady_clock::time_point> times;

    Logins()
    {
        recording_backend::onCall("zt_device_login_ex", [this](const recording_backend::Call& c, void*) {
            const auto* p = reinterpret_cast<const device_login_param*>(c.raw.at(0));
            const QJsonObject o = QJsonDocument::fromJson(QByteArray(p->json)).object();
            QMutexLocker l(&lock);
            addresses << o.value(QStringLiteral("ip or id")).toString();
            times.push_back(c.time);
        });
    }
    int count()
    {
        QMutexLocker l(&lock);
        return addresses.size();
    }
};

QString addressOf(int i)
{
    return QStringLiteral("10.0.%1.%2").arg(i / 250).arg(i % 250 + 1);
}

DeviceIteminfo* device(int i)
{
    auto* d = new DeviceIteminfo(false, nullptr);
    d->m_ID = i;
    d->m_Name = QStringLiteral("Device %1").arg(i);
    d->m_Address = addressOf(i);
    d->m_Port = 9000;
    return d;
}

void fill(ZTEquipmentModel* m, int n)
{
    for (int i = 1; i <= n; ++i)
        m->addDevice(device(i));
}

} // namespace

TEST(StaggeredLogin, StepsByDeviceCount)
{
    struct Case {
        int devices;
        QList<int> perStep;  // logins started by each step, the last one stops
    } cases[] = {
        {30, {}},            // all at once, no timer
        {31, {5, 5, 5, 5, 5, 5, 1}},
        {35, {5, 5, 5, 5, 5, 5, 5, 0}},
        {36, {5, 5, 5, 5, 5, 5, 5, 1}},
    };
    for (const Case& c : cases) {
        Registry r;
        ZTEquipmentModel* m = Model_ServiceLocator::getDevicesModel();
        fill(m, c.devices);
        Logins logins;
        m->LoginAllDevice();
        if (c.perStep.isEmpty()) {
            EXPECT_EQ(logins.count(), c.devices);
            EXPECT_FALSE(m->isLoginRunning());
            continue;
        }
        EXPECT_EQ(logins.count(), 0);
        ASSERT_TRUE(m->isLoginRunning());
        QList<int> got;
        int before = 0;
        while (m->isLoginRunning() && got.size() < 20) {
            m->loginDevice();
            got << logins.count() - before;
            before = logins.count();
        }
        EXPECT_EQ(got, c.perStep) << c.devices << " devices";
        EXPECT_EQ(logins.count(), c.devices);
        EXPECT_EQ(QSet<QString>(logins.addresses.begin(), logins.addresses.end()).size(), c.devices);
    }
}

TEST(StaggeredLogin, StepsAreHalfASecondApart)
{
    Registry r;
    ZTEquipmentModel* m = Model_ServiceLocator::getDevicesModel();
    fill(m, 31);
    Logins logins;
    const auto start = std::chrono::steady_clock::now();
    m->LoginAllDevice();
    ASSERT_TRUE(clienttest::waitFor([&] { return !m->isLoginRunning(); }, 10000));
    ASSERT_EQ(logins.count(), 31);
    // Login k belongs to step k / 5 (from 1 at 500 ms); a step never starts
    // before its time.
    for (int k = 0; k < 31; ++k) {
        const auto at = std::chrono::duration_cast<std::chrono::milliseconds>(logins.times[k] - start).count();
        EXPECT_GE(at, (k / 5 + 1) * 500 - 20) << "login " << k;
    }
    // Five logins of one step start together, well before the next step.
    const auto spread = std::chrono::duration_cast<std::chrono::milliseconds>(logins.times[4] - logins.times[0]).count();
    EXPECT_LT(spread, 250);
}

TEST(StaggeredLogin, DevicesWithAFacadeAreSkipped)
{
    {
    Registry r;
    ZTEquipmentModel* m = Model_ServiceLocator::getDevicesModel();
    fill(m, 31);
    m->getDevItemByID(2)->login(false, true, QString());
    m->getDevItemByID(9)->login(false, true, QString());
    Logins logins;
    m->LoginAllDevice();
    while (m->isLoginRunning())
        m->loginDevice();
    EXPECT_EQ(logins.count(), 29);
    EXPECT_FALSE(logins.addresses.contains(addressOf(2)));
    EXPECT_FALSE(logins.addresses.contains(addressOf(9)));
    }

    // A small list logs in at once, again without the connected ones; the
    // logout ends every facade.
    Registry small;
    ZTEquipmentModel* s = Model_ServiceLocator::getDevicesModel();
    fill(s, 4);
    s->getDevItemByID(3)->login(false, true, QString());
    Logins again;
    s->LoginAllDevice();
    EXPECT_EQ(again.count(), 3);
    s->LogoutAllDevice();
    for (DeviceIteminfo* d : s->devices())
        EXPECT_EQ(d->facade(), nullptr);
}

TEST(StaggeredLogin, DeleteOrAddDuringARunShiftsNoOther)
{
    Registry r;
    ZTEquipmentModel* m = Model_ServiceLocator::getDevicesModel();
    fill(m, 40);
    Logins logins;
    m->LoginAllDevice();
    m->loginDevice(); // devices 1-5
    ASSERT_EQ(logins.count(), 5);
    // A logged-in device and a waiting one go; a new one comes.
    std::unique_ptr<DeviceIteminfo> gone3(m->getDevItemByID(3));
    m->removeDevice(3);
    std::unique_ptr<DeviceIteminfo> gone10(m->getDevItemByID(10));
    m->removeDevice(10);
    m->addDevice(device(41));
    while (m->isLoginRunning())
        m->loginDevice();
    QStringList want;
    for (int i = 1; i <= 41; ++i)
        if (i != 10)
            want << addressOf(i);
    QStringList got = logins.addresses;
    got.sort();
    want.sort();
    EXPECT_EQ(got, want);
}
