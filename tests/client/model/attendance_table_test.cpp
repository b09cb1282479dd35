// The attendance judgement and the attendance table: one table of records,
// their order and the day codes and totals they give, alike in UTC and in
// zones far from it; the table's headers, rows, role 257, the persons
// without records over a week with rest days, repeats of one snapshot, the
// board's feed kept apart; the delegate's icons in a grab and its detail
// button.
#include "attendance_test_env.h"

#include "cxmllanguage.h"
#include "model_servicelocator.h"
#include "ztattendanceobj.h"
#include "ztattendancetabledelegate.h"
#include "ztattendancetablemodel.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using attendancetest::PinnedClock;
using attendancetest::Zone;

namespace {

// 3 March 2025 is a Monday.
const QDate kTableMonday(2025, 3, 3);
const QTime kTableOn(8, 30), kTableOff(17, 30);

// A snapped face whose device seconds carry the given UTC calendar fields.
QJsonObject tableSnap(qint64 person, const QDateTime& start, const QDateTime& end, const QString& uuid = QString())
{
    QJsonObject o{{"MatchedFaceId", person},
                  {"StartTime", start.toSecsSinceEpoch()},
                  {"EndTime", end.toSecsSinceEpoch()},
                  {"Chn", 1}};
    if (!uuid.isEmpty())
        o.insert("UUId", uuid);
    return o;
}

// "hh:mm[:ss[.zzz]]" on the day, "+..." on the next day.
QDateTime tableAt(const QDate& day, const QString& text)
{
    const bool next = text.startsWith(QLatin1Char('+'));
    const QString t = text.mid(next ? 1 : 0);
    QTime time = QTime::fromString(t, QStringLiteral("hh:mm:ss.zzz"));
    if (!time.isValid())
        time = QTime::fromString(t, QStringLiteral("hh:mm:ss"));
    if (!time.isValid())
        time = QTime::fromString(t, QStringLiteral("hh:mm"));
    return QDateTime(next ? day.addDays(1) : day, time, Qt::UTC);
}

QList<QDate> tableWeek()
{
    QList<QDate> days;
    for (int i = 0; i < 7; ++i)
        days.append(kTableMonday.addDays(i));
    return days;
}

} // namespace

