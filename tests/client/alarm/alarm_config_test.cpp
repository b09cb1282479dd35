// The alarm linkage settings: the store's rows in a real "Alarm" file
// (sqlite3), the linkage page's selection, sub-kind boxes, save, search,
// copy and push subscription, the strategies and the check-box delegate.
#include "inprocess_test.h"

#include "current_user.h"
#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "dialog_base.h"
#include "fake_devices.h"
#include "model_servicelocator.h"
#include "popup_spy.h"
#include "widget_alarmconfig.h"
#include "ztalarmconfig.h"
#include "ztalarmconfigdelege.h"
#include "ztalarmconfigmodelmng.h"
#include "ztalarmconfigstrategy.h"
#include "ztalarmconfigtables.h"
#include "ztchannelalarm.h"
#include "ztchannelalarmconfigtable.h"
#include "ztchannelalarmstrategy.h"
#include "ztchanneldata.h"
#include "ztcopyalarmconfig.h"
#include "ztfacealarmconfigmodel.h"
#include "ztfacealarmdelegate.h"
#include "ztdevparamwrap.h"
#include "ztgroupdata.h"
#include "ztswitchcontrol.h"
#include "zttreemodel.h"
#include "zttreemodelproxy.h"
#include "zttreeview.h"

#include <QCheckBox>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <ostream>
#include <thread>

// Google Test finds this printer by argument-dependent lookup, and QString is a global type. The
// overload must therefore stay in the global namespace: moved into the unnamed one below, it would
// no longer be found and failed comparisons would lose the readable text.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// The order is the one in which the default rows are inserted: the first test reads the table by
// ID and expects 0, 1, 2, 8, 4, 17 for each channel.
constexpr int kTypes[] = {0, 1, 2, 8, 4, 17};

// Looks in the store's in-memory map, not in the file, and stops at the first type without an
// entry. Tests use it to tell that the default rows have reached the map as well as the table.
bool hasDefaults(quint64 channel)
{
    for (int t : kTypes)
        if (!ztChannelAlarm::find(channel, t))
            return false;
    return true;
}

// A row as "capture record popup sound bits" from the file.
QString fileRow(const zt_fake::ClientDatabases& db, quint64 channel, int type)
{
    // Rows come in ID order, one line each, so duplicates of a channel and type show as two lines
    // joined by a newline. Trimming drops the line end after the last row. A row with only record
    // and popup set reads "0 1 1 0 0".
    return db.sqlite3Alarm(QStringLiteral("SELECT TriggerCapture||' '||TriggerRecord||' '||TriggerPopup||' '||"
                                          "TriggerSound||' '||IntelligentBit FROM TChannelAlarmConfig WHERE "
                                          "ChannelID = %1 AND AlarmType = %2 ORDER BY ID;")
                                  .arg(channel)
                                  .arg(type))
        .trimmed();
}

// Gives the in-memory entry in the same five-field form as fileRow, so the same literal can be
// expected of both. A channel and type without an entry give "none", which no stored row can look
// like.
QString memRow(quint64 channel, int type)
{
    const ZTChannelAlarmConfig* r = ztChannelAlarm::find(channel, type);
    if (!r)
        return QStringLiteral("none");
    return QStringLiteral("%1 %2 %3 %4 %5")
        .arg(int(r->TriggerCapture))
        .arg(int(r->TriggerRecord))
        .arg(int(r->TriggerPopup))
        .arg(int(r->TriggerSound))
        .arg(r->IntelligentBit);
}

} // namespace

// ------------------------------------------------------------------------------- the store

class AlarmConfigStore : public ::testing::Test
{
protected:
    // The map of entries is reached through static functions and so outlives the fixture. It is
    // emptied before and after each test, otherwise entries of an earlier test would satisfy
    // lookups in the next one.
    void SetUp() override
    {
        ASSERT_TRUE(db.ok());
        ztChannelAlarm::clearAlarmConfig();
    }
    void TearDown() override { ztChannelAlarm::clearAlarmConfig(); }
    // Writes the default rows as the callers do and waits for them.
    void defaults(const QList<quint64>& ids)
    {
        // The callback writes to this local by reference, so the helper has to wait for it before
        // returning. The fatal assertion leaves just this helper, not the calling test, which is
        // why a test may check hasDefaults afterwards.
        bool done = false;
        ZTChannelAlarmConfigTable::postDefaultRows(ids, [&] { done = true; });
        ASSERT_TRUE(clienttest::waitFor([&] { return done; }));
    }
    // Saves and waits for the end of the store's wait signal. The result is the flag carried by
    // the first dbNotifyMain, and a save that ends without that signal counts as failed.
    bool save(ztChannelAlarm& store)
    {
        // Both spies are set up before the save starts, since a signal emitted during the call
        // itself would otherwise be missed and the wait would run to its time limit.
        QSignalSpy ended(store.table(), &ZTChannelAlarmConfigTable::dbNotifyMain);
        QSignalSpy stop(&store, &ztChannelAlarm::StopWaitreq);
        store.saveAlarmConfig();
        EXPECT_TRUE(clienttest::waitFor([&] { return !stop.isEmpty(); }));
        return !ended.isEmpty() && ended.first().first().toBool();
    }

    // Google Test builds a new fixture object for each test, so this is constructed again before
    // every SetUp, which then checks that it opened.
    zt_fake::ClientDatabases db{clienttest::appDir()};
};

// Follows the default rows from insertion to a reload. The insertion fills table and map, a reload
// rebuilds the map from the table alone, and a save goes back by channel and type rather than by
// row ID.
TEST_F(AlarmConfigStore, NewChannelsGetSixRowsAndTheLoadTakesTheNewestOfDuplicates)
{
    // Two channels with six types give twelve rows. All flags start at 0 except the sound of type
    // 17, so its group reads "0001".
    defaults({7001, 7002});
    EXPECT_EQ(db.sqlite3Alarm("SELECT group_concat(ChannelID||':'||AlarmType||':'||TriggerCapture||TriggerRecord||"
                              "TriggerPopup||TriggerSound||':'||IntelligentBit, ' ') FROM (SELECT * FROM "
                              "TChannelAlarmConfig ORDER BY ID);")
                  .trimmed(),
              "7001:0:0000:0 7001:1:0000:0 7001:2:0000:0 7001:8:0000:0 7001:4:0000:0 7001:17:0001:0 "
              "7002:0:0000:0 7002:1:0000:0 7002:2:0000:0 7002:8:0000:0 7002:4:0000:0 7002:17:0001:0");
    ASSERT_TRUE(hasDefaults(7001) && hasDefaults(7002));
    // The entry made along with the insertion must carry the ID that the table gave its row, not a
    // zero or a provisional number.
    EXPECT_EQ(ztChannelAlarm::find(7001, 0)->ID,
              db.sqlite3Alarm("SELECT ID FROM TChannelAlarmConfig WHERE ChannelID=7001 AND AlarmType=0;").trimmed().toULongLong());

    // A second row of one channel and type, newer: the load keeps it.
    db.sqlite3Alarm("INSERT INTO TChannelAlarmConfig (ChannelID, TriggerRecord, AlarmType) VALUES (7001, 1, 0);");
    // The map still holds the entries from the insertion. Without emptying it, the checks after
    // the load could pass on those old entries.
    ztChannelAlarm::clearAlarmConfig();
    ztChannelAlarm store;
    // The load answers with dbNotifySub, while the save helper listens for dbNotifyMain. The two
    // are not interchangeable when waiting for an end.
    QSignalSpy loaded(store.table(), &ZTChannelAlarmConfigTable::dbNotifySub);
    store.readAlarmConfig();
    ASSERT_TRUE(clienttest::waitFor([&] { return !loaded.isEmpty(); }));
    EXPECT_TRUE(loaded.first().first().toBool());
    EXPECT_EQ(memRow(7001, 0), "0 1 0 0 0");
    // The file now has thirteen rows, yet the map has twelve entries: the key is channel plus
    // type, so the duplicate replaces an entry and adds none.
    EXPECT_EQ(ztChannelAlarm::entries().size(), 12);

    // A save of the entry updates both rows of its key.
    ztChannelAlarm::find(7001, 0)->TriggerPopup = true;
    // Setting a trigger does not mark the entry by itself. Without this mark the save would skip
    // it and the popup digit would stay 0 in the file.
    ztChannelAlarm::find(7001, 0)->Changed = 1;
    zt_fake::PopupSpy popups;
    EXPECT_TRUE(save(store));
    // The older row was "0 0 0 0 0" before. Its record digit turning to 1 as well shows that the
    // whole entry is written to each matching row, not just the field that was altered here.
    EXPECT_EQ(fileRow(db, 7001, 0), "0 1 1 0 0\n0 1 1 0 0");
    EXPECT_TRUE(popups.showedText(720));

    // A load that fails leaves no linkage at all.
    db.sqlite3Alarm("ALTER TABLE TChannelAlarmConfig RENAME TO TKeptAside;");
    // The map is empty when the failing load starts, so the check below shows that the load added
    // no entry. The table is renamed rather than dropped so that its rows can be put back.
    ztChannelAlarm::clearAlarmConfig();
    // The spy still holds the answer of the first load. If it were kept, the wait would end at
    // once and the old success flag would be read.
    loaded.clear();
    store.readAlarmConfig();
    ASSERT_TRUE(clienttest::waitFor([&] { return !loaded.isEmpty(); }));
    EXPECT_FALSE(loaded.first().first().toBool());
    EXPECT_TRUE(ztChannelAlarm::entries().isEmpty());
    db.sqlite3Alarm("ALTER TABLE TKeptAside RENAME TO TChannelAlarmConfig;");
}

