// Channel rights on a real keyed "base" (checked with the sqlcipher tool)
// and the questions of the current user's rights object.
#include "inprocess_test.h"

#include "deviceiteminfo.h"
#include "fake_devices.h"
#include "model_servicelocator.h"
#include "databasework.h"
#include "ztaccounttablemodel.h"
#include "ztchanneldata.h"
#include "ztchannelrighttable.h"
#include "ztcuruserright.h"
#include "ztpasswordhash.h"
#include "ztuser.h"
#include "ztusertable.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QStringList>

#include <functional>
#include <memory>

using zt_fake::ClientDatabases;
using zt_fake::DeviceSpec;
using zt_fake::FakeDevices;
using zt_fake::RemoteRightsReply;

namespace {

// Collects the warnings written while it lives.
class WarningSpy
{
public:
    // The handler applies to the whole process and the lines are shared, so only one spy may live
    // at a time: a second one would clear what the first has collected. The destructor puts the
    // previous handler back.
    WarningSpy() { s_lines.clear(); m_old = qInstallMessageHandler(&WarningSpy::handler); }
    ~WarningSpy() { qInstallMessageHandler(m_old); }
    // Counts lines, not occurrences: a line that holds the text twice counts once.
    int count(const QString& text) const
    {
        int n = 0;
        for (const QString& l : s_lines)
            if (l.contains(text))
                ++n;
        return n;
    }

private:
    // Messages of other types are dropped and none are passed on to the previous handler, so the
    // test output lacks them while a spy lives.
    static void handler(QtMsgType type, const QMessageLogContext&, const QString& msg)
    {
        if (type == QtWarningMsg)
            s_lines << msg;
    }
    // Static because qInstallMessageHandler() takes a plain function, which has no object to store
    // the lines in.
    static QStringList s_lines;
    QtMessageHandler m_old = nullptr;
};
QStringList WarningSpy::s_lines;

// Accounts and rights rows lie in the databases, while the logged-in user and the rights object
// are shared through Model_ServiceLocator. A test therefore writes the accounts, calls become()
// and then asks getCurUserRight(). Members are destroyed in reverse order, so the fake devices go
// before the databases.
class RightsTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(db.ok()); }

    // Type 0 is the super user, and the tests use 1 for a sub user. addUser() fills in the ID,
    // which the tests need to find the account's rights rows.
    qint64 addAccount(const QString& name, int type)
    {
        ZTUser u;
        u.Name = name;
        u.Type = quint8(type);
        u.Password = ZTPasswordHash::make(name + QStringLiteral("-password"));
        EXPECT_TRUE(ZTUserTable().addUser(&u));
        return u.ID;
    }
    // Logs in without a password check. The account is read from the table at this moment, so a
    // change made to TUser with the sqlcipher tool counts only after another become().
    void become(const QString& name)
    {
        std::unique_ptr<ZTUser> u(ZTUserTable().getUser(name));
        ASSERT_TRUE(u);
        Model_ServiceLocator::setCurUser(u.get());
        Model_ServiceLocator::getUsers()->Init();
    }
    // As a database job that adds channels does it: inside its transaction.
    void addChannelsInJob(QList<ztChannelData*> channels)
    {
        // The lambda refers to the parameter, so it relies on the job having run when
        // sendSqlexec() returns. Passing d makes the inserts part of the transaction opened here
        // instead of a job of their own.
        DataBaseWrap::getSqlDB("base")->sendSqlexec([&](ztDataBase* d) {
            ASSERT_TRUE(ztDataBase::beginTransaction(d));
            ZTChannelRightTable().InsertForAddChannels(channels, d);
            EXPECT_TRUE(ztDataBase::commitTransaction(d)) << "a failed insert does not fail the caller's job";
        });
    }
    // Returns one text per row, with the eight rights joined as digits in the order of the query:
    // "5|12|11111101" means that user 5 has everything on channel 12 except RemoteRecord, the
    // seventh digit. It does not flush, so after a queued write the caller must call
    // ClientDatabases::flush() first.
    QStringList rows(const QString& where = QString())
    {
        int rc = -1;
        const QString out = db.sqlcipher(QStringLiteral("SELECT UserID, GroupChannelID, LiveView || PTZControl || Capture || "
                                                        "Record || Playback || DownloadRecord || RemoteRecord || "
                                                        "LocalPlayBack FROM TChannelRight %1 ORDER BY rowid;")
                                             .arg(where),
                                         &rc);
        EXPECT_EQ(rc, 0) << out.toStdString();
        // Splitting an empty text would give one empty string, and a table without rows would then
        // look like one row.
        return out.trimmed().isEmpty() ? QStringList() : out.trimmed().split('\n');
    }
    // Counts the test's own channels that have an entry in the rights object; without such an
    // object the answer is 0.
    int rightsEntries()
    {
        // The entries arrive on the main thread.
        QCoreApplication::processEvents();
        ZTCurUserRight* r = Model_ServiceLocator::getCurUserRight();
        int n = 0;
        for (ztChannelData* c : channels)
            if (r && r->searchChannleRight(c))
                ++n;
        return n;
    }

    ClientDatabases db{clienttest::appDir()};
    FakeDevices devices;
    QList<ztChannelData*> channels;
};

} // namespace

