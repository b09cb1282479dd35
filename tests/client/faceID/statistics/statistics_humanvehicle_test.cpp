// The human and vehicle tab against the simulator's AI recorder on loopback:
// the time points, types and channels asked, bars per slot from the
// recorder's own counts, the object type pick list clicked, the failures by
// their texts, and the workbook read back by openpyxl.
#include "cxmllanguage.h"
#include "statistics_rig.h"
#include "attendance_test_env.h"

#include "cxmllanguage.h"
#include "ztdataanalysiscross.h"
#include "ztdataanalysisheatmap.h"
#include "ztdataanalysishumanvehicle.h"
#include "ztintelligentwidget.h"

#include "zt_devsim/face_statistics.h"

#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QValueAxis>

#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QJsonArray>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include <functional>

// Drives the human and vehicle tab by clicks on its widgets and compares three things: the JSON
// request the recorder logged, the counts and bars the tab then holds, and the popup texts. The
// usual path is to check a channel, set the period, search, and read the newest logged request.
// Expected counts are worked out by countsFor from the time points in that request, so the points
// themselves are checked separately against fixed dates. A search counts as over when the tab
// signals the end of its busy wait, which the fixture counts. One test also runs the
// cross-counting and heat-map tabs with counts too large for 32 bits.
QT_CHARTS_USE_NAMESPACE

namespace {

// The base class is built first, so the device and its channels are in the tree before the tab is
// created. The tab is destroyed before them.
struct HvRecorder : stattest::Recorder {
    std::unique_ptr<ztDataAnalysisHumanVehicle> tab;
    // Running totals that are never reset: take a value before the action and compare afterwards.
    // playRoad holds references to both and watches them move.
    int waits = 0, stops = 0;

    // The signals are connected before the tab is shown. The lambdas hold this, so the object must
    // stay where it was built.
    HvRecorder()
    {
        tab = std::make_unique<ztDataAnalysisHumanVehicle>(nullptr);
        QObject::connect(tab.get(), &ztStatisticsTab::startWaitsig, [this] { ++waits; });
        QObject::connect(tab.get(), &ztStatisticsTab::stopWaitsig, [this] { ++stops; });
        tab->resize(1000, 700);
        // Needed for the isVisible() checks: a Qt child widget counts as visible only while its
        // ancestors are shown.
        tab->show();
    }
    // Looks up by Qt object name and type, and gives null when nothing matches, so the names
    // passed in must agree with those the tab sets.
    template <class T> T* child(const char* name) { return tab->findChild<T*>(QLatin1String(name)); }
    void click(ztItemData* node) { stattest::clickBox(child<ZtTreeView>("m_pVehicleTree"), node); }
    // Matches by path prefix and keeps the order of the log: value(0) is the first search, last()
    // the newest.
    QList<QPair<QString, QJsonObject>> asked() const { return requests("/API/AI/ObjectStatistics/"); }
    // True means that a busy wait ended within 30 s, not that the search succeeded, so callers
    // still check the export button or the popups. The total is read before the click so that a
    // stop signalled during the click is counted too. Tests that expect a refusal before any
    // request click the button themselves.
    bool searched()
    {
        const int before = stops;
        QTest::mouseClick(child<QPushButton>("m_BtnVehicleSearch"), Qt::LeftButton);
        return clienttest::waitFor([&] { return stops > before; }, 30000);
    }
    // The kind is the index in the combo box; the tests here use 0 for a day, 1 for a week, 2 for
    // a month and 4 for a year.
    void period(int kind, QDate date)
    {
        child<QComboBox>("comboBox_VehicleType")->setCurrentIndex(kind);
        child<QDateTimeEdit>("dateTimeEdit_Vehicle")->setDate(date);
    }
};

// Neighbouring points bound one slot, so n points give n - 1 counts: 25 hourly points give 24.
// With no points or a single one the list is empty.
QList<qint64> countsFor(const QJsonArray& points, const std::vector<int>& chn, const std::vector<int>& types)
{
    QList<qint64> out;
    for (int i = 0; i + 1 < points.size(); ++i)
        out << qint64(zt_devsim::object_statistics_count(
            zt_devsim::face_statistics_time(points[i].toString().toStdString()),
            zt_devsim::face_statistics_time(points[i + 1].toString().toStdString()), chn, types));
    return out;
}

} // namespace

