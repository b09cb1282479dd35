// The attendance calculation on a real rules store: tables of days computed
// in several time zones and with the client's clock on both change days of
// a zone with daylight saving, the rows identical every time; each day's
// clock times in the order given, reversed and shuffled; night shifts;
// rest days, holidays, corrections; the check protocol and the detail
// dialog.
#include "attendance_test_env.h"

#include "cxmllanguage.h"
#include "dialog_base.h"
#include "ztattendancecalculationmodel.h"
#include "ztattendanceconfigtable.h"
#include "ztattendancedetailhost.h"
#include "ztclock.h"
#include "ztpersondata.h"

#include <QAbstractItemModelTester>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <random>

namespace {

// 3 March 2025 is a Monday.
const QDate kMonday(2025, 3, 3);

using attendancetest::PinnedClock;
using attendancetest::Zone;

// The plain working day the tests vary: in from 08:00 to 08:30, out from 17:30 to 18:00, with
// limits of 30 minutes for coming late and leaving early. No weekday rests unless a test sets
// Weekend_settings.
basic dayRules()
{
    basic b;
    b.Late = 30;
    b.Leave_early = 30;
    b.On_duty_time = QTime(8, 30);
    b.Off_duty_time = QTime(17, 30);
    b.In_effective_start = QTime(8, 0);
    b.In_effective_end = QTime(8, 30);
    b.Out_effective_start = QTime(17, 30);
    b.Out_effective_end = QTime(18, 0);
    return b;
}

// Takes the 30 minute limits from the day rules and replaces the times. Off-duty lies before
// on-duty on the clock, which places the end of the shift on the next morning.
basic nightRules()
{
    basic b = dayRules();
    b.On_duty_time = QTime(22, 0);
    b.Off_duty_time = QTime(6, 0);
    b.In_effective_start = QTime(21, 30);
    b.In_effective_end = QTime(22, 0);
    b.Out_effective_start = QTime(6, 0);
    b.Out_effective_end = QTime(6, 30);
    return b;
}

// Overtime bands that tell the hours apart: 2 h level 1, 2.5 h level 2,
// 5 h level 3, on every weekday.
QMap<int, schedule*> revealingLevels()
{
    QMap<int, schedule*> levels;
    // Each band is 0.02 hours wide, so a wrong number of hours falls between the bands and gives
    // no level. A level in a result therefore confirms the computed hours to about half a minute.
    const char* bands[] = {"1.99-2.01", "2.49-2.51", "4.99-5.01"};
    for (int l = 1; l <= 3; ++l) {
        auto* s = new schedule;
        s->Mon = s->Tue = s->Wed = s->Thu = s->Fri = s->Sat = s->Sun = QString::fromLatin1(bands[l - 1]);
        levels.insert(l, s);
    }
    return levels;
}

// Takes just the date and time of wall and ignores its zone, so the same record results in
// whatever zone the process runs. 08:10 on the day becomes the seconds of 08:10 UTC.
QJsonObject snap(qint64 faceId, const QDateTime& wall)
{
    // The device's seconds are its wall clock read as UTC.
    const QDateTime utc(wall.date(), wall.time(), Qt::UTC);
    return QJsonObject{{"MatchedFaceId", faceId}, {"StartTime", utc.toSecsSinceEpoch()}, {"Chn", 0}};
}

// A clock time "hh:mm" on the day, or "+hh:mm" on the next day.
QDateTime at(const QDate& day, const QString& text)
{
    // "+06:10" on Monday gives Tuesday 06:10; the sign is cut off before the time is parsed. UTC
    // has no clock changes, so no hour of the day is missing or doubled.
    const bool next = text.startsWith(QLatin1Char('+'));
    return QDateTime(next ? day.addDays(1) : day, QTime::fromString(text.mid(next ? 1 : 0), QStringLiteral("hh:mm")),
                     Qt::UTC);
}

// What a row shows, columns 2 to 10.
QString shown(const ZTAttendanceCalculationModel& m, int row)
{
    // Columns 0 and 1, the check box and the running number, are left out, so a row's text does
    // not depend on its position.
    QStringList cells;
    for (int c = 2; c <= 10; ++c)
        cells << m.data(m.index(row, c), Qt::DisplayRole).toString();
    return cells.join(QLatin1Char('|'));
}

// Keeps the model's row order, so comparing whole lists also checks how persons and days are
// sorted.
QStringList shownRows(const ZTAttendanceCalculationModel& m)
{
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r)
        out << shown(m, r);
    return out;
}