TEST_F(RightsTest, NewChannelsGetRowsForEveryAccountWhoeverIsLoggedIn)
{
    const qint64 admin = addAccount("admin", 0);
    const qint64 a = addAccount("alice", 1);
    const qint64 b = addAccount("bob", 1);
    DeviceIteminfo* dev = devices.addDevice(DeviceSpec());
    struct Case {
        const char* who;
        quint64 firstChannel;
    };
    // The two rounds use separate channel ranges, 100 to 103 and 200 to 203, so the WHERE clause
    // below sees only the rows of its own round.
    for (const Case& c : {Case{"admin", 100}, Case{"alice", 200}}) {
        SCOPED_TRACE(c.who);
        become(c.who);
        channels.clear();
        for (int n = 0; n < 4; ++n)
            channels << devices.addChannel(c.firstChannel + n, dev, n);
        addChannelsInJob(channels);
        const QStringList got = rows(QStringLiteral("WHERE GroupChannelID >= %1 AND GroupChannelID < %2")
                                         .arg(c.firstChannel)
                                         .arg(c.firstChannel + 4));
        // Three accounts times four channels make 12 rows, whichever of them is logged in.
        ASSERT_EQ(got.size(), 12) << got.join(' ').toStdString();
        for (qint64 user : {admin, a, b})
            for (int n = 0; n < 4; ++n)
                EXPECT_TRUE(got.contains(QStringLiteral("%1|%2|11111111").arg(user).arg(c.firstChannel + n)))
                    << user << " " << n;
        EXPECT_EQ(rightsEntries(), 4) << "the logged-in user can use the new channels at once";
    }
    // Bob was not logged in when alice's device came: he may use it all the same.
    become("bob");
    ZTCurUserRight* r = Model_ServiceLocator::getCurUserRight();
    ASSERT_TRUE(r);
    // channels still holds 200 to 203 from the last round, the ones added while alice was logged
    // in.
    for (int n = 0; n < 4; ++n) {
        EXPECT_TRUE(r->isPermissionChannelCapture(channels[n])) << n;
        EXPECT_TRUE(r->isPermissionChannelLiveview(channels[n])) << n;
    }
}

TEST_F(RightsTest, AFailingInsertIsLoggedOnceTheOthersStillRun)
{
    addAccount("admin", 0);
    become("admin");
    DeviceIteminfo* dev = devices.addDevice(DeviceSpec());
    for (int n = 0; n < 3; ++n)
        channels << devices.addChannel(300 + n, dev, n);
    int rc = -1;
    // ABORT undoes only the statement that failed and leaves the transaction open. Channels 300
    // and 302 therefore keep their rows, two in all, and the job can still commit.
    db.sqlcipher("CREATE TRIGGER refuse BEFORE INSERT ON TChannelRight WHEN NEW.GroupChannelID = 301 "
                 "BEGIN SELECT RAISE(ABORT, 'refused'); END;",
                 &rc);
    ASSERT_EQ(rc, 0);
    // Made after the trigger, so that it counts only warnings from the job that adds the channels.
    WarningSpy spy;
    addChannelsInJob(channels);
    EXPECT_EQ(spy.count("A channel right could not be saved:"), 1);
    EXPECT_EQ(rows().size(), 2);
    EXPECT_EQ(rows("WHERE GroupChannelID = 302").size(), 1) << "the third row is still inserted";
    QCoreApplication::processEvents();
    ZTCurUserRight* r = Model_ServiceLocator::getCurUserRight();
    // The table and the rights object differ here: channel 302 has a row but no entry, because the
    // failure at 301 came before it.
    EXPECT_TRUE(r->searchChannleRight(channels[0]));
    EXPECT_FALSE(r->searchChannleRight(channels[2])) << "after the first failure nothing reaches the rights object";
}