TEST(StatisticsHumanVehicle, TimePointsTypesAndBarsFromTheRecorder)
{
    HvRecorder w;
    ASSERT_TRUE(w.rec.ok);
    w.click(w.ch[0]);
    w.click(w.ch[1]);
    w.period(0, QDate(2024, 3, 5));
    ASSERT_TRUE(w.searched());
    // The button tells a drawn report from a failed search, since searched() is true for both.
    ASSERT_TRUE(w.child<QPushButton>("m_ExportVehicle")->isVisible()) << w.popups.lastText().toStdString();
    // value(0) yields an empty pair when nothing was logged, so a missing request shows up as a
    // wrong number of points below.
    const QJsonObject q = w.asked().value(0).second.value("data").toObject();
    const QJsonArray points = q.value("TimePoints").toArray();
    // 24 hour starts and the closing midnight.
    ASSERT_EQ(points.size(), 25);
    EXPECT_EQ(points.first().toString(), QStringLiteral("2024-03-05 00:00:00"));
    EXPECT_EQ(points.last().toString(), QStringLiteral("2024-03-06 00:00:00"));
    EXPECT_EQ(q.value("Engine").toInt(), 1);
    // Channels go out by their zero-based numbers, as the rig created them.
    EXPECT_EQ(q.value("Chn").toArray(), (QJsonArray{0, 1}));
    // The six codes in the order of their texts.
    QJsonArray types;
    for (qint64 code : w.tab->types())
        types.append(double(code));
    EXPECT_EQ(q.value("Type").toArray(), types);
    EXPECT_EQ(types.size(), 6);
    const QList<qint64> expected = countsFor(points, {0, 1}, {1, 2, 3, 4, 5, 6});
    // The tab's stored counts are checked first, then the bars drawn from them.
    EXPECT_EQ(w.tab->counts(), expected);
    auto* bars = qobject_cast<QBarSeries*>(w.tab->chart()->series().value(0));
    ASSERT_TRUE(bars);
    QList<qint64> shown;
    for (int i = 0; i < bars->barSets()[0]->count(); ++i)
        shown << qint64(bars->barSets()[0]->at(i));
    EXPECT_EQ(shown, expected);

    // An annual report sends 13 points, 1 January to 1 January.
    w.period(4, QDate(2023, 6, 1));
    // The channels stay checked from the first search; only the period has changed. The date in
    // June shows that just its year matters.
    ASSERT_TRUE(w.searched());
    const QJsonArray year = w.asked().last().second.value("data").toObject().value("TimePoints").toArray();
    ASSERT_EQ(year.size(), 13);
    EXPECT_EQ(year.first().toString(), QStringLiteral("2023-01-01 00:00:00"));
    EXPECT_EQ(year.last().toString(), QStringLiteral("2024-01-01 00:00:00"));
    EXPECT_EQ(w.tab->counts(), countsFor(year, {0, 1}, {1, 2, 3, 4, 5, 6}));
    w.tab->grab().save(QDir::tempPath() + QStringLiteral("/statistics-humanvehicle.png"));
}

