// The road of a device alarm: the report kind table, the distributor's cache
// and drain, and the alarm table's pairing, texts, row limit, filter and
// sweep, on channels of the registry's tree.
#include "alarm_test_util.h"

#include "alarm_widget.h"
#include "cxmllanguage.h"
#include "sound/alarmsoundplayer.h"
#include "ztappsettings.h"
#include "ztchannelalarm.h"
#include "ztchanneldata.h"
#include "ztremotelogobj.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTableView>
#include <QTimer>

#include <memory>

using alarmtest::AlarmTest;
using alarmtest::at;
using alarmtest::report;
using alarmtest::rows;

namespace {

QString T(int n)
{
    return LoadStringFromID(n);
}

} // namespace

TEST(AlarmKinds, DeviceReportKindsMapToAlarmTypesAndOthersAreDropped)
{
    // Different report kinds can share a type: 213 and 3 both give 3, 272 and 861 both give 14. A
    // kind that is dropped makes setAlarmType return false.
    const struct {
        int kind;
        int type; // -1: dropped
    } cases[] = {{191, 0},  {192, 1},  {189, 2},  {213, 3}, {3, 3},    {218, 5},  {215, 6},  {216, 7},
                 {187, 8},  {207, 9},  {248, 10}, {249, 11}, {250, 12}, {259, 13}, {272, 14}, {861, 14},
                 {16, 16},  {17, 17},  {190, -1}, {205, -1}, {206, -1}, {0, -1},   {15, -1},  {4, -1}};
    for (const auto& c : cases) {
        ALARM_TYPE t = ALARM_JSON;
        const bool known = DevMsgDistributor::setAlarmType(c.kind, t);
        EXPECT_EQ(known, c.type >= 0) << c.kind;
        // For a dropped kind the return value alone counts, so t is compared only when the kind is
        // known.
        if (known) {
            EXPECT_EQ(int(t), c.type) << c.kind;
        }
    }
}

TEST_F(AlarmTest, PairingOfBeginAndEndPerChannelAndType)
{
    // One report: camera picks cam or nvr as the device, and status 1 begins an alarm while 0 ends
    // it. The cases with status 2 show that it ends an open alarm and begins none.
    struct Step {
        bool camera;
        int type;
        quint64 channel;
        int status;
    };
    // The "two types" case in steps: type 0 begins with T(147), type 1 begins with T(115) and ends
    // with T(116). Top first that is T(116), T(115), T(147), and one alarm, the motion, is still
    // active.
    const struct {
        const char* name;
        QList<Step> steps;
        QStringList contents; // top first
        int active;
    } cases[] = {
        {"repeat begin adds nothing", {{false, 0, 0, 1}, {false, 0, 0, 1}, {false, 0, 0, 0}}, {T(149), T(147)}, 0},
        {"lone end", {{false, 0, 0, 0}}, {}, 0},
        {"two channels", {{false, 0, 0, 1}, {false, 0, 1, 1}, {false, 0, 0, 0}}, {T(149), T(147), T(147)}, 1},
        {"two types", {{false, 0, 0, 1}, {false, 1, 0, 1}, {false, 1, 0, 0}}, {T(116), T(115), T(147)}, 1},
        {"status 2 is not a begin", {{false, 8, 0, 2}}, {}, 0},
        {"status 2 ends", {{false, 8, 0, 1}, {false, 8, 0, 2}}, {QString(), T(192)}, 0},
        {"unknown channel", {{false, 0, 9, 1}}, {}, 0},
        {"camera line crossing end is a begin", {{true, 6, 0, 0}, {true, 6, 0, 0}}, {T(120)}, 1},
        {"recorder line crossing pairs", {{false, 6, 0, 1}, {false, 6, 0, 0}}, {T(121), T(122)}, 0},
        {"hard disk always begun", {{false, 3, 0, 1}}, {T(102)}, 1},
    };
    for (const auto& c : cases) {
        // A case may leave an alarm open, as "two channels" does. Both the list and the state kept
        // per device are reset, because the next begin on the same channel and type would
        // otherwise count as a repeat and add no row.
        table->clearList();
        for (DeviceIteminfo* d : {nvr, cam})
            table->processDelRealDev(d, false);
        for (const Step& s : c.steps)
            add(s.camera ? cam : nvr, report(s.type, s.channel, s.status));
        QStringList contents;
        // A row reads time|source|type|content. Taking everything from field 3 on leaves the
        // content, so the cases need not spell out times and names.
        for (const QString& r : rows())
            contents << r.section(QLatin1Char('|'), 3);
        EXPECT_EQ(contents, c.contents) << c.name;
        EXPECT_EQ(table->activeCount(), c.active) << c.name;
    }
}