TEST_F(RightsTest, StoreOperationsOnTheirRows)
{
    const qint64 a = addAccount("alice", 1);
    ZTChannelRightTable table;
    // Queued insert of a map, one transaction.
    ZTChannelRightMap map;
    for (quint64 ch : {11, 12}) {
        auto* r = new ZTChannelRight;
        r->initDefaultRight(a, ch);
        map.insert(ch, r);
    }
    // Shows up as the 0 in the seventh digit of channel 12's row.
    map[12]->RemoteRecord = false;
    table.InsertChannelRights(map);
    // The objects go before the queue is drained, so the queued insert must not depend on them.
    qDeleteAll(map);
    map.clear();
    ClientDatabases::flush();
    EXPECT_EQ(rows(), QStringList({QString("%1|11|11111111").arg(a), QString("%1|12|11111101").arg(a)}));

    // Updates change existing rows only, with no error for a missing pair.
    auto* upd = new ZTChannelRight;
    upd->initDefaultRight(a, 11);
    upd->LiveView = false;
    auto* missing = new ZTChannelRight;
    missing->initDefaultRight(a, 99);
    map.insert(11, upd);
    map.insert(99, missing);
    {
        // The flush stays inside this scope, so that a warning from the queued update would still
        // reach the spy.
        WarningSpy spy;
        table.setChannelRights(map);
        upd->LiveView = true; // values are taken at the call
        ClientDatabases::flush();
        EXPECT_EQ(spy.count("A channel right could not be saved:"), 0);
    }
    qDeleteAll(map);
    // The first digit is 0 although LiveView was set back to true before the flush, and channel 99
    // has not gained a row.
    EXPECT_EQ(rows(), QStringList({QString("%1|11|01111111").arg(a), QString("%1|12|11111101").arg(a)}));

    // Reading back: any value but 0 is granted; no rows, no entries.
    int rc = -1;
    // The 2 stands for a value that is neither 0 nor 1 and has to read as granted. RemoteRecord is
    // left at 0 from the insert.
    db.sqlcipher(QString("UPDATE TChannelRight SET Capture = 2, Record = 0 WHERE GroupChannelID = 12;"), &rc);
    ASSERT_EQ(rc, 0);
    std::unique_ptr<ZTUser> alice(ZTUserTable().getUser("alice"));
    // The entries of the returned map belong to the caller, who deletes them.
    ZTChannelRightMap back = table.getChannelRights(alice.get());
    ASSERT_EQ(back.size(), 2);
    EXPECT_FALSE(back[11]->LiveView);
    EXPECT_TRUE(back[12]->Capture);
    EXPECT_FALSE(back[12]->Record);
    EXPECT_FALSE(back[12]->RemoteRecord);
    qDeleteAll(back);
    ZTUser nobody;
    // An ID without rows and a null user both give an empty map, so a caller need not tell them
    // apart.
    nobody.ID = 4242;
    EXPECT_TRUE(table.getChannelRights(&nobody).isEmpty());
    EXPECT_TRUE(table.getChannelRights(nullptr).isEmpty());

    // Channels added without a connection: a queued job of its own.
    channels << devices.addChannel(500, devices.addDevice(DeviceSpec()), 0);
    // With a null connection the insert is only queued, hence the flush before the count. Alice is
    // the only account, so one channel makes one row.
    table.InsertForAddChannels(channels, nullptr);
    ClientDatabases::flush();
    EXPECT_EQ(rows("WHERE GroupChannelID = 500").size(), 1);

    // No flush follows, so the rows must be gone by the time the call returns. They were all
    // alice's, which leaves the table empty.
    table.deleteUserRights(a);
    EXPECT_TRUE(rows().isEmpty());
}

// --- the questions ----------------------------------------------------------------

