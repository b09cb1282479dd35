// The attendance reports through the real program against the simulator
// program: the data analysis tile's attendance tab searches the past week of
// the recorder's employees; the recorder's request log holds the person
// load, the search and every page, each body whole as the page sends it, and
// the table shows the rows. The calculation report of the same days, every
// row checked by the header's box, is exported through the file dialog and
// read back by openpyxl: a text row per person and day with the clock times
// of the recorder's timetable. A recent row's play button plays its
// recording; the attendance board's search and setup buttons reach the
// report and the personnel list for the board's recorder.
#include "program_support.h"

#include "app_folder.h"
#include "client_run.h"
#include "x_server.h"

#include "zt_devsim/face_attendance.h"
#include "zt_devsim/face_snapped.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QRegularExpression>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QSet>
#include <QThread>

#include <ctime>

using namespace programtest;
using zt_fake::AppFolder;
using zt_fake::ClientRun;

namespace {

// The program's 1280 x 800 screen: the home tab, the data-analysis tile,
// the page's attendance button; on the record page the day of the start
// date, the search button and the table below its header.
const QPoint kHomeTab(217, 28), kAttendanceButton(24, 298), kStartDay(276, 123), kStartMonth(257, 123),
    kEndDay(704, 123),
    kSearch(1072, 148), kRecordTab(140, 79), kCalculationTab(312, 79), kCheckAll(84, 244), kCalculationExport(223, 209),
    kFirstPlay(1009, 265);
// The attendance board's search and setup buttons.
const QPoint kBoardSearch(562, 88), kBoardSetup(614, 88);
const QRect kTable(100, 252, 1150, 475);
QPoint dataTile()
{
    return QPoint(homeTileX(19), 235);
}

QList<QPair<QString, QJsonObject>> attendanceRequests(const QString& file)
{
    return faceLogRequests(file, {QStringLiteral("/API/AI/AddedFaces/"), QStringLiteral("/API/AI/SnapedFaces/")});
}

// A body as compact JSON text (keys in order), for comparing whole.
std::string body(const char* msgType, QJsonObject data)
{
    return QJsonDocument(QJsonObject{{"msgType", msgType}, {"data", data}}).toJson(QJsonDocument::Compact).toStdString();
}
// A chain's MsgId without its request's number ("Clock_X_12_VMS" is
// "Clock_X_VMS"); other ids as they are.
QString unnumbered(QString id)
{
    return id.replace(QRegularExpression(QStringLiteral("^((?:Clock|Calculat)_[A-Za-z]+)_[0-9]+_VMS$")),
                      QStringLiteral("\\1_VMS"));
}
// The body as compact text, its MsgId without the request's number; a
// numbered id is checked to carry one.
std::string text(QJsonObject o)
{
    QJsonObject data = o.value("data").toObject();
    data.insert("MsgId", unnumbered(data.value("MsgId").toString()));
    o.insert("data", data);
    return QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString();
}

} // namespace