// In Berlin 31 March 2024 has 23 hours, as 02:00 is skipped, and 27 October has 25, as 02:00 comes
// twice. With the closing midnight that makes 24 and 26 points.
TEST(StatisticsHumanVehicle, ADayWhenTheClocksChangeAsksItsOwnHours)
{
    // Declared before the fixture, so it outlives the tab and the recorder.
    attendancetest::Zone berlin("Europe/Berlin");
    HvRecorder w;
    ASSERT_TRUE(w.rec.ok);
    w.click(w.ch[0]);
    const struct {
        QDate day;
        int points;
        QStringList leading;
        QString last;
    } cases[] = {
        {QDate(2024, 3, 31), 24, {"2024-03-31 00:00:00", "2024-03-31 01:00:00", "2024-03-31 03:00:00"}, "2024-04-01 00:00:00"},
        {QDate(2024, 10, 27), 26, {"2024-10-27 00:00:00", "2024-10-27 01:00:00", "2024-10-27 02:00:00", "2024-10-27 02:00:00", "2024-10-27 03:00:00"},
         "2024-10-28 00:00:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.day.toString(Qt::ISODate).toStdString());
        w.period(0, c.day);
        ASSERT_TRUE(w.searched());
        QStringList points;
        for (const QJsonValue& v : w.asked().last().second.value("data").toObject().value("TimePoints").toArray())
            points << v.toString();
        ASSERT_EQ(points.size(), c.points);
        // Only the points around the change are spelled out; the number of points and the last one
        // cover the rest of the day.
        EXPECT_EQ(points.mid(0, c.leading.size()), c.leading);
        EXPECT_EQ(points.last(), c.last);
        auto* bars = qobject_cast<QBarSeries*>(w.tab->chart()->series().value(0));
        ASSERT_TRUE(bars);
        EXPECT_EQ(bars->barSets()[0]->count(), c.points - 1);
    }
}

TEST(StatisticsHumanVehicle, PickedTypesAndTheExport)
{
    HvRecorder w;
    ASSERT_TRUE(w.rec.ok);
    w.click(w.ch[1]);
    QTest::mouseClick(w.child<QPushButton>("m_btnVehicleIntelligent"), Qt::LeftButton);
    QListWidget* list = w.tab->typeList()->listWidget();
    ASSERT_TRUE(list->isVisible());
    const QString intrusion = LoadStringFromID(1510);
    // Finds the one row with this text, asks the style where it draws the check box, and clicks
    // its centre. The row's rectangle is in viewport coordinates, so the click goes to the
    // viewport, not the list. The check and display flags and the text are set because the style
    // lays the box out from them.
    auto click = [&](const QString& text) {
        const auto items = list->findItems(text, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << text.toStdString();
        // In the row's check box.
        QStyleOptionViewItem opt;
        opt.initFrom(list);
        opt.rect = list->visualItemRect(items[0]);
        opt.features |= QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
        opt.text = text;
        const QRect box = list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, list);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, box.center());
    };
    click(intrusion);
    // types() is keyed by the text shown and holds the code as its value.
    EXPECT_FALSE(w.tab->types().contains(intrusion));
    EXPECT_EQ(w.tab->types().size(), 5) << "the select-all row is no longer checked";
    w.period(2, QDate(2024, 2, 10));
    ASSERT_TRUE(w.searched());
    const QJsonArray points = w.asked().last().second.value("data").toObject().value("TimePoints").toArray();
    // February 2024 has 29 days, and the closing 1 March makes 30 points.
    ASSERT_EQ(points.size(), 30);
    // Code 4, the type just unchecked, is left out, and channel 1 is the only one checked.
    EXPECT_EQ(w.tab->counts(), countsFor(points, {1}, {1, 2, 3, 5, 6}));

    // Select all: every type and -1.
    click(LoadStringFromID(230));
    // The six types and the select-all row itself. No search follows, so the header expected below
    // comes from this selection, not from the types searched.
    EXPECT_EQ(w.tab->types().size(), 7);
    EXPECT_EQ(w.tab->types().value(LoadStringFromID(230)), -1);
    w.tab->typeList()->hide();

    // A missing interpreter also gives a value other than 0, so it ends the test here too.
    if (QProcess::execute(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import openpyxl")}) != 0)
        FAIL() << "python3-openpyxl is not installed (scripts/install-deps installs it)";
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/hv.a.b.XXXXXX"));
    // The file name is cut at its first dot: report.2024.xlsx is written as report.xlsx, which the
    // script opens. The dots in the directory's name must survive, or the file would land
    // elsewhere.
    ASSERT_TRUE(w.tab->exportTo(dir.path() + QStringLiteral("/report.2024.xlsx")));
    QProcess py;
    // Prints each row's first four cells as type:value, so a number stored as text would differ
    // from a real one. An empty cell prints as nothing.
    py.start(QStringLiteral("/usr/bin/python3"),
             {QStringLiteral("-c"), QStringLiteral("import openpyxl,sys\n"
                                                   "ws=openpyxl.load_workbook(sys.argv[1]).active\n"
                                                   "for r in ws.iter_rows(max_col=4):\n"
                                                   "  print('|'.join('' if c.value is None else type(c.value).__name__+':'+str(c.value) for c in r))\n"),
              dir.path() + QStringLiteral("/report.xlsx")});
    ASSERT_TRUE(py.waitForFinished(30000));
    QStringList want{QStringLiteral("str:Start Time|str:End Time|str:%1|str:Device Name")
                         .arg(QStringList(w.tab->types().keys()).join('&'))};
    // One row per day, ending a second before the next begins: i = 0 gives 2024-02-01 00:00:00 to
    // 2024-02-01 23:59:59. Both %1 take the padded day, %2 the count.
    for (int i = 0; i < 29; ++i)
        want << QStringLiteral("datetime:2024-02-%1 00:00:00|datetime:2024-02-%1 23:59:59|int:%2|str:AI recorder")
                    .arg(i + 1, 2, 10, QLatin1Char('0'))
                    .arg(w.tab->counts().at(i));
    EXPECT_EQ(QString::fromUtf8(py.readAllStandardOutput()).trimmed().toStdString(), want.join('\n').toStdString());
    // Files cannot be created under /proc even by root, so this export fails whatever rights the
    // test runs with.
    EXPECT_FALSE(w.tab->exportTo(QStringLiteral("/proc/no/such/report")));
    EXPECT_TRUE(w.popups.showedText(481));
}

TEST(StatisticsHumanVehicle, FailuresShowTheirTexts)
{
    HvRecorder w;
    ASSERT_TRUE(w.rec.ok);
    // Nothing checked: no device, nothing happens.
    QTest::mouseClick(w.child<QPushButton>("m_BtnVehicleSearch"), Qt::LeftButton);
    EXPECT_EQ(w.popups.count(), 0);
    w.click(w.ch[0]);
    w.period(1, QDate(2024, 7, 3));
    const struct {
        zt_devsim::FaceFault fault;
        int text;
    } cases[] = {{zt_devsim::FaceFault::ResultError, 1521}, {zt_devsim::FaceFault::NotJson, 1515}};
    for (const auto& c : cases) {
        // The fault stays set until replaced, so it is set back to None after the loop.
        w.rec.sim->face_api().set_fault("/API/AI/ObjectStatistics/Get", c.fault);
        w.popups.clear();
        ASSERT_TRUE(w.searched());
        // The popup is waited for separately, as the end of the busy wait does not say that the
        // text has been shown.
        ASSERT_TRUE(clienttest::waitFor([&] { return w.popups.count() > 0; }, 5000));
        EXPECT_TRUE(w.popups.showedText(c.text)) << w.popups.lastText().toStdString();
        EXPECT_FALSE(w.child<QPushButton>("m_ExportVehicle")->isVisible());
    }
    w.rec.sim->face_api().set_fault("/API/AI/ObjectStatistics/Get", zt_devsim::FaceFault::None);
    // Before the recorder's first day: all counts 0.
    w.period(1, QDate(1999, 6, 2));
    w.popups.clear();
    ASSERT_TRUE(w.searched());
    // An answer that succeeds but holds only zeros gets its own text and offers no export.
    EXPECT_TRUE(w.popups.showedText(1520)) << w.popups.lastText().toStdString();
    EXPECT_FALSE(w.child<QPushButton>("m_ExportVehicle")->isVisible());

    // Neither of the two refusals below may send a request, so this number must still hold at the
    // end.
    const int posted = w.asked().size();
    w.rec.device->m_SupportHumanVehicleSearch = false;
    QTest::mouseClick(w.child<QPushButton>("m_BtnVehicleSearch"), Qt::LeftButton);
    EXPECT_TRUE(w.popups.showedText(1792));
    // Support is restored before HTTPS is changed, so that the next click can meet only the second
    // refusal.
    w.rec.device->m_SupportHumanVehicleSearch = true;
    w.rec.device->m_IsHttps = 2;
    QTest::mouseClick(w.child<QPushButton>("m_BtnVehicleSearch"), Qt::LeftButton);
    EXPECT_TRUE(w.popups.showedText(1637));
    w.rec.device->m_IsHttps = 0;
    EXPECT_EQ(w.asked().size(), posted);
}

// Counts past 2^31 and 2^32 on every tab of bars: read whole, under an axis
// above them.
TEST(StatisticsHumanVehicle, CountsPastTwoToTheThirtyOneOnEveryTab)
{
    // 4294967301 is 2^32 + 5 and would shrink to 5 in 32 bits; 2200000000 is above 2147483647 and
    // would turn into -2094967296 as a signed 32-bit number. The 3 is an ordinary count beside
    // them.
    const QList<qint64> big{4294967301LL, 2200000000LL, 3};
    QJsonArray counts;
    // JSON numbers are doubles here, exact up to 2^53, so these values pass unchanged.
    for (qint64 c : big)
        counts.append(double(c));
    // The highest maximum over the value axes of all the tab's charts. It is 0 when there is none,
    // which fails the comparison below.
    auto axisTop = [](QWidget* tab) {
        qreal top = 0;
        for (QChartView* v : tab->findChildren<QChartView*>())
            if (v->chart())
                for (QAbstractAxis* a : v->chart()->axes(Qt::Vertical))
                    if (auto* value = qobject_cast<QValueAxis*>(a))
                        top = qMax(top, value->max());
        return top;
    };
    // Each tab's search, its report answered by the recorder with the counts.
    const QString list = QString::fromUtf8(QJsonDocument(counts).toJson(QJsonDocument::Compact));
    const QString entry = QStringLiteral("{\"result\":\"success\",\"data\":{\"channel_info\":{\"CH1\":%1}}}");
    // What differs between the tabs: the path and the body answered on it, how the tab is made,
    // and its tree, check role and search button.
    const struct {
        const char* what;
        std::string path, body;
        std::function<QWidget*()> make;
        const char* tree;
        int role;
        const char* search;
    } roads[] = {
        {"human and vehicle", "/API/AI/ObjectStatistics/Get",
         QStringLiteral("{\"data\":{\"Result\":0,\"ObjectCount\":%1}}").arg(list).toStdString(),
         [] { return new ztDataAnalysisHumanVehicle(nullptr); }, "m_pVehicleTree", 376, "m_BtnVehicleSearch"},
        {"cross counting", "/API/AI/CCStatistics/Set",
         entry.arg(QStringLiteral("{\"report\":%1}").arg(list)).toStdString(),
         [] { return new ztDataAnalysisCross(nullptr); }, "m_pGrpTree", 377, "m_SearchBtn"},
        {"heat map", "/API/AI/HeatMapStatistics/Set",
         entry.arg(QStringLiteral("{\"heat_map_type\":0,\"time_heat_map\":%1}").arg(list)).toStdString(),
         [] {
             auto* heat = new ztDataAnalysisHeatMap(nullptr);
             heat->findChild<QComboBox*>(QStringLiteral("comboBox_2"))->setCurrentIndex(1); // time map
             return heat;
         },
         "m_pGrpTree", 375, "m_SearchHeatMapBtn"},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.what);
        // A new recorder for each tab, so the answer set for one cannot reach the next.
        stattest::Recorder w;
        ASSERT_TRUE(w.rec.ok);
        zt_devsim::HttpFaults f;
        f.bodies[road.path] = road.body;
        w.rec.sim->set_http_faults(f);
        // Takes ownership of the tab. Being declared after the recorder, it is destroyed before
        // it.
        std::unique_ptr<QWidget> tab(road.make());
        tab->resize(1000, 700);
        tab->show();
        auto* view = tab->findChild<ZtTreeView*>(QLatin1String(road.tree));
        // A click toggles the box, so it is made only when the channel is not checked yet.
        if (stattest::viewIndex(view, w.ch[0]).data(road.role).toInt() == 0)
            stattest::clickBox(view, w.ch[0]);
        QTest::mouseClick(tab->findChild<QPushButton*>(QLatin1String(road.search)), Qt::LeftButton);
        // Tries the concrete classes in turn, as a plain QWidget has no counts(). The last cast
        // needs no test because the table makes only these three.
        auto counts = [&] {
            if (auto* t = qobject_cast<ztDataAnalysisHumanVehicle*>(tab.get()))
                return t->counts();
            if (auto* t = qobject_cast<ztDataAnalysisCross*>(tab.get()))
                return t->counts();
            return qobject_cast<ztDataAnalysisHeatMap*>(tab.get())->counts();
        };
        // Waits for the counts themselves, so it works for all three tabs without listening to
        // their wait signals.
        ASSERT_TRUE(clienttest::waitFor([&] { return counts() == big; }, 30000)) << w.popups.lastText().toStdString();
        EXPECT_GT(axisTop(tab.get()), 4294967301.0);
    }
}

// The room's table for the human-and-vehicle tab: its search against every
// form the recorder answers in.
TEST(StatisticsHumanVehicle, TheSearchAgainstEveryAnswerForm)
{
    HvRecorder w;
    ASSERT_TRUE(w.rec.ok);
    w.click(w.ch[0]);
    w.period(1, QDate(2024, 7, 3));
    auto* exportBtn = w.child<QPushButton>("m_ExportVehicle");
    // The channel and period are set once, and each form only repeats the click. 1521 is the text
    // expected for a refusal. The export button stands for a shown report, so it must be hidden
    // again when a failure follows a success.
    stattest::playRoad(
        w, "search", "/API/AI/ObjectStatistics/Get", 1521, w.waits, w.stops,
        [&] { QTest::mouseClick(w.child<QPushButton>("m_BtnVehicleSearch"), Qt::LeftButton); },
        [&] { return exportBtn->isVisible(); });
}
