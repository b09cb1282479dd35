// The device object end to end: devices of a fixture base.db loaded by the
// real registry and device list, logged in through the facade, the maker's
// backend and the network SDK to simulated devices on loopback. The
// simulator refuses, drops, locks out, changes channel counts and pushes
// reports; the test reads what reached the tree, the alarm distributor, the
// databases (sqlcipher, sqlite3) and the screen.
#include "alarm_intake.h"
#include "cxmllanguage.h"
#include "device_fixture.h"
#include "deviceiteminfo.h"
#include "devmsgdistributor.h"
#include "dialog_alarm.h"
#include "faceoperateobj.h"
#include "inprocess_test.h"
#include "mainwindow.h"
#include "relay_server.h"
#include "model_servicelocator.h"
#include "ztchanneldata.h"
#include "ztdevbase.h"
#include "ztdevparamwrap.h"
#include "ztequipmentmodel.h"
#include "ztaiscene.h"
#include "ztaiscenescreen.h"
#include "ztappsettings.h"
#include "ztfaceidex.h"
#include "ztscenegroupchannel.h"
#include "ztscenepreview.h"
#include "ztgroupdata.h"
#include "ztsdkguard.h"
#include "zttreemodel.h"
#include "ztuser.h"
#include "ztwindbase.h"
#include "sound/alarmsoundplayer.h"

#include "zt_command.h"
#include "zt_devsim/ai_alarm.h"
#include "zt_devsim/face_api.h"
#include "zt_devsim/face_scene.h"
#include "zt_devsim/fleet.h"
#include "zt_devsim/features.h"
#include "zt_devsim/param_records.h"
#include "zt_devsim/recordings.h"
#include "zt_devsim/media_sessions.h"

#include "cparambase.h"
#include "param_page_registry.h"
#include "zt_device.h"
#include "zt_sdk_wrapper.h"
#include "ztdevevents.h"

#include <QFile>
#include <QJsonDocument>
#include <QProcess>

#include <cmath>
#include <functional>

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QSet>
#include <QJsonObject>
#include <QTest>
#include <QTreeView>
#include <QVector>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iostream>
#include <memory>

// Last: Xlib's macros must not reach the headers above.
#include "x_window.h"
#undef None
#undef Status
#undef Bool
#undef Success

using zt_devsim::Fleet;
using zt_devsim::FleetOptions;
using zt_devsim::Refusal;

namespace {

int g_ready = 0;

// One channel's record of the channel status answer, online (the simulator
// writes the record's length into its first word).
zt_devsim::Bytes onlineRecord(uint32_t size)
{
    zt_devsim::Bytes rec(size, 0);
    rec[36] = 2;
    return rec;
}

class ReadyCounter : public QObject
{
protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Type(Model_ServiceLocator::kServicesReadyEvent))
            ++g_ready;
        return false;
    }
};

MainWindow* mainWindow()
{
    static MainWindow* w = nullptr;
    if (!w) {
        w = new MainWindow(nullptr);
        w->installEventFilter(new ReadyCounter);
        Model_ServiceLocator::setMainWnd(w);
    }
    return w;
}

// The simulated devices, a fixture base.db naming them, and the registry
// that loads it and logs every device in.
struct Road {
    std::unique_ptr<Fleet> fleet;
    std::unique_ptr<zt_fake::ClientDatabases> dbs;
    Model_ServiceLocator* registry = nullptr;
    bool ok = false;

    // enableHttpCheck: the devices' EnableHttpCheck column (0: the private
    // protocol, whose reports most tests push; -1 the table's default).
    // prepare: runs on the devices before the client logs in.
    explicit Road(FleetOptions options, int fixtureChannels, int enableHttpCheck = 0,
                  const std::function<void(Fleet&)>& prepare = {})
    {
        zt_fake::alarmIntake().clear();
        // The channel status answer: every channel online. The records are
        // read by the access layer after a leading size word and by the
        // device object from the report's start, each record's first word
        // its length: this record reads "online" both ways.
        const auto tweak = options.tweak;
        options.tweak = [tweak](size_t i, zt_devsim::Profile& p) {
            p.remote_record = onlineRecord(p.remote_record_size);
            if (tweak)
                tweak(i, p);
        };
        static const bool sdk = [] {
            ZtSdkGuard::initAll();
            return true;
        }();
        (void)sdk;
        mainWindow();
        fleet = std::make_unique<Fleet>(options);
        if (prepare)
            prepare(*fleet);
        registry = new Model_ServiceLocator(nullptr);
        Model_ServiceLocator::m_pthis = registry;
        Model_ServiceLocator::zt_nLoginType = 0;
        dbs = std::make_unique<zt_fake::ClientDatabases>(clienttest::appDir());
        ZTUser admin;
        admin.ID = 1;
        admin.Name = QStringLiteral("admin");
        admin.Type = 0;
        Model_ServiceLocator::setCurUser(&admin);
        Model_ServiceLocator::createServices();
        if (!dbs->ok()) {
            ADD_FAILURE() << "no working databases";
            return;
        }
        zt_fake::DeviceFixtureSpec spec;
        spec.devices = int(fleet->size());
        spec.channelsPerDevice = fixtureChannels;
        spec.address = QStringLiteral("127.0.0.1");
        spec.enableHttpCheck = enableHttpCheck;
        for (size_t i = 0; i < fleet->size(); ++i) {
            spec.ports << fleet->port(i);
            spec.users << QString::fromStdString(fleet->user(i));
            spec.passwords << QString::fromStdString(fleet->password(i));
        }
        if (!zt_fake::DeviceFixture::write(*dbs, spec)) {
            ADD_FAILURE() << "fixture not written";
            return;
        }
        const int before = g_ready;
        Model_ServiceLocator::initServices();
        ok = clienttest::waitFor([&] { return g_ready > before; }, 60000);
    }
    ~Road()
    {
        delete registry;
        Model_ServiceLocator::zt_nLoginType = 0;
        dbs.reset();
        QCoreApplication::processEvents();
        fleet.reset();
    }
    DeviceIteminfo* device(size_t i) { return Model_ServiceLocator::getDevicesModel()->getDevItemByID(qint64(i + 1)); }
    bool waitStatus(size_t i, int status, int ms = 60000)
    {
        return clienttest::waitFor([&] { return device(i) && device(i)->m_LoginStatus == status; }, ms);
    }
    QList<bool> online(size_t i)
    {
        QList<ztChannelData*> list;
        Model_ServiceLocator::getGroupModel()->getChsForDev(quint64(i + 1), list, -1);
        QList<bool> out;
        for (ztChannelData* c : list)
            out << c->m_bOnline;
        return out;
    }
    // Alarms of the device at the distributor: "type channel on".
    QStringList alarms(size_t i, int type = -1)
    {
        QStringList out;
        for (const auto& a : zt_fake::alarmIntake().alarms)
            if (a.deviceId == qint64(i + 1) && (type < 0 || a.alarmType == type))
                out << QStringLiteral("%1 %2 %3").arg(a.alarmType).arg(a.channel).arg(a.on);
        return out;
    }
    size_t logins(size_t i) { return fleet->device(i).logins().size(); }
};

QList<bool> all(int n, bool v)
{
    return QVector<bool>(n, v).toList();
}

} // namespace