// Covers three saves: one with nothing marked, one where the database refuses a row in the middle,
// and a repeat once it accepts. The marks carry the unfinished work from the second to the third.
TEST_F(AlarmConfigStore, SaveWritesOnlyMarkedRowsAndAFailingRowLeavesTheOthersWritten)
{
    defaults({7001, 7002, 7003});
    ztChannelAlarm store;
    zt_fake::PopupSpy popups;
    EXPECT_TRUE(save(store)) << "nothing changed: nothing written, success";
    EXPECT_TRUE(popups.showedText(720));

    // Changed behind the page's back: an unmarked entry does not overwrite it.
    db.sqlite3Alarm("UPDATE TChannelAlarmConfig SET TriggerSound = 1 WHERE ChannelID = 7002 AND AlarmType = 0;");
    // The trigger comes after the direct update of 7002 because it would refuse that update too.
    // ABORT undoes the refused statement alone, which lets the rows of the other channels be
    // stored.
    db.sqlite3Alarm("CREATE TRIGGER refuse BEFORE UPDATE ON TChannelAlarmConfig WHEN NEW.ChannelID = 7002 "
                    "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    // The refused channel is the middle one, so rows on both sides of the failure can be checked.
    // The entries are edited in memory and marked by hand, as the page would do.
    for (quint64 ch : {7001, 7002, 7003}) {
        ZTChannelAlarmConfig* r = ztChannelAlarm::find(ch, 0);
        r->TriggerRecord = true;
        r->Changed = 1;
    }
    // A second type of channel 7003 is marked too, so a later row of a channel that already had
    // one written is covered. 59 is 63 without bit 2 (63 - 4).
    ztChannelAlarm::find(7003, 4)->IntelligentBit = 59;
    ztChannelAlarm::find(7003, 4)->Changed = 1;
    // Drops the success message of the save before, so that 721 is looked for among the messages
    // of this save alone.
    popups.clear();
    EXPECT_FALSE(save(store));
    EXPECT_TRUE(popups.showedText(721));
    EXPECT_EQ(fileRow(db, 7001, 0), "0 1 0 0 0");
    EXPECT_EQ(fileRow(db, 7002, 0), "0 0 0 1 0") << "the refused row keeps the file's value";
    EXPECT_EQ(fileRow(db, 7003, 0), "0 1 0 0 0") << "rows after the failing one are written too";
    EXPECT_EQ(fileRow(db, 7003, 4), "0 0 0 0 59");
    EXPECT_EQ(ztChannelAlarm::find(7001, 0)->Changed, 1) << "the marks stay after a failure";
    EXPECT_EQ(ztChannelAlarm::find(7002, 0)->Changed, 1);

    db.sqlite3Alarm("DROP TRIGGER refuse;");
    popups.clear();
    EXPECT_TRUE(save(store));
    EXPECT_TRUE(popups.showedText(720));
    // The sound that was set directly in the file is gone now: the entry in memory has sound off,
    // and a marked entry overwrites all fields of its row.
    EXPECT_EQ(fileRow(db, 7002, 0), "0 1 0 0 0");
    // Covers all eighteen entries, the marked and the untouched ones. A mark left behind would
    // make the next save write its row again over a newer file value.
    for (ZTChannelAlarmConfig* c : ztChannelAlarm::entries())
        EXPECT_EQ(c->Changed, 0);
}

// Removes the alarm tables from a fresh file, lets the repair create them again and compares the
// two schema dumps. Then it gives default rows to channels that lack them and checks that
// repeating this adds none.
TEST_F(AlarmConfigStore, AnOlderFileGetsTheTablesAsTheTemplateHasThemAndChannelsWithoutRowsTheirsOnce)
{
    // Columns with their types, defaults and keys, and the indexes.
    const QString schema = QStringLiteral(
        "SELECT m.type, m.name, p.name, p.type, p.\"notnull\", p.dflt_value, p.pk FROM sqlite_master m, "
        "pragma_table_xinfo(m.name) p WHERE m.tbl_name IN ('TChannelAlarmConfig', 'TAlarmConfigStrategy', "
        "'TAlarmConfig', 'TChannelAlarmStrategy') AND m.type = 'table' ORDER BY m.name, p.cid; "
        "SELECT m.name, p.name FROM sqlite_master m, pragma_index_info(m.name) p WHERE m.type = 'index' AND "
        "m.tbl_name IN ('TChannelAlarmConfig', 'TAlarmConfig') ORDER BY m.name, p.seqno;");
    // The dump is taken before the tables are dropped, so it describes what the template file
    // holds and serves as the expected value for the repaired file.
    const QString fresh = db.sqlite3Alarm(schema);
    // Two known lines are looked for first. If the query returned nothing, the comparison of the
    // dumps further down would pass with two empty strings.
    ASSERT_TRUE(fresh.contains("table|TAlarmConfig|SoundFilePath|TEXT|1|''|0")) << fresh.toStdString();
    ASSERT_TRUE(fresh.contains("TChannelAlarmConfig_Channel|ChannelID\nTChannelAlarmConfig_Channel|AlarmType")) << fresh.toStdString();
    db.sqlite3Alarm("DROP TABLE TChannelAlarmConfig; DROP TABLE TAlarmConfigStrategy; DROP TABLE TAlarmConfig; "
                    "DROP TABLE TChannelAlarmStrategy;");
    // Proves that the dump is empty once the tables are gone, so that equality after the repair
    // can only come from tables the repair created.
    ASSERT_EQ(db.sqlite3Alarm(schema).trimmed(), "");
    Model_ServiceLocator::repairDB();
    EXPECT_EQ(db.sqlite3Alarm(schema), fresh);

    // One channel already has its rows (one of them linked); the others get theirs.
    defaults({8001});
    db.sqlite3Alarm("UPDATE TChannelAlarmConfig SET TriggerPopup = 1 WHERE ChannelID = 8001 AND AlarmType = 0;");
    // Counts rows per channel in the file, for example "8001x6" for a channel with its six types.
    // Both a missing row and a doubled one change the count.
    auto rows = [&] {
        return db.sqlite3Alarm("SELECT ChannelID||'x'||COUNT(*) FROM TChannelAlarmConfig GROUP BY ChannelID;").trimmed();
    };
    // This call takes no callback, so its end is seen by polling the file until all three channels
    // have six rows.
    ZTChannelAlarmConfigTable::postMissingRows({8001, 8002, 8003});
    ASSERT_TRUE(clienttest::waitFor([&] { return rows() == "8001x6\n8002x6\n8003x6"; })) << rows().toStdString();
    EXPECT_TRUE(hasDefaults(8002) && hasDefaults(8003));
    // The repeat should change nothing, so there is no new row to wait for. The empty request
    // after it serves as a marker: the test relies on its callback coming after the earlier
    // request has been worked off.
    ZTChannelAlarmConfigTable::postMissingRows({8001, 8002, 8003});
    bool flushed = false;
    ZTChannelAlarmConfigTable::postDefaultRows({}, [&] { flushed = true; });
    ASSERT_TRUE(clienttest::waitFor([&] { return flushed; }));
    EXPECT_EQ(rows(), "8001x6\n8002x6\n8003x6") << "a second start adds nothing";
    // The linked row still has its popup flag, so channel 8001 was skipped as a whole and its rows
    // were not replaced by defaults.
    EXPECT_EQ(fileRow(db, 8001, 0), "0 0 1 0 0");
}

// One thread looks entries up without pause while the load fills the map. A map that is not
// guarded against this would show here as a crash, a hang or a wrong number of entries.
TEST_F(AlarmConfigStore, TheLoadFillsTheMapWhileAlarmsLookItUp)
{
    // 300 channels make 1800 rows, which gives the lookups a chance to fall into the middle of the
    // load.
    QList<quint64> ids;
    for (quint64 i = 0; i < 300; ++i)
        ids << 9000 + i;
    defaults(ids);
    ztChannelAlarm::clearAlarmConfig();
    std::atomic<bool> stop{false};
    std::atomic<int> found{0};
    // Looks at every seventh channel, type 17, whose default sound is on. Each hit on a loaded
    // entry therefore raises the counter, while a lookup before the load reached it just returns
    // null.
    std::thread lookups([&] {
        while (!stop) {
            for (quint64 i = 0; i < 300; i += 7)
                if (const ZTChannelAlarmConfig* c = ztChannelAlarm::find(9000 + i, 17))
                    found += c->TriggerSound ? 1 : 0;
            std::this_thread::yield();
        }
    });
    ztChannelAlarm store;
    QSignalSpy loaded(store.table(), &ZTChannelAlarmConfigTable::dbNotifySub);
    store.readAlarmConfig();
    // The result is kept and asserted after the join. A fatal assertion here would leave the
    // function with the thread still joinable, and destroying such a std::thread ends the whole
    // program.
    const bool done = clienttest::waitFor([&] { return !loaded.isEmpty(); });
    // Leaves the thread some time with the full map, so that it has the chance to hit an entry
    // even if the load was quicker than its first round.
    QTest::qWait(20);
    stop = true;
    lookups.join();
    ASSERT_TRUE(done);
    EXPECT_EQ(ztChannelAlarm::entries().size(), 300 * 6);
    EXPECT_GT(found.load(), 0);
}

// ------------------------------------------------------------------------------- the page

// Two recorders in the tree: A (online; channel 0 has an alarm input and
// analyses, channel 1 neither, channels 2 and 3 are cameras without
// records; PIR), B (offline). A group "Nested" holds a group holding one
// more channel of A. Every channel has its default rows.
class AlarmConfigRig : public ::testing::Test
{
protected:
    // Builds the nodes from the top down, as a node needs its parent for attaching, and posts the
    // default rows last, when all channel ids are known. Item types are 1 for the top group, 2 for
    // other groups and 3 for channels.
    void SetUp() override
    {
        ASSERT_TRUE(db.ok());
        ztChannelAlarm::clearAlarmConfig();
        tree = Model_ServiceLocator::getGroupModel();
        ASSERT_TRUE(tree);
        top = world.addGroup(1, QStringLiteral("All"));
        top->setTreeItemType(1);
        world.attach(tree->getRoot(), top);
        zt_fake::DeviceSpec spec;
        spec.id = 61;
        spec.name = QStringLiteral("Recorder A");
        spec.groupId = 610;
        // One alarm input means that of A's channels just number 0 has one. This is what makes the
        // alarm-input tab and the type 1 rows differ between a[0] and the rest.
        spec.loginReply.insert(QStringLiteral("AlarmInNum"), 1);
        spec.loginReply.insert(QStringLiteral("AnalogChNum"), 2);
        spec.loginReply.insert(QStringLiteral("PageControl2"), 1 << 12);
        groupA = world.addGroup(610, QStringLiteral("Recorder A"));
        groupA->setTreeItemType(2);
        world.attach(top, groupA);
        devA = world.addDevice(spec);
        // 1 stands for a logged-in device and 0, used for Recorder B, for an offline one. It is
        // set directly, so no login takes place.
        devA->m_LoginStatus = 1;
        // The list index equals the channel number: a[n] has id 6101 + n and the name "Gate n+1".
        // So a[2] is channel number 2, id 6103, "Gate 3".
        for (int n = 0; n < 4; ++n)
            a << channel(6101 + quint64(n), devA, n, groupA, QStringLiteral("Gate %1").arg(n + 1));
        // The spec is reused, so each field that differs has to be set again. The login reply is
        // replaced as a whole, or A's inserted entries would stay in it for Recorder B.
        spec.id = 62;
        spec.name = QStringLiteral("Recorder B");
        spec.groupId = 620;
        spec.loginReply = zt_fake::RemoteRightsReply().json();
        groupB = world.addGroup(620, QStringLiteral("Recorder B"));
        groupB->setTreeItemType(2);
        world.attach(top, groupB);
        devB = world.addDevice(spec);
        devB->m_LoginStatus = 0;
        b << channel(6201, devB, 0, groupB, QStringLiteral("Lobby 1")) << channel(6202, devB, 1, groupB, QStringLiteral("Lobby 2"));
        nested = world.addGroup(630, QStringLiteral("Nested"));
        nested->setTreeItemType(2);
        world.attach(top, nested);
        inner = world.addGroup(631, QStringLiteral("Inner"));
        inner->setTreeItemType(2);
        world.attach(nested, inner);
        // Has the same device and channel number as a[3] but its own id and its own place in the
        // tree. It tells apart code that goes by the device from code that goes by the tree's
        // parent.
        deep = channel(6105, devA, 3, inner, QStringLiteral("Deep yard"));
        QList<quint64> ids;
        for (ztChannelData* c : a + b)
            ids << c->m_id;
        ids << deep->m_id;
        bool done = false;
        ZTChannelAlarmConfigTable::postDefaultRows(ids, [&] { done = true; });
        ASSERT_TRUE(clienttest::waitFor([&] { return done; }));
    }
    // Runs before the members are destroyed. The tree model comes from the service locator and is
    // not owned here, so it has to let go of the nodes before the fake world that made them goes
    // away.
    void TearDown() override
    {
        tree->ClearInitTree();
        ztChannelAlarm::clearAlarmConfig();
    }
    // Makes a channel and hangs it under the group. It creates no alarm rows: a test that needs
    // them for a further channel posts them itself, and one test uses a channel left without them.
    ztChannelData* channel(quint64 id, DeviceIteminfo* d, int number, ztGroupData* g, const QString& name)
    {
        ztChannelData* c = world.addChannel(id, d, number, g->m_id, name);
        c->setTreeItemType(3);
        world.attach(g, c);
        return c;
    }
    // The page shows the tree through its filter proxy, so its functions take proxy indexes. An
    // index of the source model has to be mapped first, as an index belongs to one model.
    QModelIndex proxyIndex(Widget_AlarmConfig& page, ztItemData* node)
    {
        return page.proxy()->mapFromSource(tree->getModelIndex(node));
    }
    // Calls the page's click handler directly, with no mouse event. The tree's current index does
    // not move with it, which the selection test uses to make the two differ.
    void click(Widget_AlarmConfig& page, ztItemData* node) { page.clickTreeItemRes(proxyIndex(page, node)); }
    // Every save ends its own modal wait; this waits for the store's answer.
    void save(Widget_AlarmConfig& page) { QTest::mouseClick(page.saveButton(), Qt::LeftButton); }
    static bool on(Widget_AlarmConfig& page, int tab, Widget_AlarmConfig::Switch s)
    {
        return page.switchOf(tab, s)->isChecked();
    }
    static void set(Widget_AlarmConfig& page, int tab, Widget_AlarmConfig::Switch s, bool v)
    {
        page.switchOf(tab, s)->setChecked(v, true);
    }

    // Members are destroyed in reverse order, so the fake devices go first, then the user and the
    // databases last. Keep this order when adding members that depend on one another.
    zt_fake::ClientDatabases db{clienttest::appDir()};
    zt_fake::CurrentUser user{true};
    zt_fake::FakeDevices world;
    ztTreeModel* tree = nullptr;
    ztGroupData *top = nullptr, *groupA = nullptr, *groupB = nullptr, *nested = nullptr, *inner = nullptr;
    DeviceIteminfo *devA = nullptr, *devB = nullptr;
    QList<ztChannelData*> a, b;
    ztChannelData* deep = nullptr;
};

// One page is led through a row of selections, then through updates of the tree without a click,
// and last through an update over an offline channel.
TEST_F(AlarmConfigRig, SelectionByNodeKindOnlineStateAndCapabilities)
{
    using W = Widget_AlarmConfig;
    // Three values unlike the defaults identify the channel on show: record on means a[0], popup
    // on means a[3], and the value 2 checks the second sub-kind box of a[0]. With defaults alone
    // the channels would look the same.
    ztChannelAlarm::find(6101, 0)->TriggerRecord = true;
    ztChannelAlarm::find(6101, 4)->IntelligentBit = 2;
    ztChannelAlarm::find(6104, 0)->TriggerPopup = true;
    Widget_AlarmConfig page(nullptr);
    EXPECT_FALSE(page.tabs()->isEnabled());
    EXPECT_FALSE(page.saveButton()->isEnabled() || page.copyButton()->isEnabled());
    zt_fake::PopupSpy popups;
    // The cases run in order on one page, so each starts from what the case before it left. The
    // capability columns are read just for the editable cases.
    const struct Case {
        const char* what;
        ztItemData* node;
        bool editable, deviceWide;
        ztChannelData* current;
        bool io, pir, smart;
        bool offlinePopup;
    } cases[] = {
        {"a channel with input and analysis", a[0], true, false, a[0], true, true, true, false},
        {"a channel with neither", a[1], true, false, a[1], false, true, false, false},
        {"the device's group: its first channel", groupA, true, true, a[0], true, true, true, false},
        {"a group whose first child is a group", nested, true, true, deep, false, true, false, false},
        {"the top group", top, false, false, nullptr, false, true, false, false},
        {"the channel shown before stays over an offline one", b[0], false, false, nullptr, false, true, false, true},
        {"a camera channel of A", a[3], true, false, a[3], false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        popups.clear();
        // Taken before the click, because a refused click has to leave the page's current channel
        // as it was, whichever that is.
        const ztChannelData* before = page.currentChannel();
        click(page, c.node);
        EXPECT_EQ(page.tabs()->isEnabled(), c.editable);
        EXPECT_EQ(page.saveButton()->isEnabled(), c.editable);
        EXPECT_EQ(page.copyButton()->isEnabled(), c.editable);
        EXPECT_EQ(popups.showedText(7504), c.offlinePopup);
        if (c.offlinePopup) {
            EXPECT_EQ(page.currentChannel(), before);
            EXPECT_FALSE(page.switchOf(5, W::Sound)->isEnabled()) << "a channel turns the offline sound off";
            continue;
        }
        EXPECT_EQ(page.currentChannel(), c.current);
        // The top group can't be edited, so the state of its single tabs is not looked at. Its
        // case ends after the checks on the page as a whole.
        if (!c.editable)
            continue;
        EXPECT_EQ(page.isDeviceWide(), c.deviceWide);
        // The offline row can be edited at device level alone. For a single channel its switch is
        // disabled although it shows the stored value.
        EXPECT_EQ(page.switchOf(5, W::Sound)->isEnabled(), c.deviceWide);
        EXPECT_EQ(page.tabs()->isTabEnabled(1), c.io);
        EXPECT_EQ(page.tabs()->isTabEnabled(3), c.pir);
        EXPECT_EQ(page.tabs()->isTabEnabled(4), c.smart);
        EXPECT_EQ(page.allBox()->isEnabled(), c.smart);
        EXPECT_TRUE(page.tabs()->isTabEnabled(0) && page.tabs()->isTabEnabled(2) && page.tabs()->isTabEnabled(5));
        EXPECT_EQ(on(page, 0, W::Record), c.current == a[0]);
        EXPECT_EQ(on(page, 0, W::Popup), c.current == a[3]);
        EXPECT_TRUE(on(page, 5, W::Sound)) << "the default offline row sounds";
        // Box i stands for bit i, so the stored 2 (1 << 1) checks the box at index 1. One checked
        // box of six leaves "All" partly checked, and none leaves it unchecked.
        EXPECT_EQ(page.subKindBoxes().at(1)->isChecked(), c.current == a[0]);
        EXPECT_EQ(page.allBox()->checkState(), c.current == a[0] ? Qt::PartiallyChecked : Qt::Unchecked);
    }

    // The tree's update with a current index shows it again; without one the
    // page drops its channel and resets, and Save then fails with 721.
    page.tree()->setCurrentIndex(proxyIndex(page, a[0]));
    // The click shows a[1] while the tree's current index stays at a[0]. The page going back to
    // a[0] on the update proves that it follows the current index and not the channel last shown.
    click(page, a[1]);
    emit tree->UpdataConfig();
    EXPECT_EQ(page.currentChannel(), a[0]);
    page.tree()->setCurrentIndex(QModelIndex());
    emit tree->UpdataConfig();
    EXPECT_EQ(page.currentChannel(), nullptr);
    EXPECT_FALSE(on(page, 0, W::Record));
    EXPECT_TRUE(on(page, 5, W::Sound));
    // The page without a channel still lets Save be pressed. The operator learns from the message
    // that nothing could be stored.
    EXPECT_TRUE(page.saveButton()->isEnabled());
    popups.clear();
    save(page);
    EXPECT_TRUE(popups.showedText(721));

    // An update over an offline channel (a device coming back sends several)
    // refuses in silence: only the operator's click says why.
    page.tree()->setCurrentIndex(proxyIndex(page, b[0]));
    // The same offline channel is reached in two ways: first by the update signal, then by a
    // click. Clearing the spy here keeps messages of earlier steps out of the count of 0.
    popups.clear();
    for (int i = 0; i < 3; ++i)
        emit tree->UpdataConfig();
    EXPECT_FALSE(popups.showedText(7504));
    EXPECT_EQ(popups.count(), 0);
    click(page, b[0]);
    EXPECT_TRUE(popups.showedText(7504));
}

// Clicks the boxes in turn and saves after each click, comparing the boxes, the "All" state and
// the number in the file. The steps build on one another, starting from six unchecked boxes.
TEST_F(AlarmConfigRig, TheAllBoxAndTheSubKindBoxes)
{
    Widget_AlarmConfig page(nullptr);
    page.resize(900, 600);
    page.show();
    click(page, a[0]);
    // The mouse clicks below go to real widgets, so the tab with the boxes has to be in front and
    // the window exposed before a box has its final size and place.
    page.tabs()->setCurrentIndex(4);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    QCheckBox* all = page.allBox();
    const QList<QCheckBox*> kinds = page.subKindBoxes();
    // Packs the boxes into a number by position: boxes 0, 1, 3, 4 and 5 checked give 1 + 2 + 8 +
    // 16 + 32 = 59.
    auto bits = [&] {
        int v = 0;
        for (int i = 0; i < kinds.size(); ++i)
            v |= kinds.at(i)->isChecked() << i;
        return v;
    };
    const struct Step {
        QCheckBox* box;
        int bitsAfter;
        Qt::CheckState allAfter;
        int stored; // IntelligentBit after a save
    } steps[] = {
        {all, 63, Qt::Checked, 63},
        {kinds.at(2), 59, Qt::PartiallyChecked, 59},
        {all, 63, Qt::Checked, 63},     // a partly checked "All" checks all six
        {all, 0, Qt::Unchecked, 0},
        {kinds.at(5), 32, Qt::PartiallyChecked, 32},
    };
    int n = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(n++);
        // Clicks near the left edge at half height, where the check indicator is drawn. The box
        // may be wider than its text, so its centre could be empty space.
        QTest::mouseClick(s.box, Qt::LeftButton, {}, QPoint(8, s.box->height() / 2));
        EXPECT_EQ(bits(), s.bitsAfter);
        EXPECT_EQ(all->checkState(), s.allAfter);
        // The row reaches the file after the save call has returned, hence the polling for the
        // expected text instead of a single read.
        save(page);
        EXPECT_TRUE(clienttest::waitFor([&] { return fileRow(db, 6101, 4) == QStringLiteral("0 0 0 0 %1").arg(s.stored); }))
            << fileRow(db, 6101, 4).toStdString();
    }
    // A stored high bit outside the six stays.
    ztChannelAlarm::find(6101, 4)->IntelligentBit = 64 | 32;
    // The page reads an entry when its channel is clicked. Without this second click it would go
    // on showing the values from before the change in memory.
    click(page, a[0]);
    QTest::mouseClick(kinds.at(0), Qt::LeftButton, {}, QPoint(8, kinds.at(0)->height() / 2));
    ASSERT_TRUE(page.SaveCurConfig());
    // 64 has no box. Writing just the value of the boxes would give 33, but the bits outside the
    // six are carried over, so 97 is stored.
    EXPECT_EQ(ztChannelAlarm::find(6101, 4)->IntelligentBit, 64 | 32 | 1);
}

// First saves a single channel and then a whole device. The fake file is altered in between to
// show which rows a save touches.
TEST_F(AlarmConfigRig, SaveWritesTheChangedRowsAndDeviceWideEveryChannel)
{
    using W = Widget_AlarmConfig;
    Widget_AlarmConfig page(nullptr);
    page.resize(900, 600);
    page.show();
    zt_fake::PopupSpy popups;
    click(page, a[1]);
    set(page, 0, W::Record, true);
    set(page, 0, W::Popup, true);
    // Changed behind the page's back, an untouched row keeps the file's value.
    db.sqlite3Alarm("UPDATE TChannelAlarmConfig SET TriggerCapture = 1 WHERE ChannelID = 6102 AND AlarmType = 2;");
    save(page);
    EXPECT_TRUE(clienttest::waitFor([&] { return popups.showedText(720); }));
    EXPECT_EQ(fileRow(db, 6102, 0), "0 1 1 0 0");
    // In memory this row still has capture off. The 1 in the file survives because the row was not
    // changed on the page and so was not written.
    EXPECT_EQ(fileRow(db, 6102, 2), "1 0 0 0 0");
    EXPECT_EQ(memRow(6102, 0), "0 1 1 0 0") << "the alarm table reads the same entries";

    // The group: the shown values go to every channel of recorder A, the
    // alarm input only where the channel has one; B stays as it was.
    tree->setData(tree->getModelIndex(b[0]), 2, 363);
    // The group shows the values of its first channel, a[0], whose motion row is all zeros. With
    // capture switched on, "1 0 0 0 0" goes to each channel, and the "0 1 1 0 0" that a[1] saved
    // above is replaced.
    click(page, groupA);
    set(page, 0, W::Capture, true);
    set(page, 1, W::Sound, true);
    set(page, 5, W::Sound, false);
    popups.clear();
    save(page);
    EXPECT_TRUE(clienttest::waitFor([&] { return popups.showedText(720); }));
    // The channel under "Inner" is in the list too, as the save goes by device and not by the
    // clicked group's children.
    for (ztChannelData* c : a + QList<ztChannelData*>{deep}) {
        SCOPED_TRACE(c->m_name.toStdString());
        EXPECT_EQ(fileRow(db, c->m_id, 0), "1 0 0 0 0");
        EXPECT_EQ(fileRow(db, c->m_id, 1), c == a[0] ? "0 0 0 1 0" : "0 0 0 0 0");
        EXPECT_EQ(fileRow(db, c->m_id, 17), "0 0 0 0 0");
    }
    EXPECT_EQ(fileRow(db, 6201, 0), "0 0 0 0 0") << "a ticked channel of an offline device is untouched";
    // The tick set on the offline channel before the save is removed, although that channel was
    // not written to. A tick left here would be taken as a target by the next copy.
    EXPECT_EQ(tree->data(tree->getModelIndex(b[0]), 363).toInt(), 0) << "no marks are left";
}

// Types texts that would match as a regular expression or a wildcard pattern and checks which
// channels remain. Read as a pattern, "Gate ." would show all gates and "*yard" the deep yard;
// read as text, both show nothing.
TEST_F(AlarmConfigRig, TheSearchTakesTypedTextAsItIsInAnyCase)
{
    Widget_AlarmConfig page(nullptr);
    // Collects the names of the channels that the proxy lets through at any depth. Groups are
    // walked into but not listed, and sorting makes the result independent of the tree order.
    auto shownChannels = [&] {
        QStringList out;
        // A lambda can't name itself while it is being initialised by auto, so the recursive walk
        // is held in a std::function that it captures by reference.
        std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
            for (int r = 0; r < page.proxy()->rowCount(parent); ++r) {
                const QModelIndex i = page.proxy()->index(r, 0, parent);
                // The node pointer sits in the source model's index. A proxy index has an internal
                // pointer of the proxy's own, so it must be mapped before the cast.
                auto* node = static_cast<ztItemData*>(page.proxy()->mapToSource(i).internalPointer());
                if (node && node->getTreeItemType() == 3)
                    out << node->itemName();
                walk(i);
            }
        };
        walk(QModelIndex());
        out.sort();
        return out;
    };
    const struct {
        const char* typed;
        QStringList shown;
    } cases[] = {
        {"gATE 3", {"Gate 3"}},
        {"lobby", {"Lobby 1", "Lobby 2"}},
        {"Gate .", {}},
        {"*yard", {}},
        {"[a-z]", {}},
        {"", {"Deep yard", "Gate 1", "Gate 2", "Gate 3", "Gate 4", "Lobby 1", "Lobby 2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        page.filterEdit()->setText(QString::fromUtf8(c.typed));
        page.SearchFilter();
        QStringList names;
        // Keeps the part before the first underscore, so that a suffix which the item name may
        // carry does not matter for the comparison.
        for (const QString& s : shownChannels())
            names << s.section(QLatin1Char('_'), 0, 0);
        // The number is compared as well as the names. The loop below checks just that the wanted
        // names are there and would not notice one too many.
        EXPECT_EQ(names.size(), c.shown.size()) << names.join(", ").toStdString();
        for (const QString& want : c.shown)
            EXPECT_TRUE(std::any_of(names.begin(), names.end(), [&](const QString& n) { return n.contains(want); }))
                << want.toStdString() << " in " << names.join(", ").toStdString();
    }
}

// Copies from one channel to ticked ones, then repeats it with a target that has no rows. The
// ticks are the state that links the tree with the copy: it reads its targets from them and clears
// them at its end.
TEST_F(AlarmConfigRig, CopyFollowsTheTargetsCapabilitiesAndChangesNothingWhenATargetLacksRows)
{
    // The source: every row of channel 0 of A switched fully on.
    for (int t : kTypes) {
        // With everything on in the source, a 0 in a target after the copy means that this field
        // was held back on purpose. The 5 (bits 0 and 2) shows that the sub-kinds travel as well.
        ZTChannelAlarmConfig* r = ztChannelAlarm::find(6101, t);
        r->TriggerCapture = r->TriggerRecord = r->TriggerPopup = r->TriggerSound = true;
        r->IntelligentBit = t == 4 ? 5 : 0;
    }
    // A target's own values that only the sound copy must keep.
    ztChannelAlarm::find(6102, 2)->TriggerRecord = true;
    Widget_AlarmConfig page(nullptr);
    page.resize(900, 600);
    page.show();
    click(page, a[0]);
    zt_fake::PopupSpy popups;
    // Sets the check state 2 (checked) under role 363, as the tick boxes in the copy dialog do.
    // One target is a channel of the offline recorder.
    for (ztChannelData* c : {a[1], a[3], b[0]})
        tree->setData(tree->getModelIndex(c), 2, 363);
    page.setCopyData();
    EXPECT_TRUE(clienttest::waitFor([&] { return popups.showedText(720); }));
    // For 6102, type 1 stays at zeros because it has no alarm input. Types 2 and 17 take the sound
    // alone: type 2 keeps its own record flag and becomes "0 1 0 1 0". Type 4 is copied with its
    // sub-kinds even though that tab is disabled for this channel.
    const struct {
        quint64 channel;
        int type;
        const char* row;
    } expect[] = {
        {6102, 0, "1 1 1 1 0"}, {6102, 1, "0 0 0 0 0"}, {6102, 2, "0 1 0 1 0"}, {6102, 8, "1 1 1 1 0"},
        {6102, 4, "1 1 1 1 5"}, {6102, 17, "0 0 0 1 0"},
        {6104, 0, "1 1 1 1 0"}, {6104, 1, "0 0 0 0 0"}, {6104, 4, "1 1 1 1 5"},
        {6201, 0, "0 0 0 0 0"}, {6201, 4, "0 0 0 0 0"},
    };
    for (const auto& e : expect)
        EXPECT_EQ(fileRow(db, e.channel, e.type), e.row) << e.channel << " type " << e.type;
    for (ztChannelData* c : {a[1], a[3], b[0]})
        EXPECT_EQ(tree->data(tree->getModelIndex(c), 363).toInt(), 0);

    // A ticked channel without rows: no row changes, the operator is told.
    ztChannelData* bare = channel(6199, devA, 2, groupA, QStringLiteral("Gate new"));
    ztChannelAlarm::find(6101, 0)->TriggerRecord = false;
    ztChannelAlarm::find(6101, 0)->Changed = 0;
    for (ztChannelData* c : {a[2], bare})
        tree->setData(tree->getModelIndex(c), 2, 363);
    // a[2] has its rows and could take the copy. Its two rows are remembered to show that the lack
    // in the other target is found before anything is written, not halfway through.
    const QString before = memRow(6103, 0) + memRow(6103, 4);
    popups.clear();
    page.setCopyData();
    // This refusal is reported before setCopyData returns, so there is nothing to wait for, and
    // the memory can be compared right away.
    EXPECT_TRUE(popups.showedText(7505));
    EXPECT_FALSE(popups.showedText(720));
    EXPECT_EQ(memRow(6103, 0) + memRow(6103, 4), before);
    // An unmarked entry also means that a later save won't write this row. Unchanged values with a
    // mark left on them would not show in the comparison above.
    EXPECT_EQ(ztChannelAlarm::find(6103, 0)->Changed, 0);
    EXPECT_EQ(tree->data(tree->getModelIndex(a[2]), 363).toInt(), 0) << "the marks go";
}

// Opens the real dialog twice and ticks a channel with the mouse, leaving once by Cancel and once
// by OK. Cancel comes first because it leaves the file as it was, so the OK round starts from the
// same values.
TEST_F(AlarmConfigRig, TheCopyDialogTicksWithItsDelegateAndLeavesNoMarks)
{
    Widget_AlarmConfig page(nullptr);
    page.resize(900, 600);
    page.show();
    ztChannelAlarm::find(6101, 0)->TriggerPopup = true;
    click(page, a[0]);
    zt_fake::PopupSpy popups;
    for (bool confirm : {false, true}) {
        SCOPED_TRACE(confirm ? "OK" : "Cancel");
        // CopyChannelConfig does not return while its modal dialog is open, so the answer has to
        // be registered before the call. It runs from inside that dialog's event loop.
        clienttest::ModalAnswerer answer([&](Dialog_Base*, QWidget* content) {
            auto* copy = qobject_cast<ZTCopyAlarmConfig*>(content);
            // Other dialogs that may come up, such as a message about the result, have a different
            // content widget and are left alone.
            if (!copy)
                return;
            ZtTreeView* view = copy->tree();
            // A row under a collapsed group has an empty visual rectangle. Expanding and then
            // scrolling gives the row a place that the mouse can hit.
            view->expandAll();
            auto* proxy = qobject_cast<QSortFilterProxyModel*>(view->model());
            const QModelIndex i = proxy->mapFromSource(tree->getModelIndex(a[2]));
            view->scrollTo(i);
            // Builds the same style option that the view would paint with. The delegate adds the
            // check indicator to it, and the style then tells where that box lies, so the click
            // does not depend on fixed pixel offsets.
            QStyleOptionViewItem o;
            o.initFrom(view);
            o.rect = view->visualRect(i);
            o.widget = view;
            copy->delegate()->initStyleOption(&o, i);
            const QRect box = view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &o, view);
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, box.center());
            // The dialog ticks in the shared tree model, not in a copy of its own. That is why
            // both ways out of it must clear the mark again, as checked after the call.
            EXPECT_EQ(tree->data(tree->getModelIndex(a[2]), 363).toInt(), 2);
            QTest::mouseClick(confirm ? copy->yesButton() : copy->cancelButton(), Qt::LeftButton);
        });
        page.CopyChannelConfig();
        EXPECT_EQ(answer.seen(), 1);
        EXPECT_EQ(tree->data(tree->getModelIndex(a[2]), 363).toInt(), 0);
        // After OK the row is written with some delay and has to be polled for. After Cancel no
        // write is expected, so the file is read once.
        if (confirm)
            EXPECT_TRUE(clienttest::waitFor([&] { return fileRow(db, 6103, 0) == "0 0 1 0 0"; })) << fileRow(db, 6103, 0).toStdString();
        else
            EXPECT_EQ(fileRow(db, 6103, 0), "0 0 0 0 0");
    }
}