namespace {

// Names the questions so that a table row can hold one as plain data; ask() turns it into the
// call.
enum Question { Live, Ptz, Capture, Record, Playback, Download, Schedule, LocalPlay };

// Each enumerator has its own call on the rights object. The return after the switch is reached
// only with a value outside the enum.
bool ask(ZTCurUserRight* r, Question q, ztChannelData* c)
{
    switch (q) {
    case Live: return r->isPermissionChannelLiveview(c);
    case Ptz: return r->isPermissionChannelPTZCtrl(c);
    case Capture: return r->isPermissionChannelCapture(c);
    case Record: return r->isPermissionChannelRecord(c);
    case Playback: return r->isPermissionChannelPlayback(c);
    case Download: return r->isPermissionChannelDownRecord(c);
    case Schedule: return r->isPermissionChannelLocalRecordSchedule(c);
    case LocalPlay: return r->isPermissionChannelLocalplayBack(c);
    }
    return false;
}

// Starts from a reply whose word 0 is full for all four kinds, which covers channels 32 to 63. The
// change runs last, so a case states only what it takes away or sets differently.
RemoteRightsReply reply(std::function<void(RemoteRightsReply&)> change)
{
    RemoteRightsReply r;
    for (RemoteRightsReply::Kind* k : {&r.preview, &r.playback, &r.backup, &r.ptz})
        k->words = {0xFFFFFFFFu};
    change(r);
    return r;
}

} // namespace