TEST(DeviceRoad, LoginRefusalsOverTheStatusTable)
{
    struct Case {
        Refusal refusal;
        int status;
        int text;
        bool logsOut; // no retry of the staggered login, no reconnection
    } cases[] = {
        {Refusal::None, 1, 68, false},
        {Refusal::UserLoggedIn, 4, 301, false},
        {Refusal::BadPassword, 5, 305, true},
        {Refusal::NoSuchUser, 5, 305, true},
        {Refusal::NoRight, 6, 316, true},
        {Refusal::AddressFiltered, 7, 64, false},
        {Refusal::TooManyUsers, 8, 290, true},
        {Refusal::UserDisabled, 9, 304, true},
        {Refusal::MustChangePassword, 10, 95, false},
        {Refusal::ForcedClose, 11, 126, true},
        {Refusal::LockedOut, 12, 1302, true},
    };
    const size_t n = sizeof cases / sizeof cases[0];
    FleetOptions o;
    o.count = n;
    Road r(o, 8);
    // Every device logs in first; the refusals apply to its next login,
    // which the dropped connection brings about.
    ASSERT_TRUE(r.ok);
    for (size_t i = 0; i < n; ++i)
        ASSERT_TRUE(r.waitStatus(i, 1)) << i;
    for (size_t i = 0; i < n; ++i) {
        if (cases[i].refusal == Refusal::LockedOut)
            r.fleet->lock_out(i, 30, 5);
        else if (cases[i].refusal != Refusal::None) {
            r.fleet->refuse_login(i, cases[i].refusal);
            r.fleet->drop(i, true);
        }
    }
    for (size_t i = 0; i < n; ++i) {
        const Case& c = cases[i];
        DeviceIteminfo* d = r.device(i);
        ASSERT_TRUE(r.waitStatus(i, c.status)) << i << " status " << d->m_LoginStatus;
        QString text = LoadStringFromID(c.text);
        if (c.status == 12)
            text = text.arg(QStringLiteral("5")).arg(d->m_LockSeconds);
        EXPECT_EQ(d->getDevLoginStatus(), text) << i;
        EXPECT_FALSE(d->getDevLoginStatus().startsWith(QLatin1String("[T"))) << i;
        if (c.logsOut) {
            EXPECT_TRUE(clienttest::waitFor([&] { return d->facade() == nullptr; })) << i;
            EXPECT_EQ(d->m_LinkState, 1) << i;
            EXPECT_TRUE(d->isNeedCloseAutoLogin()) << i;
        }
        if (c.status != 1)
            EXPECT_EQ(r.online(i), all(8, false)) << i;
        else
            EXPECT_TRUE(clienttest::waitFor([&] { return r.online(i) == all(8, true); })) << i;
    }
    // Devices that logged themselves out are not tried again: neither by
    // the network SDK's reconnection nor by the staggered login.
    std::vector<size_t> before;
    for (size_t i = 0; i < n; ++i)
        before.push_back(r.logins(i));
    clienttest::waitFor([] { return false; }, 4000);
    for (size_t i = 0; i < n; ++i)
        if (cases[i].logsOut) {
            EXPECT_EQ(r.logins(i), before[i]) << i;
        }
}

TEST(DeviceRoad, ThirdCloseMakesTheDeviceOfflineAndTheNextSuccessOnline)
{
    FleetOptions o;
    o.count = 1;
    Road r(o, 8);
    ASSERT_TRUE(r.ok);
    ASSERT_TRUE(r.waitStatus(0, 1));
    DeviceIteminfo* d = r.device(0);
    // The recorder's channel status follows the login.
    ASSERT_TRUE(clienttest::waitFor([&] { return r.online(0) == all(8, true); }));
    EXPECT_EQ(r.alarms(0, 17), (QStringList{"17 0 0"}));

    // A drop the device answers at once: the reconnection succeeds before a
    // third close, so nothing goes offline.
    r.fleet->drop(0, true);
    ASSERT_TRUE(clienttest::waitFor([&] { return r.logins(0) >= 2 && d->m_LoginStatus == 1; }));
    EXPECT_EQ(r.alarms(0, 17).filter(QStringLiteral(" 1")).size(), 0);
    EXPECT_EQ(r.online(0), all(8, true));

    // Refused reconnections: the closes add up, the third makes it offline.
    r.fleet->drop(0, false);
    ASSERT_TRUE(r.waitStatus(0, 2));
    EXPECT_EQ(r.alarms(0, 17).count(QStringLiteral("17 0 1")), 1);
    EXPECT_EQ(r.online(0), all(8, false));
    EXPECT_NE(d->facade(), nullptr); // still trying
    ztGroupData* g = Model_ServiceLocator::getGroupModel()->getGroupByGrpID(d->m_GroupID);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->m_nOffline, 1);
    // Further failed attempts raise no second alarm.
    clienttest::waitFor([] { return false; }, 3000);
    EXPECT_EQ(r.alarms(0, 17).count(QStringLiteral("17 0 1")), 1);

    r.fleet->accept_reconnect(0);
    ASSERT_TRUE(r.waitStatus(0, 1));
    const QStringList offline = r.alarms(0, 17);
    EXPECT_EQ(offline.last(), QStringLiteral("17 0 0"));
    EXPECT_EQ(offline.count(QStringLiteral("17 0 1")), 1);
    EXPECT_TRUE(clienttest::waitFor([&] { return r.online(0) == all(8, true); }));
    EXPECT_EQ(g->m_nOffline, 0);
}

TEST(DeviceRoad, LockReportGivesTheForbiddenStatusAndTheTooltipCountsDown)
{
    FleetOptions o;
    o.count = 1;
    Road r(o, 4);
    ASSERT_TRUE(r.ok);
    ASSERT_TRUE(r.waitStatus(0, 1));
    DeviceIteminfo* d = r.device(0);
    r.fleet->lock_out(0, 20, 3);
    ASSERT_TRUE(r.waitStatus(0, 12));
    ztTreeModel* t = Model_ServiceLocator::getGroupModel();
    ztGroupData* g = t->getGroupByGrpID(d->m_GroupID);
    ASSERT_NE(g, nullptr);
    auto tooltip = [&] { return t->data(t->indexFromObject(g), Qt::ToolTipRole).toString(); };
    const QString first = tooltip();
    const int seconds = d->m_LockSeconds.toInt();
    EXPECT_LE(seconds, 20);
    EXPECT_TRUE(first.contains(LoadStringFromID(1302).arg(QStringLiteral("3")).arg(seconds))) << first.toStdString();
    ASSERT_TRUE(clienttest::waitFor([&] { return d->m_LockSeconds.toInt() <= seconds - 2; }, 10000));
    const QString later = tooltip();
    EXPECT_TRUE(later.contains(LoadStringFromID(1302).arg(QStringLiteral("3")).arg(d->m_LockSeconds)))
        << later.toStdString();
    EXPECT_NE(later, first);
    EXPECT_EQ(d->facade(), nullptr);
}

namespace {

using Bytes = zt_devsim::Bytes;

void put32(Bytes& b, size_t off, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[off + i] = uint8_t(v >> (8 * i));
}

void putTime(Bytes& b, size_t off)
{
    b[off] = 2024 & 0xFF;
    b[off + 1] = 2024 >> 8;
    b[off + 2] = 5;
    b[off + 3] = 6;
    b[off + 4] = 10;
    b[off + 5] = 11;
    b[off + 6] = 12;
}

const uint64_t kTime = 2024ull | 5ull << 16 | 6ull << 24 | 10ull << 32 | 11ull << 40 | 12ull << 48;

// All-status record with video loss on channel 1.
Bytes allStatusWithLoss()
{
    Bytes b(2220, 0);
    put32(b, 32, 0x2);
    b[36] = 1;
    return b;
}

} // namespace

TEST(DeviceRoad, BinaryReportsReachTheDistributor)
{
    FleetOptions o;
    o.count = 1;
    o.profiles = {"dvr6"}; // reports channel masks (GetAlarmChns)
    o.tweak = [](size_t, zt_devsim::Profile& p) { p.all_status = allStatusWithLoss(); };
    Road r(o, 8);
    ASSERT_TRUE(r.ok);
    ASSERT_TRUE(r.waitStatus(0, 1));
    zt_fake::AlarmIntake& dist = zt_fake::alarmIntake();
    // The full status the client asks for after the login announces the loss.
    ASSERT_TRUE(clienttest::waitFor([&] { return !dist.videoLoss.isEmpty(); }));
    EXPECT_EQ(dist.videoLoss, (QList<QPair<int, bool>>{{1, true}}));

    struct Case {
        const char* name;
        uint16_t kind;
        std::function<Bytes()> record;
        QStringList alarms; // "type channel on"
    } cases[] = {
        {"motion ends on 0, begins on 2", 191,
         [] {
             Bytes b(616, 0);
             put32(b, 0, 0x5);
             put32(b, 4, 0x4);
             putTime(b, 8);
             return b;
         },
         {"0 0 0", "0 2 1"}},
        {"alarm input on 3", 192,
         [] {
             Bytes b(616, 0);
             put32(b, 0, 0x8);
             put32(b, 4, 0x8);
             putTime(b, 8);
             return b;
         },
         {"1 3 1"}},
        {"intelligent alarm refined to line crossing", 251,
         [] {
             Bytes b(616, 0);
             put32(b, 0, 0x1);
             put32(b, 4, 0x1);
             put32(b, 100, 0x28);
             putTime(b, 8);
             return b;
         },
         {"6 0 1"}},
        {"video cover ends on 7", 207,
         [] {
             Bytes b(616, 0);
             put32(b, 0, 0x80);
             putTime(b, 8);
             return b;
         },
         {"9 7 0"}},
    };
    for (const Case& c : cases) {
        const int before = dist.alarms.size();
        ASSERT_EQ(r.fleet->push_report(0, c.kind, c.record()), 1) << c.name;
        ASSERT_TRUE(clienttest::waitFor([&] { return dist.alarms.size() >= before + c.alarms.size(); })) << c.name;
        QStringList got;
        for (int i = before; i < dist.alarms.size(); ++i) {
            const auto& a = dist.alarms.at(i);
            got << QStringLiteral("%1 %2 %3").arg(a.alarmType).arg(a.channel).arg(a.on);
            EXPECT_EQ(a.time, kTime) << c.name;
        }
        EXPECT_EQ(got, c.alarms) << c.name;
    }

    // Later full status reports store the loss but announce nothing.
    const size_t statusBefore = zt_devsim::status_requests(r.fleet->device(0)).size();
    ASSERT_EQ(r.fleet->push_report(0, 610, allStatusWithLoss()), 1);
    // A channel coming online, three times in a row: one status query after the delay.
    for (int i = 0; i < 3; ++i) {
        Bytes s(600, 0);
        put32(s, 0, uint32_t(i));
        s[4] = 2;
        ASSERT_EQ(r.fleet->push_report(0, 190, s), 1);
    }
    auto fullQueries = [&] {
        int n = 0;
        const auto all = zt_devsim::status_requests(r.fleet->device(0));
        for (size_t i = statusBefore; i < all.size(); ++i)
            n += all[i] == 610;
        return n;
    };
    ASSERT_TRUE(clienttest::waitFor([&] { return fullQueries() >= 1; }, 20000));
    clienttest::waitFor([] { return false; }, 4000);
    EXPECT_EQ(fullQueries(), 1);
    EXPECT_EQ(dist.videoLoss.size(), 1);
}

