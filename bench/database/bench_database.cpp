// 100 000 alarm-log-sized inserts through the batched writer of "Alarm",
// against the same inserts run by the sqlite3 tool in one transaction.
// Last line: one JSON object; "ratio" is tool time over the worker's time
// with bound statements, as the product writes its rows (median of
// alternating rounds); statement texts on both sides are shown beside it.
#include "databasework.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <QVariant>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Both the amount of work and the check on it: a run on either side counts only if its file ends
// up with exactly this many rows.
constexpr int kRows = 100000;
// Odd, so each median is a round that really ran. Rounds 0, 2 and 4 start with the tool, 1 and 3
// with the bound worker.
constexpr int kRuns = 5;

// Has no closing semicolon: the worker gets it as it stands, and the script for the tool adds its
// own.
const char kTable[] =
    "CREATE TABLE TBenchAlarm (ID INTEGER PRIMARY KEY AUTOINCREMENT, Time TEXT, DeviceName TEXT, "
    "ChannelName TEXT, AlarmType INTEGER, SubType INTEGER, Content TEXT)";

struct Row {
    QString time, device, channel, content;
    int type, sub;
};

// Depends on i alone, so both sides insert the same data in every round. Row 3725 gets the time
// 01:02:05, NVR-13, Channel 14, input 5, type 5 and subtype 1. Times start over after 86400 rows,
// which is harmless because the key is the ID.
Row row(int i)
{
    return Row{QString("2026-12-16 %1:%2:%3").arg(i / 3600 % 24, 2, 10, QChar('0')).arg(i / 60 % 60, 2, 10, QChar('0'))
                   .arg(i % 60, 2, 10, QChar('0')),
               QString("NVR-%1 front building").arg(i % 32), QString("Channel %1").arg(i % 16 + 1),
               QString("Motion detection alarm started on input %1, linkage record and snapshot").arg(i % 8), i % 12,
               i % 4};
}

// The values go in unescaped and the placeholders are filled in several passes, so the texts from
// row() must hold no apostrophe and no percent sign followed by a digit.
QString literal(const Row& r)
{
    return QString("INSERT INTO TBenchAlarm (Time, DeviceName, ChannelName, AlarmType, SubType, Content) "
                   "VALUES ('%1', '%2', '%3', %4, %5, '%6');")
        .arg(r.time, r.device, r.channel)
        .arg(r.type)
        .arg(r.sub)
        .arg(r.content);
}

// An unset and an empty ZT_APP_DIR both fall back to the app folder next to the program's own.
QString templatePath()
{
    const QByteArray env = qgetenv("ZT_APP_DIR");
    const QString app = env.isEmpty() ? QCoreApplication::applicationDirPath() + "/../app" : QString::fromLocal8Bit(env);
    return QDir(app).filePath("Alarm.db");
}

// Counts from a separate process, so it sees what is in the file and not what the writer believes
// it wrote. If the tool gives no number, the result is 0 and the caller's check fails.
qint64 countRows(const QString& path)
{
    QProcess p;
    p.start("sqlite3", {path, "SELECT count(*) FROM TBenchAlarm"});
    p.waitForFinished(60000);
    return p.readAllStandardOutput().trimmed().toLongLong();
}

// Milliseconds from the first statement handed over to the last one on disk.
double runWorker(const QString& path, bool bound)
{
    // QFile::copy does not overwrite, so the file of the previous round has to go first; otherwise
    // its rows would be counted again.
    QFile::remove(path);
    QFile::copy(templatePath(), path);
    DataBaseWrap* w = DataBaseWrap::getSqlDB("Alarm");
    w->setDBpath(path);
    if (!w->isDBOpen()) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(path));
        std::exit(1);
    }
    w->sendSqlexec([](ztDataBase* db) { db->execSql(kTable); });

    const QString insert = "INSERT INTO TBenchAlarm (Time, DeviceName, ChannelName, AlarmType, SubType, Content) "
                           "VALUES (?, ?, ?, ?, ?, ?)";
    std::vector<Row> rows;
    QVector<ztBatchedSql> texts;
    // Rows and statement texts are built before the clock starts, so formatting them is not
    // charged to the worker.
    for (int i = 0; i < kRows; ++i) {
        rows.push_back(row(i));
        if (!bound)
            texts.push_back(ztBatchedSql{literal(rows.back()), {}});
    }
    QElapsedTimer t;
    t.start();
    if (bound) {
        // One call per row with the same SQL text and fresh values, while the other branch hands
        // over all texts in a single list.
        for (const Row& r : rows)
            w->postSql(insert, {r.time, r.device, r.channel, r.type, r.sub, r.content});
    } else {
        w->postSqlList(texts);
    }
    // Inside the timed part on purpose: the post calls alone would measure the handing over, not
    // the writing. The row count below also relies on the writer being finished here.
    DataBaseWrap::releaseDB("Alarm");
    const double ms = t.nsecsElapsed() / 1e6;
    if (countRows(path) != kRows) {
        std::fprintf(stderr, "worker wrote %lld rows\n", static_cast<long long>(countRows(path)));
        std::exit(1);
    }
    return ms;
}

