// The cross-counting tab against the simulator's AI recorder on loopback:
// the support check then the report request with the controls' query, the
// table of the period searched, the one checked channel, the failures by
// their texts, and the export read back by openpyxl.
#include "statistics_rig.h"

#include "ztdataanalysiscross.h"

#include "zt_devsim/face_statistics.h"

#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QLineSeries>

#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QProcess>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>

// Drives the tab as a user would: each test builds a recorder fixture, checks a channel in the
// tree, sets the controls by object name and clicks search. The tab then posts a support read and,
// if the channel passes, the report request to the simulator. Tests wait for the table to show or
// for one more popup, and compare the logged requests and the table with the simulator's own
// report generator. Request, popup and wait counts run on through a test, so later steps compare
// against totals and not against a fresh start.
QT_CHARTS_USE_NAMESPACE

namespace {

// The base is built first and destroyed last, so the simulated recorder is there for the tab's
// whole life. The two counters let a test prove that a wait asked for was also ended, on failures
// too.
struct CrossRecorder : stattest::Recorder {
    std::unique_ptr<ztDataAnalysisCross> tab;
    int waits = 0, stops = 0;

    CrossRecorder()
    {
        tab = std::make_unique<ztDataAnalysisCross>(nullptr);
        QObject::connect(tab.get(), &ztStatisticsTab::startWaitsig, [this] { ++waits; });
        QObject::connect(tab.get(), &ztStatisticsTab::stopWaitsig, [this] { ++stops; });
        tab->resize(900, 600);
        // Needed for the isVisible() checks: a child of a window that is not shown reports false
        // whatever its own state.
        tab->show();
    }
    // Clicks the channel's box in the tab's tree until it shows the state.
    void check(int i, bool on)
    {
        auto* view = child<ZtTreeView>("m_pGrpTree");
        // An ASSERT here leaves only this helper, not the test that called it.
        ASSERT_TRUE(view);
        // Clicks only when the state differs, so asking for a state the box already has changes
        // nothing. Any nonzero value counts as checked here, while the assertion after it wants a
        // full 2, so a partly checked 1 would fail.
        if ((stattest::viewIndex(view, ch[i]).data(377).toInt() != 0) != on)
            stattest::clickBox(view, ch[i]);
        ASSERT_EQ(stattest::viewIndex(view, ch[i]).data(377).toInt(), on ? 2 : 0);
    }
    QList<QPair<QString, QJsonObject>> cc() const { return requests("/API/AI/CCStatistics/"); }
    // Gives null when no child has both this name and this type; most callers use the result
    // unchecked, so a renamed control crashes the test.
    template <class T> T* child(const char* name) { return tab->findChild<T*>(QLatin1String(name)); }
    void search() { QTest::mouseClick(child<QPushButton>("m_SearchBtn"), Qt::LeftButton); }
};

} // namespace