TEST(AttendanceJudgement, RecordsAndOrderToCodesAndTotals)
{
    struct Rec {
        const char* start;
        const char* end;
    };
    struct Case {
        const char* what;
        std::vector<Rec> records; // in the order added, all on Monday
        int code;                 // Monday's code, 0: none stored
        int late, early, absent;  // over Monday only
    };
    const Case cases[] = {
        {"exactly at both duty times", {{"08:30:00.000", "17:30:00.000"}}, 1, 0, 0, 0},
        {"a second late at both", {{"08:30:01", "17:30:01"}}, 2, 1, 0, 0},
        {"early start, early end", {{"08:00", "12:00"}}, 4, 0, 1, 0},
        {"late start, early end", {{"09:00", "12:00"}}, 6, 1, 1, 0},
        {"all before on-duty", {{"07:00", "08:00"}}, 8, 0, 0, 1},
        // Exactly at a duty time is on time, the other end still counts.
        {"late start, end exactly at off-duty", {{"09:00", "17:30:00.000"}}, 2, 1, 0, 0},
        {"start exactly at on-duty, early end", {{"08:30:00.000", "12:00"}}, 4, 0, 1, 0},
        {"leaving exactly at on-duty", {{"07:00", "08:30:00.000"}}, 4, 0, 1, 0},
        {"both at midnight", {{"00:00:00.000", "00:00:00.000"}}, 1, 0, 0, 0},
        // Several records: the earliest start and the latest end, in either order.
        {"18:00 added first, 09:00 second", {{"18:00", "18:05"}, {"09:00", "09:05"}}, 2, 1, 0, 0},
        {"09:00 added first, 18:00 second", {{"09:00", "09:05"}, {"18:00", "18:05"}}, 2, 1, 0, 0},
        {"punctual, newest first", {{"17:40", "17:41"}, {"12:00", "12:01"}, {"08:10", "08:11"}}, 1, 0, 0, 0},
        {"punctual, oldest first", {{"08:10", "08:11"}, {"12:00", "12:01"}, {"17:40", "17:41"}}, 1, 0, 0, 0},
        // Across midnight: a record of the day ends on the next.
        {"late start, leaves after midnight", {{"09:00", "09:01"}, {"22:00", "+00:30"}}, 2, 1, 0, 0},
        {"late start, leaves the next morning", {{"09:00", "09:01"}, {"22:00", "+09:00"}}, 8, 0, 0, 1},
        {"on time, leaves after midnight", {{"08:00", "08:01"}, {"22:00", "+00:30"}}, 4, 0, 1, 0},
        {"exactly at on-duty, leaves after midnight", {{"08:30:00.000", "08:31"}, {"23:00", "+00:30"}}, 4, 0, 1, 0},
    };
    for (const char* tz : {"UTC", "Pacific/Kiritimati", "America/Adak"}) {
        Zone zone(tz);
        PinnedClock clock(QDateTime(kTableMonday.addDays(10), QTime(12, 0)));
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(tz) + ": " + c.what);
            ZTAttendanceObj o;
            int n = 0;
            for (const Rec& r : c.records) {
                qint64 person = 0;
                ZTAttendanceObj::HumanType h;
                ASSERT_TRUE(ZTAttendanceObj::recordOf(
                    tableSnap(7, tableAt(kTableMonday, r.start), tableAt(kTableMonday, r.end), QStringLiteral("u%1").arg(n++)),
                    QStringLiteral("UUId"), person, h));
                EXPECT_EQ(person, 7);
                ASSERT_TRUE(o.addRecord(h));
            }
            // Every record keyed by the UTC date of its start.
            for (auto it = o.dayRecords.cbegin(); it != o.dayRecords.cend(); ++it)
                EXPECT_EQ(it.key(), it.value().startDateTime.date());
            QTime on = kTableOn, off = kTableOff;
            for (int run = 0; run < 2; ++run) { // a rerun gives the same
                o.Analysis_data(on, off, {kTableMonday}, {6, 7});
                EXPECT_EQ(o.dayCodes.value(kTableMonday, 0), c.code);
                EXPECT_EQ(o.lateCount, c.late);
                EXPECT_EQ(o.leaveEarlyCount, c.early);
                EXPECT_EQ(o.absenceCount, c.absent);
            }
        }
    }
}