TEST_F(AlarmTest, BeginAndEndInOneDrainArePairedInArrivalOrder)
{
    DevMsgDistributor* d = Model_ServiceLocator::getMsgDistributor();
    ASSERT_TRUE(d);
    // No call in this test starts the drain, so the rows can only come from the distributor's
    // running timer.
    ASSERT_TRUE(d->timerRunning());
    // The camera reports first, the recorder twice: the camera is drained first.
    d->distributeAlarm(cam, 187, 0, 1, at(1));
    d->distributeAlarm(nvr, 191, 1, 1, at(2));
    d->distributeAlarm(nvr, 191, 1, 0, at(3));
    // A device takes its place with its first report. The recorder's second report joins the first
    // under the same entry, so three reports give two devices.
    EXPECT_EQ(d->deviceOrder(), (QList<DeviceIteminfo*>{cam, nvr}));
    ASSERT_TRUE(clienttest::waitFor([] { return rows().size() == 3; }));
    // The row drained last stands on top: the recorder's end, its begin, then the camera's report.
    // Had the end been handled before its begin, it would have been a lone end and left no row.
    EXPECT_EQ(rows(), (QStringList{"2026-05-06 10:11:03|NVR-31 Yard|" + T(148) + "|" + T(149),
                                   "2026-05-06 10:11:02|NVR-31 Yard|" + T(148) + "|" + T(147),
                                   "2026-05-06 10:11:01|CAM-32 Lens|" + T(190) + "|" + T(192)}));
    EXPECT_EQ(table->activeCount(), 1) << "only the camera's PIR is still on";
    EXPECT_TRUE(d->deviceOrder().isEmpty());
}

TEST_F(AlarmTest, OneDrainWritesItsAlarmLogRows)
{
    DevMsgDistributor* d = Model_ServiceLocator::getMsgDistributor();
    d->distributeAlarm(nvr, 191, 0, 1, at(4));
    d->distributeAlarm(nvr, 192, 1, 1, at(5));
    d->distributeAlarm(nvr, 213, 0, 1, at(6)); // hard disk: no log row of its own
    ASSERT_TRUE(clienttest::waitFor([] { return rows().size() == 3; }));
    // A row in the table does not prove that its log entry has reached the database, so pending
    // writes are flushed before the query.
    zt_fake::ClientDatabases::flush();
    // Channels 0 and 1 of the recorder have the ids 3101 and 3102. Alarm type 0 is logged as 3 and
    // type 1 as 5, so the log has numbers of its own, separate from the table's alarm types.
    EXPECT_EQ(db.sqlite3Alarm(QStringLiteral("SELECT GroupChannelID||'|'||HappenTime||'|'||LogType FROM TAlarmLog "
                                             "ORDER BY ID;"))
                  .trimmed(),
              QStringLiteral("3101|2026-05-06 10:11:04|3\n3102|2026-05-06 10:11:05|5"));
    // Their ends close the rows and write no second entry.
    d->distributeAlarm(nvr, 191, 0, 0, at(7));
    d->distributeAlarm(nvr, 192, 1, 0, at(8));
    // Three begins and two ends make five rows. Waiting for the ends to arrive matters, since the
    // log count could otherwise be read before they had a chance to add to it.
    ASSERT_TRUE(clienttest::waitFor([] { return rows().size() == 5; }));
    zt_fake::ClientDatabases::flush();
    EXPECT_EQ(db.sqlite3Alarm(QStringLiteral("SELECT count(*) FROM TAlarmLog;")).trimmed(), QStringLiteral("2"))
        << "one entry an alarm";
}

