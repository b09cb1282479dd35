// bench_attendance: a year of 500 persons (four to six snapped faces a
// working day, a few on some rest days, two corrections a month each)
// through the calculation model's SetCalculatData, against the sqlite3 tool
// taking each person-day's first and last time by the same rules over the
// same records and corrections in an in-memory database (a day runs from
// the clock-in window's start; on a working day the first is the first
// sighting before the clock-out window, the last the first one in it, else
// the last one between the shift's middle and the window; on a rest day
// the first and last of two or more); rounds interleaved. Goal: both give
// the same first and last time on every person-day, and the model within
// twice the tool's time. The last line is one JSON object; the exit status
// is 0 only when the goal is met.
#include "../bench_client.h"

#include "ztattendancecalculationmodel.h"
#include "ztattendanceconfigtable.h"
#include "ztpersondata.h"

#include <QApplication>
#include <QDir>
#include <QHash>
#include <QPair>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTextStream>

#include <cstdlib>
#include <random>

namespace {

constexpr int kPersons = 500;
const QDate kFirst(2025, 1, 1), kLast(2025, 12, 31);

basic dayShift()
{
    basic b;
    b.Weekend_settings = (1 << 5) | (1 << 6);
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

struct Data {
    QList<QJsonObject> records;
    std::vector<std::pair<qint64, qint64>> rows; // face id, device seconds
};

int secsOf(const QTime& t)
{
    return t.msecsSinceStartOfDay() / 1000;
}

// The rules' bounds in seconds from the clock-in window's start, as the
// calculation states them; false when they are not in order (the statement
// below takes them so).
struct Bounds {
    int origin = 0, inE = 0, lateEnd = 0, mid = 0, earlyStart = 0, outS = 0, outE = 0;
};

bool boundsOf(const basic& r, Bounds* b)
{
    auto wrap = [](int s) { return ((s % 86400) + 86400) % 86400; };
    b->origin = secsOf(r.In_effective_start);
    auto at = [&](const QTime& t) { return wrap(secsOf(t) - b->origin); };
    const int on = secsOf(r.On_duty_time), off = secsOf(r.Off_duty_time);
    const int shift = off >= on ? off - on : off + 86400 - on;
    b->inE = at(r.In_effective_end);
    b->lateEnd = b->inE + r.Late * 60;
    b->mid = wrap(on + shift / 2 - b->origin);
    b->outS = at(r.Out_effective_start);
    b->outE = at(r.Out_effective_end);
    if (b->outE < b->outS)
        b->outE += 86400;
    b->earlyStart = b->outS - r.Leave_early * 60;
    return 0 <= b->inE && b->inE <= b->lateEnd && b->lateEnd <= b->mid && b->mid <= b->earlyStart &&
           b->earlyStart <= b->outS && b->outS <= b->outE;
}

// A person-day's first and last second of the day, -1 for none.
using DayTimes = QHash<QPair<qint64, qint64>, QPair<int, int>>; // (face, day since 1970) -> first, last

Data makeRecords()
{
    Data d;
    std::mt19937 random(5);
    std::uniform_int_distribution<int> jitter(-1800, 1800);
    for (QDate day = kFirst; day <= kLast; day = day.addDays(1)) {
        const bool rest = day.dayOfWeek() >= 6;
        const qint64 midnight = QDateTime(day, QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
        for (qint64 face = 1; face <= kPersons; ++face) {
            if (rest && (face + day.day()) % 7 != 0)
                continue;
            const int snaps = rest ? 2 : 4 + int((face + day.dayOfYear()) % 3);
            for (int s = 0; s < snaps; ++s) {
                // Around the clock-in, the day, the clock-out, the evening.
                const int base = s == 0 ? 8 * 3600 + 900 : s == snaps - 1 ? 17 * 3600 + 2700 : 10 * 3600 + s * 5400;
                const qint64 t = midnight + base + jitter(random);
                d.records.append(QJsonObject{{"MatchedFaceId", face}, {"StartTime", t}, {"EndTime", t + 2}, {"Chn", 0}});
                d.rows.emplace_back(face, t);
            }
        }
    }
    return d;
}

QMap<qint64, ZTPersonData*> makePersons(QObject* owner)
{
    QMap<qint64, ZTPersonData*> persons;
    for (qint64 face = 1; face <= kPersons; ++face) {
        auto* p = new ZTPersonData(owner);
        p->faceId = face;
        p->rowId = int(face);
        p->name = QStringLiteral("Person %1").arg(face);
        for (int month = 1; month <= 12; ++month)
            for (int day : {5, 19}) {
                auto* c = new FillCheckInfo;
                const QDate d(2025, month, day);
                c->StartTime = d.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 09:00:00");
                c->EndTime = d.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 18:00:00");
                c->SubType = QStringLiteral("Annual");
                p->corrections.append(c);
            }
        persons.insert(face, p);
    }
    return persons;
}

// The tool's time for the statement (the import not counted), its groups
// and, when asked, each person-day's times.
double toolRound(const QString& csv, const basic& r, const Bounds& b, int* groups, DayTimes* days)
{
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {QStringLiteral(":memory:")});
    if (!p.waitForStarted(30000))
        return -1;
    // q: seconds from the clock-in window's start on the day the time counts
    // for; the zones in the calculation's order (the first that holds).
    const QString zones =
        QStringLiteral("CASE WHEN q <= %1 THEN 1 WHEN q <= %2 THEN 2 WHEN q <= %3 THEN 3 WHEN q < %4 THEN 4 "
                       "WHEN q < %5 THEN 5 WHEN q <= %6 THEN 6 ELSE 7 END")
            .arg(b.inE).arg(b.lateEnd).arg(b.mid).arg(b.earlyStart).arg(b.outS).arg(b.outE);
    // 1970-01-01 was a Thursday: (day + 3) % 7 is 0 on Mondays, the rest bits' order.
    const QString rest = QStringLiteral("((%1 >> ((day + 3) % 7)) & 1)").arg(r.Weekend_settings);
    const QString statement =
        QStringLiteral("CREATE TABLE days AS WITH z AS (SELECT face, day, t, %1 AS zone FROM "
                       "(SELECT face, t, (t - %2) / 86400 AS day, (t - %2) % 86400 AS q FROM r)) "
                       "SELECT face, day, "
                       "CASE WHEN %3 THEN (CASE WHEN count(*) >= 2 THEN min(t) END) "
                       "ELSE min(CASE WHEN zone <= 5 THEN t END) END AS first, "
                       "CASE WHEN %3 THEN (CASE WHEN count(*) >= 2 THEN max(t) END) "
                       "ELSE coalesce(min(CASE WHEN zone = 6 THEN t END), max(CASE WHEN zone IN (4, 5) THEN t END)) "
                       "END AS last FROM z GROUP BY face, day;")
            .arg(zones)
            .arg(b.origin)
            .arg(rest);
    QByteArray script = ".mode csv\nCREATE TABLE r(face INTEGER, t INTEGER);\n.import '" + csv.toUtf8() +
                        "' r\n.timer on\n" + statement.toUtf8() + "\n.timer off\n";
    if (days)
        script += "SELECT 'd', face, day, coalesce(first % 86400, -1), coalesce(last % 86400, -1) FROM days;\n";
    script += "SELECT 'groups', count(*) FROM days;\n";
    p.write(script);
    p.closeWriteChannel();
    p.waitForFinished(300000);
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Run Time: real ([0-9.]+)")).match(out);
    for (const QStringRef& line : out.splitRef(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QVector<QStringRef> f = line.split(QLatin1Char(','));
        if (f.size() == 2 && f.at(0) == QLatin1String("groups") && groups)
            *groups = f.at(1).toInt();
        else if (f.size() == 5 && f.at(0) == QLatin1String("d") && days)
            days->insert({f.at(1).toLongLong(), f.at(2).toLongLong()}, {f.at(3).toInt(), f.at(4).toInt()});
    }
    return m.hasMatch() ? m.captured(1).toDouble() * 1000 : -1;
}

// The person-days of the model whose first or last time differs from the
// tool's (a day the tool has no row for has neither); a few go to stderr.
int disagreements(const QList<ZTAttendanceCalculationObj*>& rows, const DayTimes& tool)
{
    const QDate epoch(1970, 1, 1);
    int differ = 0;
    for (const ZTAttendanceCalculationObj* o : rows) {
        const QPair<int, int> ours(o->firstTime.isValid() ? secsOf(o->firstTime) : -1,
                                   o->lastTime.isValid() ? secsOf(o->lastTime) : -1);
        const QPair<int, int> theirs = tool.value({o->personId, epoch.daysTo(o->date)}, {-1, -1});
        if (ours == theirs)
            continue;
        if (++differ <= 5)
            std::fprintf(stderr, "person %lld on %s: model %d, %d; sqlite3 %d, %d\n", (long long)o->personId,
                         qPrintable(o->date.toString(Qt::ISODate)), ours.first, ours.second, theirs.first,
                         theirs.second);
    }
    return differ;
}

double modelRound(ztAttendanceConfigTable* store, const Data& d, const QMap<qint64, ZTPersonData*>& persons,
                  int* rows, const DayTimes* tool = nullptr, int* differ = nullptr)
{
    ZTAttendanceCalculationModel model;
    model.setRules(store);
    QElapsedTimer t;
    t.start();
    model.ClearAllRecord();
    model.SetFaceRecord(persons.keys(), kFirst, kLast);
    model.SetCalculatData(d.records, {}, persons);
    const double ms = t.nsecsElapsed() / 1e6;
    if (rows)
        *rows = model.rowCount();
    if (tool && differ)
        *differ = disagreements(model.rows(), *tool);
    return ms;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qInstallMessageHandler(quietMessages);
    QTemporaryDir root;
    if (!startClientIn(root) || !openClientDatabases(root))
        return 1;
    Model_ServiceLocator::repairDB();
    ztAttendanceConfigTable store;
    store.insertBasicRulesData(dayShift());
    Bounds bounds;
    if (!boundsOf(dayShift(), &bounds)) {
        std::fprintf(stderr, "the rules' windows are not in the order the statement takes\n");
        return 1;
    }

    const Data d = makeRecords();
    QObject owner;
    const QMap<qint64, ZTPersonData*> persons = makePersons(&owner);
    const QString csv = root.filePath(QStringLiteral("records.csv"));
    {
        QFile f(csv);
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        QTextStream s(&f);
        for (const auto& r : d.rows)
            s << r.first << ',' << r.second << '\n';
        // The corrections are times of their day as the sightings are.
        for (auto p = persons.cbegin(); p != persons.cend(); ++p)
            for (const FillCheckInfo* c : p.value()->corrections)
                for (const QString& text : {c->StartTime, c->EndTime})
                    s << p.key() << ','
                      << QDateTime(QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd")),
                                   QTime::fromString(text.mid(11), QStringLiteral("hh:mm:ss")), Qt::UTC)
                             .toSecsSinceEpoch()
                      << '\n';
    }

    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    std::vector<double> ours, tool;
    int rows = 0, groups = 0, differ = -1;
    for (int i = 0; i < rounds; ++i) {
        // The first round compares every person-day.
        DayTimes days;
        tool.push_back(toolRound(csv, dayShift(), bounds, &groups, i == 0 ? &days : nullptr));
        ours.push_back(modelRound(&store, d, persons, &rows, i == 0 ? &days : nullptr, &differ));
        std::fprintf(stderr, "round %d: model %.1f ms (%d rows), sqlite3 GROUP BY %.1f ms (%d groups)\n", i + 1,
                     ours.back(), rows, tool.back(), groups);
        if (tool.back() < 0) {
            std::fprintf(stderr, "the sqlite3 tool did not run\n");
            return 1;
        }
    }
    double load[3] = {0, 0, 0};
    ::getloadavg(load, 3);
    const double ratio = median(ours) / median(tool);
    const bool agree = differ == 0;
    const bool met = agree && ratio <= 2.0;
    std::printf("%d persons, %lld records, %d person-days: model %.1f ms, sqlite3 %.1f ms, ratio %.2f (goal <= 2), "
                "%d person-days differ\n",
                kPersons, (long long)d.rows.size(), rows, median(ours), median(tool), ratio, differ);
    std::printf("{\"persons\": %d, \"records\": %lld, \"rows\": %d, \"sqlite3_groups\": %d, \"rounds\": %d, "
                "\"model_ms\": %.1f, \"sqlite3_ms\": %.1f, \"ratio\": %.3f, \"goal\": 2.0, "
                "\"days_differing\": %d, \"results_agree\": %s, \"met\": %s, \"load\": %.1f}\n",
                kPersons, (long long)d.rows.size(), rows, groups, rounds, median(ours), median(tool), ratio, differ,
                agree ? "true" : "false", met ? "true" : "false", load[0]);
    DataBaseWrap::releaseDB(QStringLiteral("base"));
    DataBaseWrap::releaseDB(QStringLiteral("Alarm"));
    return met ? 0 : 2;
}