TEST(DeviceRoad, ChannelCountGrowsAndShrinks)
{
    FleetOptions o;
    o.count = 1;
    Road r(o, 8);
    ASSERT_TRUE(r.ok);
    ASSERT_TRUE(r.waitStatus(0, 1));
    DeviceIteminfo* d = r.device(0);
    auto rows = [&] {
        return r.dbs->sqlcipher(QStringLiteral("SELECT NO || ':' || Name FROM TGroupChannel WHERE DeviceID = 1 ORDER BY NO;"))
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    };
    auto rights = [&] {
        return r.dbs->sqlcipher(QStringLiteral("SELECT count(*) FROM TChannelRight r JOIN TGroupChannel c ON c.ID = r.GroupChannelID "
                                               "WHERE c.DeviceID = 1 AND c.NO >= 8;")).trimmed().toInt();
    };
    auto users = [&] { return r.dbs->sqlcipher(QStringLiteral("SELECT count(*) FROM TUser;")).trimmed().toInt(); };
    ASSERT_EQ(rows().size(), 8);

    r.fleet->set_channels(0, 12);
    ASSERT_TRUE(clienttest::waitFor([&] { return r.online(0).size() == 12 && d->m_LoginStatus == 1; }, 60000));
    EXPECT_EQ(d->m_ChannelNum, 12);
    // The new channels follow the device's next channel status.
    const zt_devsim::Bytes status =
        zt_devsim::remote_status_report(312, std::vector<zt_devsim::Bytes>(12, onlineRecord(312)));
    ASSERT_EQ(r.fleet->push_report(0, 611, status), 1);
    EXPECT_TRUE(clienttest::waitFor([&] { return r.online(0) == all(12, true); })) << r.online(0).size();
    ASSERT_TRUE(clienttest::waitFor([&] { return rows().size() == 12; }));
    const QStringList grown = rows();
    for (int ch = 8; ch < 12; ++ch)
        EXPECT_EQ(grown.at(ch), QStringLiteral("%1:%2%3_%4").arg(ch).arg(LoadStringFromID(1162)).arg(ch + 1).arg(d->m_Name));
    EXPECT_EQ(grown.at(0), QStringLiteral("0:Device 1_CH1")); // existing rows keep their names
    ASSERT_TRUE(clienttest::waitFor([&] { return rights() == 4 * users(); })) << rights() << " " << users();

    r.fleet->set_channels(0, 8);
    ASSERT_TRUE(clienttest::waitFor([&] { return r.online(0).size() == 8 && d->m_ChannelNum == 8; }, 60000));
    ASSERT_TRUE(clienttest::waitFor([&] { return rows().size() == 8; }));
    EXPECT_EQ(rows(), grown.mid(0, 8));
    ztGroupData* g = Model_ServiceLocator::getGroupModel()->getGroupByGrpID(d->m_GroupID);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->childCount(), 8);
}

TEST(DeviceRoad, DiskNoticesGoToTheAlarmLog)
{
    FleetOptions o;
    o.count = 1;
    Road r(o, 4);
    ASSERT_TRUE(r.ok);
    ASSERT_TRUE(r.waitStatus(0, 1));
    ASSERT_NE(ZTWindBase::Alarmdialog, nullptr);
    const int entries = ZTWindBase::Alarmdialog->entries().size();
    Bytes h(44, 0);
    h[0] = 4;
    std::memcpy(h.data() + 4, "WD-0042", 7);
    putTime(h, 36);
    ASSERT_EQ(r.fleet->push_report(0, 213, h), 1);
    const QString detail = QStringLiteral("HddSN: WD-0042 ") + LoadStringFromID(98);
    auto logged = [&] {
        r.dbs->flush();
        return r.dbs->sqlite3Alarm(QStringLiteral("SELECT LogType || '|' || HappenTime || '|' || Comment FROM TAlarmLog;"));
    };
    ASSERT_TRUE(clienttest::waitFor([&] { return logged().contains(detail); }, 20000)) << logged().toStdString();
    EXPECT_TRUE(logged().contains(QStringLiteral("15|2024-05-06 10:11:12|") + detail)) << logged().toStdString();
    ASSERT_GT(ZTWindBase::Alarmdialog->entries().size(), entries);
    const EagerAlarm e = ZTWindBase::Alarmdialog->entries().last();
    EXPECT_EQ(e.time, QStringLiteral("05-06-2024 10:11:12"));
    EXPECT_EQ(e.device, r.device(0)->m_Name);
    EXPECT_EQ(e.kind, LoadStringFromID(71));
    EXPECT_EQ(e.detail, detail);
}

// A disk exception sounds "sound/deviceexception" only in the edition that
// asks for it; an empty setting stands for the item's own file.
TEST(DeviceRoad, DiskNoticesSoundOnlyInTheEditionThatAsksForIt)
{
    FleetOptions o;
    o.count = 1;
    Road r(o, 4);
    ASSERT_TRUE(r.ok);
    ASSERT_TRUE(r.waitStatus(0, 1));
    ASSERT_NE(ZTWindBase::Alarmdialog, nullptr);
    ZTAppSettings* s = ZTAppSettings::instance();
    ASSERT_NE(s, nullptr);
    qputenv("ZT_AUDIO_DEVICE", "null");
    struct Restore {
        ZTAppSettings* s;
        ~Restore()
        {
            s->editionDeviceExceptionSound = false;
            ZTAppSettingItemBase::settings()->remove(s->soundDeviceException.key());
            qunsetenv("ZT_AUDIO_DEVICE");
        }
    } restore{s};
    const QString ownFile = s->soundDeviceException.defaultValue();
    ASSERT_FALSE(ownFile.isEmpty());
    struct Case {
        const char* serial;
        bool edition;
        QString stored;
        QStringList played;
    };
    const Case cases[] = {
        {"WD-0101", false, QStringLiteral("/sounds/disk.wav"), {}}, // the standard edition: silent
        {"WD-0102", true, QStringLiteral("/sounds/disk.wav"), {QStringLiteral("/sounds/disk.wav")}},
        {"WD-0103", true, QString(), {ownFile}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.serial);
        s->editionDeviceExceptionSound = c.edition;
        ZTAppSettingItemBase::settings()->setValue(s->soundDeviceException.key(), c.stored);
        const int before = alarmSoundNullDevicePlays().size();
        Bytes h(44, 0);
        h[0] = 4;
        std::memcpy(h.data() + 4, c.serial, std::strlen(c.serial));
        putTime(h, 36);
        ASSERT_EQ(r.fleet->push_report(0, 213, h), 1);
        const QString detail = QStringLiteral("HddSN: %1 ").arg(QLatin1String(c.serial)) + LoadStringFromID(98);
        ASSERT_TRUE(clienttest::waitFor(
            [&] {
                const QList<EagerAlarm> shown = ZTWindBase::Alarmdialog->entries();
                return std::any_of(shown.cbegin(), shown.cend(), [&](const EagerAlarm& e) { return e.detail == detail; });
            },
            20000));
        EXPECT_EQ(alarmSoundNullDevicePlays().mid(before), c.played);
    }
}