TEST_F(AlarmTest, StoppedTimerKeepsTheCacheAndRemovedDevicesAreNeverDrained)
{
    auto local = std::make_unique<DevMsgDistributor>();
    local->StopTimer();
    local->distributeAlarm(nvr, 191, 0, 1, at(1));
    // A condition that never comes true makes this a plain wait with the event loop running. 800
    // ms is longer than the distributor's 500 ms timer, so a timer still alive would have drained
    // by then.
    clienttest::waitFor([] { return false; }, 800);
    EXPECT_EQ(local->cached(nvr).size(), 1);
    EXPECT_TRUE(rows().isEmpty());
    // Even a direct call must respect the stop; the report stays in the cache and no row appears.
    local->processAlarmCache();
    EXPECT_TRUE(rows().isEmpty()) << "a stopped instance never drains";

    DevMsgDistributor* d = Model_ServiceLocator::getMsgDistributor();
    d->distributeAlarm(nvr, 191, 0, 1, at(1));
    d->removeAlarmDev(nvr);
    // A device object that goes without the deletion path.
    auto* gone = new DeviceIteminfo(false, nullptr);
    gone->m_ID = 31;
    d->distributeAlarm(gone, 191, 0, 1, at(1));
    EXPECT_EQ(d->deviceOrder().size(), 1);
    delete gone;
    EXPECT_TRUE(d->deviceOrder().isEmpty());
    // Gives the timer time for a drain, in which neither the removed recorder nor the deleted
    // device may produce a row.
    clienttest::waitFor([] { return false; }, 800);
    EXPECT_TRUE(rows().isEmpty());
}

TEST_F(AlarmTest, JsonAlarmsByLengthWithAndWithoutLogInfo)
{
    DevMsgDistributor* p = DevMsgDistributor::getmsgDistributor();
    ASSERT_TRUE(p);
    const QByteArray withInfo = "{\"logInfo\":{\"MainType\":0,\"SubType\":8,\"Operation\":19}}";
    // No terminating zero: the bytes after the length belong to something else.
    QByteArray buffer = withInfo + "}}garbage";
    // The length is that of the JSON text, not of the buffer. Reading on past it would take in
    // "}}garbage", and the text would no longer parse.
    p->insertJsonAlarmData(nvr, buffer.constData(), withInfo.size());
    const QByteArray noInfo = "{\"alarm\":1}";
    p->insertJsonAlarmData(nvr, noInfo.constData(), noInfo.size());
    const QByteArray broken = "{\"logInfo\":";
    p->insertJsonAlarmData(nvr, broken.constData(), broken.size());
    ASSERT_TRUE(clienttest::waitFor([] { return rows().size() == 3; }));
    // Newest on top, so the order is the reverse of the calls: the broken text, the one without
    // logInfo, then the full one. All three give a row, but the first two have an empty time and
    // no content.
    const QStringList r = rows();
    EXPECT_EQ(r.at(0), "|NVR-31|" + T(60) + "|") << "a text that does not parse: no time, no text";
    EXPECT_EQ(r.at(1), "|NVR-31|" + T(60) + "|");
    EXPECT_TRUE(r.at(2).endsWith("|NVR-31|" + T(60) + "|" + ZTRemoteLogObj::getOpert(19))) << r.at(2).toStdString();
    EXPECT_EQ(table->activeCount(), 0) << "JSON alarms take no part in the pairing";
    // Only the text with logInfo reaches the alarm log: the query has no filter and returns a
    // single line.
    zt_fake::ClientDatabases::flush();
    EXPECT_EQ(db.sqlite3Alarm(QStringLiteral("SELECT LogType||'|'||Comment FROM TAlarmLog;")).trimmed(),
              "16|" + ZTRemoteLogObj::getOpert(19));
}

TEST_F(AlarmTest, LogInfoSubTypes)
{
    // The log type depends on both numbers: sub type 8 gives 16 under main type 0 but 19 under
    // main type 1.
    const struct {
        int main, sub, op, logType;
    } cases[] = {{0, 8, 1, 16}, {0, 9, 1, 17}, {1, 8, 19, 19}, {2, 2, 3, 18}};
    for (const auto& c : cases) {
        const QByteArray text = QStringLiteral("{\"logInfo\":{\"MainType\":%1,\"SubType\":%2,\"Operation\":%3}}")
                                    .arg(c.main)
                                    .arg(c.sub)
                                    .arg(c.op)
                                    .toUtf8();
        // The entry goes straight to the table, bypassing the distributor's cache, so there is no
        // drain to wait for.
        AlarmCache e;
        e.type = ALARM_JSON;
        e.jsonText = text;
        table->addCurDevJsonAlarm(nvr, e);
    }
    zt_fake::ClientDatabases::flush();
    // The inner query fixes the order by ID before the values are joined; it is the order of the
    // cases, which is why 19 comes before 18.
    EXPECT_EQ(db.sqlite3Alarm(QStringLiteral("SELECT group_concat(LogType) FROM (SELECT LogType FROM TAlarmLog ORDER BY ID);")).trimmed(),
              "16,17,19,18");
}