TEST_F(RightsTest, EveryChannelQuestionAsOneTable)
{
    const qint64 sub = addAccount("guard", 1);
    addAccount("admin", 0);
    // The sub user's rows: channel 1 (number 0) all but PTZ and the
    // schedule; channel 2 (number 40) everything; channel 3 has no row.
    int rc = -1;
    // The flags follow the two IDs in the order that rows() lists. The 0 in second place refuses
    // PTZ, and the one in seventh place, RemoteRecord, is what the Schedule question reads.
    db.sqlcipher(QString("INSERT INTO TChannelRight VALUES (%1, 1, 1, 0, 1, 1, 1, 1, 0, 1);"
                         "INSERT INTO TChannelRight VALUES (%1, 2, 1, 1, 1, 1, 1, 1, 1, 1);")
                     .arg(sub),
                 &rc);
    ASSERT_EQ(rc, 0);

    // The two channel numbers serve different checks: channelId finds the account's rights row,
    // while number picks the bit in the device's reply.
    struct Row {
        const char* what;
        const char* user;
        int loginMode;
        DeviceSpec device;
        qint64 number; // channel number on the device
        quint64 channelId;
        Question q;
        bool expected;
    };
    // As the case names tell, vendor 0 with https 0 is an HTTP-API device, with 1 an HTTPS device
    // and with 2 the private protocol; vendor 3 is ONVIF.
    auto dev = [](int vendor, int https, bool confirms, RemoteRightsReply r) {
        DeviceSpec d;
        d.vendor = vendor;
        d.isHttps = https;
        d.confirmsRights = confirms;
        d.loginReply = r.json();
        return d;
    };
    const RemoteRightsReply all = reply([](RemoteRightsReply&) {});
    const RemoteRightsReply noPreview = reply([](RemoteRightsReply& r) { r.preview.allowed = false; });
    // Channels 0 to 31 are tested in mask, so 0x80000000 sets channel 31 alone. The words are
    // emptied to leave no other grant.
    const RemoteRightsReply ch31Only = reply([](RemoteRightsReply& r) {
        r.playback.mask = 0x80000000u;
        r.playback.words = {};
    });
    // From channel 32 on, the words count: 40 - 32 = 8, which is bit 8 of word 0. With mask at 0,
    // channel 8 stays refused, so the two ranges cannot be mixed up unnoticed.
    const RemoteRightsReply ch40Only = reply([](RemoteRightsReply& r) {
        r.playback.mask = 0;
        r.playback.words = {1u << 8};
    });
    const RemoteRightsReply noBackup = reply([](RemoteRightsReply& r) { r.backup.mask = 0; r.backup.words = {0}; });
    // Ten words, of which only the last two are set. Channel 32 * 9 = 288 falls into word (288 -
    // 32) / 32 = 8, the first beyond the eight that are read, so its set bit must not grant
    // anything.
    const RemoteRightsReply overlong = reply([](RemoteRightsReply& r) {
        r.preview.words = {0, 0, 0, 0, 0, 0, 0, 0, 0xFFFFFFFFu, 0xFFFFFFFFu};
    });
    // An answer needs both the account's part and the device's part, and some cases skip one of
    // them. The super user and device-login mode pass the account's part, so channel 3 works there
    // without a row. HTTP-API and ONVIF devices pass the device's part, as do snapshots and local
    // recording. For the sub user on channel 40, the row of channel 2 grants playback and bit 8 is
    // set, so the answer is true.
    const Row rows[] = {
        // Super user, account mode.
        {"super, HTTP-API device", "admin", 0, dev(0, 0, false, noPreview), 0, 3, Live, true},
        {"super, HTTPS device", "admin", 0, dev(0, 1, false, noPreview), 0, 3, Ptz, true},
        {"super, private protocol, no preview right", "admin", 0, dev(0, 2, false, noPreview), 0, 3, Live, false},
        {"super, same device: snapshots", "admin", 0, dev(0, 2, false, noPreview), 0, 3, Capture, true},
        {"super, same device: local record", "admin", 0, dev(0, 2, false, noPreview), 0, 3, Record, true},
        {"super, ONVIF device", "admin", 0, dev(3, 2, false, noPreview), 0, 3, Live, true},
        // Sub user rows.
        {"sub, row grants live view", "guard", 0, dev(0, 0, false, all), 0, 1, Live, true},
        {"sub, row refuses PTZ", "guard", 0, dev(0, 0, false, all), 0, 1, Ptz, false},
        {"sub, manual record allowed", "guard", 0, dev(0, 0, false, all), 0, 1, Record, true},
        {"sub, schedule refused", "guard", 0, dev(0, 0, false, all), 0, 1, Schedule, false},
        {"sub, local playback", "guard", 0, dev(0, 0, false, all), 0, 1, LocalPlay, true},
        {"sub, no row: capture denied", "guard", 0, dev(0, 0, false, all), 0, 3, Capture, false},
        {"sub, no row: live denied", "guard", 0, dev(0, 0, false, all), 0, 3, Live, false},
        // Device-login mode skips the user part.
        {"device login, no row: capture", "guard", 1, dev(0, 0, false, all), 0, 3, Capture, true},
        {"device login, no row: live", "guard", 1, dev(0, 2, false, all), 0, 3, Live, true},
        {"device login, device refuses preview", "guard", 1, dev(0, 2, false, noPreview), 0, 3, Live, false},
        // Device masks below and above 32 channels.
        {"channel 31 tests bit 31", "admin", 0, dev(0, 2, false, ch31Only), 31, 3, Playback, true},
        {"channel 30 not set", "admin", 0, dev(0, 2, false, ch31Only), 30, 3, Playback, false},
        {"channel 40 tests bit 8 of word 0", "admin", 0, dev(0, 2, false, ch40Only), 40, 3, Playback, true},
        {"channel 41 not set", "admin", 0, dev(0, 2, false, ch40Only), 41, 3, Playback, false},
        {"channel 8 is not bit 8 of word 0", "admin", 0, dev(0, 2, false, ch40Only), 8, 3, Playback, false},
        {"words beyond eight are ignored", "admin", 0, dev(0, 2, false, overlong), 32 * 9, 3, Live, false},
        {"sub user, channel 40 via its row", "guard", 0, dev(0, 2, false, ch40Only), 40, 2, Playback, true},
        // Devices that confirm rights themselves.
        {"self-confirming: live without masks", "admin", 0, dev(0, 2, true, noPreview), 0, 3, Live, true},
        {"self-confirming: download reads the backup mask", "admin", 0, dev(0, 2, true, noBackup), 0, 3, Download, false},
        {"self-confirming: download allowed by mask", "admin", 0, dev(0, 2, true, all), 0, 3, Download, true},
        {"private protocol: download refused by mask", "admin", 0, dev(0, 2, false, noBackup), 5, 3, Download, false},
        {"HTTP-API device: download", "admin", 0, dev(0, 0, false, noBackup), 5, 3, Download, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // A new set of devices for each case, so that device 77 always carries the reply of the
        // current case.
        FakeDevices world;
        DeviceSpec spec = r.device;
        spec.id = 77;
        DeviceIteminfo* d = world.addDevice(spec);
        ztChannelData* ch = world.addChannel(r.channelId, d, r.number);
        Model_ServiceLocator::zt_nLoginType = 0;
        become(r.user);
        // Set only after become(), so that the account is loaded in account mode in every case and
        // the mode affects the question alone.
        Model_ServiceLocator::zt_nLoginType = r.loginMode;
        if (r.loginMode == 1) {
            // In device-login mode every channel belongs to the login device.
            Model_ServiceLocator::reSetDevLogin();
            DeviceIteminfo* login = Model_ServiceLocator::getDevForDevLogin();
            // The login device gets the same vendor, protocol and reply as the listed one, so the
            // case's expected value applies to it too.
            login->m_FactoryType = VendorType(spec.vendor);
            login->m_IsHttps = spec.isHttps;
            login->m_DevRsp = spec.loginReply;
            // With an id that the device list does not know, the answer has to come from the login
            // device instead of device 77.
            ch->m_deviceId = 999; // not in the device list
        }
        EXPECT_EQ(ask(Model_ServiceLocator::getCurUserRight(), r.q, ch), r.expected);
        // The mode is static and would otherwise carry over into the next case. EXPECT does not
        // leave the loop, so this line runs after a failed answer as well.
        Model_ServiceLocator::zt_nLoginType = 0;
    }
    // A channel without a device object.
    become("admin");
    ztChannelData* orphan = devices.addChannel(5, nullptr, 0);
    // Live view has to ask the device, so it is refused without one. A snapshot depends on the
    // account alone, and the super user may take it.
    EXPECT_FALSE(Model_ServiceLocator::getCurUserRight()->isPermissionChannelLiveview(orphan));
    EXPECT_TRUE(Model_ServiceLocator::getCurUserRight()->isPermissionChannelCapture(orphan));
    EXPECT_FALSE(Model_ServiceLocator::getCurUserRight()->devRemoteRight(7, orphan));
}

TEST_F(RightsTest, FeatureQuestionsReadTheAccountRecord)
{
    addAccount("admin", 0);
    addAccount("guard", 1);
    int rc = -1;
    // Switches off three features of the sub user only. Device and face rights keep what addUser()
    // stored, which is why they are expected to be granted below.
    db.sqlcipher("UPDATE TUser SET LogOP = 0, EmapOP = 0, AIConfigOP = 0 WHERE Name = 'guard';", &rc);
    ASSERT_EQ(rc, 0);
    become("guard");
    ZTCurUserRight* r = Model_ServiceLocator::getCurUserRight();
    EXPECT_FALSE(r->isSuperUser());
    // The update did not touch the rights to add and delete users; they are refused to a sub user
    // all the same.
    EXPECT_FALSE(r->isPermissionAddUser());
    EXPECT_FALSE(r->isPermissionDeleteUser());
    EXPECT_FALSE(r->isPermissionLogOP());
    EXPECT_FALSE(r->isPermissionEmapOP());
    EXPECT_FALSE(r->isPermissionAIConfigOP());
    EXPECT_TRUE(r->isPermissionDevice());
    EXPECT_TRUE(r->isPermissionFaceOP());
    // Device-login mode does not change the feature answers.
    Model_ServiceLocator::zt_nLoginType = 1;
    EXPECT_FALSE(r->isPermissionLogOP());
    // Static state, set back so that the logins below run in account mode again.
    Model_ServiceLocator::zt_nLoginType = 0;

    become("admin");
    r = Model_ServiceLocator::getCurUserRight();
    // The column now refuses, and the second become() loads that value. LogOP must still be
    // granted, so being super user outweighs the account record.
    db.sqlcipher("UPDATE TUser SET LogOP = 0 WHERE Name = 'admin';", &rc);
    become("admin");
    // Fetched again after each login, so that the test does not rely on an object from the
    // previous one.
    r = Model_ServiceLocator::getCurUserRight();
    EXPECT_TRUE(r->isSuperUser());
    EXPECT_TRUE(r->isPermissionAddUser());
    EXPECT_TRUE(r->isPermissionLogOP()) << "the super user may everything";
}