// The expected counterpart of shown(): the cells must stay in the order of columns 2 to 10. Texts
// come from the string table and the model's statusText, so the comparison holds in whichever
// language is loaded.
QString row(const QString& name, const QDate& date, bool work, int status, const QString& first, const QString& last,
            const QString& leaveText = QString(), int level = 0)
{
    // Levels 1 to 3 use the strings 9522 to 9524, and level 0 means no overtime and uses 9525.
    const QString levelText = level ? LoadStringFromID(9521 + level) : LoadStringFromID(9525);
    return QStringList{name,
                       date.toString(QStringLiteral("yyyy-MM-dd")),
                       LoadStringFromID(work ? 9511 : 9512),
                       ZTAttendanceCalculationModel::statusText(status),
                       first,
                       last,
                       leaveText,
                       LoadStringFromID(leaveText.isEmpty() ? 9521 : 9520),
                       levelText}
        .join(QLatin1Char('|'));
}

// Gives each test fresh databases, a rules store with the overtime bands, and persons made on
// demand. Members are destroyed in reverse order, so the store goes before the databases it was
// opened on. A test has to insert its basic rules itself before it calculates.
class AttendanceCalculation : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dbs = attendancetest::freshDatabases();
        // A fatal failure in SetUp keeps the test body from running, so the tests can use store
        // without checking it.
        ASSERT_TRUE(dbs->ok());
        store = std::make_unique<ztAttendanceConfigTable>();
        ASSERT_TRUE(store->insertWorkOvertimeData(revealingLevels()));
    }

    // The person belongs to owner, and the map merely points to it. The map sorts by face id,
    // which puts the rows of person 7 before those of person 9.
    ZTPersonData* person(qint64 faceId, const QString& name)
    {
        auto* p = new ZTPersonData(&owner);
        p->faceId = faceId;
        p->name = name;
        persons.insert(faceId, p);
        return p;
    }

    // The rows of one calculation over the days, for the persons made.
    QStringList calculate(const QList<QJsonObject>& records, const QDate& from, const QDate& to,
                          const QList<qint64>& ids = {})
    {
        // A new model for each call, so nothing is carried from one calculation to the next. Rules
        // come first, then the faces and the range of days, then the records that are judged
        // against them.
        ZTAttendanceCalculationModel m;
        // Checks the model's signals and indexes while it is filled. In this mode a breach is
        // logged as a warning and does not fail the test.
        QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::Warning);
        m.setRules(store.get());
        m.ClearAllRecord();
        // An empty ids list means all persons made so far. Passing ids lets a test ask for faces
        // that have no person in the map.
        m.SetFaceRecord(ids.isEmpty() ? persons.keys() : ids, from, to);
        QMap<qint64, QString> names;
        for (ZTPersonData* p : qAsConst(persons))
            names.insert(p->faceId, p->name);
        m.SetCalculatData(records, names, persons);
        return shownRows(m);
    }

    std::unique_ptr<zt_fake::ClientDatabases> dbs;
    std::unique_ptr<ztAttendanceConfigTable> store;
    QObject owner;
    QMap<qint64, ZTPersonData*> persons;
};

// One person, one day and the row it should give. Stamps use the form that at() reads, first and
// last are the cell texts with an empty one for no time, and level 0 is no overtime.
struct DayCase {
    const char* what;
    basic rules;
    QDate day;
    QStringList stamps;
    // As the cases use it: 0 fails the rules, 1 on time, 2 late, 3 left early, 4 both of these, 5
    // a rest day with presence, 6 a rest day without, 7 a day that cannot be judged yet.
    int status;
    const char* first;
    const char* last;
    int level;
    bool work;
};