// The device changes a camera's light and siren: the device object tells
// the live page (its flood-light and siren buttons) what the device reports.
TEST(DeviceRoad, ALightChangedOnTheDeviceReachesTheLivePageButtons)
{
    FleetOptions o;
    o.count = 1;
    Road r(o, 4);
    ASSERT_TRUE(r.ok);
    ASSERT_TRUE(r.waitStatus(0, 1));
    QList<QJsonObject> got;
    QObject::connect(r.device(0), &DeviceIteminfo::updateFloodLightBtnStatus,
                     [&](QJsonObject report) { got << report; });
    struct Case {
        const char* name;
        zt_devsim::Device::LightState state;
    } cases[] = {
        {"light on at full brightness, siren off", {2, 1, 100, false, false, 0, 0, false}},
        {"light off, siren on", {2, 0, 0, true, false, 0, 0, false}},
        {"automatic light on channel 3 while talking", {3, 2, 40, true, true, 7, 2, true}},
    };
    for (const Case& c : cases) {
        const int before = got.size();
        ASSERT_EQ(r.fleet->device(0).set_light(c.state), 1) << c.name;
        ASSERT_TRUE(clienttest::waitFor([&] { return got.size() > before; }, 20000)) << c.name;
        const QJsonObject& j = got.last();
        EXPECT_EQ(j.value("chn").toInt(), c.state.channel) << c.name;
        EXPECT_EQ(j.value("FloodLightMode").toInt(), c.state.flood_light_mode) << c.name;
        EXPECT_EQ(j.value("FloodLightValue").toInt(), c.state.flood_light_value) << c.name;
        EXPECT_EQ(j.value("AudioAlarmSwitch").toInt(), c.state.siren ? 1 : 0) << c.name;
        EXPECT_EQ(j.value("FlashLight").toInt(), c.state.flash_light ? 1 : 0) << c.name;
        EXPECT_EQ(j.value("LineOutVolume").toInt(), c.state.line_out_volume) << c.name;
        EXPECT_EQ(j.value("FlashFrequency").toInt(), c.state.flash_frequency) << c.name;
        EXPECT_EQ(j.value("isDualtalkWorking").toInt(), c.state.talking ? 1 : 0) << c.name;
    }
    EXPECT_EQ(got.size(), int(std::size(cases))) << "one notice per change";
}

TEST(DeviceRoad, TreeAfterTheLoginsShowsOnlineGroups)
{
    FleetOptions o;
    o.count = 3;
    o.profiles = {"nvr", "dvr6", "ipc"};
    Road r(o, 4);
    ASSERT_TRUE(r.ok);
    for (size_t i = 0; i < 3; ++i)
        ASSERT_TRUE(r.waitStatus(i, 1)) << i;
    ztTreeModel* t = Model_ServiceLocator::getGroupModel();
    QTreeView view;
    view.setModel(t);
    view.resize(360, 420);
    view.expandToDepth(0);
    view.show();
    QCoreApplication::processEvents();
    const QImage shot = view.grab().toImage();
    QDir().mkpath(clienttest::outputDir());
    ASSERT_TRUE(shot.save(clienttest::outputDir() + QStringLiteral("/device_tree_online.png")));
    for (size_t i = 0; i < 3; ++i) {
        ztGroupData* g = t->getGroupByGrpID(r.device(i)->m_GroupID);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->m_nOffline, 0);
        // The icon drawn is the online one: the offline state draws another.
        const QModelIndex idx = t->indexFromObject(g);
        const QImage online = t->data(idx, Qt::DecorationRole).value<QIcon>().pixmap(16, 16).toImage();
        ASSERT_FALSE(online.isNull()) << i;
        g->m_nOffline = 1;
        const QImage offline = t->data(idx, Qt::DecorationRole).value<QIcon>().pixmap(16, 16).toImage();
        g->m_nOffline = 0;
        EXPECT_NE(online, offline) << i;
        // The row in the picture has its icon: pixels unlike the background.
        const QRect rect = view.visualRect(idx);
        ASSERT_TRUE(rect.isValid()) << i;
        const QColor background = shot.pixelColor(rect.right() - 2, rect.center().y());
        int lit = 0;
        for (int x = rect.left(); x < rect.left() + 24 && x < shot.width(); ++x)
            for (int y = rect.top(); y <= rect.bottom() && y < shot.height(); ++y)
                lit += shot.pixelColor(x, y) != background;
        EXPECT_GT(lit, 10) << i;
    }
}

// Two face recorders logged in: both get a tile on the face devices page.
// One has its face function switched off on the device itself: at its next
// login it reports no face operations and its tile goes; switched on again,
// the tile comes back at the login after. The other's tile stays throughout.
TEST(DeviceRoad, AFaceRecorderReportingNoFaceOperationsLeavesTheFaceTilesAtItsNextLogin)
{
    FleetOptions o;
    o.count = 2;
    o.tweak = [](size_t, zt_devsim::Profile& p) { p.config.face_api = true; };
    Road r(o, 4);
    ASSERT_TRUE(r.ok);
    ASSERT_TRUE(r.waitStatus(0, 1));
    ASSERT_TRUE(r.waitStatus(1, 1));
    ZTFaceIDEx page;
    page.resize(1024, 728);
    page.show();
    ZTFaceDevWidget* grid = page.grid();
    ASSERT_TRUE(clienttest::waitFor([&] { return grid->tiles().size() == 2; })) << grid->tiles().size();
    ASSERT_NE(grid->tileOf(1), nullptr);
    ASSERT_TRUE(grid->tileOf(1)->isEnabled());

    // Off on the device: nothing changes until the client logs in again.
    r.fleet->device(0).set_face_operations(false);
    const size_t before = r.logins(0);
    QTest::qWait(200);
    EXPECT_NE(grid->tileOf(1), nullptr);
    r.fleet->drop(0, true);
    ASSERT_TRUE(clienttest::waitFor([&] { return r.logins(0) > before && grid->tileOf(1) == nullptr; }, 60000))
        << r.logins(0) << " " << grid->tiles().size();
    ASSERT_TRUE(r.waitStatus(0, 1));
    EXPECT_FALSE(r.device(0)->m_SupportFaceOP);
    ASSERT_NE(grid->tileOf(2), nullptr);
    EXPECT_TRUE(grid->tileOf(2)->isEnabled());

    r.fleet->device(0).set_face_operations(true);
    r.fleet->drop(0, true);
    ASSERT_TRUE(clienttest::waitFor([&] { return grid->tileOf(1) != nullptr && grid->tileOf(1)->isEnabled(); }, 60000));
    EXPECT_TRUE(r.device(0)->m_SupportFaceOP);
    EXPECT_EQ(grid->tiles().size(), 2);
    EXPECT_EQ(grid->deviceOf(grid->tiles().last()), 1u) << "back at the end of the flow";
}