// The time includes starting the sqlite3 process and reading the script from standard input.
double runTool(const QString& path, const QString& script)
{
    QFile::remove(path);
    QFile::copy(templatePath(), path);
    QProcess p;
    p.setStandardInputFile(script);
    QElapsedTimer t;
    t.start();
    // With -bail the tool stops at the first failing statement and exits with an error, which the
    // check below turns into an abort.
    p.start("sqlite3", {"-bail", path});
    p.waitForFinished(-1);
    const double ms = t.nsecsElapsed() / 1e6;
    if (p.exitCode() != 0 || countRows(path) != kRows) {
        std::fprintf(stderr, "sqlite3 failed: %s\n", p.readAllStandardError().constData());
        std::exit(1);
    }
    return ms;
}

// Takes a copy because it sorts, and needs at least one value. Five rounds give index 2; four
// values would give the mean of indexes 1 and 2.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

} // namespace

// The worker's lifecycle lines would interleave with the figures.
void quietInfo(QtMsgType type, const QMessageLogContext&, const QString& msg)
{
    if (type != QtInfoMsg && type != QtDebugMsg)
        std::fprintf(stderr, "%s\n", qPrintable(msg));
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    qInstallMessageHandler(quietInfo);
    QTemporaryDir dir;
    // Has to come after the QCoreApplication, since templatePath() may ask for the application's
    // folder.
    if (!QFile::exists(templatePath()) || QStandardPaths::findExecutable("sqlite3").isEmpty()) {
        std::fprintf(stderr, "needs %s and the sqlite3 tool\n", qPrintable(templatePath()));
        return 1;
    }
    // Written once and reused by every round. The inner block ends before the first round so that
    // the stream is flushed and the file closed by the time the tool reads it.
    const QString script = dir.filePath("inserts.sql");
    {
        QFile f(script);
        f.open(QIODevice::WriteOnly);
        QTextStream out(&f);
        // Without BEGIN and COMMIT, sqlite3 would commit each insert on its own and the tool's
        // time would be mostly commits.
        out << kTable << ";\nBEGIN;\n";
        for (int i = 0; i < kRows; ++i)
            out << literal(row(i)) << "\n";
        out << "COMMIT;\n";
    }

    // Read before the rounds, so the load reported is the machine's own and not what this
    // benchmark adds.
    double load[3] = {0, 0, 0};
    ::getloadavg(load, 3);
    // Rounds alternate the order of the three, so a drift of the machine's
    // load favours none of them; the figures are the rounds' medians.
    std::vector<double> tools, texts, bounds, same_work, product;
    for (int run = 0; run < kRuns; ++run) {
        double t, x, b;
        if (run % 2) {
            b = runWorker(dir.filePath("worker.db"), true);
            x = runWorker(dir.filePath("worker.db"), false);
            t = runTool(dir.filePath("tool.db"), script);
        } else {
            t = runTool(dir.filePath("tool.db"), script);
            x = runWorker(dir.filePath("worker.db"), false);
            b = runWorker(dir.filePath("worker.db"), true);
        }
        std::fprintf(stderr, "round %d: tool %.1f ms, worker texts %.1f ms, worker bound %.1f ms\n", run + 1, t, x, b);
        tools.push_back(t);
        texts.push_back(x);
        bounds.push_back(b);
        // Ratios are taken within a round, where both times saw similar conditions. Above 1 the
        // worker is faster: 400 ms for the tool against 500 ms bound gives 0.8, which just meets
        // the goal.
        same_work.push_back(t / x);
        product.push_back(t / b);
    }
    // The median of the rounds' ratios, which can differ from the quotient of the two median times
    // printed beside it.
    const double tool = median(tools), text = median(texts), bound = median(bounds), ratio = median(product);
    const double lo = *std::min_element(product.begin(), product.end());
    const double hi = *std::max_element(product.begin(), product.end());
    std::printf("sqlite3 tool, statement texts in one transaction: %.1f ms\n", tool);
    std::printf("worker, statement texts:                          %.1f ms\n", text);
    std::printf("worker, bound statements:                         %.1f ms\n", bound);
    std::printf("judged (tool texts against the worker's bound statements): %.3f, rounds %.3f to %.3f, load %.1f\n",
                ratio, lo, hi, load[0]);
    std::printf("beside (texts against texts): %.3f\n", median(same_work));
    std::printf("{\"rows\": %d, \"rounds\": %d, \"sqlite3_tool_ms\": %.1f, \"worker_text_ms\": %.1f, "
                "\"worker_bound_ms\": %.1f, \"ratio\": %.3f, \"ratio_min\": %.3f, \"ratio_max\": %.3f, "
                "\"ratio_texts_vs_texts\": %.3f, \"goal\": 0.8, \"met\": %s, \"load_average\": %.1f}\n",
                kRows, kRuns, tool, text, bound, ratio, lo, hi, median(same_work), ratio >= 0.8 ? "true" : "false",
                load[0]);
    std::fflush(stdout);
    // Exit status 0 means the goal was met, 2 that it was missed, and 1 comes from a failed setup
    // or run. The limit also stands in the JSON's goal and met fields, so change them together.
    return ratio >= 0.8 ? 0 : 2;
}