// Saves on the page and looks at what the device's push subscription holds afterwards. Each
// channel has one bit in "ChnFlags": element number / 8, bit number % 8.
TEST_F(AlarmConfigRig, PushFlagsFollowTheTriggersAndOnlyChangesAreSent)
{
    // Five kinds carry flags per channel, and four have just "Enable" here. Together they make the
    // nine keys that are counted after the save.
    auto subscription = [](const QJsonArray& flags) {
        QJsonObject s;
        for (const char* k : {"MotionAlarm", "IOAlarm", "VideoLoss", "PIRAlarm", "SmartAlarm"})
            s.insert(QLatin1String(k), QJsonObject{{"ChnFlags", flags}, {"Enable", 1}});
        for (const char* k : {"HddAlarm", "HumanVehicle", "LowPower", "FaceAlarm"})
            s.insert(QLatin1String(k), QJsonObject{{"Enable", 1}});
        return s;
    };
    // Channel numbers past eight: the flag of channel 11 is bit 3 of element 1.
    ztChannelData* ch11 = channel(6111, devA, 11, groupA, QStringLiteral("Gate 12"));
    // Channel 20 belongs to element 20 / 8 = 2, which the two-element array lacks. Its flag has to
    // be dropped and the array must not grow.
    ztChannelData* ch20 = channel(6120, devA, 20, groupA, QStringLiteral("Gate 21"));
    // These two channels came after the fixture's default rows, so they have none yet. Without
    // rows there would be nothing for the page to show or save.
    ZTChannelAlarmConfigTable::postDefaultRows({6111, 6120});
    ASSERT_TRUE(clienttest::waitFor([&] { return hasDefaults(6111) && hasDefaults(6120); }));
    Widget_AlarmConfig page(nullptr);
    page.resize(900, 600);
    page.show();
    using W = Widget_AlarmConfig;
    // The cases build on one another through the subscription: the first sets bit 3 of element 1
    // (value 8) for motion, and the third clears it. For the smart kind the sub-kind bits decide:
    // switches alone give no flag, and a sub-kind alone gives bit 0 for channel 0.
    const struct Case {
        const char* what;
        ztChannelData* channel;
        int tab;
        W::Switch sw;
        bool value;
        int smartBits;
        const char* key;
        QJsonArray flags;
    } cases[] = {
        {"motion record on channel 11", ch11, 0, W::Record, true, 0, "MotionAlarm", {0, 8}},
        {"video loss sound on channel 11", ch11, 2, W::Sound, true, 0, "VideoLoss", {0, 8}},
        {"motion off again", ch11, 0, W::Record, false, 0, "MotionAlarm", {0, 0}},
        {"smart switches without a sub-kind", a[0], 4, W::Popup, true, 0, "SmartAlarm", {0, 0}},
        {"a sub-kind without switches", a[0], 4, W::Popup, false, 2, "SmartAlarm", {1, 0}},
        {"channel 20 lies past the array", ch20, 0, W::Popup, true, 0, "MotionAlarm", {0, 0}},
    };
    devA->m_PushSubscribe = subscription({0, 0});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        click(page, c.channel);
        page.switchOf(c.tab, c.sw)->setChecked(c.value, true);
        // The sub-kind boxes are set for a[0] alone, as the cases on other channels leave smart
        // alarms out.
        if (c.channel == a[0]) {
            for (int i = 0; i < 6; ++i)
                page.subKindBoxes().at(i)->setChecked((c.smartBits >> i) & 1);
        }
        save(page);
        EXPECT_EQ(QJsonDocument(devA->m_PushSubscribe.value(QLatin1String(c.key)).toObject().value("ChnFlags").toArray())
                      .toJson(QJsonDocument::Compact),
                  QJsonDocument(c.flags).toJson(QJsonDocument::Compact));
        // The new flags are put into the kind's object. Replacing the object by one with flags
        // alone would lose "Enable".
        EXPECT_EQ(devA->m_PushSubscribe.value(QLatin1String(c.key)).toObject().value("Enable").toInt(), 1)
            << "other members stay";
    }
    // Missing pass-through keys go as empty objects, other outer keys are dropped.
    QJsonObject older = subscription({0, 0});
    // One known key is taken out and one foreign key put in. After the save there are nine keys
    // again: the missing one is added as an empty object, and the foreign one has not come along.
    older.remove(QStringLiteral("HddAlarm"));
    older.insert(QStringLiteral("PushServer"), QStringLiteral("push.example"));
    devA->m_PushSubscribe = older;
    click(page, ch11);
    save(page);
    EXPECT_EQ(devA->m_PushSubscribe.value("HddAlarm"), QJsonValue(QJsonObject()));
    EXPECT_FALSE(devA->m_PushSubscribe.contains("PushServer"));
    EXPECT_EQ(devA->m_PushSubscribe.keys().size(), 9);
    // A device that never answered, and one of the HTTP API, keep theirs.
    devA->m_PushSubscribe = QJsonObject();
    set(page, 0, W::Capture, true);
    // An empty subscription is the sign that the device gave none. Building one from the alarm
    // rows would send settings that the device never reported.
    save(page);
    EXPECT_TRUE(devA->m_PushSubscribe.isEmpty());
    devA->m_IsHttps = 1;
    devA->m_PushSubscribe = subscription({0, 0});
    set(page, 0, W::Capture, false);
    save(page);
    EXPECT_EQ(devA->m_PushSubscribe, subscription({0, 0}));
    // Puts the device back among those whose subscription the page edits. The face-group test uses
    // the same two values to disable and enable its tab.
    devA->m_IsHttps = 2;
}