// People counting on a recorder over its HTTP API: the counts the recorder
// answers its alarm poll with go through the network SDK, the device object
// and its face hub to the counts panel at once, between the page's 30 s
// polls, and the panel stays on the tile the operator chose.
TEST(DeviceRoad, CountsTheRecorderPushesMoveTheChosenTilesPanelBeforeThePoll)
{
    ZTAppSettings* settings = ZTAppSettings::instance();
    const bool aiEdition = settings->m_bAIEdition;
    settings->m_bAIEdition = true;
    struct Restore {
        ZTAppSettings* s;
        bool was;
        ~Restore() { s->m_bAIEdition = was; }
    } restore{settings, aiEdition};
    FleetOptions o;
    o.count = 1;
    o.profiles = {"http"};
    o.tweak = [](size_t, zt_devsim::Profile& p) {
        p.http_tls = false;
        p.config.face_api = true;
        p.config.ai_recorder = true;
        // The login's device information names the face functions and the
        // counting scenario.
        const std::string data = "\"data\":{";
        const size_t at = p.http_device_info.find(data);
        if (at != std::string::npos)
            p.http_device_info.insert(at + data.size(), "\"support_face_config\":true,\"support_cc_scenario\":true,");
    };
    Road r(o, 2, 1, [](Fleet& f) {
        zt_devsim::Device& d = f.device(0);
        zt_devsim::scene_configure(d.face_api(), 2, 2);
        for (unsigned i = 0; i < 7; ++i)
            zt_devsim::scene_step(d.face_api(), i);
        // A long poll held past the recorder's next change.
        d.ai_alarm().set_http_hold_ms(8000);
    });
    ASSERT_TRUE(r.ok);
    ASSERT_TRUE(r.waitStatus(0, 1));
    DeviceIteminfo* device = r.device(0);
    ASSERT_TRUE(device->m_SupportCcScenario);
    // Its alarm poll runs: the session the counts come on.
    ASSERT_TRUE(clienttest::waitFor([&] { return device->m_pFaceAlarmSession != nullptr && device->m_pFaceObj; }));
    zt_devsim::Device& sim = r.fleet->device(0);
    auto polls = [&] {
        int n = 0;
        for (const zt_devsim::FaceRequest& q : sim.face_api().requests())
            n += q.path == "/API/AI/Scenario/CC/RealTime/Get";
        return n;
    };

    ztAIScene page(nullptr);
    page.resize(1200, 800);
    page.show();
    ASSERT_EQ(page.m_pListGroup->count(), 1);
    emit page.m_pListGroup->itemClicked(page.m_pListGroup->item(0));
    ztSceneGroupChannel* v = page.m_pGroupChanelScene;
    // The operator picks channel 2's tile once the counts made the tiles.
    ztScenePreview* tile = nullptr;
    ASSERT_TRUE(clienttest::waitFor([&] {
        for (ztScenePreview* t : v->m_ChannelScreen->tiles())
            if (t->getCurChannel() && t->getCurChannel()->m_chNo == 1)
                tile = t;
        return tile && !v->m_pIntEnter->text().isEmpty();
    })) << [&] {
        std::string out;
        for (ztScenePreview* t : v->m_ChannelScreen->tiles())
            out += t->getCurChannel() ? std::to_string(t->getCurChannel()->m_chNo) + " " : std::string("- ");
        QList<ztChannelData*> list;
        Model_ServiceLocator::getGroupModel()->getChsForDev(quint64(device->m_ID), list, -1);
        return out + "; tree " + std::to_string(list.size()) + "; polls " + std::to_string(polls());
    }();
    QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(20, 20));
    ASSERT_EQ(v->m_ChannelScreen->getCurFrame(), tile);
    const QString caption = LoadStringFromID(1573) + QStringLiteral("2");
    ASSERT_EQ(v->m_pLabCh->text(), caption);
    const QString before = v->m_pIntEnter->text();

    // People come in on channel 2 (odd rounds); the recorder pushes.
    for (unsigned round : {101u, 103u, 105u})
        zt_devsim::scene_step(sim.face_api(), round);
    const QJsonObject now =
        QJsonDocument::fromJson(QByteArray::fromStdString(zt_devsim::scene_counts_report(sim.face_api()))).object();
    QString expected;
    for (const QJsonValue& e : now.value("CCScenarioRTInfo").toArray())
        for (const QJsonValue& c : e.toObject().value("Channels").toArray())
            if (c.toObject().value("ChnId").toInt() == 1)
                expected = QString::number(c.toObject().value("EnterCnt").toInt());
    ASSERT_NE(expected, before);
    // The pushes come on the alarm poll: one held at the device carries them
    // at once (a poll that failed, at the login say, is asked again only
    // after its retry pause).
    ASSERT_TRUE(clienttest::waitFor([&] { return sim.ai_alarm().http_polls_held() > 0; }, 15000))
        << "no alarm poll held at the recorder";
    // Where a push that never moved the panel stopped: at the recorder, in
    // the SDK and backend, or at the page.
    int hubPushes = 0;
    QObject watch;
    QObject::connect(qobject_cast<FaceOperateObj*>(device->m_pFaceObj), &FaceOperateObj::QueryFaceScene, &watch,
                     [&] { ++hubPushes; });
    // The page's polls (every 1.5 s at the tests' time scale) bring the same
    // counts: from the push on, the recorder holds their answers, so only
    // the push can move the panel meanwhile (a poll may go out just as the
    // push arrives, its answer after).
    const int asked = polls();
    sim.face_api().set_no_answer_ms(4000);
    sim.face_api().set_fault("/API/AI/Scenario/CC/RealTime/Get", zt_devsim::FaceFault::Late);
    EXPECT_EQ(zt_devsim::push_cc_report(sim), 0) << "no private-protocol socket: the alarm poll carries them";
    ASSERT_TRUE(clienttest::waitFor([&] { return v->m_pIntEnter->text() == expected; }, 3500))
        << v->m_pIntEnter->text().toStdString() << " " << expected.toStdString() << "; polls " << asked << " then "
        << polls() << "; at the recorder " << sim.ai_alarm().http_answers_waiting() << " answer(s) waiting, "
        << sim.ai_alarm().http_polls_held() << " poll(s) held; the hub took " << hubPushes << " push(es)";
    sim.face_api().set_fault("/API/AI/Scenario/CC/RealTime/Get", zt_devsim::FaceFault::None);
    EXPECT_EQ(v->m_pLabCh->text(), caption);
    EXPECT_EQ(v->m_ChannelScreen->getCurFrame(), tile);
}

// The device information the client asks for after a login: each recorder's
// type, web port and its own P2P id reach the device object, the device
// table's P2P button and the stored device row.
TEST(DeviceRoad, DeviceInformationIsReadAtLogin)
{
    FleetOptions o;
    o.count = 2;
    o.profiles = {"nvr"};
    const std::string ids[] = {"ZTROAD-0001-A", "ZTROAD-0002-B"};
    Road r(o, 4, 0, [&](Fleet& fleet) {
        for (size_t i = 0; i < fleet.size(); ++i) {
            zt_devsim::ParamRecords& records = fleet.device(i).features().records();
            zt_devsim::add_system_records(records, true, "Road " + std::to_string(i + 1), ids[i]);
            records.enable(true);
        }
    });
    ASSERT_TRUE(r.ok);
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(r.waitStatus(i, 1));
        DeviceIteminfo* d = r.device(i);
        ASSERT_TRUE(clienttest::waitFor([&] { return d->m_P2PID == QString::fromStdString(ids[i]); }, 30000))
            << d->m_P2PID.toStdString();
        EXPECT_TRUE(d->m_HasP2PID);
        EXPECT_EQ(d->m_EquipmentType, QStringLiteral("NVR-3216"));
        EXPECT_EQ(d->m_WebPort, 8080);
        // The device read one query of its information page.
        int asked = 0;
        for (const auto& q : r.fleet->device(i).features().records().query_inputs())
            asked += q.first == 502;
        EXPECT_EQ(asked, 1);
        // The device table draws the P2P button of its row.
        ZTEquipmentModel* table = Model_ServiceLocator::getDevicesModel();
        int row = -1;
        for (int k = 0; k < table->rowCount(); ++k)
            if (table->data(table->index(k, 2), Qt::DisplayRole).toString() == d->m_Name)
                row = k;
        ASSERT_GE(row, 0);
        EXPECT_TRUE(table->data(table->index(row, 9), 258).toBool());
        // A new id is stored with the device.
        ASSERT_TRUE(clienttest::waitFor([&] {
            r.dbs->flush();
            return r.dbs->sqlcipher(QStringLiteral("SELECT P2PID || '|' || EquipmentType FROM TDevice WHERE ID = %1;")
                                        .arg(i + 1))
                       .trimmed() == QString::fromStdString(ids[i]) + QStringLiteral("|NVR-3216");
        }, 30000));
    }
    // No device took the other's id for its own: nothing was said of a conflict.
    EXPECT_NE(r.device(0)->m_P2PID, r.device(1)->m_P2PID);
}

namespace {

// Debug lines of the client while a test runs.
struct DebugLines {
    static QStringList& lines()
    {
        static QStringList l;
        return l;
    }
    static QtMessageHandler& previous()
    {
        static QtMessageHandler h = nullptr;
        return h;
    }
    static void collect(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        lines() << text;
        if (previous())
            previous()(type, context, text);
    }
    DebugLines()
    {
        lines().clear();
        previous() = qInstallMessageHandler(collect);
    }
    ~DebugLines() { qInstallMessageHandler(previous()); }
    static int count(const QString& part)
    {
        int n = 0;
        for (const QString& l : lines())
            n += l.contains(part);
        return n;
    }
};

// Posts the device answered (a challenge and its answer count once).
size_t httpPosts(const zt_devsim::Device& dev, const std::string& path)
{
    size_t n = 0;
    for (const auto& rec : dev.http_requests())
        n += rec.target.compare(0, path.size(), path) == 0 && rec.status != 401;
    return n;
}

} // namespace