// A snapped face's person is a whole id: 7.5 is no person (not face 8), nor
// is a number past an id's range; an id past 2^53 written whole stays whole.
TEST(AttendanceJudgement, APersonIdIsAWholeNumber)
{
    struct Case {
        const char* json; // the "MatchedFaceId" as the device wrote it
        bool record;
        qint64 person;
    };
    const Case cases[] = {
        {"8", true, 8},
        {"\"8\"", true, 8},
        {"9007199254740993", true, Q_INT64_C(9007199254740993)},
        {"7.5", false, 0},
        {"1e300", false, 0},
        {"0", false, 0},
        {"null", false, 0},
        {"true", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const QByteArray text = QByteArray("{\"MatchedFaceId\":") + c.json +
                                ",\"StartTime\":1741000000,\"EndTime\":1741000060,\"Chn\":1,\"UUId\":\"u\"}";
        const QJsonObject face = QJsonDocument::fromJson(text).object();
        ASSERT_FALSE(face.isEmpty());
        qint64 person = -1;
        ZTAttendanceObj::HumanType h;
        EXPECT_EQ(ZTAttendanceObj::recordOf(face, QStringLiteral("UUId"), person, h), c.record);
        if (c.record) {
            EXPECT_EQ(person, c.person);
        }
    }
}

TEST(AttendanceJudgement, RestFutureAndEmptyDays)
{
    for (const char* tz : {"UTC", "Pacific/Kiritimati"}) {
        SCOPED_TRACE(tz);
        Zone zone(tz);
        // Today is Wednesday by the client's clock.
        PinnedClock clock(QDateTime(kTableMonday.addDays(2), QTime(10, 0)));
        ZTAttendanceObj o;
        ZTAttendanceObj::HumanType h;
        qint64 person = 0;
        // Saturday has a record and stays a rest day; Monday is on time.
        for (const QJsonObject& s : {tableSnap(3, tableAt(kTableMonday, "08:00"), tableAt(kTableMonday, "18:00"), "a"),
                                     tableSnap(3, tableAt(kTableMonday.addDays(5), "09:00"), tableAt(kTableMonday.addDays(5), "10:00"), "b")}) {
            ASSERT_TRUE(ZTAttendanceObj::recordOf(s, "UUId", person, h));
            o.addRecord(h);
        }
        QTime on = kTableOn, off = kTableOff;
        o.Analysis_data(on, off, tableWeek(), {6, 7});
        // Wednesday is still running and nobody was seen yet: no code either.
        const QMap<QDate, int> expected{{kTableMonday, 1}, {kTableMonday.addDays(1), 8},
                                        {kTableMonday.addDays(5), 16}, {kTableMonday.addDays(6), 16}};
        EXPECT_EQ(o.dayCodes, expected) << "Thursday and Friday are still to come";
        EXPECT_EQ(o.absenceCount, 1);
        EXPECT_EQ(o.lateCount + o.leaveEarlyCount, 0);
        // An object without records keeps its codes and totals end at 0.
        ZTAttendanceObj empty;
        empty.dayCodes.insert(kTableMonday, 2);
        empty.lateCount = 3;
        empty.Analysis_data(on, off, tableWeek(), {});
        EXPECT_EQ(empty.dayCodes.value(kTableMonday), 2);
        EXPECT_EQ(empty.lateCount, 0);
    }
    // A face that matched nobody gives no record; one snapshot is held once.
    qint64 person = -1;
    ZTAttendanceObj::HumanType h;
    EXPECT_FALSE(ZTAttendanceObj::recordOf(tableSnap(0, tableAt(kTableMonday, "08:00"), tableAt(kTableMonday, "09:00")), "UUId", person, h));
    EXPECT_FALSE(ZTAttendanceObj::recordOf(QJsonObject{{"StartTime", 5}}, "UUId", person, h));
    ZTAttendanceObj o;
    ASSERT_TRUE(ZTAttendanceObj::recordOf(tableSnap(1, tableAt(kTableMonday, "08:00"), tableAt(kTableMonday, "09:00"), "x"), "UUId", person, h));
    EXPECT_TRUE(o.addRecord(h));
    EXPECT_FALSE(o.addRecord(h));
    EXPECT_EQ(o.dayRecords.size(), 1);
}

// Today is judged on what has happened by the client's clock: before
// off-duty only the arrival tells (on time, late, not seen yet); from
// off-duty on, the day as any other. The wall clock, in zones with daylight
// saving, on a clock-change day too.
TEST(AttendanceJudgement, TodayIsJudgedOnWhatHasHappenedSoFar)
{
    struct Case {
        const char* what;
        const char* now;
        std::vector<std::pair<const char*, const char*>> records;
        int code; // 0: none
        int late, early, absent;
    };
    const Case cases[] = {
        {"on time, seen once, at 14:56", "14:56", {{"08:29", "08:29"}}, 1, 0, 0, 0},
        {"on time, last seen at noon, at 14:56", "14:56", {{"08:20", "08:21"}, {"12:00", "12:01"}}, 1, 0, 0, 0},
        {"late, at 14:56", "14:56", {{"09:10", "09:11"}}, 2, 1, 0, 0},
        {"late and gone at noon, at 14:56", "14:56", {{"09:10", "09:11"}, {"12:00", "12:01"}}, 2, 1, 0, 0},
        {"not seen yet, before on-duty", "07:00", {}, 0, 0, 0, 0},
        {"not seen yet, at 14:56", "14:56", {}, 0, 0, 0, 0},
        {"not seen at all, at off-duty", "17:30", {}, 8, 0, 0, 1},
        {"gone at noon, after off-duty", "18:00", {{"08:20", "08:21"}, {"12:00", "12:01"}}, 4, 0, 1, 0},
        {"late, stayed, after off-duty", "18:00", {{"09:10", "09:11"}, {"17:40", "17:41"}}, 2, 1, 0, 0},
        {"on time, stayed, after off-duty", "23:00", {{"08:20", "08:21"}, {"17:40", "17:41"}}, 1, 0, 0, 0},
    };
    // 30 March 2025: Berlin's clocks go forward, Sydney's still run on daylight time.
    const QDate sunday(2025, 3, 30);
    for (const char* tz : {"UTC", "Europe/Berlin", "Australia/Sydney"})
        for (const QDate& today : {kTableMonday.addDays(2), sunday})
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(tz) + " " + today.toString(Qt::ISODate).toStdString() + ": " + c.what);
                Zone zone(tz);
                PinnedClock clock(QDateTime(today, QTime::fromString(QLatin1String(c.now), QStringLiteral("hh:mm"))));
                ZTAttendanceObj o;
                int n = 0;
                for (const auto& r : c.records) {
                    qint64 person = 0;
                    ZTAttendanceObj::HumanType h;
                    ASSERT_TRUE(ZTAttendanceObj::recordOf(
                        tableSnap(7, tableAt(today, r.first), tableAt(today, r.second), QStringLiteral("u%1").arg(n++)),
                        QStringLiteral("UUId"), person, h));
                    o.addRecord(h);
                }
                // Something yesterday, so a day without records today is judged too.
                qint64 person = 0;
                ZTAttendanceObj::HumanType h;
                ASSERT_TRUE(ZTAttendanceObj::recordOf(tableSnap(7, tableAt(today.addDays(-1), "08:00"),
                                                                tableAt(today.addDays(-1), "18:00"), "y"),
                                                      QStringLiteral("UUId"), person, h));
                o.addRecord(h);
                QTime on = kTableOn, off = kTableOff;
                o.Analysis_data(on, off, {today, today.addDays(1)}, {});
                EXPECT_EQ(o.dayCodes.value(today, 0), c.code);
                EXPECT_FALSE(o.dayCodes.contains(today.addDays(1))) << "tomorrow";
                EXPECT_EQ(o.lateCount, c.late);
                EXPECT_EQ(o.leaveEarlyCount, c.early);
                EXPECT_EQ(o.absenceCount, c.absent);
            }
}