// The device object's own record of a lost connection reads as such in the
// list and in the alarm log, not as a bare operation number.
TEST_F(AlarmTest, ALostConnectionSaysSo)
{
    DevMsgDistributor* p = DevMsgDistributor::getmsgDistributor();
    ASSERT_TRUE(p);
    // Operation 19 is the number that the JSON test above sees under main type 0 as getOpert(19).
    // With main type 6 and sub type 0 the row must carry text 10471 instead.
    const QByteArray lost = "{\"logInfo\":{\"MainType\":6,\"SubType\":0,\"Operation\":19}}";
    p->insertJsonAlarmData(nvr, lost.constData(), lost.size());
    ASSERT_TRUE(clienttest::waitFor([] { return rows().size() == 1; }));
    EXPECT_TRUE(rows().at(0).endsWith("|NVR-31|" + T(60) + "|" + T(10471))) << rows().at(0).toStdString();
    zt_fake::ClientDatabases::flush();
    EXPECT_EQ(db.sqlite3Alarm(QStringLiteral("SELECT LogType||'|'||Comment FROM TAlarmLog;")).trimmed(), "19|" + T(10471));
}

TEST_F(AlarmTest, StaleAlarmsEndUnderTheTimeScaleAlsoAlwaysBegunKinds)
{
    // The test waits for alarms to go stale in real time, so it stops here if the limit has not
    // been scaled down to a second or less.
    ASSERT_LE(alarm_tablemodel::staleAfterMs(), 1000) << "the suite runs with ZT_TIME_SCALE";
    add(nvr, report(0, 0, 1));
    add(cam, report(6, 0, 1)); // a camera's line crossing: no end of its own
    EXPECT_EQ(table->activeCount(), 2);
    ASSERT_TRUE(clienttest::waitFor([&] { return table->activeCount() == 0; }));
    const QStringList r = rows();
    // Two begins and one end. The motion is closed with an end row of its own, while the camera's
    // crossing leaves the active alarms without one.
    ASSERT_EQ(r.size(), 3) << r.join('\n').toStdString();
    EXPECT_TRUE(r.at(0).endsWith("|NVR-31 Door|" + T(148) + "|" + T(149)));
    EXPECT_TRUE(QDateTime::fromString(r.at(0).section('|', 0, 0), "yyyy-MM-dd hh:mm:ss").secsTo(
                    QDateTime::currentDateTime()) < 60)
        << "the end is dated by the computer's clock";
    // The closed entry lets the next crossing in again.
    add(cam, report(6, 0, 1));
    EXPECT_EQ(rows().size(), 4);
}

