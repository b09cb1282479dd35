// A channel whose device reports its smart alarm active (or record state 18)
// raises alarm 16 at the alarm distributor when a channel state push reaches
// the tree: a logged-in device of a loaded registry, its capability
// wrapper's status records and a channel status report from the backend.
#include "alarm_intake.h"
#include "model_test_env.h"

#include "deviceiteminfo.h"
#include "devmsgdistributor.h"
#include "inprocess_test.h"
#include "model_servicelocator.h"
#include "recording_backend.h"
#include "ztappsettings.h"
#include "ztchanneldata.h"
#include "ztdevbase.h"
#include "ztdevparamwrap.h"
#include "ztequipmentmodel.h"
#include "zttreemodel.h"

#include <QDateTime>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cstring>

namespace rb = recording_backend;
using modeltest::Registry;

namespace {

constexpr int kChannels = 4;
constexpr const char* kAllOnline = R"([{"online":1},{"online":1},{"online":1},{"online":1}])";

// The edition switch is process-wide: every test leaves it off.
struct ForwardSwitch {
    explicit ForwardSwitch(bool on) { ZTAppSettings::instance()->m_bSmartAlarmForward = on; }
    ~ForwardSwitch() { ZTAppSettings::instance()->m_bSmartAlarmForward = false; }
    void set(bool on) { ZTAppSettings::instance()->m_bSmartAlarmForward = on; }
};

// One all-analog recorder of four channels, loaded, logged in and past the
// login's information, so that the facade passes its reports.
struct OneDevice {
    Registry r;
    DeviceIteminfo* d = nullptr;

    bool start()
    {
        modeltest::mainWindow();
        if (!r.ok())
            return false;
        zt_fake::DeviceFixtureSpec spec;
        spec.devices = 1;
        spec.channelsPerDevice = kChannels;
        if (!r.write(spec))
            return false;
        rb::script("zt_get_channel_number", kChannels);
        rb::script("zt_get_analogy_channel_number", kChannels);
        rb::onCall("zt_get_login_rsp", [](const rb::Call& c, void*) {
            static const char reply[] = R"({"ChannelNum":4,"AnalogChNum":4})";
            if (int(c.raw.at(2)) > int(sizeof reply))
                std::memcpy(reinterpret_cast<char*>(c.raw.at(1)), reply, sizeof reply);
        });
        if (!r.load())
            return false;
        d = Model_ServiceLocator::getDevicesModel()->getDevItemByID(1);
        if (!d || !clienttest::waitFor([&] { return d->facade() != nullptr; }))
            return false;
        bool handled = false;
        QObject ctx;
        QObject::connect(d, &DeviceIteminfo::webConnectstatus, &ctx, [&] { handled = true; });
        if (!rb::fireConnection(d->facade()->deviceHandle(), R"({"status":"success","info":{}})"))
            return false;
        return clienttest::waitFor([&] { return handled; }) && d->m_pParamWrap &&
               d->m_pParamWrap->channelRecords() == kChannels;
    }

    ChnStatusInfo* record(int ch) { return d->m_pParamWrap->m_chnStatus.at(ch); }

    // A channel status report; returns once the tree had the push.
    bool report(const char* states = kAllOnline)
    {
        QSignalSpy pushed(d->m_pParamWrap, &ZTDevParamWrap::updateChState);
        if (!rb::fireJsonReport(d->facade()->deviceHandle(), "ZTSDKChannelStatusEx", states))
            return false;
        return clienttest::waitFor([&] { return pushed.size() == 1; });
    }
};

QList<zt_fake::IntakeAlarm> smartAlarms()
{
    QList<zt_fake::IntakeAlarm> out;
    for (const auto& a : zt_fake::alarmIntake().alarms)
        if (a.alarmType == 16)
            out << a;
    return out;
}

void clearAlarms()
{
    zt_fake::alarmIntake().clear();
}

} // namespace

TEST(SmartAlarm, ForwardedFromTheChannelStatusRecord)
{
    OneDevice dev;
    ASSERT_TRUE(dev.start());
    ForwardSwitch forward(true);

    struct Case {
        const char* name;
        int channel;
        char smart;
        signed char recordState;
        bool switchOn;
        const char* states;
        bool forwarded;
    } cases[] = {
        {"smart alarm active", 1, 2, 0, true, kAllOnline, true},
        {"record state 18", 2, 0, 18, true, kAllOnline, true},
        {"smart armed only", 1, 1, 0, true, kAllOnline, false},
        {"smart idle", 3, 0, 0, true, kAllOnline, false},
        {"switch off", 1, 2, 0, false, kAllOnline, false},
        {"record 18, switch off", 2, 0, 18, false, kAllOnline, false},
        {"channel offline", 1, 2, 0, true, R"([{"online":1},{"online":0},{"online":1},{"online":1}])", false},
    };
    for (const Case& c : cases) {
        for (int ch = 0; ch < kChannels; ++ch) {
            dev.record(ch)->smartAlarm = ch == c.channel ? c.smart : 0;
            dev.record(ch)->recordState = ch == c.channel ? c.recordState : 0;
        }
        forward.set(c.switchOn);
        clearAlarms();
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        ASSERT_TRUE(dev.report(c.states)) << c.name;
        const auto got = smartAlarms();
        if (!c.forwarded) {
            EXPECT_TRUE(got.isEmpty()) << c.name;
            continue;
        }
        ASSERT_EQ(got.size(), 1) << c.name;
        EXPECT_EQ(got[0].deviceId, dev.d->m_ID) << c.name;
        EXPECT_EQ(got[0].channel, quint64(c.channel)) << c.name;
        EXPECT_EQ(got[0].on, 1) << c.name;
        const QDateTime at = Model_ServiceLocator::getQDateTime(got[0].time);
        EXPECT_GE(at, before) << c.name;
        EXPECT_LE(at, QDateTime::currentDateTime().addSecs(1)) << c.name;
    }
}

TEST(SmartAlarm, EveryPushWhileActiveForwardsAgain)
{
    OneDevice dev;
    ASSERT_TRUE(dev.start());
    ForwardSwitch forward(true);
    dev.record(0)->smartAlarm = 2;
    clearAlarms();
    ASSERT_TRUE(dev.report());
    ASSERT_TRUE(dev.report());
    ASSERT_EQ(smartAlarms().size(), 2);
    // Once the device reports it over, the pushes raise nothing more.
    dev.record(0)->smartAlarm = 1;
    ASSERT_TRUE(dev.report());
    EXPECT_EQ(smartAlarms().size(), 2);
}

TEST(SmartAlarm, ChannelWithoutStatusRecordIsSkipped)
{
    OneDevice dev;
    ASSERT_TRUE(dev.start());
    ForwardSwitch forward(true);
    clearAlarms();

    // A node whose number the wrapper has no record for, and one whose
    // device has no wrapper: nothing is raised, even for record state 18.
    ztChannelData beyond;
    beyond.m_deviceId = quint64(dev.d->m_ID);
    beyond.m_chNo = kChannels;
    beyond.synChnAndRecordStatus(0, 18);
    EXPECT_TRUE(beyond.m_bOnline);

    auto* bare = new DeviceIteminfo(false, nullptr);
    bare->m_ID = 50;
    Model_ServiceLocator::getDevicesModel()->addDevice(bare);
    ztChannelData noWrap;
    noWrap.m_deviceId = 50;
    noWrap.synChnAndRecordStatus(0, 18);

    ztChannelData noDevice;
    noDevice.m_deviceId = 77;
    noDevice.synChnAndRecordStatus(0, 18);

    EXPECT_TRUE(smartAlarms().isEmpty());
}