// The face-group tab: the groups of the device's subscription for the shown
// channel, a click flipping that channel's bit only, Save sending the groups
// with the rest of the subscription; other devices' channels disable it.
TEST_F(AlarmConfigRig, TheFaceGroupTabFlipsTheShownChannelsBitAndSaveSendsTheGroups)
{
    // Differs from the builder in the test above: "FaceAlarm" has the groups under "Group", and
    // "HumanVehicle" has flags too. Comparing whole subscriptions after a save thus shows any
    // member that got lost.
    auto subscription = [](const QJsonArray& groups) {
        QJsonObject s;
        for (const char* k : {"MotionAlarm", "IOAlarm", "VideoLoss", "PIRAlarm", "SmartAlarm", "HumanVehicle"})
            s.insert(QLatin1String(k), QJsonObject{{"ChnFlags", QJsonArray{0, 0}}, {"Enable", 1}});
        for (const char* k : {"HddAlarm", "LowPower"})
            s.insert(QLatin1String(k), QJsonObject{{"Enable", 1}});
        s.insert("FaceAlarm", QJsonObject{{"Enable", 1}, {"ChnFlags", QJsonArray{0, 0}}, {"Group", groups}});
        return s;
    };
    // The first group's 5 has bits 0 and 2 set, so channel 2 alarms in it. The second has a
    // one-element array, too short for channels from 8 on. "Kept" is a further member that must
    // come through the editing.
    const QJsonArray groups{QJsonObject{{"Id", 2}, {"Name", "Allow list"}, {"ChnFlags", QJsonArray{5, 0}}, {"Kept", 7}},
                            QJsonObject{{"Id", 3}, {"Name", "Block list"}, {"ChnFlags", QJsonArray{0}}}};
    devA->m_PushSubscribe = subscription(groups);
    ztChannelData* ch11 = channel(6111, devA, 11, groupA, QStringLiteral("Gate 12"));
    ZTChannelAlarmConfigTable::postDefaultRows({6111});
    ASSERT_TRUE(clienttest::waitFor([&] { return hasDefaults(6111); }));
    Widget_AlarmConfig page(nullptr);
    page.resize(900, 600);
    page.show();
    QTabWidget* tabs = page.tabs();
    // The face groups have one tab more than the alarm kinds that kTabs counts. Loops over kTabs
    // therefore don't reach it.
    ASSERT_EQ(tabs->count(), Widget_AlarmConfig::kTabs + 1);
    EXPECT_EQ(tabs->tabText(Widget_AlarmConfig::kFaceTab), LoadStringFromID(9450));
    // Tab names are words as the operator reads them, never a code name's capitals ("OffLine").
    for (int i = 0; i < tabs->count(); ++i) {
        EXPECT_FALSE(tabs->tabText(i).isEmpty()) << i;
        // The pattern finds a small letter directly followed by a capital, as inside "OffLine".
        // Names of several words with spaces pass.
        EXPECT_FALSE(QRegularExpression(QStringLiteral("[a-z][A-Z]")).match(tabs->tabText(i)).hasMatch())
            << tabs->tabText(i).toStdString();
    }
    QTableView* table = page.faceTable();
    ztFaceAlarmConfigmodel* model = page.faceModel();
    // Reads the second column of each row under the model's own role, giving 1 or 0 for the
    // channel on show.
    auto bits = [&] {
        QList<int> out;
        for (int r = 0; r < model->rowCount(); ++r)
            out << model->index(r, 1).data(ztFaceAlarmConfigmodel::ChannelBitRole).toInt();
        return out;
    };
    // The rectangle is asked for after scrolling, because scrolling moves the row. The switch lies
    // over the middle of the cell, so a click on the centre flips it.
    auto clickCell = [&](int row) {
        table->scrollTo(model->index(row, 1));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(model->index(row, 1)).center());
    };

    // Channel 2 (bit 2 of element 0): the allow list alarms, the block list not.
    click(page, a[2]);
    // The table is brought to the front before it is grabbed or clicked, so that its rows and
    // columns are laid out.
    tabs->setCurrentIndex(Widget_AlarmConfig::kFaceTab);
    EXPECT_TRUE(tabs->isTabEnabled(Widget_AlarmConfig::kFaceTab));
    ASSERT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->index(1, 0).data().toString(), QStringLiteral("Block list"));
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), LoadStringFromID(75));
    EXPECT_EQ(bits(), (QList<int>{1, 0}));
    table->grab().save(clienttest::outputDir() + QStringLiteral("/alarm_face_groups_tab.png"));
    // Both columns 350 pixels wide once the groups came; each bit a switch
    // picture, green when on and grey when off, and only the switch takes a
    // click.
    EXPECT_EQ(table->columnWidth(0), 350);
    EXPECT_EQ(table->columnWidth(1), 350);
    // Takes the switch's place from the delegate itself, so painting, clicking and this test share
    // one geometry.
    auto switchOf = [&](int row) { return ztFaceAlarmDelegate::switchRect(table->visualRect(model->index(row, 1))); };
    // Counts the pixels of the drawn switch that are near a colour. A difference below 12 in each
    // of red, green and blue is allowed, which leaves out the blended pixels at rounded edges.
    auto pixelsOf = [&](int row, QRgb colour) {
        const QImage shown = table->viewport()->grab(switchOf(row)).toImage();
        int n = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                const QRgb p = shown.pixel(x, y);
                n += std::abs(qRed(p) - qRed(colour)) < 12 && std::abs(qGreen(p) - qGreen(colour)) < 12 &&
                     std::abs(qBlue(p) - qBlue(colour)) < 12;
            }
        return n;
    };
    const QRgb switchOn = qRgb(0x2b, 0xb3, 0x8a), switchOff = qRgb(0xa8, 0xb4, 0xbb);
    EXPECT_GT(pixelsOf(0, switchOn), 150);
    EXPECT_EQ(pixelsOf(0, switchOff), 0);
    EXPECT_GT(pixelsOf(1, switchOff), 150);
    EXPECT_EQ(pixelsOf(1, switchOn), 0);
    // One click is ten pixels left of the first switch and one ten pixels right of the second.
    // Both are still near enough to show a hit area that is too wide.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, switchOf(0).topLeft() - QPoint(10, 0));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, switchOf(1).bottomRight() + QPoint(10, 0));
    QTest::mouseClick(table->viewport(), Qt::RightButton, {}, switchOf(0).center());
    EXPECT_EQ(bits(), (QList<int>{1, 0})) << "beside the switch, or with the right button";
    clickCell(0);
    clickCell(1);
    EXPECT_EQ(bits(), (QList<int>{0, 1}));
    EXPECT_GT(pixelsOf(0, switchOff), 150) << "the switch follows the bit";
    EXPECT_GT(pixelsOf(1, switchOn), 150);
    save(page);
    // The expected groups are built from the originals with one array changed in each: 5 without
    // bit 2 is 1, and 0 with bit 2 is 4. The comparison with the whole subscription covers all
    // other members.
    QJsonArray expected = groups;
    QJsonObject allow = expected.at(0).toObject(), block = expected.at(1).toObject();
    allow.insert("ChnFlags", QJsonArray{1, 0});
    block.insert("ChnFlags", QJsonArray{4});
    expected = QJsonArray{allow, block};
    EXPECT_EQ(devA->m_PushSubscribe, subscription(expected)) << "the groups edited, every other member kept";

    // Channel 12 (bit 3 of element 1): the block list's array has no element
    // for it, so its cell takes no write.
    click(page, ch11);
    // The bits follow the newly shown channel: element 1 of the first group is 0, and the second
    // group has no such element, which also reads as 0.
    EXPECT_EQ(bits(), (QList<int>{0, 0}));
    clickCell(0);
    clickCell(1);
    EXPECT_EQ(bits(), (QList<int>{1, 0}));
    // The array still has its single element with the 4 set for channel 2. A refused write must
    // neither lengthen it nor land in element 0.
    EXPECT_EQ(model->getObject().value("Group").toArray().at(1).toObject().value("ChnFlags"), QJsonValue(QJsonArray{4}));
    // Flipped twice: the groups are back as they were.
    clickCell(0);
    EXPECT_EQ(model->getObject().value("Group").toArray(), expected);

    // A device without face groups, or an offline one, disables the tab.
    devA->m_PushSubscribe.insert("FaceAlarm", QJsonObject{{"Enable", 1}});
    // The page takes over the device's subscription when a channel is clicked, so each change made
    // directly on the device needs a new click before the tab can follow.
    click(page, a[1]);
    EXPECT_FALSE(tabs->isTabEnabled(Widget_AlarmConfig::kFaceTab));
    EXPECT_EQ(model->rowCount(), 0);
    // The groups are put back first, so that the offline state alone explains why the tab is
    // disabled for the next channel.
    devA->m_PushSubscribe = subscription(groups);
    click(page, b[0]);
    EXPECT_FALSE(tabs->isTabEnabled(Widget_AlarmConfig::kFaceTab));
    // A device of the HTTP API has no subscription of ours.
    devA->m_IsHttps = 1;
    click(page, a[1]);
    EXPECT_FALSE(tabs->isTabEnabled(Widget_AlarmConfig::kFaceTab));
    devA->m_IsHttps = 2;
    click(page, a[1]);
    EXPECT_TRUE(tabs->isTabEnabled(Widget_AlarmConfig::kFaceTab));
}