TEST_F(AlarmTest, RowLimitRemovesTheOldestItemWithItsOwnRowUnderSortAndFilter)
{
    // Besides type 0 the four types that are always shown stay in the filter, but the reports
    // below are of types 0 and 8 only, so half of them get no row.
    table->setShowAlarmType({0}); // PIR hidden
    QTableView view;
    view.setModel(table->model());
    view.setSortingEnabled(true);
    view.sortByColumn(3, Qt::AscendingOrder);
    // Begin and end pairs: motion on the door, PIR on the yard (hidden).
    int second = 0;
    // 300 rounds of four reports make 1200, enough to pass the row limit. The seconds wrap at 60,
    // so equal times turn up and cannot serve to identify a row.
    for (int i = 0; i < 300; ++i) {
        add(nvr, report(0, 0, 1, second % 60));
        add(nvr, report(0, 0, 0, second % 60));
        add(nvr, report(8, 1, 1, second % 60));
        add(nvr, report(8, 1, 0, ++second % 60));
        // Changing the sort in every round (column 0 descending, column 1 ascending, and so on)
        // moves the oldest item's row about. Removing the row at a fixed end of the view would
        // then hit the wrong one.
        view.sortByColumn(i % 4, i % 2 ? Qt::AscendingOrder : Qt::DescendingOrder);
    }
    EXPECT_EQ(table->items().size(), alarm_tablemodel::kMaxItems);
    // Every row points at a living item of the list, each once.
    QSet<alarm_modelitem*> live;
    // The addresses of the items still in the list. The test looks an item up here before it uses
    // the pointer, since a row that had outlived its item would point at freed memory.
    for (const AlarmItemPtr& p : table->items())
        live.insert(p.data());
    QSet<alarm_modelitem*> seen;
    QStandardItemModel* m = table->model();
    for (int r = 0; r < m->rowCount(); ++r) {
        alarm_modelitem* item = alarm_tablemodel::itemOfRow(m, r);
        ASSERT_TRUE(live.contains(item)) << r;
        EXPECT_FALSE(seen.contains(item));
        seen.insert(item);
        EXPECT_EQ(item->alarmType(), 0);
    }
    int shown = 0;
    // Hidden items count towards the limit but have no row, so the row count must equal the number
    // of type 0 items and not the size of the list.
    for (const AlarmItemPtr& p : table->items())
        shown += p->alarmType() == 0;
    EXPECT_EQ(m->rowCount(), shown);
}

TEST_F(AlarmTest, AlwaysShownTypesAndTheDefaultFilter)
{
    table->Init(); // the start list
    add(nvr, report(17, 0, 1));
    add(nvr, report(3, 0, 1));
    EXPECT_EQ(rows().size(), 1) << "device offline is not shown by default";
    // The hidden offline alarm is kept as an item, and this is what lets a later filter change
    // bring it back.
    EXPECT_EQ(table->items().size(), 2);
    // An empty list does not empty the table: the four types 3, 13, 14 and 15 are added to
    // whatever is passed.
    table->setShowAlarmType({});
    EXPECT_EQ(table->showAlarmTypes(), (QList<int>{3, 13, 14, 15}));
    add(nvr, report(0, 0, 1));
    add(nvr, report(14, 0, 1));
    EXPECT_EQ(rows().size(), 2) << "hard disk and sound alarm stay, motion goes";
    // Type 17 joins the four fixed types: offline, hard disk and sound alarm make three rows,
    // rebuilt from the kept items. Motion stays out.
    table->setShowAlarmType({17});
    EXPECT_EQ(rows().size(), 3);
}

TEST_F(AlarmTest, CellTextsOfSnapshotAndRecording)
{
    add(nvr, report(0, 1, 1, 7));
    QStandardItemModel* m = table->model();
    ASSERT_EQ(m->columnCount(), 6);
    const int headers[] = {11, 10, 12, 7500, 2, 6};
    for (int c = 0; c < 6; ++c) {
        EXPECT_EQ(m->horizontalHeaderItem(c)->text(), T(headers[c]));
        // 128 is Qt::AlignVCenter on its own.
        EXPECT_EQ(m->horizontalHeaderItem(c)->data(Qt::TextAlignmentRole).toInt(), 128);
    }
    alarm_modelitem* item = alarm_tablemodel::itemOfRow(m, 0);
    ASSERT_TRUE(item);
    // Looks the cell up afresh at each call, so the checks see what the last result wrote.
    auto cell = [&](int c) { return table->model()->index(0, c).data().toString(); };
    EXPECT_EQ(cell(4), T(152));
    EXPECT_EQ(cell(5), T(153));
    emit item->SendUpdataTab(QStringLiteral("C:/pics/door.jpg"));
    EXPECT_EQ(cell(4), "door.jpg");
    EXPECT_EQ(table->model()->index(0, 4).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::blue));
    // An empty path stands for a snapshot that failed and replaces the file name with text 1229.
    item->RecUpdataTab(QString());
    EXPECT_EQ(cell(4), T(1229));
    item->SetUpdataReordStatus(QStringLiteral("/rec/a.mp4"), false);
    EXPECT_EQ(cell(5), T(153)) << "a failed download sets no path";
    // Success with an empty path gives text 1267. A failed result, as just before, leaves the cell
    // as it was.
    item->SetUpdataReordStatus(QString(), true);
    EXPECT_EQ(cell(5), T(1267));
    item->SetUpdataReordStatus(QStringLiteral("/rec/a.mp4"), true);
    EXPECT_EQ(cell(5), "a.mp4");

    QSignalSpy emap(table, &alarm_tablemodel::sendAlarmInfoForEmap);
    QSignalSpy cleared(table, &alarm_tablemodel::clearAllAlarmForEmap);
    add(nvr, report(1, 0, 1));
    ASSERT_EQ(emap.size(), 1);
    // The second argument of the signal is the channel's id, 3101 for channel 0 of the recorder,
    // and not the channel number from the report.
    EXPECT_EQ(emap.at(0).at(1).value<quint64>(), 3101u);
    table->clearList();
    EXPECT_EQ(cleared.size(), 1);
    EXPECT_EQ(table->model()->rowCount(), 0);
}

