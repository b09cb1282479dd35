// JSON reports through the facade (the recording backend fires them as the
// network SDK and the ONVIF SDK would) up to the alarm distributor: active
// alarms again with every report and their end once; an ONVIF alarm that
// never ends is ended by the sweep once the clock moved on. And the channel
// list of the device-login mode after channel-count changes.
#include "alarm_intake.h"
#include "model_test_env.h"

#include "deviceiteminfo.h"
#include "devmsgdistributor.h"
#include "inprocess_test.h"
#include "model_servicelocator.h"
#include "recording_backend.h"
#include "ztchanneldata.h"
#include "ztclock.h"
#include "ztdevbase.h"
#include "ztequipmentmodel.h"

#include <QSet>

#include <gtest/gtest.h>

#include <cstring>

namespace rb = recording_backend;
using modeltest::Registry;

namespace {

// One logged-in device of the vendor, four channels.
struct OneDevice {
    Registry r;
    DeviceIteminfo* d = nullptr;

    explicit OneDevice(int vendor)
    {
        zt_fake::alarmIntake().clear();
        modeltest::mainWindow();
        if (!r.ok())
            return;
        zt_fake::DeviceFixtureSpec spec;
        spec.devices = 1;
        spec.channelsPerDevice = 4;
        spec.vendor = vendor;
        if (!r.write(spec))
            return;
        const char* prefix = vendor == 3 ? "onvif_" : "zt_";
        rb::script(std::string(prefix) + "get_channel_number", 4);
        rb::script(std::string(prefix) + "get_analogy_channel_number", 4);
        rb::onCall(std::string(prefix) + "get_login_rsp", [](const rb::Call& c, void*) {
            static const char reply[] = R"({"ChannelNum":4,"AnalogChNum":4})";
            auto* buffer = reinterpret_cast<char*>(c.raw.at(1));
            if (int(c.raw.at(2)) > int(sizeof reply))
                std::memcpy(buffer, reply, sizeof reply);
        });
        if (!r.load())
            return;
        d = Model_ServiceLocator::getDevicesModel()->getDevItemByID(1);
        if (!d || !clienttest::waitFor([&] { return d->facade() != nullptr; }))
            d = nullptr;
    }
    bool success()
    {
        // "info" (empty: no HTTP session) lets the facade pass the maker's JSON reports on.
        return rb::fireConnection(d->facade()->deviceHandle(), "{\"status\":\"success\",\"info\":{}}")
               && clienttest::waitFor([&] { return d->m_LoginStatus == 1; });
    }
    // Channel alarms at the distributor ("type channel on"), from the from-th on.
    QStringList alarms(int from = 0)
    {
        QStringList out;
        const auto& all = zt_fake::alarmIntake().alarms;
        for (const auto& a : all)
            if (a.alarmType != 17)
                out << QStringLiteral("%1 %2 %3").arg(a.alarmType).arg(a.channel).arg(a.on);
        return out.mid(from);
    }
    bool report(const char* kind, const QByteArray& json, int expectAlarms)
    {
        const int before = alarms().size();
        return rb::fireJsonReport(d->facade()->deviceHandle(), kind, json.toStdString())
               && clienttest::waitFor([&] { return alarms().size() >= before + expectAlarms; }, expectAlarms ? 10000 : 500);
    }
};

QByteArray alarmStatus(int motion, int pir)
{
    QByteArray row = QStringLiteral(R"({"motion":%1,"io":0,"pir":%2,"record":0,"hdd":0,"smart":0})").arg(motion).arg(pir).toUtf8();
    QByteArray idle = R"({"motion":0,"io":0,"pir":0,"record":0,"hdd":0,"smart":0})";
    return "[" + row + "," + idle + "," + idle + "," + idle + "]";
}

} // namespace

TEST(JsonReports, ActiveAlarmsAgainWithEveryReportTheirEndOnce)
{
    OneDevice one(0);
    ASSERT_NE(one.d, nullptr);
    ASSERT_TRUE(one.success());
    struct Step {
        int motion, pir;
        QStringList announced; // "type channel on" (0 motion, 8 PIR)
    } steps[] = {
        {1, 0, {"0 0 1"}},
        {1, 0, {"0 0 1"}},
        {0, 1, {"8 0 1", "0 0 0"}},
        {0, 0, {"8 0 0"}},
        {0, 0, {}},
    };
    for (const Step& s : steps) {
        const int from = one.alarms().size();
        ASSERT_TRUE(one.report("ZTSDKAlarmStatus", alarmStatus(s.motion, s.pir), s.announced.size()))
            << s.motion << s.pir;
        EXPECT_EQ(one.alarms(from), s.announced) << s.motion << s.pir;
    }
}

TEST(JsonReports, AnOnvifAlarmThatNeverEndsIsEndedByTheSweep)
{
    QDateTime now = QDateTime::currentDateTime();
    ZtClock::setClock([&] { return now; });
    OneDevice one(3);
    ASSERT_NE(one.d, nullptr);
    ASSERT_TRUE(one.success());
    const QByteArray on = R"([{"Channel":2,"Status":1,"AlarmTime":"05-06-2024 10:11:12"}])";
    ASSERT_TRUE(one.report("MsgMotionAlarm", on, 1));
    EXPECT_EQ(one.alarms(), (QStringList{"0 2 1"}));
    // 35 s later it still runs.
    now = now.addSecs(35);
    clienttest::waitFor([] { return false; }, 1500);
    EXPECT_EQ(one.alarms(), (QStringList{"0 2 1"}));
    now = now.addSecs(1);
    ASSERT_TRUE(clienttest::waitFor([&] { return one.alarms().size() == 2; }, 5000));
    EXPECT_EQ(one.alarms(), (QStringList{"0 2 1", "0 2 0"}));
    const auto& ended = zt_fake::alarmIntake().alarms.last();
    // The end carries the alarm's own time moved on by the elapsed seconds.
    const uint64_t t = ended.time;
    EXPECT_EQ(int(t & 0xFFFF), 2024);
    EXPECT_EQ(int(t >> 40 & 0xFF), 11);
    EXPECT_EQ(int(t >> 48 & 0xFF), 48);
    clienttest::waitFor([] { return false; }, 1500);
    EXPECT_EQ(one.alarms().size(), 2); // ended once
    ZtClock::setClock({});
}

TEST(DeviceLoginChannels, ANewCountReplacesTheListInsteadOfAppending)
{
    Registry r(1);
    ASSERT_TRUE(r.ok());
    DeviceIteminfo d(false, nullptr);
    d.m_ID = 7;
    struct Step {
        int channels, analog;
    } steps[] = {{4, 4}, {6, 4}, {2, 0}, {0, 0}};
    for (const Step& s : steps) {
        d.updateGroupChannels(s.channels, s.analog);
        ASSERT_EQ(d.m_Channels.size(), s.channels) << s.channels;
        QSet<qint64> numbers;
        for (ztChannelData* c : d.m_Channels) {
            numbers.insert(c->m_chNo);
            EXPECT_EQ(c->m_deviceId, 7u);
            EXPECT_EQ(c->m_name, d.channelDisplayName(int(c->m_chNo)));
        }
        EXPECT_EQ(numbers.size(), s.channels) << s.channels;
        EXPECT_EQ(d.m_ChannelNum, s.channels);
        EXPECT_EQ(d.m_AnalogNum, s.analog);
    }
}