std::vector<DayCase> dayCases()
{
    basic d = dayRules();
    basic signedOut = d;
    // With this set, a missing clock-out counts as leaving early, status 3 instead of 0. With
    // No_sign_in as well, a day without any stamp becomes status 4.
    signedOut.Not_signed_out = 1;
    basic lenient = d;
    lenient.No_sign_in = 1;
    lenient.Not_signed_out = 1;
    basic noLateLimit = d;
    // Zero means no limit and not zero minutes: 10:00, an hour and a half late, is still status 2.
    noLateLimit.Late = 0;
    basic weekend = d;
    weekend.Weekend_settings = 1 << 0; // Monday rests
    basic n = nightRules();
    basic nightNoLimit = n;
    nightNoLimit.Late = 0;
    const QDate m = kMonday;
    // Overtime counts from the end of the clock-out window: a single stamp at 20:00 after 18:00 is
    // 2 hours, level 1. With 19:00, 21:30 and 22:00, the first two make 2.5 hours, level 2, and
    // the third adds nothing. At night, 06:30 to 08:30 is again 2 hours. On a rest day the time
    // from first to last stamp counts, so 10:00 to 15:00 is 5 hours, level 3.
    return {
        {"in and out inside their windows", d, m, {"08:10", "17:40"}, 1, "08:10:00", "17:40:00", 0, true},
        {"late within the limit", d, m, {"08:45", "17:40"}, 2, "08:45:00", "17:40:00", 0, true},
        {"later than the limit", d, m, {"09:30", "17:40"}, 0, "09:30:00", "17:40:00", 0, true},
        {"early within the limit", d, m, {"08:10", "17:10"}, 3, "08:10:00", "17:10:00", 0, true},
        {"earlier than the limit", d, m, {"08:10", "16:00"}, 0, "08:10:00", "16:00:00", 0, true},
        {"no clock-out", d, m, {"08:10"}, 0, "08:10:00", "", 0, true},
        {"no clock-out counted as early leave", signedOut, m, {"08:10"}, 3, "08:10:00", "", 0, true},
        {"no clock time", d, m, {}, 0, "", "", 0, true},
        {"no clock time, both counted leniently", lenient, m, {}, 4, "", "", 0, true},
        {"no late limit", noLateLimit, m, {"10:00", "17:40"}, 2, "10:00:00", "17:40:00", 0, true},
        {"overtime from the window's end", d, m, {"08:10", "17:40", "17:50", "20:00"}, 1, "08:10:00", "17:40:00", 1,
         true},
        {"overtime between two late stamps", d, m, {"08:10", "17:40", "19:00", "21:30", "22:00"}, 1, "08:10:00",
         "17:40:00", 2, true},
        {"rest day with presence", weekend, m, {"10:00", "15:00"}, 5, "10:00:00", "15:00:00", 3, false},
        {"rest day, one stamp", weekend, m, {"10:00"}, 6, "", "", 0, false},
        {"night shift on time", n, m, {"21:50", "+06:10"}, 1, "21:50:00", "06:10:00", 0, true},
        {"night shift late", n, m, {"22:15", "+06:10"}, 2, "22:15:00", "06:10:00", 0, true},
        {"night shift later than the limit", n, m, {"23:00", "+06:10"}, 0, "23:00:00", "06:10:00", 0, true},
        {"night shift after midnight, no limit", nightNoLimit, m, {"+00:30", "+06:10"}, 2, "00:30:00", "06:10:00", 0,
         true},
        {"night shift left early", n, m, {"21:50", "+05:40"}, 3, "21:50:00", "05:40:00", 0, true},
        {"night shift overtime", n, m, {"21:50", "+06:10", "+06:20", "+08:30"}, 1, "21:50:00", "06:10:00", 1, true},
    };
}

} // namespace