class AttendanceTable : public ::testing::Test
{
protected:
    void SetUp() override
    {
        model = std::make_unique<ZTAttendanceTableModel>(nullptr);
        tester = std::make_unique<QAbstractItemModelTester>(model.get(), QAbstractItemModelTester::FailureReportingMode::Warning);
    }

    // The page's order of calls for one search of the tableWeek.
    void search(const QList<QJsonObject>& persons, const QList<QJsonArray>& pages, const QList<int>& rest = {6, 7})
    {
        model->clearAttendances();
        model->setPersonInfo(persons, groups);
        model->updateHeaderData(tableWeek());
        model->setInitTime(kTableOn, kTableOff, rest);
        for (const QJsonArray& p : pages)
            model->setInfo(p);
        QList<long long> missing;
        for (qint64 id : model->personIds)
            if (!model->attendances.contains(id))
                missing.append(id);
        model->setFailInfo(missing);
    }

    QMap<long long, QJsonObject> groups{{2, QJsonObject{{"Id", 2}, {"Name", "Staff"}}},
                                        {5, QJsonObject{{"Id", 5}, {"Name", "Guards"}}}};
    QList<QJsonObject> persons{{{"Id", 11}, {"GrpId", 2}, {"Name", "Ann"}},
                               {{"Id", 12}, {"GrpId", 5}, {"Name", "Bob"}},
                               {{"Id", 13}, {"GrpId", 9}, {"Name", "Cid"}}};
    std::unique_ptr<ZTAttendanceTableModel> model;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

TEST_F(AttendanceTable, HeadersRowsCodesAndTotals)
{
    PinnedClock clock(QDateTime(kTableMonday.addDays(14), QTime(9, 0)));
    // Right after construction: the fixed texts and 31 empty day headers.
    ASSERT_EQ(model->columnCount(), 38);
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), LoadStringFromID(761));
    EXPECT_EQ(model->headerData(6, Qt::Horizontal).toString(), LoadStringFromID(1339));
    EXPECT_EQ(model->headerData(37, Qt::Horizontal).toString(), QString());
    EXPECT_EQ(model->headerData(3, Qt::Horizontal, Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    model->updateHeaderData({QDate(2025, 3, 5), QDate(2025, 12, 25)});
    EXPECT_EQ(model->headerList,
              (QStringList{LoadStringFromID(157), LoadStringFromID(761), LoadStringFromID(722), LoadStringFromID(494),
                           "3.5", "12.25", LoadStringFromID(1337), LoadStringFromID(1338), LoadStringFromID(1339)}));
    model->updateHeaderData({});
    EXPECT_EQ(model->headerList.value(4), LoadStringFromID(1337));

    // Persons alone give no rows; a page with the first two persons gives two.
    model->setPersonInfo(persons, groups);
    model->updateHeaderData(tableWeek());
    model->setInitTime(kTableOn, kTableOff, {6, 7});
    EXPECT_EQ(model->rowCount(), 0);
    const QJsonArray page{tableSnap(12, tableAt(kTableMonday, "09:00"), tableAt(kTableMonday, "18:00"), "s1"),
                          tableSnap(11, tableAt(kTableMonday, "08:00"), tableAt(kTableMonday, "18:00"), "s2"),
                          // Outside the search's persons: no object, no row.
                          tableSnap(99, tableAt(kTableMonday, "08:00"), tableAt(kTableMonday, "18:00"), "s3"),
                          tableSnap(0, tableAt(kTableMonday, "08:00"), tableAt(kTableMonday, "18:00"), "s4")};
    model->setInfo(page);
    ASSERT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->itemCount(), 2);
    // Rows follow the chosen persons' order, not the arrival order.
    EXPECT_EQ(model->index(0, 1).data().toString(), "Ann");
    EXPECT_EQ(model->index(0, 2).data().toString(), "Staff");
    EXPECT_EQ(model->index(1, 1).data().toString(), "Bob");
    EXPECT_EQ(model->index(1, 0).data().toInt(), 2);
    EXPECT_EQ(model->index(0, 4).data(ZTAttendanceTableModel::CodeRole).toInt(), 1);
    EXPECT_EQ(model->index(1, 4).data(ZTAttendanceTableModel::CodeRole).toInt(), 2);
    EXPECT_FALSE(model->index(0, 4).data().isValid()) << "the delegate paints the day";
    // The totals follow the date columns: late, leave early, absent (Tue-Fri).
    EXPECT_EQ(model->index(1, 11).data().toInt(), 1);
    EXPECT_EQ(model->index(1, 12).data().toInt(), 0);
    EXPECT_EQ(model->index(1, 13).data().toInt(), 4);
    EXPECT_EQ(model->index(1, 10).data(ZTAttendanceTableModel::CodeRole).toInt(), 16) << "Sunday rests";
    EXPECT_EQ(model->index(0, 1).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    EXPECT_FALSE(model->index(5, 1).data().isValid());

    // The third person gets a row once marked without records.
    model->setFailInfo({13});
    ASSERT_EQ(model->rowCount(), 3);
    EXPECT_EQ(model->index(2, 1).data().toString(), "Cid");
    EXPECT_EQ(model->index(2, 2).data().toString(), QString()) << "a group the device does not name";

    // No persons or no groups: nothing is set.
    model->setPersonInfo({}, groups);
    EXPECT_TRUE(model->personIds.isEmpty());
    EXPECT_EQ(model->rowCount(), 0);
    model->setPersonInfo(persons, {});
    EXPECT_TRUE(model->personIds.isEmpty());
    EXPECT_EQ(model->personInfos.size(), 3) << "kept from before";
}

TEST_F(AttendanceTable, PersonsWithoutRecordsOverAWeek)
{
    struct Case {
        const char* what;
        QDate today;
        QList<int> codes; // Monday to Sunday
        int absent;
    };
    const Case cases[] = {
        {"the week is over", kTableMonday.addDays(9), {8, 8, 8, 8, 8, 16, 16}, 5},
        {"on Wednesday", kTableMonday.addDays(2), {8, 8, 8, 0, 0, 16, 16}, 3},
        {"before the week", kTableMonday.addDays(-1), {0, 0, 0, 0, 0, 16, 16}, 0},
    };
    for (const char* tz : {"UTC", "Pacific/Kiritimati"}) {
        Zone zone(tz);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(tz) + ": " + c.what);
            PinnedClock clock(QDateTime(c.today, QTime(23, 30)));
            search(persons, {});
            ASSERT_EQ(model->rowCount(), 3);
            QList<int> codes;
            for (int col = 4; col < 11; ++col)
                codes.append(model->index(0, col).data(ZTAttendanceTableModel::CodeRole).toInt());
            EXPECT_EQ(codes, c.codes);
            EXPECT_EQ(model->index(0, 13).data().toInt(), c.absent);
            EXPECT_EQ(model->index(0, 11).data().toInt(), 0);
        }
    }
}