TEST_F(AlarmTest, DeviceLoginRowsHaveNoSnapshotOrRecordingColumns)
{
    Model_ServiceLocator::zt_nLoginType = 1;
    // The column count follows the login type at refresh(), so each change of the type needs one:
    // four columns for a device login, all six otherwise.
    table->refresh();
    EXPECT_EQ(table->model()->columnCount(), 4);
    Model_ServiceLocator::zt_nLoginType = 0;
    table->refresh();
    EXPECT_EQ(table->model()->columnCount(), 6);
}

TEST_F(AlarmTest, LinkedAlarmsQueueTheirSoundsOneAfterTheOther)
{
    qputenv("ZT_AUDIO_DEVICE", "null");
    ZTAppSettings* s = ZTAppSettings::instance();
    ASSERT_NE(s, nullptr);
    ZTAppSettingItemBase::settings()->setValue(s->alarmSound.key(), true);
    ZTAppSettingItemBase::settings()->setValue(s->soundMotion.key(), QStringLiteral("/sounds/motion.wav"));
    ZTAppSettingItemBase::settings()->setValue(s->soundAlarmInput.key(), QStringLiteral("/sounds/input.wav"));
    // Entries are shared by the whole class and not held by one store, so those of earlier tests
    // are deleted before the three of this test go in.
    ztChannelAlarm::clearAlarmConfig();
    ztChannelAlarm store;
    // The store owns its entries (clearAlarmConfig deletes them).
    for (const auto& e : {std::make_pair(door->m_id, 0), std::make_pair(door->m_id, 1), std::make_pair(yard->m_id, 0)}) {
        // An entry is keyed by channel and alarm type: motion and input on the door, motion in the
        // yard. Only these pairs make a sound here.
        auto* entry = new ZTChannelAlarmConfig(e.first, e.second);
        entry->TriggerSound = true;
        store.addAlarmConfigs(entry);
    }
    // The list of plays goes on growing over the whole run, so the test looks only at what was
    // added after this point.
    const int before = alarmSoundNullDevicePlays().size();
    auto played = [&] { return alarmSoundNullDevicePlays().mid(before); };

    add(nvr, report(0, 0, 1, 1)); // motion on the door: sounds at once
    EXPECT_EQ(table->currentSoundFile(), QStringLiteral("/sounds/motion.wav"));
    add(nvr, report(1, 0, 1, 2)); // alarm input on the door: waits
    add(nvr, report(0, 1, 1, 3)); // motion in the yard: waits
    EXPECT_EQ(table->queuedSounds(), 2);
    add(nvr, report(1, 0, 0, 4)); // the input ends before its turn: withdrawn
    EXPECT_EQ(table->queuedSounds(), 1);
    add(nvr, report(0, 0, 0, 5)); // the door's motion ends: the yard's sounds
    EXPECT_EQ(table->queuedSounds(), 0);
    // The input's sound was withdrawn while waiting and never appears. The two equal entries are
    // the motion on the door and the motion in the yard, which use the same file.
    EXPECT_EQ(played(), (QStringList{"/sounds/motion.wav", "/sounds/motion.wav"}));
    // A sound the null device took counts as finished at the next tick.
    EXPECT_TRUE(clienttest::waitFor([&] { return table->currentSoundFile().isEmpty(); }));

    // With the sound switch off the queue still turns, but nothing plays.
    ZTAppSettingItemBase::settings()->setValue(s->alarmSound.key(), false);
    add(nvr, report(0, 0, 1, 6));
    EXPECT_EQ(table->currentSoundFile(), QStringLiteral("/sounds/motion.wav"));
    // The current sound is set as before, but the number of plays stays at the two from the first
    // half.
    EXPECT_EQ(played().size(), 2);
    add(nvr, report(0, 0, 0, 7));
    EXPECT_TRUE(table->currentSoundFile().isEmpty());
    // Deletes the three entries and then takes the audio setting back out of the environment, so
    // that neither changes the sound of later tests.
    ztChannelAlarm::clearAlarmConfig();
    qunsetenv("ZT_AUDIO_DEVICE");
}