TEST(StatisticsCross, SearchShowsThePeriodSearchedAndExportsNumbers)
{
    CrossRecorder w;
    ASSERT_TRUE(w.rec.ok);
    ASSERT_TRUE(w.ch[0] && w.ch[1]);
    EXPECT_FALSE(w.child<QTableView>("tableView")->isVisible()) << "hidden until a report";
    w.check(0, true);
    ASSERT_EQ(w.tab->currentChannel(), w.ch[0]);
    w.child<QComboBox>("comboBox")->setCurrentIndex(2);   // monthly
    w.child<QComboBox>("comboBox_3")->setCurrentIndex(2); // vehicles
    w.child<QComboBox>("comboBox_4")->setCurrentIndex(1); // cross out
    // The day is sent as picked, 2024-02-10, although a monthly report covers the whole of
    // February.
    w.child<QDateTimeEdit>("dateTimeEdit")->setDate(QDate(2024, 2, 10));
    w.search();
    ASSERT_TRUE(clienttest::waitFor([&] { return w.child<QTableView>("tableView")->isVisible(); }, 20000));
    // Two waits, one for the support read and one for the report, and both ended.
    EXPECT_EQ(w.waits, 2);
    EXPECT_EQ(w.stops, 2);
    const auto reqs = w.cc();
    ASSERT_EQ(reqs.size(), 2);
    EXPECT_EQ(reqs[0].first, QStringLiteral("/API/AI/CCStatistics/Get"));
    EXPECT_EQ(reqs[0].second.value("data").toObject().value("page_type").toString(), QStringLiteral("ChannelConfig"));
    EXPECT_EQ(reqs[1].first, QStringLiteral("/API/AI/CCStatistics/Set"));
    // A missing key gives an empty object at any step, so a wrong request shows up below as empty
    // strings and not as a crash.
    const QJsonObject q = reqs[1].second.value("data").toObject().value("channel_info").toObject().value("CH1").toObject();
    EXPECT_EQ(q.value("cross_type").toString(), QStringLiteral("Cross Out"));
    EXPECT_EQ(q.value("report_type").toString(), QStringLiteral("Monthly report"));
    EXPECT_EQ(q.value("detection_type").toString(), QStringLiteral("Vehicle"));
    EXPECT_EQ(q.value("search_date").toString(), QStringLiteral("2024-02-10"));

    // The same generator and inputs the simulated recorder is asked with, so the counts need not
    // be written out here.
    const std::vector<int> expected =
        zt_devsim::cc_statistics_report("CH1", "Cross Out", "Monthly report", "Vehicle", "2024-02-10");
    ASSERT_EQ(expected.size(), 29u) << "a leap February";
    auto* model = qobject_cast<QStandardItemModel*>(w.child<QTableView>("tableView")->model());
    ASSERT_TRUE(model);
    ASSERT_EQ(model->rowCount(), 29);
    // Running number, period, count: for i = 4 the row reads 5, 2024-02-05 and expected[4].
    for (int i = 0; i < 29; ++i) {
        EXPECT_EQ(model->item(i, 0)->text(), QString::number(i + 1));
        EXPECT_EQ(model->item(i, 1)->text(), QStringLiteral("2024-02-%1").arg(i + 1, 2, 10, QLatin1Char('0')));
        EXPECT_EQ(model->item(i, 2)->text(), QString::number(expected[size_t(i)]));
    }
    // The chart: bars of the counts, or the same counts as a line.
    auto values = [&] {
        // Reads the chart anew on each call, because switching the chart kind replaces the series.
        // Bars and line are flattened to the same list of counts, so both can be compared with one
        // expectation.
        QList<int> out;
        for (QAbstractSeries* series : w.tab->chart()->series()) {
            if (auto* bars = qobject_cast<QBarSeries*>(series))
                for (int i = 0; i < bars->barSets()[0]->count(); ++i)
                    out << int(bars->barSets()[0]->at(i));
            if (auto* line = qobject_cast<QLineSeries*>(series))
                for (const QPointF& p : line->points())
                    out << int(p.y());
        }
        return out;
    };
    const QList<int> bars(expected.begin(), expected.end());
    // Exactly one series: a leftover one would add its counts to values() as well.
    ASSERT_EQ(w.tab->chart()->series().size(), 1);
    EXPECT_TRUE(qobject_cast<QBarSeries*>(w.tab->chart()->series()[0]));
    EXPECT_EQ(values(), bars);
    // Checked with no waiting, so the switch to a line has to be done from the counts already
    // held, within the index change itself.
    w.child<QComboBox>("comboBox_5")->setCurrentIndex(1);
    ASSERT_EQ(w.tab->chart()->series().size(), 1);
    EXPECT_TRUE(qobject_cast<QLineSeries*>(w.tab->chart()->series()[0]));
    EXPECT_EQ(values(), bars);
    EXPECT_EQ(model->rowCount(), 29);

    // Changing the controls afterwards does not rename the shown periods.
    w.child<QDateTimeEdit>("dateTimeEdit")->setDate(QDate(2024, 4, 3));
    w.child<QComboBox>("comboBox")->setCurrentIndex(0);
    EXPECT_EQ(w.popups.count(), 0);

    // A nonzero result also covers an interpreter that can't be started, for which execute() gives
    // -2.
    if (QProcess::execute(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import openpyxl")}) != 0)
        FAIL() << "python3-openpyxl is not installed (scripts/install-deps installs it)";
    // Dots in the directory name as well as in the file name: report.2024.old has to become
    // report.xlsx, cut at the file name's first dot, with the directory left as it is.
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/cross.a.b.XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(w.tab->exportTo(dir.path() + QStringLiteral("/report.2024.old")));
    const QString path = dir.path() + QStringLiteral("/report.xlsx");
    QProcess py;
    // Prints the type with the value, so a count stored as text would read str:5 and not int:5.
    py.start(QStringLiteral("/usr/bin/python3"),
             {QStringLiteral("-c"), QStringLiteral("import openpyxl,sys\n"
                                                   "ws=openpyxl.load_workbook(sys.argv[1]).active\n"
                                                   "for r in ws.iter_rows():\n"
                                                   "  print('|'.join(type(c.value).__name__+':'+str(c.value) for c in r))\n"),
              path});
    ASSERT_TRUE(py.waitForFinished(30000));
    // Still the February days, although the controls now stand on another date and report type.
    QStringList want{QStringLiteral("str:NO|str:Time|str:Count")};
    for (int i = 0; i < 29; ++i)
        want << QStringLiteral("int:%1|str:2024-02-%2|int:%3")
                    .arg(i + 1)
                    .arg(i + 1, 2, 10, QLatin1Char('0'))
                    .arg(expected[size_t(i)]);
    EXPECT_EQ(QString::fromUtf8(py.readAllStandardOutput()).trimmed().toStdString(), want.join(QLatin1Char('\n')).toStdString());
    // No file can be created under /proc, even by root, so the export has to return false and say
    // so.
    EXPECT_FALSE(w.tab->exportTo(QStringLiteral("/proc/no/such/report")));
    EXPECT_TRUE(w.popups.showedText(481));
}

TEST(StatisticsCross, OneCheckedChannelAndTheFailuresByText)
{
    CrossRecorder w;
    ASSERT_TRUE(w.rec.ok);
    w.check(0, true);
    w.check(1, true);
    EXPECT_EQ(w.tab->currentChannel(), w.ch[1]);
    EXPECT_EQ(stattest::viewIndex(w.child<ZtTreeView>("m_pGrpTree"), w.ch[0]).data(377).toInt(), 0)
        << "checking another channel unchecks the first";

    // The recorder lists this channel without cross counting: no query.
    w.search();
    ASSERT_TRUE(clienttest::waitFor([&] { return w.popups.count() > 0; }, 20000));
    EXPECT_TRUE(w.popups.showedText(1592));
    // Only the support read went out; a report request would make this 2.
    EXPECT_EQ(w.cc().size(), 1);

    // A failed search on a supported channel.
    w.check(0, true);
    // The fault sits on the report request alone, so the support read still passes and this search
    // adds two requests, 1 + 2 = 3.
    w.rec.sim->face_api().set_fault("/API/AI/CCStatistics/Set", zt_devsim::FaceFault::ResultError);
    w.search();
    ASSERT_TRUE(clienttest::waitFor([&] { return w.popups.count() > 1; }, 20000));
    EXPECT_TRUE(w.popups.showedText(10510)) << "said as the refusal it is";
    EXPECT_EQ(w.cc().size(), 3);
    // The refused search has ended its waits too.
    EXPECT_EQ(w.waits, w.stops);

    // Unchecked: the support reply names no channel.
    w.check(0, false);
    EXPECT_EQ(w.tab->currentChannel(), nullptr);
    w.search();
    ASSERT_TRUE(clienttest::waitFor([&] { return w.popups.count() > 2; }, 20000));
    EXPECT_TRUE(w.popups.showedText(626));

    // Without an HTTP connection nothing is posted and no wait is asked.
    w.check(0, true);
    w.rec.device->m_IsHttps = 2;
    // Taken before the click, since both totals already hold the earlier searches. The checks
    // follow at once, so the refusal must come within the click.
    const int waits = w.waits;
    const int posted = w.cc().size();
    w.search();
    EXPECT_TRUE(w.popups.showedText(1637));
    EXPECT_EQ(w.waits, waits);
    EXPECT_EQ(w.cc().size(), posted);
}

TEST(StatisticsCross, AnIpChannelAfterTheAnalogOnesChartsItsOwnReport)
{
    CrossRecorder w;
    ASSERT_TRUE(w.rec.ok);
    // A hybrid recorder: one analog channel, then its IP channels.
    w.rec.device->m_DevType = 1;
    // Two channels of which one is analog: index 1 less 1 analog is the first IP channel, hence
    // IP_CH1 below and not CH2.
    w.rec.device->m_ChannelNum = 2;
    w.rec.device->m_AnalogNum = 1;
    w.check(1, true);
    w.child<QComboBox>("comboBox")->setCurrentIndex(3); // annual
    w.child<QDateTimeEdit>("dateTimeEdit")->setDate(QDate(2023, 7, 1));
    w.search();
    ASSERT_TRUE(clienttest::waitFor([&] { return w.child<QTableView>("tableView")->isVisible(); }, 20000))
        << w.popups.lastText().toStdString();
    const auto reqs = w.cc();
    ASSERT_EQ(reqs.size(), 2);
    const QJsonObject info = reqs[1].second.value("data").toObject().value("channel_info").toObject();
    ASSERT_EQ(info.keys(), QStringList{QStringLiteral("IP_CH1")});
    // Cross In and Person come from the controls this test leaves untouched.
    const std::vector<int> expected =
        zt_devsim::cc_statistics_report("IP_CH1", "Cross In", "Annual report", "Person", "2023-07-01");
    ASSERT_EQ(expected.size(), 12u);
    auto* model = qobject_cast<QStandardItemModel*>(w.child<QTableView>("tableView")->model());
    ASSERT_EQ(model->rowCount(), 12);
    for (int i = 0; i < 12; ++i) {
        // An annual report has months as periods, 2023-01 to 2023-12, without a day.
        EXPECT_EQ(model->item(i, 1)->text(), QStringLiteral("2023-%1").arg(i + 1, 2, 10, QLatin1Char('0')));
        EXPECT_EQ(model->item(i, 2)->text(), QString::number(expected[size_t(i)]));
    }
}

// The room's table for the cross-counting tab: its support read and its
// search against every form the recorder answers in.
TEST(StatisticsCross, EachRoadAgainstEveryAnswerForm)
{
    CrossRecorder w;
    ASSERT_TRUE(w.rec.ok);
    w.check(0, true);
    w.child<QComboBox>("comboBox")->setCurrentIndex(2); // monthly
    w.child<QDateTimeEdit>("dateTimeEdit")->setDate(QDate(2024, 2, 10));
    auto* exportBtn = w.child<QPushButton>("m_ExportBtn");
    auto* table = w.child<QTableView>("tableView");
    // The row count ties the table to February 2024, so a visible but empty table does not pass.
    // It is read last, once the table is known to be visible.
    const auto shown = [&] { return exportBtn->isVisible() && table->isVisible() && table->model()->rowCount() == 29; };
    // One click travels both roads, the support read first, and a refusal on either is told with
    // the same text.
    for (const char* path : {"/API/AI/CCStatistics/Get", "/API/AI/CCStatistics/Set"})
        stattest::playRoad(w, path, path, 10510, w.waits, w.stops, [&] { w.search(); }, shown);
}