TEST_F(AttendanceTable, RepeatsAndTheBoardsFeedStayApart)
{
    PinnedClock clock(QDateTime(kTableMonday.addDays(9), QTime(9, 0)));
    const QJsonArray page{tableSnap(11, tableAt(kTableMonday, "08:00"), tableAt(kTableMonday, "18:00"), "s1"),
                          tableSnap(11, tableAt(kTableMonday.addDays(1), "09:00"), tableAt(kTableMonday.addDays(1), "18:00"), "s2")};
    search(persons, {page});
    const QList<int> once{1, 2};
    // The same page again changes neither codes nor totals nor records.
    model->setInfo(page);
    ZTAttendanceObj* ann = model->getAttendanceForIndex(0);
    ASSERT_NE(ann, nullptr);
    EXPECT_EQ(ann->dayRecords.size(), 2);
    EXPECT_EQ(model->index(0, 4).data(ZTAttendanceTableModel::CodeRole).toInt(), 1);
    EXPECT_EQ(model->index(0, 5).data(ZTAttendanceTableModel::CodeRole).toInt(), 2);
    EXPECT_EQ(model->index(0, 11).data().toInt(), 1);
    EXPECT_EQ(model->index(0, 13).data().toInt(), 3);

    // The board hands over today's snapshots, of these persons and others,
    // every cycle: the search shows none of them.
    QSignalSpy resets(model.get(), &QAbstractItemModel::modelReset);
    const QJsonArray board{QJsonObject{{"MatchedFaceId", 12}, {"StartTime", tableAt(kTableMonday, "07:00").toSecsSinceEpoch()},
                                       {"EndTime", tableAt(kTableMonday, "07:01").toSecsSinceEpoch()}, {"UUId", "b1"}},
                           QJsonObject{{"MatchedFaceId", 11}, {"StartTime", tableAt(kTableMonday, "19:00").toSecsSinceEpoch()},
                                       {"EndTime", tableAt(kTableMonday, "19:01").toSecsSinceEpoch()}, {"SnapId", "b2"}},
                           QJsonObject{{"MatchedFaceId", 77}, {"StartTime", tableAt(kTableMonday, "08:00").toSecsSinceEpoch()},
                                       {"EndTime", tableAt(kTableMonday, "08:01").toSecsSinceEpoch()}, {"UUId", "b3"}}};
    for (int cycle = 0; cycle < 3; ++cycle)
        model->setBoardInfo(board);
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(model->rowCount(), 3);
    EXPECT_EQ(ann->dayRecords.size(), 2);
    EXPECT_EQ(model->index(1, 4).data(ZTAttendanceTableModel::CodeRole).toInt(), 8) << "Bob stays absent";
    ASSERT_EQ(model->boardAttendances().size(), 3);
    EXPECT_EQ(model->boardAttendances().value(12)->dayRecords.size(), 1) << "three cycles, one record";
    EXPECT_EQ(model->boardAttendances().value(11)->dayRecords.first().snapId.toString(), "b2");
    model->clearBoardInfo();
    EXPECT_TRUE(model->boardAttendances().isEmpty());
}