namespace {
// Counts the paint events of the widget it is installed on. It returns false so that each event
// goes on to the widget, which paints as usual.
struct PaintCounter : QObject {
    int count = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++count;
        return false;
    }
};
} // namespace

TEST_F(AlarmTest, AStormIsDrainedInSlicesThatLeaveTheEventLoopRunning)
{
    DevMsgDistributor* d = Model_ServiceLocator::getMsgDistributor();
    d->processAlarmCache(); // nothing left from earlier cases
    QCoreApplication::processEvents();
    table->clearList();
    // In groups of four, i = 0 and 1 begin on channels 0 and 1, and i = 2 and 3 end them. 400
    // reports make 100 full groups, so 400 rows are due and no alarm may stay active.
    const int reports = 400; // begin, end, begin, ... on two channels
    // The shown panel paints once the drain is over, not after every slice.
    alarm_widget panel;
    panel.resize(900, 300);
    panel.show();
    QCoreApplication::processEvents();
    PaintCounter paints;
    panel.alarmTable()->viewport()->installEventFilter(&paints);
    QSignalSpy held(table, &alarm_tablemodel::viewsHeld);
    int turns = 0, paintsDuringDrain = 0;
    QTimer beat;
    // A zero timer fires whenever the event loop gets a turn, so more than one beat proves that
    // the drain gives control back. The paint count is noted only while rows are missing; the last
    // value noted belongs to the drain and not to the repaint after it.
    QObject::connect(&beat, &QTimer::timeout, [&] {
        ++turns;
        if (rows().size() < reports)
            paintsDuringDrain = paints.count;
    });
    beat.start(0);
    // Cached only now, with no event turn before the drain: the
    // distributor's own 500 ms timer would otherwise start it unseen.
    for (int i = 0; i < reports; ++i)
        d->distributeAlarm(nvr, 191, quint64(i % 2), (i / 2) % 2 == 0 ? 1 : 0, at(i % 60));
    // Showing the panel may have painted already; those paints must not count against the drain.
    paints.count = 0;
    d->processAlarmCache();
    ASSERT_TRUE(clienttest::waitFor([] { return rows().size() == reports; }));
    EXPECT_GT(turns, 1) << "the drain held the event loop until its end";
    EXPECT_EQ(table->activeCount(), 0) << "every begin met its end in arrival order";
    EXPECT_EQ(paintsDuringDrain, 0) << "painted between slices";
    // The signal brackets the drain: its first value true holds the views and its last one false
    // lets them go. Should the release be missed, the table's viewport would stay without updates.
    ASSERT_GE(held.size(), 2);
    EXPECT_TRUE(held.first().at(0).toBool());
    EXPECT_FALSE(held.last().at(0).toBool());
    EXPECT_TRUE(panel.alarmTable()->viewport()->updatesEnabled());
    EXPECT_TRUE(clienttest::waitFor([&] { return paints.count > 0; }, 5000)) << "the drain's rows were never painted";

    // A device removed while its reports are still being drained: the rest
    // of them go with it.
    table->clearList();
    // One channel, with begin and end in turn, so each report would give a row if the drain ran to
    // its end.
    for (int i = 0; i < reports; ++i)
        d->distributeAlarm(cam, 191, 0, i % 2 == 0 ? 1 : 0, at(i % 60));
    d->processAlarmCache();
    d->removeAlarmDev(cam);
    // Time for further slices to run, if any were still to come. Rows drained before the removal
    // may stay, so the check asks for fewer than 400 and not for none.
    clienttest::waitFor([] { return false; }, 300);
    EXPECT_LT(rows().size(), reports);
}