// Tests the model without a page or a view. The two channels are not in the tree and have no alarm
// rows, as the model needs just their number.
TEST_F(AlarmConfigRig, TheFaceGroupModelReadsAndWritesTheChannelsBitWithinTheArray)
{
    ztChannelData* ch10 = world.addChannel(7710, devA, 10, 0, QStringLiteral("ten"));
    ztChannelData* ch7 = world.addChannel(7707, devA, 7, 0, QStringLiteral("seven"));
    ztFaceAlarmConfigmodel m;
    // 0xFB is a full byte without bit 2. Channel 10 lies at element 10 / 8 = 1, bit 10 % 8 = 2, so
    // setting it gives 0xFF. Channel 7 is bit 7 of element 0, which 0x80 has set.
    const QJsonObject settings{{"Group", QJsonArray{QJsonObject{{"Name", "A"}, {"ChnFlags", QJsonArray{0x80, 0xFB}}},
                                                  QJsonObject{{"Name", "B"}, {"ChnFlags", QJsonArray{0}}}}}};
    // Without a channel there is no bit to show or write.
    m.initData(settings, nullptr);
    EXPECT_FALSE(m.index(0, 1).data(ztFaceAlarmConfigmodel::ChannelBitRole).isValid());
    EXPECT_FALSE(m.setData(m.index(0, 1), 1, ztFaceAlarmConfigmodel::ChannelBitRole));
    m.initData(settings, ch10);
    // The writes follow one another on the same data. The value 2 counts as a successful write of
    // 0, because just its lowest bit is taken; the bit is clear already, and the change is still
    // signalled.
    const struct {
        const char* what;
        int row;
        QVariant value;
        int role;
        bool result;
        QJsonArray flags;
    } writes[] = {
        {"channel 10 is bit 2 of the second element: set", 0, 1, ztFaceAlarmConfigmodel::ChannelBitRole, true, {0x80, 0xFF}},
        {"cleared again", 0, 0, ztFaceAlarmConfigmodel::ChannelBitRole, true, {0x80, 0xFB}},
        {"any other non-zero value takes its lowest bit", 0, 2, ztFaceAlarmConfigmodel::ChannelBitRole, true, {0x80, 0xFB}},
        {"another role", 0, 1, Qt::EditRole, false, {0x80, 0xFB}},
        {"an element the array lacks", 1, 1, ztFaceAlarmConfigmodel::ChannelBitRole, false, {0}},
        {"a row past the rows", 5, 1, ztFaceAlarmConfigmodel::ChannelBitRole, false, {}},
    };
    for (const auto& w : writes) {
        // A new spy for each write keeps the count to this write: one signal for an accepted one
        // and none for a refused one, so views don't repaint for nothing.
        QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
        EXPECT_EQ(m.setData(m.index(w.row, 1), w.value, w.role), w.result) << w.what;
        EXPECT_EQ(changed.count(), w.result ? 1 : 0) << w.what;
        // The row past the end has no flags to compare. For that case the result and the missing
        // signal are all there is to check.
        if (w.row < m.rowCount()) {
            EXPECT_EQ(m.getObject().value("Group").toArray().at(w.row).toObject().value("ChnFlags"), QJsonValue(w.flags)) << w.what;
        }
    }
    EXPECT_EQ(m.index(0, 1).data(ztFaceAlarmConfigmodel::ChannelBitRole).toInt(), 0);
    EXPECT_EQ(m.index(1, 1).data(ztFaceAlarmConfigmodel::ChannelBitRole).toInt(), 0) << "a missing element reads 0";
    EXPECT_EQ(m.index(0, 0).data().toString(), QStringLiteral("A"));
    EXPECT_EQ(m.index(0, 0).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    EXPECT_EQ(m.flags(m.index(0, 1)), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    EXPECT_EQ(m.flags(QModelIndex()), Qt::NoItemFlags);
    // Channel 7 is bit 7 of the first element; a null channel keeps it.
    m.initData(settings, ch7);
    EXPECT_EQ(m.index(0, 1).data(ztFaceAlarmConfigmodel::ChannelBitRole).toInt(), 1);
    // A null channel leaves the one set before in place, unlike the first call on the fresh model,
    // which had none to keep.
    m.initData(settings, nullptr);
    EXPECT_EQ(m.channel(), ch7);
    EXPECT_EQ(m.index(0, 1).data(ztFaceAlarmConfigmodel::ChannelBitRole).toInt(), 1);
    // Settings without groups still give an object with an empty "Group" array, so the reader of
    // getObject finds the key in every case.
    m.initData(QJsonObject(), nullptr);
    EXPECT_EQ(m.rowCount(), 0);
    EXPECT_EQ(m.getObject(), (QJsonObject{{"Group", QJsonArray()}}));
}

// ------------------------------------------------------------------------------- strategies

class AlarmStrategies : public AlarmConfigRig
{
protected:
    // The base goes first, since the manager, once made, assigns its bindings to channels in the
    // tree. The reset makes the next request for the manager build a new one from this test's
    // file.
    void SetUp() override
    {
        AlarmConfigRig::SetUp();
        ZTAlarmConfigModelMng::resetForTests();
    }
    // The order is the reverse of SetUp: the manager goes while the channels and the database
    // still exist.
    void TearDown() override
    {
        ZTAlarmConfigModelMng::resetForTests();
        AlarmConfigRig::TearDown();
    }
    QString sql(const QString& s) const { return db.sqlite3Alarm(s).trimmed(); }
};

// Goes through a strategy's life on one manager: first fill, a saved row, two kinds of failed
// insertion, padding, deletion and reload. Most calls take the position in the list, while the
// tables and the bindings use the strategy's ID.
TEST_F(AlarmStrategies, FirstFillFailedStoresDeletionPaddingAndBindings)
{
    // A binding of a channel in the tree and one of a channel that is not.
    db.sqlite3Alarm("INSERT INTO TChannelAlarmStrategy (ChannelID, StrategyID) VALUES (6101, 1), (999999, 1);");
    // The bindings above had to be in the file before this first request, because the manager
    // reads them when it is made. A channel without a binding gets -1, and one that is not in the
    // tree does no harm.
    ZTAlarmConfigModelMng* mng = ZTAlarmConfigModelMng::getAlarmConfigModelMng();
    EXPECT_EQ(a[0]->m_alarmStrategyId, 1);
    EXPECT_EQ(a[1]->m_alarmStrategyId, -1);

    QListWidget list;
    mng->changeAlarmConfigStrategysToListWidget(&list);
    ASSERT_EQ(list.count(), 1);
    EXPECT_EQ(list.item(0)->text(), LoadStringFromID(502).arg(1));
    EXPECT_EQ(list.item(0)->sizeHint(), QSize(0, 25));
    // The table was empty, so the strategy filled in at first gets ID 1. That is the strategy
    // which the two bindings inserted above name.
    EXPECT_EQ(sql("SELECT ID||' '||Name FROM TAlarmConfigStrategy;"), "1 " + LoadStringFromID(502).arg(1));
    EXPECT_EQ(sql("SELECT group_concat(AlarmType||':'||TriggerRecordTime||':'||TriggerPopupTime||':'||CapturePicCount, ' ') "
                  "FROM TAlarmConfig WHERE StrategyID = 1;"),
              "0:1:1:0 1:1:1:0 2:1:1:0 8:1:1:0");
    ASSERT_NE(mng->getAlarmCoconfig(a[0], 8), nullptr);
    EXPECT_EQ(mng->getAlarmCoconfigs(a[0]).size(), 4);
    // a[1] is bound to no strategy, so it has no row for any type and the answer is null. Callers
    // have to check for that.
    EXPECT_EQ(mng->getAlarmCoconfig(a[1], 0), nullptr);

    // A row change is saved by strategy and type.
    ZTAlarmConfig* motion = mng->getAlarmCoconfig(a[0], 0);
    // The pointer leads to the manager's own row, so the change is in memory at once.
    // SaveAlarmConfig then writes it to the file.
    motion->TriggerRecord = true;
    motion->TriggerRecordTime = 45;
    EXPECT_TRUE(mng->SaveAlarmConfig(motion));
    EXPECT_EQ(sql("SELECT TriggerRecord||' '||TriggerRecordTime FROM TAlarmConfig WHERE StrategyID=1 AND AlarmType=0;"), "1 45");

    // Stores that fail: the strategy row (503), one of its rows (504).
    zt_fake::PopupSpy popups;
    db.sqlite3Alarm("CREATE TRIGGER nostrategy BEFORE INSERT ON TAlarmConfigStrategy WHEN NEW.Name = 'refused' "
                    "BEGIN SELECT RAISE(ABORT, 'no'); END;");
    EXPECT_EQ(mng->addAlarmConfigStrategy(QStringLiteral("refused")), nullptr);
    EXPECT_TRUE(popups.showedText(503));
    EXPECT_EQ(mng->strategies().size(), 1);
    db.sqlite3Alarm("CREATE TRIGGER nopir BEFORE INSERT ON TAlarmConfig WHEN NEW.AlarmType = 8 "
                    "BEGIN SELECT RAISE(ABORT, 'no'); END;");
    // The trigger refuses just type 8, so three of the four rows are stored. The strategy is
    // returned all the same, and the message 504 is the sign that it is incomplete.
    ZTAlarmConfigStrategy* partial = mng->addAlarmConfigStrategy(QStringLiteral("partial"));
    ASSERT_NE(partial, nullptr) << "the strategy row itself was stored";
    EXPECT_TRUE(popups.showedText(504));
    EXPECT_EQ(mng->getAlarmConfig(1).size(), 4) << "padded to four";
    int unsaved = 0;
    QList<int> types;
    for (ZTAlarmConfig* r : mng->getAlarmConfig(1)) {
        // ID 0 marks a row that exists in memory alone. Padding rows have it until they are saved,
        // but they already carry the strategy's ID and their type.
        unsaved += r->ID == 0;
        types << r->AlarmType;
        EXPECT_EQ(r->StrategyID, partial->ID);
    }
    EXPECT_EQ(unsaved, 4) << "this attempt's rows left the list";
    EXPECT_EQ(types, (QList<int>{0, 1, 2, 8}));
    // The three stored rows stay in the file although the memory no longer lists them. They come
    // back with the reload at the end of this test.
    EXPECT_EQ(sql(QStringLiteral("SELECT COUNT(*) FROM TAlarmConfig WHERE StrategyID=%1;").arg(partial->ID)), "3");
    db.sqlite3Alarm("DROP TRIGGER nopir; DROP TRIGGER nostrategy;");

    // One row in memory: it comes first, the padding takes the missing types.
    ZTAlarmConfigStrategy* one = mng->addAlarmConfigStrategy(QStringLiteral("one"));
    ASSERT_NE(one, nullptr);
    QList<ZTAlarmConfig*> rows = mng->getAlarmConfig(2);
    // Loops over a copy of the list while rows are taken out of the manager's own, so the loop is
    // not disturbed. Afterwards just the row of type 2 is left for this strategy.
    for (ZTAlarmConfig* r : rows)
        if (r->ID != 0 && r->AlarmType != 2)
            const_cast<QList<ZTAlarmConfig*>&>(mng->rows()).removeOne(r);
    rows = mng->getAlarmConfig(2);
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows.at(0)->AlarmType, 2);
    EXPECT_NE(rows.at(0)->ID, 0u);
    // The row that exists keeps the front place, and the missing types follow in the order 0, 1,
    // 8. A caller must therefore look at AlarmType and not take the position for the type.
    EXPECT_EQ(QList<int>({rows.at(1)->AlarmType, rows.at(2)->AlarmType, rows.at(3)->AlarmType}), (QList<int>{0, 1, 8}));

    // Deleting a strategy with few rows in memory takes its table rows and
    // bindings with it, and the list follows the table.
    db.sqlite3Alarm(QStringLiteral("INSERT INTO TChannelAlarmStrategy (ChannelID, StrategyID) VALUES (6102, %1);").arg(one->ID));
    // The binding was written straight into the file, which the manager doesn't notice. The
    // channel's field is set by hand to match, so that the deletion can be seen to reset it.
    a[1]->m_alarmStrategyId = qint64(one->ID);
    // Copied before the deletion, as the strategy object must not be read once its deletion has
    // succeeded.
    const quint64 oneId = one->ID;
    EXPECT_TRUE(mng->delAlarmConfigStrategy(2));
    EXPECT_EQ(mng->strategies().size(), 2);
    EXPECT_EQ(mng->SearchAlarmStrategyById(oneId), nullptr);
    EXPECT_EQ(sql(QStringLiteral("SELECT (SELECT COUNT(*) FROM TAlarmConfigStrategy WHERE ID=%1)||(SELECT COUNT(*) FROM "
                                 "TAlarmConfig WHERE StrategyID=%1)||(SELECT COUNT(*) FROM TChannelAlarmStrategy WHERE "
                                 "StrategyID=%1);")
                      .arg(oneId)),
              "000");
    EXPECT_EQ(a[1]->m_alarmStrategyId, -1);
    popups.clear();
    // Position 7 is past the two strategies left. This is refused with a message of its own,
    // unlike the 55 for a deletion that the database refuses.
    EXPECT_FALSE(mng->delAlarmConfigStrategy(7));
    EXPECT_TRUE(popups.showedText(113));
    // A refused deletion keeps the strategy, its rows and its bindings.
    db.sqlite3Alarm("CREATE TRIGGER keep BEFORE DELETE ON TAlarmConfig BEGIN SELECT RAISE(ABORT, 'no'); END;");
    EXPECT_FALSE(mng->delAlarmConfigStrategy(0));
    EXPECT_TRUE(popups.showedText(55));
    EXPECT_EQ(mng->strategies().size(), 2);
    // Both bindings of strategy 1 are still there, including the one for a channel outside the
    // tree.
    EXPECT_EQ(sql("SELECT COUNT(*) FROM TChannelAlarmStrategy WHERE StrategyID=1;"), "2");
    EXPECT_EQ(mng->getAlarmConfig(0).at(0)->ID != 0, true);
    db.sqlite3Alarm("DROP TRIGGER keep;");

    // A new manager reads back what the table holds.
    ZTAlarmConfigModelMng::resetForTests();
    mng = ZTAlarmConfigModelMng::getAlarmConfigModelMng();
    EXPECT_EQ(mng->strategies().size(), 2);
    // Four rows belong to the first strategy and three to the partial one, whose type 8 was
    // refused. The padding was never stored, so it is not counted.
    EXPECT_EQ(mng->rows().size(), 7);
}

// A deletion whose statement fails, in each of its three tables and in each
// way SQLite ends a trigger: nothing of the strategy goes (its row, its
// rows, its bindings), the list keeps it and "Delete failed." is said. A
// trigger's ROLLBACK ends the whole transaction at once: a statement run
// after it would be stored on its own.
TEST_F(AlarmStrategies, ADeletionWithAFailedStatementLeavesEverythingAndSaysSo)
{
    ZTAlarmConfigModelMng* mng = ZTAlarmConfigModelMng::getAlarmConfigModelMng();
    ZTAlarmConfigStrategy* kept = mng->addAlarmConfigStrategy(QStringLiteral("kept"));
    ASSERT_NE(kept, nullptr);
    const quint64 id = kept->ID;
    db.sqlite3Alarm(QStringLiteral("INSERT INTO TChannelAlarmStrategy (ChannelID, StrategyID) VALUES (6102, %1), "
                                   "(6103, %1);")
                        .arg(id));
    // One call of arg fills all three places, since it replaces every occurrence of the lowest
    // marker. The result reads strategy, rows, bindings: "1 4 2" when complete.
    const QString counts = QStringLiteral("SELECT (SELECT COUNT(*) FROM TAlarmConfigStrategy WHERE ID=%1)||' '||"
                                          "(SELECT COUNT(*) FROM TAlarmConfig WHERE StrategyID=%1)||' '||"
                                          "(SELECT COUNT(*) FROM TChannelAlarmStrategy WHERE StrategyID=%1);")
                               .arg(id);
    ASSERT_EQ(sql(counts), "1 4 2");
    // The position is looked up, because the manager fills in a first strategy of its own and
    // "kept" is not at the front.
    const int position = mng->strategies().indexOf(kept);
    ASSERT_GE(position, 0);
    struct Case {
        const char* table;
        const char* how;
    } cases[] = {
        {"TChannelAlarmStrategy", "ROLLBACK"}, {"TAlarmConfig", "ROLLBACK"}, {"TAlarmConfigStrategy", "ROLLBACK"},
        {"TChannelAlarmStrategy", "ABORT"},    {"TAlarmConfig", "FAIL"},     {"TAlarmConfigStrategy", "ABORT"},
    };
    zt_fake::PopupSpy popups;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table) + " " + c.how);
        db.sqlite3Alarm(QStringLiteral("CREATE TRIGGER refuse BEFORE DELETE ON %1 BEGIN SELECT RAISE(%2, 'no'); END;")
                            .arg(QLatin1String(c.table), QLatin1String(c.how)));
        popups.clear();
        EXPECT_FALSE(mng->delAlarmConfigStrategy(position));
        EXPECT_TRUE(popups.showedText(55));
        EXPECT_EQ(sql(counts), "1 4 2") << "nothing of it went";
        // value() gives null for a position past the end, so a strategy that vanished from the
        // list makes this fail instead of reading outside the list.
        ASSERT_EQ(mng->strategies().value(position), kept) << "the list keeps it";
        EXPECT_EQ(mng->getAlarmConfig(position).size(), 4);
        db.sqlite3Alarm("DROP TRIGGER refuse;");
    }
    // And once nothing refuses, all of it goes.
    EXPECT_TRUE(mng->delAlarmConfigStrategy(position));
    EXPECT_EQ(sql(counts), "0 0 0");
    EXPECT_EQ(mng->SearchAlarmStrategyById(id), nullptr);
}