// The rows follow every change of persons and objects, through the model
// and through its public lists alike (the row keys are kept between cells).
TEST_F(AttendanceTable, RowsFollowEveryChangeOfPersonsAndObjects)
{
    PinnedClock clock(QDateTime(kTableMonday.addDays(9), QTime(9, 0)));
    const QJsonArray page{tableSnap(12, tableAt(kTableMonday, "08:00"), tableAt(kTableMonday, "18:00"), "1")};
    auto names = [&] {
        QStringList out;
        for (int r = 0; r < model->rowCount(); ++r)
            out << model->index(r, 1).data().toString();
        return out;
    };
    search(persons, {page});
    EXPECT_EQ(names(), (QStringList{"Ann", "Bob", "Cid"}));
    EXPECT_TRUE(model->removePerson(11));
    EXPECT_EQ(names(), (QStringList{"Bob", "Cid"}));
    model->setFailInfo({11});
    EXPECT_EQ(names(), (QStringList{"Bob", "Cid"})) << "not among the persons any more";
    model->clearAttendances();
    EXPECT_EQ(model->rowCount(), 0);
    model->setInfo(page);
    EXPECT_EQ(names(), QStringList{"Bob"});
    model->personIds.clear();
    EXPECT_EQ(model->rowCount(), 0);
    EXPECT_EQ(model->getAttendanceForIndex(0), nullptr);
    search(persons, {page});
    EXPECT_EQ(names(), (QStringList{"Ann", "Bob", "Cid"}));
    EXPECT_EQ(model->getAttendanceForIndex(1)->personId, 12);
}