namespace {

void namesOverTheHttpApi(bool https)
{
    FleetOptions o;
    o.count = 1;
    o.profiles = {"http"}; // a two-channel camera kit: its channels are "IP_CH1", "IP_CH2"
    o.tweak = [https](size_t, zt_devsim::Profile& p) {
        p.config.http_osd_names = {"Gate", "Yard"};
        p.http_tls = https;
    };
    Road r(o, 2, 1);
    ASSERT_TRUE(r.ok);
    ASSERT_TRUE(r.waitStatus(0, 1));
    DeviceIteminfo* d = r.device(0);
    zt_devsim::Device& dev = r.fleet->device(0);
    ASSERT_EQ(d->m_IsHttps, https ? 1 : 0);
    DebugLines log;
    auto rows = [&] {
        return r.dbs->sqlcipher(QStringLiteral("SELECT NO || ':' || Name FROM TGroupChannel WHERE DeviceID = 1 ORDER BY NO;"))
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    };
    auto nodes = [&] {
        QList<ztChannelData*> list;
        Model_ServiceLocator::getGroupModel()->getChsForDev(1, list, -1);
        return list;
    };
    auto nodeNames = [&] {
        QStringList names;
        for (ztChannelData* c : nodes())
            names << c->m_name;
        return names;
    };
    ASSERT_EQ(nodes().size(), 2);

    // The device's names into the tree and the table.
    d->queryChName(true);
    const QStringList fromDevice{QStringLiteral("0:Gate"), QStringLiteral("1:Yard")};
    ASSERT_TRUE(clienttest::waitFor([&] { return rows() == fromDevice; }, 30000)) << rows().join(' ').toStdString();
    EXPECT_EQ(nodeNames(), (QStringList{QStringLiteral("Gate"), QStringLiteral("Yard")}));

    // A client name onto the device; the other channel keeps its name there.
    nodes().at(0)->m_name = QStringLiteral("Front door");
    d->queryChName(false);
    ASSERT_TRUE(clienttest::waitFor([&] { return dev.http_osd_names()["IP_CH1"] == "Front door"; }, 30000));
    EXPECT_EQ(dev.http_osd_names()["IP_CH2"], "Yard");
    EXPECT_TRUE(clienttest::waitFor([&] { return httpPosts(dev, "/API/ChannelConfig/OSD/Set") == 1u; }));
    ASSERT_TRUE(clienttest::waitFor([&] { return DebugLines::count(QStringLiteral("Set_OSD_ChnName:")) == 1; }));
    // Nothing to write when the device has every name already.
    const int compared = DebugLines::count(QStringLiteral("SetChnNameInfo"));
    d->queryChName(false);
    ASSERT_TRUE(clienttest::waitFor([&] { return DebugLines::count(QStringLiteral("SetChnNameInfo")) > compared; }, 30000));
    EXPECT_EQ(httpPosts(dev, "/API/ChannelConfig/OSD/Set"), 1u);
    // The identity request of the login and the names: over the device's
    // scheme, the session only over plain HTTP, each challenge answered
    // once with the account.
    ASSERT_TRUE(clienttest::waitFor([&] { return httpPosts(dev, "/API/SystemInfo/Base/Get") >= 1u; }, 30000));
    for (const char* path : {"/API/SystemInfo/Base/Get", "/API/ChannelConfig/OSD/Get", "/API/ChannelConfig/OSD/Set"}) {
        SCOPED_TRACE(path);
        size_t challenges = 0, answered = 0;
        for (const auto& rec : dev.http_requests()) {
            if (rec.target.compare(0, std::strlen(path), path) != 0)
                continue;
            EXPECT_EQ(rec.tls, https);
            EXPECT_EQ(rec.cookie.empty(), https);
            EXPECT_EQ(rec.csrf_token.empty(), https);
            if (rec.status == 401) {
                ++challenges;
                continue;
            }
            ++answered;
            EXPECT_EQ(rec.status, 200);
            EXPECT_EQ(https ? rec.authorized : rec.session, true);
        }
        EXPECT_GE(answered, 1u);
        EXPECT_LE(challenges, answered); // never asked twice for one post
    }

    // Answers without usable names keep the last good ones, in the tree and
    // in the table.
    r.dbs->flush();
    const QStringList kept = rows();
    ASSERT_EQ(kept, fromDevice);
    struct Bad {
        const char* name;
        int status;
        const char* body;
    } bad[] = {
        {"an empty body", 200, ""},
        {"no JSON", 200, "{\"result\":\"success\",\"data\":{\"channel_info\":"},
        {"a failure", 500, "{\"result\":\"failed\"}"},
        {"no channel information", 200, "{\"result\":\"success\",\"data\":{}}"},
        {"names empty or not texts", 200,
         "{\"result\":\"success\",\"data\":{\"channel_info\":{\"IP_CH1\":{\"name\":{\"text\":\"\"}},"
         "\"IP_CH2\":{\"name\":{\"text\":7}}}}}"},
        {"channels without a name object", 200,
         "{\"result\":\"success\",\"data\":{\"channel_info\":{\"IP_CH1\":{\"name\":\"Gate\"},\"IP_CH2\":{}}}}"},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.name);
        zt_devsim::HttpScriptedAnswer a;
        a.status = b.status;
        a.body = b.body;
        dev.set_http_answer("/API/ChannelConfig/OSD/Get", a);
        const int before = DebugLines::count(QStringLiteral("analyzeChnNameInfo"));
        d->queryChName(true);
        ASSERT_TRUE(clienttest::waitFor([&] { return DebugLines::count(QStringLiteral("analyzeChnNameInfo")) > before; }, 30000));
        EXPECT_EQ(nodeNames(), (QStringList{QStringLiteral("Front door"), QStringLiteral("Yard")}));
        r.dbs->flush();
        EXPECT_EQ(rows(), kept);
    }
}

} // namespace

TEST(DeviceRoad, OnScreenChannelNamesOverTheHttpApi)
{
    // Over plain HTTP the session of the login travels with each request;
    // over HTTPS the client sends no session and the device asks for the
    // account by Digest.
    for (const bool https : {false, true}) {
        SCOPED_TRACE(https ? "HTTPS" : "HTTP");
        namesOverTheHttpApi(https);
        if (HasFatalFailure())
            return;
    }
}

// The web connection data each kind of device leaves on the device object,
// which the web window opens by: a recorder on its own protocol has no web
// API (kind 2, the built-in client); a device over its HTTP API gives its
// address, port, session cookie and token, over HTTPS (kind 1) or plain
// HTTP (kind 0, a device without HTTPS).
TEST(DeviceRoad, EachDeviceKindLeavesItsWebConnectionData)
{
    const struct {
        const char* profile;
        bool tls;
        int httpCheck;
        int kind;
    } cases[] = {{"nvr", true, 0, 2}, {"http", true, 1, 1}, {"http", false, 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.profile) + (c.tls ? " tls" : " plain"));
        FleetOptions o;
        o.count = 1;
        o.profiles = {c.profile};
        const bool tls = c.tls;
        o.tweak = [tls](size_t, zt_devsim::Profile& p) { p.http_tls = tls; };
        Road r(o, c.kind == 2 ? 8 : 2, c.httpCheck);
        ASSERT_TRUE(r.ok);
        ASSERT_TRUE(r.waitStatus(0, 1));
        const DeviceIteminfo* d = r.device(0);
        EXPECT_EQ(d->m_IsHttps, c.kind);
        if (c.kind == 2) {
            EXPECT_TRUE(d->m_Cookie.isEmpty());
            continue;
        }
        EXPECT_EQ(d->m_HttpIp, QStringLiteral("127.0.0.1"));
        EXPECT_EQ(d->m_HttpPort, int(r.fleet->port(0)));
        EXPECT_TRUE(d->m_Cookie.startsWith(QStringLiteral("session="))) << d->m_Cookie.size();
        EXPECT_GT(d->m_Cookie.size(), 8);
        EXPECT_FALSE(d->m_Httptoken.isEmpty());
    }
}