TEST_F(AttendanceCalculation, DaysInEveryOrderZoneAndClock)
{
    ZTPersonData* ann = person(7, QStringLiteral("Ann"));
    (void)ann;
    // A fixed seed, so the same shuffles come up in each run and a failure can be repeated.
    std::mt19937 random(11);
    const std::vector<DayCase> cases = dayCases();
    // The reference: this process's own zone and clock.
    std::vector<QString> expected;
    // Built once, before any zone or clock is changed, and then used for all settings. A result
    // that moved with the zone could not match it.
    for (const DayCase& c : cases)
        expected.push_back(row("Ann", c.day, c.work, c.status, c.first, c.last, QString(), c.level));

    // The two Berlin clocks stand at 02:30, a time that does not exist on 30 March 2025 and comes
    // twice on 26 October.
    struct Setting {
        const char* zone;
        QDateTime clock; // invalid: the system clock
    } settings[] = {
        {"UTC", {}},
        {"Asia/Tokyo", {}},
        {"America/New_York", {}},
        {"Europe/Berlin", QDateTime(QDate(2025, 3, 30), QTime(2, 30))},
        {"Europe/Berlin", QDateTime(QDate(2025, 10, 26), QTime(2, 30))},
    };
    for (const Setting& s : settings) {
        // The zone is set before the clock is pinned. Both last for one setting, and the clock is
        // released first because it was declared later.
        Zone zone(s.zone);
        std::unique_ptr<PinnedClock> clock;
        if (s.clock.isValid())
            clock = std::make_unique<PinnedClock>(s.clock);
        for (size_t i = 0; i < cases.size(); ++i) {
            const DayCase& c = cases[i];
            // Stores the rules of this case in place of the last one's; the model reads them
            // through the store on each calculation.
            store->insertBasicRulesData(c.rules);
            QList<QJsonObject> records;
            for (const QString& t : c.stamps)
                records << snap(7, at(c.day, t));
            QList<QJsonObject> reversed = records;
            std::reverse(reversed.begin(), reversed.end());
            // Reversing and shuffling work on copies, so records keeps the given order. All three
            // must give the same row, which shows that first and last are chosen by time and not
            // by position.
            QList<QJsonObject> shuffled = records;
            std::shuffle(shuffled.begin(), shuffled.end(), random);
            for (const QList<QJsonObject>* order : {&records, &reversed, &shuffled})
                EXPECT_EQ(calculate(*order, c.day, c.day), QStringList{expected[i]})
                    << c.what << " in " << s.zone << " " << s.clock.toString(Qt::ISODate).toStdString();
        }
    }
}