// ------------------------------------------------------------------------------- the delegate

TEST(AlarmConfigDelege, BothKindsPressReleaseDoubleClickKeysAndDisabledItems)
{
    // The two kinds differ in the role that holds the check state and in the signal for a change.
    // Everything else must behave alike, so both go through the same steps.
    for (int kind : {0, 1}) {
        SCOPED_TRACE(kind);
        const int role = kind == 0 ? 365 : 363;
        QStandardItemModel model;
        auto* item = new QStandardItem(QStringLiteral("node"));
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setData(0, role);
        model.appendRow(item);
        auto* hidden = new QStandardItem(QStringLiteral("no box"));
        // This item has a text where the check state belongs. It is flagged as checkable all the
        // same, so the missing box is due to the text and not to the flags.
        hidden->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        hidden->setData(QStringLiteral("UnShowCheckBox"), role);
        model.appendRow(hidden);
        // Lacks ItemIsEnabled, so the model itself says that it is disabled, whatever the style
        // option says.
        auto* off = new QStandardItem(QStringLiteral("disabled"));
        off->setFlags(Qt::ItemIsUserCheckable);
        off->setData(0, role);
        model.appendRow(off);
        QTreeView view;
        view.setModel(&model);
        ZTAlarmConfigDelege delegate(kind, nullptr);
        view.setItemDelegate(&delegate);
        view.resize(300, 200);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        QSignalSpy changed(&delegate, kind == 0 ? &ZTAlarmConfigDelege::UpDatascheduleView
                                                : &ZTAlarmConfigDelege::UpDateConfigView);
        const QModelIndex i = model.index(0, 0);
        QStyleOptionViewItem o;
        o.initFrom(&view);
        o.rect = view.visualRect(i);
        o.widget = &view;
        // The delegate changes the option it is given, so it works on a copy. The plain one stays
        // without a check indicator for the later calls.
        QStyleOptionViewItem withBox(o);
        delegate.initStyleOption(&withBox, i);
        ASSERT_TRUE(withBox.features & QStyleOptionViewItem::HasCheckIndicator);
        const QPoint inBox = view.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &withBox, &view).center();
        // Hands the event to the delegate directly, with the option set up for an enabled item at
        // its own rectangle. This shows the return value, which tells whether the event was
        // consumed and which a click through the view would hide.
        auto send = [&](QEvent::Type t, const QModelIndex& at, QPoint p, Qt::MouseButton button = Qt::LeftButton) {
            QStyleOptionViewItem opt(o);
            opt.rect = view.visualRect(at);
            opt.state |= QStyle::State_Enabled;
            QMouseEvent e(t, p, button, button, {});
            return delegate.editorEvent(&e, &model, opt, at);
        };
        // States are 0 unchecked, 1 partly checked and 2 checked. The odd value -1 is consumed
        // without being changed, since the click did hit the box, while a miss or another button
        // is passed on.
        const struct Step {
            const char* what;
            QEvent::Type type;
            Qt::MouseButton button;
            bool inside;
            int before, after;
            bool consumed;
        } steps[] = {
            {"press toggles", QEvent::MouseButtonPress, Qt::LeftButton, true, 0, 2, true},
            {"release does nothing", QEvent::MouseButtonRelease, Qt::LeftButton, true, 2, 2, true},
            {"press again", QEvent::MouseButtonPress, Qt::LeftButton, true, 2, 0, true},
            {"partly checked becomes checked", QEvent::MouseButtonPress, Qt::LeftButton, true, 1, 2, true},
            {"outside the box", QEvent::MouseButtonPress, Qt::LeftButton, false, 0, 0, false},
            {"another button", QEvent::MouseButtonPress, Qt::RightButton, true, 0, 0, false},
            {"a value outside the states", QEvent::MouseButtonPress, Qt::LeftButton, true, -1, -1, true},
        };
        for (const Step& s : steps) {
            SCOPED_TRACE(s.what);
            // Each step sets its own start value, so the steps don't depend on one another and a
            // failed one does not upset the rest.
            model.setData(i, s.before, role);
            const bool consumed =
                send(s.type, i, s.inside ? inBox : QPoint(view.visualRect(i).right() - 2, inBox.y()), s.button);
            EXPECT_EQ(consumed, s.consumed);
            EXPECT_EQ(model.data(i, role).toInt(), s.after);
        }
        // A double click: the press, then the double-click event, toggle twice.
        model.setData(i, 0, role);
        // Drops the signals of the steps above. What is counted next comes from the double click
        // alone: 0 to 2 on the press and 2 to 0 on the second event, so two signals and the old
        // state.
        changed.clear();
        send(QEvent::MouseButtonPress, i, inBox);
        send(QEvent::MouseButtonRelease, i, inBox);
        send(QEvent::MouseButtonDblClick, i, inBox);
        EXPECT_EQ(model.data(i, role).toInt(), 0);
        EXPECT_EQ(changed.size(), 2);
        // A key over a checkable item is consumed and changes nothing.
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Space, {});
        QStyleOptionViewItem opt(o);
        opt.state |= QStyle::State_Enabled;
        EXPECT_TRUE(delegate.editorEvent(&key, &model, opt, i));
        EXPECT_EQ(model.data(i, role).toInt(), 0);
        // "UnShowCheckBox" draws no box; a disabled item passes everything.
        QStyleOptionViewItem none(o);
        delegate.initStyleOption(&none, model.index(1, 0));
        EXPECT_FALSE(none.features & QStyleOptionViewItem::HasCheckIndicator);
        EXPECT_FALSE(send(QEvent::MouseButtonPress, model.index(2, 0), inBox));
        EXPECT_EQ(model.data(model.index(2, 0), role).toInt(), 0);
        // Here the item is enabled in the model but not in the style option, the opposite of the
        // disabled row above. Either one is enough for the event to be passed on.
        opt.state &= ~QStyle::State_Enabled;
        EXPECT_FALSE(delegate.editorEvent(&key, &model, opt, i));
    }
}
