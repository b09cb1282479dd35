// bench_attendance: a year of 500 persons (four to six snapped faces a
// working day, a few on some rest days, two corrections a month each)
// through the calculation model's SetCalculatData, against the sqlite3 tool
// taking each person-day's first and last time by GROUP BY over the same
// records in an in-memory database; rounds interleaved. Goal: the model
// within twice the tool's time. The last line is one JSON object.
#include "../bench_client.h"

#include "ztattendancecalculationmodel.h"
#include "ztattendanceconfigtable.h"
#include "ztpersondata.h"

#include <QApplication>
#include <QDir>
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

// The tool's time for the GROUP BY (the import not counted), and its rows.
double toolRound(const QString& csv, int* groups)
{
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {QStringLiteral(":memory:")});
    if (!p.waitForStarted(30000))
        return -1;
    // A time before the clock-in window's 08:00 counts for the day before.
    const QByteArray script = ".mode csv\nCREATE TABLE r(face INTEGER, t INTEGER);\n.import '" + csv.toUtf8() +
                              "' r\n.timer on\n"
                              "CREATE TABLE days AS SELECT face, (t - 28800) / 86400 AS day, min(t) AS first, "
                              "max(t) AS last FROM r GROUP BY face, day;\n.timer off\nSELECT count(*) FROM days;\n";
    p.write(script);
    p.closeWriteChannel();
    p.waitForFinished(300000);
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Run Time: real ([0-9.]+)")).match(out);
    const QStringList lines = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (groups && !lines.isEmpty())
        *groups = lines.last().trimmed().toInt();
    return m.hasMatch() ? m.captured(1).toDouble() * 1000 : -1;
}

double modelRound(ztAttendanceConfigTable* store, const Data& d, const QMap<qint64, ZTPersonData*>& persons,
                  int* rows)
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
    }

    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    std::vector<double> ours, tool;
    int rows = 0, groups = 0;
    for (int i = 0; i < rounds; ++i) {
        tool.push_back(toolRound(csv, &groups));
        ours.push_back(modelRound(&store, d, persons, &rows));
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
    std::printf("%d persons, %lld records, %d person-days: model %.1f ms, sqlite3 %.1f ms, ratio %.2f (goal <= 2)\n",
                kPersons, (long long)d.rows.size(), rows, median(ours), median(tool), ratio);
    std::printf("{\"persons\": %d, \"records\": %lld, \"rows\": %d, \"sqlite3_groups\": %d, \"rounds\": %d, "
                "\"model_ms\": %.1f, \"sqlite3_ms\": %.1f, \"ratio\": %.3f, \"goal\": 2.0, \"met\": %s, "
                "\"load\": %.1f}\n",
                kPersons, (long long)d.rows.size(), rows, groups, rounds, median(ours), median(tool), ratio,
                ratio <= 2.0 ? "true" : "false", load[0]);
    DataBaseWrap::releaseDB(QStringLiteral("base"));
    DataBaseWrap::releaseDB(QStringLiteral("Alarm"));
    return 0;
}