TEST(DeviceRoad, P2PRelayAndLanModesChangeNoTreeState)
{
    struct Case {
        const char* mode; // what the P2P server reports for the tunnel
        int status;
        int relay;        // m_RelayMode afterwards
    } cases[] = {
        {"p2p", 13, 0},
        {"relay", 14, 1},
        {"lan", 18, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        FleetOptions o;
        o.count = 1;
        Road r(o, 8);
        ASSERT_TRUE(r.ok);
        ASSERT_TRUE(r.waitStatus(0, 1));
        DeviceIteminfo* d = r.device(0);
        const QString id = QStringLiteral("ZTV1234567890");
        zt_fake::RelayServer server(id, r.fleet->port(0), QString::fromLatin1(c.mode));
        ASSERT_TRUE(server.listening());

        // Logged in again by its P2P id, through the server's tunnel.
        d->logout();
        d->m_P2PID = id;
        d->m_LoginType = int(DeviceIteminfo::s_devtype.indexOf(QStringLiteral("zt")));
        QList<int> announced;
        QObject::connect(d, &DeviceIteminfo::sendConnectStatus, d, [&](int status, bool, int) { announced << status; });
        // Offline alarms begun (a success ends one; nothing here begins one).
        auto offlineBegun = [&] {
            const QStringList a = r.alarms(0, 17);
            return std::count_if(a.begin(), a.end(), [](const QString& x) { return x.endsWith(QLatin1String(" 1")); });
        };
        const auto offlineAlarms = offlineBegun();
        const size_t logins = r.logins(0);
        d->login(false, false, QString());
        ASSERT_TRUE(r.waitStatus(0, c.status)) << d->m_LoginStatus;
        EXPECT_GT(r.logins(0), logins);
        // The mode follows the login's success and leaves its state as it was.
        ASSERT_GE(announced.size(), 2);
        EXPECT_EQ(announced.last(), c.status);
        EXPECT_EQ(announced.at(announced.size() - 2), 1);
        EXPECT_TRUE(d->isOnlineDev());
        EXPECT_EQ(d->m_RelayMode, c.relay);
        // The channels come online by the device's channel status and stay so.
        EXPECT_TRUE(clienttest::waitFor([&] { return r.online(0) == all(8, true); }, 30000)) << r.online(0).size();
        clienttest::waitFor([] { return false; }, 1000);
        EXPECT_EQ(r.online(0), all(8, true));
        EXPECT_EQ(d->m_LinkState, 0);
        EXPECT_FALSE(d->m_OfflineReported);
        EXPECT_TRUE(d->m_OnlineReported);
        EXPECT_EQ(offlineBegun(), offlineAlarms);
        ztGroupData* g = Model_ServiceLocator::getGroupModel()->getGroupByGrpID(d->m_GroupID);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->m_nOffline, 0);
        EXPECT_EQ(d->m_LoginStatus, c.status);
        d->logout();
    }
}

namespace {

// Takes the facade's session and parameter events.
class EventSink : public QObject
{
public:
    struct Got {
        int type, first, second;
        QByteArray text;
    };
    QList<Got> got;
    void customEvent(QEvent* e) override
    {
        if (auto* d = dynamic_cast<QDevDataEvent*>(e))
            got << Got{int(e->type()), d->GetFirst(), d->GetSecond(), QByteArray(d->GetData() ? d->GetData() : "")};
    }
    bool has(int type, const std::function<bool(const Got&)>& ok = nullptr) const
    {
        for (const Got& g : got)
            if (g.type == type && (!ok || ok(g)))
                return true;
        return false;
    }
};

// A settings page standing in for the parameter pages still to come: it
// answers with what it can read of the device the bridge pointed it at.
struct ChannelCountPage : CParamBase {
    std::string QueryAll(bool defaults) override
    {
        Json::Value v(Json::objectValue);
        v["channels"] = m_pDevice ? m_pDevice->get_channel_number() : -1;
        v["defaults"] = defaults;
        return ztbackend::json_text(v);
    }
};

double pcmRms(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray b = f.readAll();
    const int n = b.size() / 2;
    double sum = 0;
    for (int i = 0; i < n; ++i) {
        int16_t s;
        std::memcpy(&s, b.constData() + 2 * i, 2);
        sum += double(s) * s;
    }
    return n ? std::sqrt(sum / n) : 0;
}

} // namespace

// A demo recorder through the device object's facade: talk with the null
// microphone (its audio reaches the device, the device's tone is played),
// a PTZ move and stop, the device's own snapshot, and a settings query
// through the request worker and the one page registry.
TEST(DeviceRoad, TalkPtzSnapshotAndAParameterQuery)
{
    const QString dir = QDir::tempPath() + QStringLiteral("/zt_road_talk_%1").arg(QCoreApplication::applicationPid());
    QDir().mkpath(dir);
    const QString played = dir + QStringLiteral("/played.s16");
    qputenv("ZT_AUDIO_DEVICE", "null");
    qputenv("ZT_AUDIO_OUTPUT_FILE", played.toUtf8());
    FleetOptions o;
    o.count = 1;
    Road r(o, 8);
    ASSERT_TRUE(r.ok);
    ASSERT_TRUE(r.waitStatus(0, 1));
    devBase* facade = r.device(0)->facade();
    ASSERT_NE(facade, nullptr);
    zt_devsim::Device& dev = r.fleet->device(0);
    EventSink sink;

    // Talk.
    _Stream_Params_ talk;
    talk.receiver = &sink;
    talk.json = R"({"channel": 0, "talk mode": "full duplex", "enable db": true})";
    void* t = facade->startTalkToDev(talk);
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(clienttest::waitFor([&] {
        for (const auto& s : dev.media_sessions().sessions())
            if (s.audio_received.size() >= 5)
                return true;
        return false;
    }, 20000));
    EXPECT_TRUE(clienttest::waitFor([&] {
        return sink.has(DevEvent_TalkToDevice, [](const EventSink::Got& g) { return g.text.contains("record db"); });
    }, 20000));
    EXPECT_TRUE(clienttest::waitFor([&] { return pcmRms(played) > 1000; }, 20000)) << "the device's tone was not played";
    facade->stopTalk(t);
    qunsetenv("ZT_AUDIO_OUTPUT_FILE");

    // PTZ: a move and its stop reach the device as records of command 1.
    dev.clear_records();
    EXPECT_EQ(facade->ptzOperator(R"({"ptz type": "normal", "channel": 1, "operation": "up", "flag": "start", "speed": 4})"), 0);
    EXPECT_EQ(facade->ptzOperator(R"({"ptz type": "normal", "channel": 1, "operation": "up", "flag": "stop", "speed": 4})"), 0);
    QStringList ptz;
    for (const auto& m : dev.messages())
        if (m.type == 101 && m.payload.size() >= 12) {
            uint32_t w[3];
            std::memcpy(w, m.payload.data(), 12);
            ptz << QStringLiteral("%1:%2,%3,%4").arg(m.sub).arg(w[0]).arg(w[1]).arg(w[2]);
        }
    // The stop's state follows the recorder's PTZ command set.
    const bool newer = r.fleet->profile(0).numbers.at("autoFocus.PTZVersion") != 0;
    EXPECT_EQ(ptz, (QStringList{"1:1,0,4", newer ? "1:1,2,4" : "1:1,1,4"}));

    // The device's own snapshot is a picture ffprobe reads.
    const QString picture = dir + QStringLiteral("/device.jpg");
    const QByteArray snap = QStringLiteral(R"({"channel": 0, "picture name": "%1"})").arg(picture).toUtf8();
    ASSERT_EQ(facade->capturePictureByRemote(snap.constData()), 0);
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                           QStringLiteral("stream=codec_name,width"), QStringLiteral("-of"),
                                           QStringLiteral("csv=p=0"), picture});
    ASSERT_TRUE(probe.waitForFinished(20000));
    EXPECT_TRUE(probe.readAllStandardOutput().startsWith("mjpeg")) << "not a picture ffprobe reads";

    // A remote test: its answer comes back as event 1038 with the reply as JSON.
    _ZTRemote_Test_ test;
    test.type = 302;
    test.json = QStringLiteral(R"({"HostName": "ddns.example", "UserPW": "road-secret"})");
    test.receiver = &sink;
    void* running = facade->remoteTestStart(test);
    ASSERT_NE(running, nullptr);
    EXPECT_TRUE(clienttest::waitFor([&] {
        return sink.has(DevEvent_RemoteTest,
                        [](const EventSink::Got& g) { return QJsonDocument::fromJson(g.text).object().contains("RetVal"); });
    }, 20000));
    facade->remoteTestStop(running);
    bool sent = false;
    for (const auto& m : dev.messages())
        sent = sent || (m.type == 302 && m.payload.size() == 252);
    EXPECT_TRUE(sent);

    // A settings query through the request worker, the dispatch, the bridge
    // and a page of the registry.
    // On a number no real page holds.
    ztbackend::add_param_page(9990, [] { return new ChannelCountPage; });
    facade->queryParam(QStringLiteral(R"({"message": 9990, "type": 1000, "data": ""})"), 7, &sink);
    facade->queryParam(QStringLiteral(R"({"message": 9999, "type": 1000, "data": ""})"), 8, &sink);
    ASSERT_TRUE(clienttest::waitFor([&] {
        return sink.has(DevEvent_QueryParam, [](const EventSink::Got& g) { return g.first == 8; });
    }, 20000));
    for (const EventSink::Got& g : sink.got) {
        if (g.type != DevEvent_QueryParam)
            continue;
        if (g.first == 7) {
            EXPECT_EQ(g.second, 0);
            EXPECT_EQ(QJsonDocument::fromJson(g.text).object(),
                      QJsonDocument::fromJson(R"({"channels": 8, "defaults": false})").object())
                << g.text.constData();
        } else {
            EXPECT_EQ(g.second, -11) << "no page with that id";
        }
    }
    zt_sdk_wrapper_uninit(nullptr);
    QDir(dir).removeRecursively();
}