TEST(ProgramReports, TheRecordReportOfThePastWeekShowsItsRowsAndItsRequestsWhole)
{
    ASSERT_TRUE(simulatorBuilt()) << simulatorMissing();
    AppFolder f(QStringLiteral("reports"));
    ASSERT_TRUE(f.ok());
    const QString log = f.home() + QStringLiteral("/face-requests.jsonl");
    constexpr int kEmployees = 8;
    SimRun sim(QStringLiteral("123456"), 2,
               {QStringLiteral("--ai-recorder"), QStringLiteral("2"), QStringLiteral("--attendance"),
                QStringLiteral("2:%1").arg(kEmployees), QStringLiteral("--recorded-days"), QStringLiteral("1"),
                QStringLiteral("--playback-real-time"), QStringLiteral("--face-log"), log});
    // What the recorder holds: the employees' timetable up to its start.
    std::vector<zt_devsim::AttendancePerson> staff;
    for (int i = 0; i < kEmployees; ++i)
        staff.push_back({7001 + i, 2});
    const std::vector<zt_devsim::SnappedFace> seen =
        zt_devsim::attendance_sightings(staff, 4, zt_devsim::device_wall_now(std::time(nullptr)), 14);
    ASSERT_TRUE(sim.listening()) << sim.log().toStdString();
    ASSERT_TRUE(addDemoRecorders(f, sim.port(), {{QStringLiteral("ZT_DEMO_HTTPS_RECORDER"), QStringLiteral("2")}}));

    XServer x;
    ClientRun run(f, &x);
    ASSERT_NO_FATAL_FAILURE(startAndRegister(x, run));
    // The recorder has logged in over its HTTP API once it asked for its face groups.
    ASSERT_TRUE(waitPaced([&] { QFile l(log); return l.exists() && l.size() > 0; }, 90000)) << sim.log().right(2000).toStdString();
    const int before = attendanceRequests(log).size();

    // Data analysis, its attendance tab: the record page of today, the
    // recorder in its device box.
    x.click(kHomeTab);
    QThread::msleep(800);
    x.click(dataTile());
    QThread::msleep(2500);
    const QRect header(100, 232, 1150, 16);
    ASSERT_TRUE(waitPaced([&] {
        x.click(kAttendanceButton);
        QThread::msleep(700);
        return pixelsNear(x.grab(), header, QColor(255, 255, 255)) < header.width() * header.height() / 2 &&
               pixelsNear(x.grab(), kTable, QColor(255, 255, 255)) > kTable.width() * kTable.height() * 9 / 10;
    }, kWaitMs)) << describe(x, QStringLiteral("reports-no-tab"));
    x.grab().save(outputDir() + QStringLiteral("/reports-tab.png"));

    // The past week: the start date's day stepped back six times; early in
    // a month (the day would stop at the first) its month stepped back once;
    // early in January, where a range stays within its year, from the 1st.
    const QDate today = QDate::currentDate();
    const bool byDays = today.day() > 6 && !qEnvironmentVariableIsSet("ZT_TEST_REPORTS_BY_MONTH");
    const bool january = !byDays && today.month() == 1;
    const QDate from = byDays ? today.addDays(-6) : january ? QDate(today.year(), 1, 1) : today.addMonths(-1);
    auto stepStartBack = [&] {
        x.click(byDays || january ? kStartDay : kStartMonth);
        const int steps = byDays ? 6 : january ? today.day() - 1 : 1;
        for (int i = 0; i < steps; ++i)
            x.key("Down");
        QThread::msleep(300);
    };
    stepStartBack();
    auto searched = [&] {
        for (const auto& r : attendanceRequests(log).mid(before))
            if (r.first == QLatin1String("/API/AI/SnapedFaces/Search"))
                return true;
        return false;
    };
    QStringList sent;
    ASSERT_TRUE(waitPaced([&] {
        x.click(kSearch);
        QThread::msleep(2000);
        sent.clear();
        for (const auto& r : attendanceRequests(log).mid(before))
            sent << r.first;
        return searched();
    }, kWaitMs)) << sent.join(' ').toStdString() << describe(x, QStringLiteral("reports-no-search"));

    // Every sighting of the range, which ends the day after its last date
    // when that day's sign-in window opens (07:30 by the demo's rules).
    const int64_t begin = QDateTime(from, QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
    const int64_t end = QDateTime(today.addDays(1), QTime(7, 30), Qt::UTC).toSecsSinceEpoch();
    int want = 0;
    for (const zt_devsim::SnappedFace& s : seen)
        want += s.start >= begin && s.start <= end;
    if (want == 0)
        GTEST_SKIP() << "no sighting in the range yet: the first hours of a year";
    auto paged = [&] {
        int n = 0;
        for (const auto& r : attendanceRequests(log).mid(before))
            if (r.first == QLatin1String("/API/AI/SnapedFaces/GetByIndex"))
                n = r.second.value("data").toObject().value("StartIndex").toInt() +
                    r.second.value("data").toObject().value("Count").toInt();
        return n;
    };
    ASSERT_TRUE(waitPaced([&] { return paged() >= want; }, 60000))
        << paged() << " of " << want << "; " << describe(x, QStringLiteral("reports-no-pages"));

    // The person load, the search and its pages, each body whole.
    const auto reqs = attendanceRequests(log).mid(before);
    QStringList paths;
    for (const auto& r : reqs)
        paths << r.first;
    ASSERT_GE(reqs.size(), 4) << paths.join(' ').toStdString();
    const QJsonArray groups{1, 2, 3, 4, 5};
    EXPECT_EQ(reqs[0].first, QStringLiteral("/API/AI/AddedFaces/GetId"));
    EXPECT_EQ(text(reqs[0].second), body("AI_getAddedFacesId", {{"MsgId", "getCurModel_GetAddedFacesId_VMS"}, {"GrpId", groups}}));
    QJsonArray ids;
    for (const auto& p : staff)
        ids.append(double(p.face_id));
    EXPECT_EQ(reqs[1].first, QStringLiteral("/API/AI/AddedFaces/GetById"));
    EXPECT_EQ(text(reqs[1].second), body("AI_getAddedFacesById", {{"MsgId", "getCurModel_GetAddedFaces_VMS"},
                                                            {"FacesId", ids},
                                                            {"SimpleInfo", 0},
                                                            {"WithImage", 0},
                                                            {"WithFeature", 1}}));
    EXPECT_EQ(reqs[2].first, QStringLiteral("/API/AI/SnapedFaces/Search"));
    EXPECT_EQ(text(reqs[2].second),
              body("AI_searchSnapedFaces", {{"MsgId", "Clock_SearchSnapedFaces_VMS"},
                                            {"StartTime", from.toString("yyyy-MM-dd") + " 00:00:00"},
                                            {"EndTime", today.addDays(1).toString("yyyy-MM-dd") + " 07:30:00"},
                                            {"Chn", QJsonArray{0, 1, 2, 3}},
                                            {"Engine", 0},
                                            {"AlarmGroup", groups},
                                            {"count", 0}}));
    int start = 0;
    for (int i = 3; i < reqs.size(); ++i) {
        EXPECT_EQ(reqs[i].first, QStringLiteral("/API/AI/SnapedFaces/GetByIndex"));
        EXPECT_EQ(text(reqs[i].second), body("AI_getSnapedFaces", {{"MsgId", "Clock_GetSnapedFaces_VMS"},
                                                             {"Engine", 0},
                                                             {"MatchedFaces", 1},
                                                             {"StartIndex", start},
                                                             {"Count", std::min(200, want - start)},
                                                             {"SimpleInfo", 0},
                                                             {"WithFaceImage", 0},
                                                             {"WithBodyImage", 0},
                                                             {"WithBackgroud", 0},
                                                             {"WithFeature", 0}}));
        start += std::min(200, want - start);
    }
    EXPECT_EQ(start, want);

    // The table is full of rows (as many as fit, or all of them).
    QList<int> rows;
    EXPECT_TRUE(waitPaced([&] {
        rows = textRows(x.grab(), kTable.left(), kTable.right(), kTable.top(), kTable.bottom());
        return rows.size() >= std::min(want, 15);
    }, kWaitMs)) << rows.size() << " rows; " << describe(x, QStringLiteral("reports-no-rows"));
    x.grab().save(outputDir() + QStringLiteral("/reports-records.png"));

    // The calculation report from the same start to yesterday (today while
    // it is the first of a month): a row per person and day.
    x.click(kCalculationTab);
    QThread::msleep(1000);
    const QDate to = today.day() > 1 ? today.addDays(-1) : today;
    stepStartBack();
    x.click(kEndDay);
    x.key("Down");
    QThread::msleep(300);
    const int calcBefore = attendanceRequests(log).size();
    auto calcSearch = [&] {
        QJsonObject found;
        for (const auto& r : attendanceRequests(log).mid(calcBefore))
            if (r.first == QLatin1String("/API/AI/SnapedFaces/Search"))
                found = r.second.value("data").toObject();
        return found;
    };
    ASSERT_TRUE(waitPaced([&] {
        x.click(kSearch);
        QThread::msleep(2000);
        return !calcSearch().isEmpty();
    }, kWaitMs)) << describe(x, QStringLiteral("reports-no-calculation"));
    EXPECT_EQ(unnumbered(calcSearch().value("MsgId").toString()), QStringLiteral("Calculat_SearchSnapedFaces_VMS"));
    EXPECT_EQ(calcSearch().value("StartTime").toString(), from.toString("yyyy-MM-dd") + " 00:00:00");
    EXPECT_EQ(calcSearch().value("EndTime").toString(), to.addDays(1).toString("yyyy-MM-dd") + " 07:30:00");
    const int days = int(from.daysTo(to)) + 1;
    ASSERT_TRUE(waitPaced([&] {
        return textRows(x.grab(), kTable.left(), kTable.right(), kTable.top(), kTable.bottom()).size() >=
               std::min(kEmployees * days, 15);
    }, kWaitMs)) << describe(x, QStringLiteral("reports-no-calculation-rows"));
    x.grab().save(outputDir() + QStringLiteral("/reports-calculation.png"));

    // Every row checked by the header's box, exported through the file dialog.
    x.click(kCheckAll);
    QThread::msleep(500);
    const QString folder = f.home() + QStringLiteral("/reports.out");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QList<unsigned long> windowsBefore = windowIds(x);
    x.click(kCalculationExport);
    ASSERT_TRUE(waitPaced([&] { return windowIds(x).size() > windowsBefore.size(); }, kWaitMs))
        << describe(x, QStringLiteral("reports-no-dialog"));
    QThread::msleep(1000);
    x.type(folder + QStringLiteral("/week.calc"));
    x.key("Return");
    const QString saved = folder + QStringLiteral("/week.xlsx");
    ASSERT_TRUE(waitPaced([&] { return QFile::exists(saved); }, kWaitMs)) << describe(x, QStringLiteral("reports-no-file"));
    QThread::msleep(500);
    int code = -1;
    const QString sheet = runTool(QStringLiteral("/usr/bin/python3"),
                                  {QStringLiteral("-c"),
                                   QStringLiteral("import openpyxl,sys\n"
                                                  "ws=openpyxl.load_workbook(sys.argv[1]).active\n"
                                                  "for r in ws.iter_rows():\n"
                                                  "  print('|'.join('' if c.value is None else type(c.value).__name__+':'+str(c.value) for c in r))\n"),
                                   saved},
                                  &code);
    if (code != 0)
        FAIL() << "python3-openpyxl could not read the workbook (scripts/install-deps installs it): " << sheet.toStdString();
    const QStringList lines = sheet.trimmed().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 1 + kEmployees * days) << sheet.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("str:No.|str:Name|str:Date|str:Schedule|str:Status|str:First clock-in|"
                                       "str:Last clock-out|str:Leave type|str:Leave|str:Overtime"));
    // Numbered from 1; per person and day its first sighting and its last
    // one up to the end of the sign-out window, from the recorder's
    // timetable; "No." a number, the date a date, the clock times times, the
    // other cells text.
    // The demo's rules make Saturday, Sunday, the 10th of this month and 31
    // December to 2 January rest days: there a single clock time shows
    // neither time, and two or more show the first and the last, overtime
    // after the sign-out window included.
    auto restDay = [&](const QDate& d) {
        return d.dayOfWeek() >= 6 || (d.day() == 10 && d.month() == today.month() && d.year() == today.year()) ||
               (d.month() == 12 && d.day() == 31) || (d.month() == 1 && d.day() <= 2);
    };
    QMap<QString, QStringList> times; // "name|date" -> its clock times
    for (const zt_devsim::SnappedFace& s : seen) {
        const QDateTime at = QDateTime::fromSecsSinceEpoch(s.start, Qt::UTC);
        if (at.date() < from || at.date() > to)
            continue;
        const QString key = QStringLiteral("Employee %1|%2").arg(s.person - 7000).arg(at.date().toString("yyyy-MM-dd"));
        times[key].append(at.time().toString("hh:mm:ss"));
    }
    QMap<QString, QPair<QString, QString>> clock; // "name|date" -> first, last
    for (auto it = times.begin(); it != times.end(); ++it) {
        QStringList& ts = it.value();
        std::sort(ts.begin(), ts.end());
        auto& c = clock[it.key()];
        if (restDay(QDate::fromString(it.key().section(QLatin1Char('|'), 1), "yyyy-MM-dd"))) {
            if (ts.size() >= 2)
                c = qMakePair(ts.first(), ts.last());
            continue;
        }
        c.first = ts.first();
        // A sighting after the sign-out window (it closes at 18:00 by the
        // default rules) is overtime, not a clock-out.
        for (const QString& t : ts)
            if (t <= QLatin1String("18:00:00"))
                c.second = t;
    }
    QSet<QString> rowsSeen;
    for (int i = 1; i < lines.size(); ++i) {
        const QStringList cells = lines[i].split(QLatin1Char('|'));
        ASSERT_EQ(cells.size(), 10) << lines[i].toStdString();
        EXPECT_EQ(cells[0], QStringLiteral("int:%1").arg(i));
        EXPECT_TRUE(cells[2].startsWith(QLatin1String("datetime:")) && cells[2].endsWith(QLatin1String(" 00:00:00")))
            << lines[i].toStdString();
        for (int k : {5, 6})
            EXPECT_TRUE(cells[k].isEmpty() || cells[k].startsWith(QLatin1String("time:"))) << lines[i].toStdString();
        for (int k : {1, 3, 4, 7, 8, 9})
            EXPECT_TRUE(cells[k].isEmpty() || cells[k].startsWith(QLatin1String("str:"))) << lines[i].toStdString();
        const QString key = cells[1].mid(4) + QLatin1Char('|') + cells[2].section(QLatin1Char(':'), 1).left(10);
        rowsSeen.insert(key);
        const auto c = clock.value(key);
        EXPECT_EQ(cells[5].section(QLatin1Char(':'), 1), c.first) << key.toStdString();
        EXPECT_EQ(cells[6].section(QLatin1Char(':'), 1), c.first == c.second ? QString() : c.second) << key.toStdString();
    }
    EXPECT_EQ(rowsSeen.size(), kEmployees * days) << "a row per person and day";

    // Back in the record report from three days ago (the recorder keeps the
    // recordings of the last four days' sightings): the first row's play
    // button opens the player on its recording, which moves.
    x.click(kRecordTab);
    QThread::msleep(1000);
    const QDate recent = byDays ? today.addDays(-3) : QDate(today.year(), today.month(), std::max(1, today.day() - 3));
    if (!byDays && !january) {
        x.click(kStartMonth);
        x.key("Up");
    }
    x.click(kStartDay);
    const int daySteps = january ? recent.day() - 1 : 3;
    for (int i = 0; i < daySteps; ++i)
        x.key(byDays || january ? "Up" : "Down");
    QThread::msleep(300);
    const int playBefore = attendanceRequests(log).size();
    ASSERT_TRUE(waitPaced([&] {
        x.click(kSearch);
        QThread::msleep(2000);
        for (const auto& r : attendanceRequests(log).mid(playBefore))
            if (r.first == QLatin1String("/API/AI/SnapedFaces/Search"))
                return r.second.value("data").toObject().value("StartTime").toString() ==
                       recent.toString("yyyy-MM-dd") + " 00:00:00";
        return false;
    }, kWaitMs)) << describe(x, QStringLiteral("reports-no-recent-search"));
    QThread::msleep(2000);
    const XServer::Window player = clickForWindowAt(x, kFirstPlay, QPoint(640, 400), kWaitMs);
    ASSERT_NE(player.id, 0u) << describe(x, QStringLiteral("reports-no-player"));
    const QRect video = player.geometry.intersected(QRect(0, 0, 1280, 800)).adjusted(10, 40, -10, -60);
    auto colourful = [&](const QImage& shot) {
        return pixelsNear(shot, video, QColor(0xee, 0x11, 0x11)) + pixelsNear(shot, video, QColor(0x11, 0xee, 0x11)) +
               pixelsNear(shot, video, QColor(0x11, 0x11, 0xee));
    };
    QImage was;
    EXPECT_TRUE(x.waitFor([&](const QList<XServer::Window>&) {
        const QImage now = x.grab();
        const bool moved = !was.isNull() && now.copy(video) != was.copy(video) && colourful(now) > 2000;
        was = now;
        QThread::msleep(400);
        return moved;
    }, 60000)) << describe(x, QStringLiteral("reports-still-player"));
    x.grab().save(outputDir() + QStringLiteral("/reports-playing.png"));
    x.close(player.id);
    ASSERT_TRUE(x.waitFor([&](const QList<XServer::Window>& ws) {
        for (const auto& w : ws)
            if (w.id == player.id)
                return false;
        return true;
    }, kWaitMs)) << describe(x, QStringLiteral("reports-player-stays"));

    // The attendance board of the recorder: its search button brings the
    // report back for its device (a person load and a search go out), its
    // setup button the personnel list of its persons.
    x.click(kHomeTab);
    QThread::msleep(800);
    x.click(QPoint(homeTileX(16), 235));
    ASSERT_TRUE(waitPaced([&] {
        // Its cycle's snapshot search (with nothing to page before the day's first sighting).
        for (const auto& r : faceLogRequests(log, {QStringLiteral("/API/AI/SnapedFaces/Search")}))
            if (r.second.value("data").toObject().value("MsgId").toString().startsWith(QLatin1String("Attendance_")))
                return true;
        return false;
    }, 60000)) << describe(x, QStringLiteral("reports-no-board"));
    auto msgIds = [&](int from) {
        QStringList out;
        for (const auto& r : attendanceRequests(log).mid(from))
            out << unnumbered(r.second.value("data").toObject().value("MsgId").toString());
        return out;
    };
    const int boardBefore = attendanceRequests(log).size();
    EXPECT_TRUE(waitPaced([&] {
        x.click(kBoardSearch);
        QThread::msleep(2000);
        return msgIds(boardBefore).contains(QStringLiteral("Clock_SearchSnapedFaces_VMS"));
    }, kWaitMs)) << msgIds(boardBefore).join(' ').toStdString() << describe(x, QStringLiteral("reports-board-search"));
    EXPECT_TRUE(msgIds(boardBefore).contains(QStringLiteral("getCurModel_GetAddedFacesId_VMS")));
    x.grab().save(outputDir() + QStringLiteral("/reports-from-board.png"));
    x.click(kHomeTab);
    QThread::msleep(800);
    x.click(QPoint(homeTileX(16), 235));
    QThread::msleep(1500);
    // The personnel list of the recorder: its eight employees, one a row
    // (the persons the report just loaded).
    const QRect names(240, 170, 100, 570);
    QList<int> people;
    EXPECT_TRUE(waitPaced([&] {
        x.click(kBoardSetup);
        QThread::msleep(2000);
        people = textRows(x.grab(), names.left(), names.right(), names.top(), names.bottom());
        return people.size() == kEmployees;
    }, kWaitMs)) << people.size() << " rows; " << describe(x, QStringLiteral("reports-board-setup"));
    x.grab().save(outputDir() + QStringLiteral("/reports-personnel-from-board.png"));
}