// Today by the client's clock, rest days with and without sightings, a
// clock-out window across midnight and a correction in the hour a spring
// clock change skips, each in zones with daylight saving: a day still
// running is judged on its clock-in alone, nothing counts that cannot have
// happened yet.
TEST_F(AttendanceCalculation, TodayRestDaysMidnightWindowAndACorrectionInTheSpringGap)
{
    // The tables below use the day on which each clock stands as well as the stamps; ann is kept
    // for the corrections at the end.
    ZTPersonData* ann = person(7, QStringLiteral("Ann"));
    basic d = dayRules();
    basic sundayRests = d;
    // Bit 0 is Monday, so bit 6 is Sunday, the weekday of both dates used here. The plain rules
    // set no bit and treat the same Sundays as work days.
    sundayRests.Weekend_settings = 1 << 6;
    basic evening = d; // on 14:00, off 23:30, clock-out from 23:30 to 00:30
    evening.On_duty_time = QTime(14, 0);
    evening.Off_duty_time = QTime(23, 30);
    evening.In_effective_start = QTime(13, 30);
    evening.In_effective_end = QTime(14, 0);
    evening.Out_effective_start = QTime(23, 30);
    // An end earlier than the start puts the end of the window on the next day: 00:10 is still
    // inside it, while 00:40 is too late and leaves the clock-out cell empty.
    evening.Out_effective_end = QTime(0, 30);
    // 30 March 2025: Berlin's clocks skip 02:00 to 03:00; 6 April: Sydney's go back.
    const QDate spring(2025, 3, 30), autumn(2025, 4, 6);
    struct Case {
        const char* what;
        basic rules;
        const char* now; // on the day, "+" the next day, "-" the day before
        QStringList stamps;
        int status;
        const char* first;
        const char* last;
        int level;
        bool work;
    };
    // What is missing counts against the person only once its time is over. With one stamp at
    // 08:10 the day is on time at 17:45, while the window is open until 18:00, and status 0 at
    // 18:30. A sighting at noon is not a clock-out, so the last cell stays empty.
    const Case cases[] = {
        {"today at 10:00, nobody seen yet", d, "10:00", {}, 7, "", "", 0, true},
        {"today at 14:56, on time", d, "14:56", {"08:10"}, 1, "08:10:00", "", 0, true},
        {"today at 14:56, on time, last seen at noon", d, "14:56", {"08:10", "12:00"}, 1, "08:10:00", "", 0, true},
        {"today at 14:56, late", d, "14:56", {"08:45"}, 2, "08:45:00", "", 0, true},
        {"today at 14:56, nobody came in time", d, "14:56", {}, 0, "", "", 0, true},
        {"today after off-duty, the window still open", d, "17:45", {"08:10"}, 1, "08:10:00", "", 0, true},
        {"today after the window, no clock-out", d, "18:30", {"08:10"}, 0, "08:10:00", "", 0, true},
        {"today after the window, both", d, "18:30", {"08:10", "17:40"}, 1, "08:10:00", "17:40:00", 0, true},
        {"tomorrow", d, "-12:00", {}, 7, "", "", 0, true},
        {"a rest day without sightings", sundayRests, "+12:00", {}, 6, "", "", 0, false},
        {"a rest day, seen once", sundayRests, "+12:00", {"10:00"}, 6, "", "", 0, false},
        {"a rest day with 5 hours", sundayRests, "+12:00", {"10:00", "15:00"}, 5, "10:00:00", "15:00:00", 3, false},
        {"a clock-out at 00:10 in a window over midnight", evening, "+12:00", {"13:50", "+00:10"}, 1, "13:50:00",
         "00:10:00", 0, true},
        {"a clock-out at 23:40 in that window", evening, "+12:00", {"13:50", "23:40"}, 1, "13:50:00", "23:40:00", 0,
         true},
        {"a clock-out after that window", evening, "+12:00", {"13:50", "+00:40"}, 0, "13:50:00", "", 0, true},
        {"that shift at 23:50, the window open", evening, "23:50", {"13:50"}, 1, "13:50:00", "", 0, true},
    };
    for (const char* tz : {"UTC", "Europe/Berlin", "Australia/Sydney"})
        for (const QDate& day : {spring, autumn})
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(tz) + " " + day.toString(Qt::ISODate).toStdString() + ": " + c.what);
                // The zone must be in force before the pinned time is built, since that QDateTime
                // is in local time.
                Zone zone(tz);
                const QString now = QString::fromLatin1(c.now);
                // Moves the clock to the day after or before by the sign; right(5) below then
                // leaves "hh:mm" without it.
                const QDate clockDay = now.startsWith('+') ? day.addDays(1) : now.startsWith('-') ? day.addDays(-1) : day;
                PinnedClock clock(QDateTime(clockDay, QTime::fromString(now.right(5), QStringLiteral("hh:mm"))));
                store->insertBasicRulesData(c.rules);
                QList<QJsonObject> records;
                for (const QString& t : c.stamps)
                    records << snap(7, at(day, t));
                EXPECT_EQ(calculate(records, day, day),
                          QStringList{row("Ann", day, c.work, c.status, c.first, c.last, QString(), c.level)});
            }

    // A night shift over Berlin's spring night, told by two corrections
    // that meet at 02:30, an hour the local clock skips: both count as
    // typed, whatever the zone.
    store->insertBasicRulesData(nightRules());
    // The shift begins on 29 March at 22:00 and ends on the 30th at 06:00, so its row belongs to
    // the 29th.
    const QDate night = spring.addDays(-1);
    for (const auto& span : {std::make_pair("2025-03-29 21:50:00", "2025-03-30 02:30:00"),
                             std::make_pair("2025-03-30 02:30:00", "2025-03-30 06:10:00")}) {
        auto* c = new FillCheckInfo;
        c->SubType = QStringLiteral("Doctor");
        c->StartTime = QString::fromLatin1(span.first);
        c->EndTime = QString::fromLatin1(span.second);
        ann->corrections.append(c);
    }
    for (const char* tz : {"UTC", "Europe/Berlin", "Australia/Sydney"}) {
        SCOPED_TRACE(tz);
        Zone zone(tz);
        // Three days after the shift, so the day is over in each of the zones and is judged in
        // full.
        PinnedClock clock(QDateTime(QDate(2025, 4, 2), QTime(12, 0)));
        // No records at all: the two corrections join into one span from 21:50 to 06:10. Both ends
        // lie in their windows, which makes the day on time.
        EXPECT_EQ(calculate({}, night, night),
                  QStringList{row("Ann", night, true, 1, "21:50:00", "06:10:00", "Doctor")});
    }
}

