// What the alarm tests share: an account, a recorder with two channels and
// a camera with one, in the registry's tree; the alarm table emptied again
// after each case.
#pragma once

#include "logs_test_util.h"

#include "alarm_tablemodel.h"
#include "client_databases.h"
#include "deviceiteminfo.h"
#include "devmsgdistributor.h"
#include "fake_devices.h"
#include "model_servicelocator.h"
#include "ztdevparamwrap.h"

#include <QStandardItemModel>
#include <QStringList>

#include <gtest/gtest.h>

namespace alarmtest {

// A report time: 2026-05-06 10:11:<second>.
inline uint64_t at(int second)
{
    // QTime takes seconds from 0 to 59 only, so second must stay in that range; at(7) gives
    // 10:11:07.
    return ZTDevParamWrap::packDateTime(QDateTime(QDate(2026, 5, 6), QTime(10, 11, second)));
}

// Without a second, reports share the time 10:11:00; pass different seconds where two reports must
// differ in time.
inline AlarmCache report(int type, quint64 channel, int status, int second = 0)
{
    AlarmCache c;
    c.type = type;
    c.channelNo = channel;
    c.status = status;
    c.time = at(second);
    return c;
}

// The shown rows, top first, as "time|device channel|type|content".
inline QStringList rows()
{
    QStringList out;
    QStandardItemModel* m = alarm_tablemodel::getATModel()->model();
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList cells;
        // Four cells are read per row, so each string has three separators even where a cell holds
        // no data; an empty table gives an empty list.
        for (int c = 0; c < 4; ++c)
            cells << m->index(r, c).data().toString();
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

// Members are built in declaration order and destroyed in reverse, so the databases exist before
// the fake devices and outlast them. The plain pointers are filled in SetUp for one case.
class AlarmTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Model_ServiceLocator::zt_nLoginType = 0;
        ASSERT_TRUE(db.ok());
        logtest::addAccount("admin", 0);
        logtest::become("admin");
        zt_fake::DeviceSpec spec;
        spec.id = 31;
        spec.name = QStringLiteral("NVR-31");
        spec.groupId = 310;
        world.addGroup(310, QStringLiteral("Gate"));
        nvr = world.addDevice(spec);
        door = world.addChannel(3101, nvr, 0, 310, QStringLiteral("Door"));
        yard = world.addChannel(3102, nvr, 1, 310, QStringLiteral("Yard"));
        // The same spec is edited for the camera, so a field not set again here keeps the
        // recorder's value.
        spec.id = 32;
        spec.name = QStringLiteral("CAM-32");
        spec.groupId = 320;
        world.addGroup(320, QStringLiteral("Lobby"));
        cam = world.addDevice(spec);
        cam->m_DevType = 4;
        lens = world.addChannel(3201, cam, 0, 320, QStringLiteral("Lens"));
        table = alarm_tablemodel::getATModel();
        ASSERT_TRUE(table);
        table->setShowAlarmType({0, 2, 9, 1, 8, 4, 16});
        table->clearList();
    }
    void TearDown() override
    {
        // Members are destroyed after TearDown, so world is still alive while its devices are
        // removed. Either distributor may be null and is checked on its own.
        for (DeviceIteminfo* d : {nvr, cam}) {
            if (DevMsgDistributor* r = Model_ServiceLocator::getMsgDistributor())
                r->removeAlarmDev(d);
            if (DevMsgDistributor* p = DevMsgDistributor::getmsgDistributor())
                p->removeAlarmDev(d);
            table->processDelRealDev(d, false);
        }
        // The table comes from a static getter and is not created by the fixture, so its state has
        // to be reset here.
        table->Init();
        table->clearList();
    }
    // Hands one report to the table as a drain does; the log statement back.
    ztBatchedSql add(DeviceIteminfo* d, const AlarmCache& c)
    {
        ztBatchedSql log;
        table->addAlarm(d, c, log);
        return log;
    }

    zt_fake::ClientDatabases db{clienttest::appDir()};
    zt_fake::FakeDevices world;
    DeviceIteminfo* nvr = nullptr;
    DeviceIteminfo* cam = nullptr;
    ztChannelData* door = nullptr;
    ztChannelData* yard = nullptr;
    ztChannelData* lens = nullptr;
    alarm_tablemodel* table = nullptr;
};

} // namespace alarmtest