namespace {

// Stands in for the playback and download pages: every session event the
// facade posts, in order (a null text is a search's end).
class RecordPageStandIn : public QObject
{
public:
    struct Event {
        int type;
        bool end;
        QJsonObject json;
    };
    QList<Event> events;
    void customEvent(QEvent* e) override
    {
        auto* d = dynamic_cast<QDevDataEvent*>(e);
        if (!d)
            return;
        Event ev{int(e->type()), d->GetData() == nullptr, {}};
        if (d->GetData())
            ev.json = QJsonDocument::fromJson(QByteArray(d->GetData())).object();
        events << ev;
    }
    QList<Event> of(int type) const
    {
        QList<Event> out;
        for (const Event& e : events)
            if (e.type == type)
                out << e;
        return out;
    }
    bool ended(int type) const
    {
        for (const Event& e : events)
            if (e.type == type && e.end)
                return true;
        return false;
    }
    int indexOf(int type, const QString& status) const
    {
        for (int i = 0; i < events.size(); ++i)
            if (events[i].type == type && events[i].json.value(QStringLiteral("status")).toString() == status)
                return i;
        return -1;
    }
};

std::string probeOf(const QString& path, const char* entries)
{
    return zt_test::command_output("ffprobe -v error -select_streams v:0 -show_entries " + std::string(entries) +
                                   " -of csv=p=0 '" + path.toStdString() + "' 2>/dev/null");
}

} // namespace

// A recorder with recordings of two days: a month search finds the days, a
// day search lists the files with their indexes, one is downloaded by its
// index and read by ffprobe, another plays remotely to its end.
TEST(DeviceRoad, RecordingsSearchedDownloadedAndPlayed)
{
    FleetOptions o;
    o.count = 1;
    o.media = zt_devsim::MediaKind::H264;
    Road r(o, 4);
    ASSERT_TRUE(r.ok);
    ASSERT_TRUE(r.waitStatus(0, 1));
    const uint64_t day5 = 1772704800ull * 1000000ull; // 2026-03-05 10:00:00 UTC
    r.fleet->device(0).recordings().make_segments(
        1, {{day5, 100, 1}, {day5 + 7200ull * 1000000ull, 150, 2}, {day5 + 86400ull * 1000000ull, 50, 1}});
    const auto files = r.fleet->device(0).recordings().files(1);
    ASSERT_EQ(files.size(), 3u);
    devBase* facade = r.device(0)->facade();
    ASSERT_NE(facade, nullptr);
    RecordPageStandIn page;

    _Record_Params_ month;
    month.receiver = &page;
    const QByteArray monthJson = R"({"time": "2026-03", "channel": "1"})";
    month.json = monthJson.constData();
    void* m = facade->searchRecordByMonth(month);
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(clienttest::waitFor([&] { return page.ended(DevEvent_RecordByMonth); }, 30000));
    QList<int> days;
    for (const auto& e : page.of(DevEvent_RecordByMonth))
        if (!e.end)
            days << e.json.value(QStringLiteral("day")).toInt();
    EXPECT_EQ(days, (QList<int>{5, 6}));
    facade->stopRecordSearch(m);

    _Record_Params_ day;
    day.receiver = &page;
    const QByteArray dayJson = R"({"channel": 1, "begin time": "2026-03-05 00:00:00", "end time": "2026-03-05 23:59:59"})";
    day.json = dayJson.constData();
    void* d = facade->searchRecordByDay(day);
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(clienttest::waitFor([&] { return page.ended(DevEvent_RecordByDay); }, 30000));
    QList<QJsonObject> listed;
    for (const auto& e : page.of(DevEvent_RecordByDay))
        if (!e.end)
            listed << e.json;
    ASSERT_EQ(listed.size(), 2);
    EXPECT_EQ(listed[1].value(QStringLiteral("type")).toInt(), 2);
    facade->stopRecordSearch(d);

    // The second file, downloaded by its index.
    QDir().mkpath(clienttest::outputDir());
    const QString target = clienttest::outputDir() + QStringLiteral("/road_download.mp4");
    QFile::remove(target);
    const QByteArray dl = QStringLiteral(R"({"channel": 1, "index": %1, "file name": "%2"})")
                              .arg(qint64(listed[1].value(QStringLiteral("index")).toDouble()))
                              .arg(target)
                              .toUtf8();
    _Stream_Params_ sp;
    sp.receiver = &page;
    sp.json = dl.constData();
    void* h = facade->startDownloadByFile(sp);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(clienttest::waitFor([&] { return page.indexOf(DevEvent_DownloadByFile, "download close") >= 0; }, 60000));
    EXPECT_LT(page.indexOf(DevEvent_DownloadByFile, "download ok"), page.indexOf(DevEvent_DownloadByFile, "download close"));
    facade->stopDownload(h);
    EXPECT_EQ(probeOf(target, "stream=codec_name"), "h264\n");
    const double duration = std::atof(probeOf(target, "format=duration").c_str());
    EXPECT_NEAR(duration, double(files[1].end_us - files[1].begin_us) / 1e6, 0.2);

    // The first file plays to its end in a window of its own; the window
    // shows the simulator's pattern (read back from the screen).
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy)
        GTEST_SKIP() << "the playback part needs an X display (xvfb-run -a)";
    zt_test::pin_gl_drivers();
    const Window window = zt_test::open_test_window(dpy, 640, 360);
    _Stream_Params_ pp;
    pp.receiver = &page;
    pp.view = reinterpret_cast<void*>(uintptr_t(window));
    const QByteArray play = R"({"channel": 1, "begin time": "2026-03-05 10:00:00", "end time": "2026-03-05 10:00:03"})";
    pp.json = play.constData();
    void* p = facade->startRemotePlay(pp);
    ASSERT_NE(p, nullptr);
    std::string seen;
    EXPECT_TRUE(zt_test::test_pattern_shown(dpy, window, seen)) << seen;
    std::vector<uint32_t> px;
    int pw = 0, ph = 0;
    if (zt_test::read_child(dpy, window, px, pw, ph)) {
        QImage shot(pw, ph, QImage::Format_RGB32);
        for (int y = 0; y < ph; ++y)
            for (int x = 0; x < pw; ++x)
                shot.setPixel(x, y, px[size_t(y) * size_t(pw) + size_t(x)]);
        shot.save(clienttest::outputDir() + QStringLiteral("/road_remote_playback.png"));
    }
    EXPECT_TRUE(clienttest::waitFor([&] { return page.indexOf(DevEvent_RemotePlayback, "file play end") >= 0; }, 60000))
        << [&] {
               std::string s;
               for (const auto& e : page.of(DevEvent_RemotePlayback))
                   s += " " + e.json.value(QStringLiteral("status")).toString().toStdString();
               return s;
           }();
    const int success = page.indexOf(DevEvent_RemotePlayback, "open stream success");
    const int arrived = page.indexOf(DevEvent_RemotePlayback, "network frame arrieved");
    const int end = page.indexOf(DevEvent_RemotePlayback, "file play end");
    EXPECT_GE(success, 0);
    EXPECT_LT(success, arrived);
    EXPECT_LT(arrived, end);
    for (const auto& e : page.of(DevEvent_RemotePlayback))
        EXPECT_EQ(e.json.value(QStringLiteral("channel")).toInt(), 1);
    facade->stopRemotePlay(p);
    XDestroyWindow(dpy, window);
    XCloseDisplay(dpy);
}