TEST_F(AttendanceCalculation, StampBeforeTheWindowCountsForTheDayBefore)
{
    person(7, QStringLiteral("Ann"));
    store->insertBasicRulesData(dayRules());
    // 07:59 is one minute before the clock-in window opens at 08:00, and that opening is where one
    // day's stamps end and the next day's begin.
    const QDate tue = kMonday.addDays(1);
    // 07:59 on Tuesday is Monday's; on a work day it matches no rule there.
    const QList<QJsonObject> records{snap(7, at(kMonday, "08:10")), snap(7, at(kMonday, "17:40")),
                                     snap(7, at(tue, "07:59"))};
    EXPECT_EQ(calculate(records, kMonday, tue),
              (QStringList{row("Ann", kMonday, true, 1, "08:10:00", "17:40:00"), row("Ann", tue, true, 0, "", "")}));
    // On a rest day it counts as a clock time: 10:00 to 07:59 next morning.
    basic rest = dayRules();
    rest.Weekend_settings = 1 << 0;
    store->insertBasicRulesData(rest);
    const QList<QJsonObject> restDay{snap(7, at(kMonday, "10:00")), snap(7, at(tue, "07:59"))};
    // Only Monday is asked for, yet the Tuesday stamp is used. The span of 21 hours 59 minutes
    // lies in none of the bands, so no level is expected.
    EXPECT_EQ(calculate(restDay, kMonday, kMonday), QStringList{row("Ann", kMonday, false, 5, "10:00:00", "07:59:00")});
}

TEST_F(AttendanceCalculation, HolidaysWeekendsAndCorrections)
{
    ZTPersonData* ann = person(7, QStringLiteral("Ann"));
    person(9, QStringLiteral("Bo"));
    basic rules = dayRules();
    // Bits 5 and 6 make Saturday and Sunday rest days.
    rules.Weekend_settings = (1 << 5) | (1 << 6);
    store->insertBasicRulesData(rules);
    Holiday_data_ h;
    h.Holiday = QStringLiteral("Graded");
    h.Date = kMonday.addDays(1); // Tuesday
    h.Days = 1;
    h.Holiday_type = 1;
    // The grade decides the overtime level on this day: Bo is there for 5 hours, which the bands
    // would put at level 3, and the row expects level 2.
    h.Grade = 2;
    store->insertHolidayData({h});
    // A correction from 09:00 to 18:00 on Wednesday without snaps.
    auto* c = new FillCheckInfo;
    c->personID = 1;
    c->MainType = QStringLiteral("Paid");
    c->SubType = QStringLiteral("Doctor");
    // 09:00 is exactly 30 minutes late and still within the limit, and 18:00 is the very end of
    // the clock-out window and still counts. The day is therefore late, status 2, and not failed.
    c->StartTime = QStringLiteral("2025-03-05 09:00:00");
    c->EndTime = QStringLiteral("2025-03-05 18:00:00");
    ann->corrections.append(c);
    // Texts that are no date-time of that form count for no day.
    auto* broken = new FillCheckInfo;
    broken->SubType = QStringLiteral("Broken");
    // A one-digit hour here and hour 25 below. If either were accepted, "Broken" would turn up in
    // Ann's row for Wednesday.
    broken->StartTime = QStringLiteral("2025-03-05 9:00:00");
    broken->EndTime = QStringLiteral("2025-03-05 25:00:00");
    ann->corrections.append(broken);

    const QDate tue = kMonday.addDays(1), wed = kMonday.addDays(2), sat = kMonday.addDays(5);
    const QList<QJsonObject> records{snap(9, at(tue, "10:00")), snap(9, at(tue, "15:00")),
                                     snap(9, at(sat, "09:00")), snap(9, at(sat, "14:00"))};
    const QStringList rows = calculate(records, tue, sat);
    // Two persons times five days, Tuesday to Saturday. Ann's rows are 0 to 4 and Bo's 5 to 9, so
    // Saturday is at 4 and 9.
    ASSERT_EQ(rows.size(), 10);
    // Ann: Tuesday a graded holiday (no level: nobody was there), Wednesday
    // the correction, Saturday rest.
    EXPECT_EQ(rows.at(0), row("Ann", tue, false, 6, "", ""));
    EXPECT_EQ(rows.at(1), row("Ann", wed, true, 2, "09:00:00", "18:00:00", "Doctor"));
    EXPECT_EQ(rows.at(4), row("Ann", sat, false, 6, "", ""));
    // Bo: presence on the holiday and on Saturday (5 hours: level 3 of the bands).
    EXPECT_EQ(rows.at(5), row("Bo", tue, false, 5, "10:00:00", "15:00:00", QString(), 2));
    EXPECT_EQ(rows.at(9), row("Bo", sat, false, 5, "09:00:00", "14:00:00", QString(), 3));

    // A weekend level comes before the bands on a weekend day, only where
    // someone was there: not for Ann, absent all day, nor for one glimpse.
    QMap<int, schedule*> weekendLevel = revealingLevels();
    // Sets the weekend level on all three schedules and leaves the bands as they were, so the 5
    // hours would still give level 3 if the bands were asked first.
    for (schedule* s : weekendLevel)
        s->Weekend_overtime = 1;
    ASSERT_TRUE(store->insertWorkOvertimeData(weekendLevel));
    // One stamp gives no span of time: Bo has the same status 6 as Ann, without times and without
    // a level.
    EXPECT_EQ(calculate({snap(9, at(sat, "09:00"))}, sat, sat),
              (QStringList{row("Ann", sat, false, 6, "", ""), row("Bo", sat, false, 6, "", "")}));
    const QStringList again = calculate(records, sat, sat);
    EXPECT_EQ(again, (QStringList{row("Ann", sat, false, 6, "", ""),
                                  row("Bo", sat, false, 5, "09:00:00", "14:00:00", QString(), 1)}));
}