TEST_F(AttendanceTable, DelegatePaintsCodesAndOpensDetails)
{
    PinnedClock clock(QDateTime(kTableMonday.addDays(9), QTime(9, 0)));
    // Ann: Mon normal, Tue late, Wed leave early, Thu both, Fri absent.
    const QJsonArray page{tableSnap(11, tableAt(kTableMonday, "08:00"), tableAt(kTableMonday, "18:00"), "1"),
                          tableSnap(11, tableAt(kTableMonday.addDays(1), "09:00"), tableAt(kTableMonday.addDays(1), "18:00"), "2"),
                          tableSnap(11, tableAt(kTableMonday.addDays(2), "08:00"), tableAt(kTableMonday.addDays(2), "12:00"), "3"),
                          tableSnap(11, tableAt(kTableMonday.addDays(3), "09:00"), tableAt(kTableMonday.addDays(3), "12:00"), "4")};
    search(persons, {page});
    QTableView view;
    view.setModel(model.get());
    auto* delegate = new ZTAttendanceTableDelegate(&view);
    delegate->setEndIndex(7 + 4);
    view.setItemDelegate(delegate);
    for (int c = 7 + 7; c < model->maxColumnCount; ++c)
        view.setColumnHidden(c, true);
    view.horizontalHeader()->setDefaultSectionSize(60);
    view.verticalHeader()->setDefaultSectionSize(40);
    view.resize(1100, 220);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const QImage grab = view.viewport()->grab().toImage();
    grab.save(clienttest::outputDir() + "/attendance_table_codes.png");
    // Each day cell's centre differs from an empty cell (Sunday rests with
    // the normal icon; Saturday too) and the five codes differ in look.
    auto centre = [&](int col) {
        const QRect r = view.visualRect(model->index(0, col));
        return grab.copy(r.center().x() - 12, r.center().y() - 12, 25, 25);
    };
    const QImage empty = grab.copy(view.visualRect(model->index(0, 1)).right() - 26, 2, 25, 25);
    QList<QImage> looks;
    for (int col = 4; col <= 8; ++col) {
        looks.append(centre(col));
        EXPECT_NE(looks.last(), empty) << "day column " << col;
    }
    for (int i = 0; i < looks.size(); ++i)
        for (int j = i + 1; j < looks.size(); ++j)
            EXPECT_NE(looks[i], looks[j]) << i << " and " << j;
    // A rest day shows its word, neither kept nor missed.
    EXPECT_NE(centre(9), centre(4)) << "not the normal icon";
    EXPECT_NE(centre(9), empty);

    // The detail button: a press is not consumed, a release on it opens the row.
    QSignalSpy opened(delegate, &ZTAttendanceTableDelegate::openDetail);
    const QPoint button = view.visualRect(model->index(1, 3)).center();
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, button);
    EXPECT_EQ(delegate->pointer.state, 1);
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, button);
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened.first().first().toInt(), 1);
    EXPECT_EQ(view.currentIndex().row(), 1) << "the press still selected the row";
    // A release beside the button opens nothing.
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, button);
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, button + QPoint(20, 0));
    EXPECT_EQ(opened.count(), 1);
}

TEST(AttendanceTableRegistry, OneModelForTheProcess)
{
    ZTAttendanceTableModel* m = Model_ServiceLocator::getAttendModel();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m, Model_ServiceLocator::getAttendModel());
    EXPECT_EQ(m->parent(), nullptr);
}