TEST_F(AttendanceCalculation, PersonsRecordsAndRanges)
{
    person(7, QStringLiteral("Ann"));
    store->insertBasicRulesData(dayRules());
    // Face 0, a face not asked for, and one asked for but not in the map.
    const QList<QJsonObject> records{snap(0, at(kMonday, "08:10")), snap(8, at(kMonday, "08:10")),
                                     snap(7, at(kMonday, "08:10")), snap(7, at(kMonday, "17:40"))};
    // Faces 8 and 0 are asked for and have records but no person in the map, so neither gets a
    // row.
    EXPECT_EQ(calculate(records, kMonday, kMonday, {7, 8, 0}),
              QStringList{row("Ann", kMonday, true, 1, "08:10:00", "17:40:00")});
    // A range that ends before it begins gives no rows. Below, seven days without any record still
    // give seven rows, one for each day.
    EXPECT_TRUE(calculate(records, kMonday, kMonday.addDays(-1)).isEmpty());
    EXPECT_EQ(calculate({}, kMonday, kMonday.addDays(6)).size(), 7);
}

TEST_F(AttendanceCalculation, CheckProtocolAndColumns)
{
    for (qint64 id : {1, 2, 3})
        person(id, QStringLiteral("P%1").arg(id));
    store->insertBasicRulesData(dayRules());
    ZTAttendanceCalculationModel m;
    QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::Warning);
    m.setRules(store.get());
    m.SetFaceRecord(persons.keys(), kMonday, kMonday.addDays(6));
    // Neither records nor names are needed for the rows to exist: three persons times seven days
    // make the 21 checked next.
    m.SetCalculatData({}, {}, persons);
    ASSERT_EQ(m.rowCount(), 21);
    EXPECT_EQ(m.columnCount(), 12);
    EXPECT_EQ(m.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral(" "));
    for (int c = 1; c < 12; ++c)
        EXPECT_FALSE(m.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString().isEmpty()) << c;
    EXPECT_FALSE(m.headerData(12, Qt::Horizontal, Qt::DisplayRole).isValid());
    // 49 is selectable 1, user-checkable 16 and enabled 32, for the check column alone; the other
    // cell lacks the 16. The alignment 132 below is AlignCenter, 128 for vertical plus 4 for
    // horizontal.
    EXPECT_EQ(int(m.flags(m.index(0, 0))), 49);
    EXPECT_EQ(int(m.flags(m.index(0, 5))), 33);
    EXPECT_EQ(m.data(m.index(3, 7), Qt::TextAlignmentRole).toInt(), 132);
    EXPECT_EQ(m.data(m.index(3, 1), Qt::DisplayRole).toInt(), 4);
    // The last column has a header but no display text of its own.
    EXPECT_FALSE(m.data(m.index(3, 11), Qt::DisplayRole).isValid());

    // The spies start after the model is filled, so signals sent during filling are not counted.
    QSignalSpy header(&m, &ZTAttendanceCalculationModel::checkstatetoheadview);
    QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
    EXPECT_TRUE(m.setData(m.index(20, 0), Qt::Checked, Qt::CheckStateRole));
    ASSERT_EQ(header.count(), 1);
    // 1 is Qt::PartiallyChecked: one row of 21 is ticked.
    EXPECT_EQ(header.last().at(0).toInt(), 1);
    EXPECT_EQ(m.checkedRows(), QList<ZTAttendanceCalculationObj*>{m.rows().at(20)});
    // There is no row 99, yet the call is expected to return true. The header gets no signal from
    // it and its count stays at 1.
    EXPECT_TRUE(m.setData(m.index(99, 0), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(header.count(), 1);
    // 2 is Qt::Checked, as the header sends it. All rows are ticked without a signal back to the
    // header, which already knows its own state.
    m.oncheckstatechange(2);
    EXPECT_EQ(m.checkedRows().size(), 21);
    EXPECT_EQ(header.count(), 1);
    EXPECT_TRUE(m.setData(m.index(4, 0), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_EQ(header.last().at(0).toInt(), 1);
    EXPECT_EQ(m.checkedRows().size(), 20);
    // Covers all the check changes above: the model does not announce them through dataChanged, so
    // a view that relies on that signal would not hear of them.
    EXPECT_EQ(changed.count(), 0);
    m.ClearAllRecord();
    EXPECT_TRUE(m.checkedRows().isEmpty());
    EXPECT_EQ(m.rowCount(), 0);
}

namespace {

// Keeps the persons it is given in order and opens no dialog, so a test can see exactly which
// calls reach the hook.
struct RecordingHost : ZTAttendanceDetailHost {
    QList<ZTPersonData*> shown;
    void showPersonDetail(ZTPersonData* p) override { shown << p; }
};

} // namespace

TEST_F(AttendanceCalculation, DetailsThroughTheHook)
{
    ZTPersonData* ann = person(7, QStringLiteral("Ann Example"));
    store->insertBasicRulesData(dayRules());
    ZTAttendanceCalculationModel m;
    m.setRules(store.get());
    m.SetFaceRecord({7}, kMonday, kMonday);
    m.SetCalculatData({}, {}, persons);
    ASSERT_EQ(m.rowCount(), 1);

    // The face pages' host: the detail dialog with the person's name.
    ZTAttendanceDetailHost* real = ZTAttendanceDetailHost::instance();
    // The hook is process-wide and already has a host here. The pointer is kept so that it can be
    // put back at the end.
    ASSERT_NE(real, nullptr);
    QString seenName;
    // Runs when the dialog appears: it reads the name field first and then rejects the frame,
    // which closes the dialog. If the field is not found, seenName stays empty and the comparison
    // below fails.
    clienttest::ModalAnswerer answer([&](Dialog_Base* frame, QWidget* content) {
        if (auto* name = content->findChild<QLineEdit*>(QStringLiteral("m_pLineName")))
            seenName = name->text();
        frame->reject();
    });
    m.ShowDetailinfo(0);
    EXPECT_EQ(answer.seen(), 1);
    EXPECT_EQ(seenName, QStringLiteral("Ann Example"));
    EXPECT_EQ(answer.titles(), QStringList{LoadStringFromID(1011)});

    RecordingHost host;
    ZTAttendanceDetailHost::install(&host);
    // The model has one row, so 1 and -1 are out of range and must not reach the host. Only the
    // call for row 0 is expected in its list.
    m.ShowDetailinfo(1);
    m.ShowDetailinfo(-1);
    m.ShowDetailinfo(0);
    // The recording host is a local object, so the real one is put back before it goes out of
    // scope; otherwise the hook would keep a pointer to a dead object.
    ZTAttendanceDetailHost::install(real);
    EXPECT_EQ(host.shown, QList<ZTPersonData*>{ann});
}
