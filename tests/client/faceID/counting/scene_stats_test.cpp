// The scene statistics: the search against the simulator's AI recorder (the
// bodies per report kind, tab and object type, the refusals, the reply read
// on the tab shown, the channel list kept), the pies, the averages under a
// pinned clock, the axis scaling, the time labels, the charts and table of
// the entry chosen, and the workbook read back by openpyxl.
#include "face_sim_device.h"
#include "fake_devices.h"
#include "inprocess_test.h"
#include "model_test_env.h"
#include "popup_spy.h"
#include "attendance_test_env.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "ztaiscene.h"
#include "ztclock.h"
#include "ztdatetimeedit.h"
#include "ztfacedevbtn.h"
#include "zthollowpiechart.h"
#include "ztscenegroupchannel.h"
#include "ztscenesearch.h"
#include "ztstatchart.h"
#include "ztxpcombobox.h"

#include "zt_devsim/devsim.h"
#include "zt_devsim/face_api.h"
#include "zt_devsim/face_scene.h"

#include <QDir>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QLabel>
#include <QJsonDocument>
#include <QListWidget>
#include <QProcess>
#include <QSet>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QPieSeries>
#include <QtCharts/QPieSlice>
#include <QtCharts/QValueAxis>

#include <gtest/gtest.h>

using namespace QtCharts;

namespace {

// The texts the chart's view draws under its plot, left to right: what a
// person reads on its time axis ("..." where Qt cut a label short).
QList<QGraphicsTextItem*> drawnTimeLabels(QChart* chart)
{
    QList<QGraphicsTextItem*> below;
    const QRectF plot = chart->plotArea();
    for (QGraphicsItem* item : chart->scene()->items()) {
        auto* text = dynamic_cast<QGraphicsTextItem*>(item);
        if (text && text->isVisible() && text->sceneBoundingRect().top() >= plot.bottom() &&
            text->sceneBoundingRect().right() > plot.left())
            below.append(text);
    }
    std::sort(below.begin(), below.end(), [](QGraphicsTextItem* a, QGraphicsTextItem* b) {
        return a->sceneBoundingRect().center().x() < b->sceneBoundingRect().center().x();
    });
    return below;
}

// The texts drawn left of the plot: its count axis.
QStringList drawnCountLabels(QChart* chart)
{
    QStringList texts;
    const QRectF plot = chart->plotArea();
    for (QGraphicsItem* item : chart->scene()->items()) {
        auto* text = dynamic_cast<QGraphicsTextItem*>(item);
        if (text && text->isVisible() && !text->toPlainText().isEmpty() &&
            text->sceneBoundingRect().right() <= plot.left() && text->sceneBoundingRect().bottom() > plot.top())
            texts << text->toPlainText();
    }
    return texts;
}

template <class T>
QList<T> repeated(int n, T value)
{
    QList<T> out;
    for (int i = 0; i < n; ++i)
        out << value;
    return out;
}

struct StatsRig {
    modeltest::Registry r;
    zt_fake::FakeDevices devices;
    zt_fake::FaceSimDevice rec;
    zt_fake::PopupSpy popups;
    std::unique_ptr<ztAIScene> page;

    // elapsed: the recorder sends a day as its elapsed hours.
    explicit StatsRig(bool elapsed = false)
        : rec(devices, 91, QStringLiteral("AI recorder"),
              [elapsed](zt_devsim::DeviceConfig& c) { c.scene_elapsed_hours = elapsed; })
    {
        rec.device->m_SupportCcScenario = true;
        rec.device->m_LinkState = 0;
        zt_devsim::scene_configure(rec.sim->face_api(), 3, 3);
        page = std::make_unique<ztAIScene>(nullptr);
        page->resize(1400, 900);
    }
    ~StatsRig() { ZtClock::setClock({}); }

    ztSceneSearch* search() const { return page->m_pSearchScene; }
    void pickAndOpen()
    {
        emit page->m_pListGroup->itemClicked(page->m_pListGroup->item(0));
        ASSERT_TRUE(clienttest::waitFor([&] { return search()->m_pListWidgetChannel->count() == 4; }, 20000));
        QTest::mouseClick(page->m_pBtnSearch, Qt::LeftButton);
        ASSERT_EQ(page->stackedWidget->currentWidget(), search());
    }
    // Statistics requests of the statistics page (the live view's own ask
    // for today's hours is a Day of every channel and group: told apart by
    // the count of requests made before).
    QList<QJsonObject> searches() const
    {
        QList<QJsonObject> out;
        for (const zt_devsim::FaceRequest& q : rec.sim->face_api().requests())
            if (QString::fromStdString(q.path).startsWith(QLatin1String("/API/AI/Scenario/CC/Statistics/Set")))
                out << QJsonDocument::fromJson(QByteArray::fromStdString(q.body)).object();
        return out;
    }
};

// Clicks the check box of a list's row, as the user does.
void clickCheck(QListWidget* list, int row)
{
    QListWidgetItem* item = list->item(row);
    QStyleOptionViewItem opt;
    opt.initFrom(list);
    opt.rect = list->visualItemRect(item);
    opt.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect box = list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, list);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, box.center());
}

QList<Qt::CheckState> states(QListWidget* list)
{
    QList<Qt::CheckState> out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->checkState();
    return out;
}

QList<qint64> wide(const QList<int>& values)
{
    QList<qint64> out;
    for (int v : values)
        out << v;
    return out;
}

QStringList sliceLabels(ztHollowPieChart* pie)
{
    QStringList out;
    for (QAbstractSeries* s : pie->chart()->series())
        for (QPieSlice* slice : static_cast<QPieSeries*>(s)->slices())
            out << slice->label();
    return out;
}

QJsonObject reply(const QString& key, const QList<QPair<int, QList<int>>>& entries)
{
    QJsonArray list;
    for (const auto& e : entries) {
        QJsonArray num;
        for (int v : e.second)
            num.append(QJsonObject{{"EnterCnt", v}, {"ExitCnt", v / 2}, {"StayCnt", v - v / 2}});
        list.append(QJsonObject{{key == "Channels" ? "ChnId" : "GroupId", e.first}, {"Num", num}});
    }
    return QJsonObject{{"result", "success"}, {"data", QJsonObject{{key, list}}}};
}

// The days of a year whose length is not 24 hours where the test runs.
QList<QDate> clockChangeDays(int year)
{
    QList<QDate> out;
    for (QDate d(year, 1, 1); d.year() == year; d = d.addDays(1))
        if (QDateTime(d, QTime(0, 0)).secsTo(QDateTime(d.addDays(1), QTime(0, 0))) != 86400)
            out << d;
    return out;
}

// Reads a workbook's rows back with openpyxl: "type:value" cells joined by "|".
QStringList workbookRows(const QString& path)
{
    const QString script = QStringLiteral(
        "import openpyxl,sys\n"
        "ws=openpyxl.load_workbook(sys.argv[1]).active\n"
        "for row in ws.iter_rows(values_only=True): print('|'.join(type(v).__name__+':'+str(v) for v in row))\n");
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, path});
    if (!py.waitForFinished(30000))
        return {};
    return QString::fromUtf8(py.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

} // namespace

// The simulator's Day on each day the clocks change where the suite runs
// (under a zone without daylight saving, the same dates as plain days): a
// recorder that sends 24 wall-clock hours and one that sends the elapsed
// hours, read in the search's table, chart, workbook and today's hourly
// table, agree hour by hour with each other and with the device's day.
TEST(SceneStatistics, TheSimulatorsDayOnTheDaysTheClocksChange)
{
    QList<QDate> days = clockChangeDays(2026);
    const bool changes = !days.isEmpty();
    if (!changes)
        days = {QDate(2026, 3, 29), QDate(2026, 10, 25), QDate(2026, 4, 5), QDate(2026, 10, 4)};
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const QDate& day : days) {
        SCOPED_TRACE(day.toString(Qt::ISODate).toStdString());
        const QDateTime midnight(day, QTime(0, 0));
        const int elapsedCount = int(midnight.secsTo(QDateTime(day.addDays(1), QTime(0, 0))) / 3600);
        EXPECT_EQ(elapsedCount != 24, changes);
        // The wall-clock hour of each elapsed hour of the day.
        QList<int> wallOf;
        for (int i = 0; i < elapsedCount; ++i)
            wallOf << midnight.addSecs(3600 * i).time().hour();
        // Today is that day at 04:30, after the change on every one of them.
        const QDateTime now(day, QTime(4, 30));
        QMap<bool, QList<qint64>> enters; // by elapsed, channel 1's hours
        for (bool elapsed : {false, true}) {
            if (elapsed && !changes)
                continue; // a day of 24 hours reads alike either way
            SCOPED_TRACE(elapsed ? "elapsed hours" : "wall-clock hours");
            ZtClock::setClock([now] { return now; });
            StatsRig s(elapsed);
            const int rows = elapsed ? elapsedCount : 24;
            s.pickAndOpen();
            ztSceneSearch* w = s.search();
            clickCheck(w->m_pListWidgetChannel, 0);
            w->m_pComDate->setCurrentIndex(0);
            w->m_pDateTimeEdit->setDate(day);
            QTest::mouseClick(w->m_pBtnSearch, Qt::LeftButton);
            ASSERT_TRUE(clienttest::waitFor([&] { return w->m_pComSelect->count() == 3 && !w->m_listEnter.isEmpty(); }, 20000));
            // Every bucket the device sent is shown, nothing said left out.
            EXPECT_FALSE(s.popups.showedText(10511));
            EXPECT_FALSE(s.popups.showedText(10512));
            ASSERT_EQ(w->m_listEnter.size(), rows);
            EXPECT_EQ(w->tableView->model()->rowCount(), rows);
            EXPECT_EQ(w->m_pBarAxisX->bucketCount(), rows);
            // The day balances: whoever came has left by its end.
            qint64 in = 0, out = 0;
            for (int k = 0; k < rows; ++k) {
                in += w->tableView->model()->index(k, 1).data().toLongLong();
                out += w->tableView->model()->index(k, 3).data().toLongLong();
            }
            EXPECT_GT(in, 0);
            EXPECT_EQ(in, out);
            // Labels: 0:00 to 23:00 of the day, or its elapsed hours, the
            // repeated hour told apart by its zone.
            QStringList labels;
            for (int k = 0; k < rows; ++k)
                labels << w->tableView->model()->index(k, 0).data().toString();
            const QString date = day.toString(Qt::ISODate) + QLatin1Char(' ');
            EXPECT_EQ(labels.first(), date + QStringLiteral("0:00"));
            EXPECT_EQ(labels.last(), date + QStringLiteral("23:00"));
            EXPECT_EQ(QSet<QString>(labels.begin(), labels.end()).size(), rows);
            for (int k = 0; k < rows; ++k) {
                const int hour = elapsed ? wallOf.at(k) : k;
                EXPECT_TRUE(labels.at(k).startsWith(date + QString::number(hour) + QStringLiteral(":00"))) << labels.at(k).toStdString();
            }
            enters[elapsed] = w->m_listEnter;

            // The workbook: a date-time and three numbers per bucket, as shown.
            const QString file = dir.path() + QStringLiteral("/%1_%2").arg(day.toString("MMdd")).arg(elapsed);
            ASSERT_TRUE(w->exportTo(file));
            const QStringList book = workbookRows(file + QStringLiteral(".xlsx"));
            ASSERT_EQ(book.size(), rows + 1);
            for (int k = 0; k < rows; ++k) {
                const int hour = elapsed ? wallOf.at(k) : k;
                EXPECT_EQ(book.at(k + 1), QStringLiteral("datetime:%1 %2:00:00|int:%3|int:%4|int:%5")
                                              .arg(day.toString(Qt::ISODate))
                                              .arg(hour, 2, 10, QLatin1Char('0'))
                                              .arg(w->m_listEnter.at(k))
                                              .arg(w->m_listStay.at(k))
                                              .arg(w->m_listExit.at(k)));
            }

            // Today's hours: 24 columns of wall-clock hours or the day's
            // elapsed ones; the hour now shows its count, the next is to come.
            ztSceneGroupChannel* v = s.page->m_pGroupChanelScene;
            ASSERT_TRUE(clienttest::waitFor([&] { return v->m_hoursDay == day && v->m_DatatableView->model()->rowCount() >= 9; }, 20000));
            QAbstractItemModel* m = v->m_DatatableView->model();
            ASSERT_EQ(m->columnCount(), 2 + rows);
            int current = 4;
            if (elapsed)
                current = int(midnight.secsTo(now) / 3600);
            EXPECT_EQ(m->headerData(2 + current, Qt::Horizontal).toString(), QStringLiteral("4:00"));
            for (int k = 0; k < rows; ++k) {
                const QString cell = m->index(0, 2 + k).data().toString();
                if (k <= current)
                    EXPECT_EQ(cell, QString::number(w->m_listEnter.at(k))) << "hour column " << k;
                else
                    EXPECT_EQ(cell, QString()) << "hour column " << k;
            }
            ZtClock::setClock({});
        }
        if (!changes)
            continue;
        // One device day both ways: an hour the clocks skip is empty, the
        // hour they repeat holds both of its passes, every other the same.
        QList<qint64> folded = repeated<qint64>(24, 0);
        for (int i = 0; i < elapsedCount; ++i)
            folded[wallOf.at(i)] += enters[true].value(i);
        EXPECT_EQ(enters[false], folded);
    }
}

TEST(SceneStatistics, SearchBodiesFollowTheKindTabAndObjectType)
{
    StatsRig s;
    s.pickAndOpen();
    ztSceneSearch* w = s.search();
    // Check-all: the channels one by one check it; one unchecked clears it.
    QListWidget* channels = w->m_pListWidgetChannel;
    for (int row = 1; row <= 3; ++row)
        clickCheck(channels, row);
    EXPECT_EQ(states(channels).first(), Qt::Checked);
    clickCheck(channels, 2);
    EXPECT_EQ(states(channels), (QList<Qt::CheckState>{Qt::Unchecked, Qt::Checked, Qt::Unchecked, Qt::Checked}));
    clickCheck(channels, 0);
    EXPECT_EQ(states(channels), repeated(4, Qt::Checked));
    clickCheck(w->m_pListWidgetGroup, 2); // group 2 (id 1)

    struct Case {
        int tab, kind, type;
        QDate date;
        const char* report;
        int buckets;
        int objType;
    };
    const Case cases[] = {
        {0, 0, 0, QDate(2026, 5, 1), "Day", 24, 0},
        {0, 1, 1, QDate(2026, 5, 6), "Week", 7, 1},
        {1, 2, 2, QDate(2024, 2, 10), "Month", 29, 2}, // a leap February
        {1, 3, 1, QDate(2025, 7, 4), "Year", 12, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.report);
        w->tabWidget->setCurrentIndex(c.tab);
        w->m_pComDate->setCurrentIndex(c.kind);
        w->m_pComType->setCurrentIndex(c.type);
        w->m_pDateTimeEdit->setDate(c.date);
        const int before = s.searches().size();
        QTest::mouseClick(w->m_pBtnSearch, Qt::LeftButton);
        // The page's busy indicator may be up for its own requests still: the
        // reply can come after the click returns.
        const int entries = c.tab == 0 ? 3 : 1;
        ASSERT_TRUE(clienttest::waitFor(
            [&] { return w->m_pComSelect->count() == entries && w->m_pBarAxisX->bucketCount() == c.buckets; }, 20000));
        QJsonObject body;
        for (const QJsonObject& b : s.searches().mid(before))
            if (b.value("data").toObject().value("ReportType").toString() == QLatin1String(c.report) &&
                b.value("data").toObject().value("Date").toString() == c.date.toString(Qt::ISODate))
                body = b;
        ASSERT_FALSE(body.isEmpty());
        EXPECT_FALSE(body.contains("version"));
        const QJsonObject d = body.value("data").toObject();
        EXPECT_EQ(d.value("Channels").toArray(), (QJsonArray{0, 1, 2}));
        EXPECT_EQ(d.value("Groups").toArray(), QJsonArray{1});
        EXPECT_EQ(d.value("ChnObjType").toArray(), (QJsonArray{c.objType, c.objType, c.objType}));
        EXPECT_EQ(d.value("GrpObjType").toArray(), QJsonArray{c.objType});
        EXPECT_EQ(w->m_nBucketCount, c.buckets);
        // The reply is read on the tab shown: channels or the one group.
        EXPECT_EQ(w->m_pComSelect->count(), c.tab == 0 ? 3 : 1);
        EXPECT_EQ(w->m_pComSelect->itemText(0), LoadStringFromID(c.tab == 0 ? 1573 : 1648) + (c.tab == 0 ? "1" : "2"));
        EXPECT_EQ(w->tableView->model()->rowCount(), c.buckets);
        EXPECT_EQ(w->m_pBarAxisX->bucketCount(), c.buckets);
    }
    EXPECT_FALSE(s.popups.showedText(1515));
}

TEST(SceneStatistics, RefusalsSendNothingAndTheListKeepsItsChecks)
{
    StatsRig s;
    ztSceneSearch* w = s.search();
    w->m_pComDate->setCurrentIndex(2);
    // No device yet.
    QTest::mouseClick(w->m_pBtnSearch, Qt::LeftButton);
    EXPECT_TRUE(s.popups.showedText(485));
    s.pickAndOpen();
    s.popups.clear();
    QTest::mouseClick(w->m_pBtnSearch, Qt::LeftButton);
    EXPECT_TRUE(s.popups.showedText(626)); // channel tab, no channel
    clickCheck(w->m_pListWidgetChannel, 1);
    w->tabWidget->setCurrentIndex(1);
    QTest::mouseClick(w->m_pBtnSearch, Qt::LeftButton);
    EXPECT_TRUE(s.popups.showedText(196)); // group tab, only channels
    for (const QJsonObject& b : s.searches())
        EXPECT_EQ(b.value("data").toObject().value("ReportType").toString(), QStringLiteral("Day"));

    // The polls bring the same channels: the check stays through two of them.
    const int polls = s.searches().size();
    ASSERT_TRUE(clienttest::waitFor([&] { return s.searches().size() >= polls + 2; }, 30000));
    EXPECT_EQ(w->m_pListWidgetChannel->item(1)->checkState(), Qt::Checked);

    // Changed channels rebuild it; a failed or empty reply leaves it.
    w->analyseAppealobj(QJsonObject{{"result", "failed"}, {"data", QJsonObject{}}});
    w->analyseAppealobj(QJsonObject{{"result", "success"}, {"data", QJsonValue()}});
    EXPECT_EQ(w->m_pListWidgetChannel->count(), 4);
    const QJsonObject two{{"CCScenarioRTInfo", QJsonArray{QJsonObject{{"Channels", QJsonArray{QJsonObject{{"ChnId", 0}}}}},
                                                          QJsonObject{{"Channels", QJsonArray{QJsonObject{{"ChnId", 5}}}}}}}};
    w->analyseAppealobj(QJsonObject{{"result", "success"}, {"data", two}});
    // Every element counts: channels and groups may come in entries of their own.
    EXPECT_EQ(w->m_listChannel, (QList<int>{0, 5}));
    EXPECT_EQ(w->m_pListWidgetChannel->item(2)->text(), LoadStringFromID(1573) + "6");
}

TEST(SceneStatistics, AReplyIsReadOnTheTabShownWhenItArrives)
{
    StatsRig s;
    s.pickAndOpen();
    ztSceneSearch* w = s.search();
    clickCheck(w->m_pListWidgetChannel, 0);
    clickCheck(w->m_pListWidgetGroup, 0);
    w->m_pComDate->setCurrentIndex(2);
    // The user turns to the group tab while the busy indicator waits: at
    // the first event handled once the wait has begun.
    bool turned = false;
    const clienttest::EachEvent turn([&] {
        if (!turned && s.page->isWaiting()) {
            turned = true;
            w->tabWidget->setCurrentIndex(1);
        }
    });
    QTest::mouseClick(w->m_pBtnSearch, Qt::LeftButton);
    ASSERT_TRUE(clienttest::waitFor([&] { return w->m_pComSelect->count() == 3; }, 20000));
    ASSERT_TRUE(turned);
    EXPECT_TRUE(w->m_mapChannelNum.isEmpty());
    EXPECT_EQ(w->m_mapGroupNum.keys(), (QList<quint64>{0, 1, 2}));
    EXPECT_EQ(w->m_pLabSelect->text(), LoadStringFromID(1034));
    EXPECT_TRUE(sliceLabels(w->m_pWidEnter).first().startsWith(LoadStringFromID(1034) + "1("));
}

TEST(SceneStatistics, AveragesUnderAPinnedClock)
{
    modeltest::Registry r;
    ztSceneSearch w(nullptr);
    struct Case {
        const char* what;
        QDateTime now;
        QString searched;
        int kind, buckets;
        double value, expect;
    };
    const QDateTime wed(QDate(2026, 6, 17), QTime(9, 30));
    const Case cases[] = {
        {"today at 09:30: ten hours begun", wed, "2026-06-17", 0, 24, 240, 24},
        {"today at 09:00:00 sharp: nine", QDateTime(QDate(2026, 6, 17), QTime(9, 0)), "2026-06-17", 0, 24, 90, 10},
        {"today at midnight: one hour at least", QDateTime(QDate(2026, 6, 17), QTime(0, 0)), "2026-06-17", 0, 24, 7, 7},
        {"an earlier day", wed, "2026-06-16", 0, 24, 240, 10},
        {"this week on a Wednesday", wed, "2026-06-15", 1, 7, 30, 10},
        {"an earlier week", wed, "2026-06-14", 1, 7, 70, 10},
        {"a past month", wed, "2026-02-03", 2, 28, 56, 2},
        {"this month on its 17th: seventeen days begun", wed, "2026-06-02", 2, 30, 170, 10},
        {"this month on its 3rd", QDateTime(QDate(2026, 6, 3), QTime(8, 0)), "2026-06-03", 2, 30, 30, 10},
        {"the same month a year before", wed, "2025-06-10", 2, 30, 30, 1},
        {"this year, this month", wed, "2026-06-01", 3, 12, 60, 10},
        {"this year, another month", wed, "2026-01-20", 3, 12, 60, 10},
        {"a past year", wed, "2025-06-17", 3, 12, 60, 5},
        {"nothing counted", wed, "2026-06-17", 0, 24, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QDateTime now = c.now;
        ZtClock::setClock([now] { return now; });
        w.m_strDate = c.searched;
        w.m_nReportKind = c.kind;
        EXPECT_DOUBLE_EQ(w.setAverage(c.value, c.buckets), c.expect);
    }
    ZtClock::setClock({});
}

TEST(SceneStatistics, DaysWhenTheClocksChangeKeepTheirHours)
{
    // A zone with daylight saving for this case: the searched day's own hours.
    attendancetest::Zone berlin("Europe/Berlin");
    modeltest::Registry r;
    ztSceneSearch w(nullptr);
    struct Case {
        QString date;
        int hours;
        QStringList leading;
        QDateTime now;   // a clock on that day
        double stay;     // the day's stays summed so far
        double average;  // over the hours begun
    };
    const Case cases[] = {
        // 01:59 to 03:00: at 03:30 three hours have begun, not four.
        {"2024-03-31", 23, {"2024-03-31 0:00", "2024-03-31 1:00", "2024-03-31 3:00"},
         QDateTime(QDate(2024, 3, 31), QTime(3, 30)), 30, 10},
        // 02:00 comes twice: at 03:30 five hours have begun.
        {"2024-10-27", 25, {"2024-10-27 0:00", "2024-10-27 1:00", "2024-10-27 2:00 CEST", "2024-10-27 2:00 CET", "2024-10-27 3:00"},
         QDateTime(QDate(2024, 10, 27), QTime(3, 30)), 50, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date.toStdString());
        const QDateTime now = c.now;
        ZtClock::setClock([now] { return now; });
        // A Day search of that date, answered with one bucket per elapsed hour.
        w.m_pComDate->setCurrentIndex(0);
        w.m_pDateTimeEdit->setDate(QDate::fromString(c.date, Qt::ISODate));
        w.m_strDate = c.date;
        w.m_nReportKind = 0;
        QList<int> hours;
        for (int h = 0; h < c.hours; ++h)
            hours << h + 1;
        w.analyseSearchCCScenario(reply("Channels", {{0, hours}}));
        EXPECT_EQ(w.tableView->model()->rowCount(), c.hours);
        const QStringList labels = w.getTypeTime(c.hours);
        EXPECT_EQ(labels.mid(0, c.leading.size()), c.leading);
        EXPECT_EQ(labels.last(), c.date + QStringLiteral(" 23:00"));
        EXPECT_EQ(w.tableView->model()->index(c.hours - 1, 0).data().toString(), labels.last());
        EXPECT_DOUBLE_EQ(w.setAverage(c.stay, c.hours), c.average);
        // An earlier day of the same length: its own count of hours.
        ZtClock::setClock([now] { return now.addDays(3); });
        EXPECT_DOUBLE_EQ(w.setAverage(c.hours * 2.0, c.hours), 2.0);
    }
    ZtClock::setClock({});
}

TEST(SceneStatistics, AxisScalingAndTimeLabels)
{
    struct Scale {
        qint64 value, max;
        int ticks;
    };
    const Scale scales[] = {{7, 10, 6},     {35, 45, 10},  {80, 100, 11},  {100, 120, 13}, {101, 140, 8},
                            {250, 350, 8},  {1009, 1200, 13}, {1010, 1400, 8}, {0, 1, 1},   {1, 4, 3},
                            // Past what an int holds: the axis still lies above the value.
                            {2000000000, 2400000000, 13}, {3000000000000, 4000000000000, 9}};
    for (const Scale& c : scales) {
        qint64 max = 0;
        int ticks = 0;
        ztSceneSearch::computeOrdinate(c.value, max, ticks);
        EXPECT_EQ(max, c.max) << c.value;
        EXPECT_EQ(ticks, c.ticks) << c.value;
    }
    modeltest::Registry r;
    ztSceneSearch w(nullptr);
    struct Labels {
        QString date;
        int kind, n;
        QString first, last;
    };
    const Labels labels[] = {
        {"2024-05-01", 0, 24, "2024-05-01 0:00", "2024-05-01 23:00"},
        {"2024-05-01", 1, 7, "2024-04-29", "2024-05-05"}, // a Wednesday: its Monday to Sunday
        {"2024-02-10", 2, 29, "2024-02-01", "2024-02-29"},
        {"2024-11-30", 3, 12, "2024-01", "2024-12"},
        // Kinds come from the search, not from the count: 24 days of a
        // month that the device cut short are still days.
        {"2024-05-10", 2, 24, "2024-05-01", "2024-05-24"},
    };
    for (const Labels& c : labels) {
        w.m_strDate = c.date;
        w.m_nReportKind = c.kind;
        const QStringList l = w.getTypeTime(c.n);
        ASSERT_EQ(l.size(), c.n);
        EXPECT_EQ(l.first(), c.first);
        EXPECT_EQ(l.last(), c.last);
    }
    w.m_strDate = "2024-11-30";
    w.m_nReportKind = 3;
    EXPECT_EQ(w.getTypeTime(12).at(9), QStringLiteral("2024-10"));
    w.m_nReportKind = 2;
    EXPECT_EQ(w.getTypeTime(31).at(8), QStringLiteral("2024-11-09"));
    EXPECT_TRUE(w.getTypeTime(0).isEmpty());
}

TEST(SceneStatistics, PiesChartsAndTableFollowTheResultAndEmptyWithIt)
{
    modeltest::Registry r;
    ztSceneSearch w(nullptr);
    w.resize(1400, 900);
    w.show();
    QSignalSpy asks(w.m_pWidEnter, &ztHollowPieChart::getAverage);
    // The placeholder: one full disc labelled 1(0).
    EXPECT_EQ(sliceLabels(w.m_pWidEnter), QStringList{"1(0)"});
    w.m_strDate = "2024-05-01";
    w.m_nBucketCount = 31;
    w.m_nReportKind = 2;
    QList<int> month;
    for (int d = 1; d <= 31; ++d)
        month << d;
    w.analyseSearchCCScenario(reply("Channels", {{0, month}, {2, repeated(31, 3)}}));
    const QString ch = LoadStringFromID(808);
    EXPECT_EQ(sliceLabels(w.m_pWidEnter), (QStringList{ch + "1(496)", ch + "3(93)"}));
    auto* slices = static_cast<QPieSeries*>(w.m_pWidEnter->chart()->series().first());
    EXPECT_DOUBLE_EQ(slices->slices().at(0)->value(), 496.0 / 589);
    EXPECT_EQ(slices->slices().at(0)->brush().color(), QColor(66, 233, 125));
    EXPECT_EQ(slices->slices().at(1)->brush().color(), QColor(13, 142, 154));
    // The staying pie shows averages (the day's stays over its buckets).
    EXPECT_EQ(sliceLabels(w.m_pWidInside).first(), ch + "1(8)");
    EXPECT_TRUE(w.m_pWidInside->m_pBtnTotal->isHidden());
    EXPECT_TRUE(w.m_pWidInside->m_pBtnAverage->isChecked());
    // The first entry is drawn: 31 bars, labels and rows.
    EXPECT_EQ(w.m_pComSelect->itemText(1), LoadStringFromID(1573) + "3");
    EXPECT_EQ(w.m_listEnter, wide(month));
    EXPECT_EQ(w.m_pBarAxisX->bucketCount(), 31);
    EXPECT_EQ(w.m_pBarAxisY->max(), 40); // largest 31: steps of 5
    // Wide enough for every day's label; narrower (the program's window),
    // every second or third day; lower, fewer counts: never a label cut to
    // "...".
    const QSize sizes[] = {{1400, 900}, {1000, 900}, {800, 900}, {1000, 560}};
    for (const QSize& size : sizes) {
        const int width = size.width();
        SCOPED_TRACE(width);
        SCOPED_TRACE(size.height());
        const bool resized = w.size() != size;
        const QSizeF plotBefore = w.m_pBarChart->plotArea().size();
        w.resize(size);
        // Each label whole and under its own day's bars (the axis's
        // animation has ended).
        QStringList drawn, expected;
        const bool settled = clienttest::waitFor(
            [&] {
                const int step = w.m_pBarAxisX->labelStep();
                expected.clear();
                for (int k = 0; k < 31; k += step)
                    expected << QString::number(k + 1);
                drawn.clear();
                const QList<QGraphicsTextItem*> items = drawnTimeLabels(w.m_pBarChart);
                bool placed = items.size() == expected.size();
                for (int i = 0; i < items.size(); ++i) {
                    drawn << items.at(i)->toPlainText();
                    const qreal x = w.m_pBarChart->mapToPosition(QPointF(i * step, 0)).x();
                    placed = placed && qAbs(items.at(i)->sceneBoundingRect().center().x() - x) < 3;
                }
                const bool laidOut = !resized || w.m_pBarChart->plotArea().size() != plotBefore;
                return laidOut && placed && drawn == expected;
            },
            5000);
        EXPECT_TRUE(settled) << drawn.join(' ').toStdString();
        if (width == 1400)
            EXPECT_EQ(drawn.size(), 31);
        else
            EXPECT_LT(drawn.size(), 31);
        // Counts 0 to 40 in steps of 5, or of a multiple of 5 where low.
        const QStringList counts = drawnCountLabels(w.m_pBarChart);
        EXPECT_GE(counts.size(), 2) << counts.join(' ').toStdString();
        for (const QString& c : counts) {
            bool number = false;
            EXPECT_EQ(c.toInt(&number) % 5, 0) << c.toStdString();
            EXPECT_TRUE(number) << c.toStdString();
        }
        if (size.height() == 900)
            EXPECT_EQ(counts.size(), 9);
        else
            EXPECT_LT(counts.size(), 9);
        w.grab().save(clienttest::outputDir() + QStringLiteral("/scene_month_%1x%2.png").arg(width).arg(size.height()));
    }
    w.resize(1400, 900);
    EXPECT_EQ(w.tableView->model()->rowCount(), 31);
    EXPECT_EQ(w.tableView->model()->index(4, 0).data().toString(), QStringLiteral("2024-05-05"));
    EXPECT_EQ(w.tableView->model()->index(4, 1).data().toString(), QStringLiteral("5"));
    const QStringList headers{LoadStringFromID(1345), LoadStringFromID(1649), LoadStringFromID(1650), LoadStringFromID(1685)};
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(w.tableView->model()->headerData(c, Qt::Horizontal).toString(), headers.at(c));
    // The chooser draws the entry chosen.
    w.m_pComSelect->setCurrentIndex(1);
    EXPECT_EQ(w.m_listEnter, wide(repeated(31, 3)));
    // Average asks the owner; Total draws the stored totals again.
    QTest::mouseClick(w.m_pWidEnter->m_pBtnAverage, Qt::LeftButton);
    ASSERT_EQ(asks.count(), 1);
    EXPECT_EQ(sliceLabels(w.m_pWidEnter), (QStringList{ch + "1(16)", ch + "3(3)"}));
    QTest::mouseClick(w.m_pWidEnter->m_pBtnTotal, Qt::LeftButton);
    EXPECT_EQ(sliceLabels(w.m_pWidEnter), (QStringList{ch + "1(496)", ch + "3(93)"}));

    // A shorter result after the longer one: only its own categories.
    w.m_nBucketCount = 7;
    w.m_nReportKind = 1;
    w.analyseSearchCCScenario(reply("Channels", {{1, {1, 2, 3, 4, 5, 6, 7}}}));
    EXPECT_EQ(w.m_pBarAxisX->buckets(), (QStringList{"1", "2", "3", "4", "5", "6", "7"}));
    EXPECT_EQ(w.m_pLineAxisX->bucketCount(), 7);
    EXPECT_EQ(w.m_pLineChart->series().size(), 3);
    QTest::mouseClick(w.m_pBtnLineChart, Qt::LeftButton);
    EXPECT_EQ(w.stackedWidget->currentIndex(), 1);
    QTest::mouseClick(w.m_pBtnTable, Qt::LeftButton);
    EXPECT_EQ(w.stackedWidget->currentIndex(), 2);

    // Nothing found: pies, bars, lines, axes and table all empty.
    w.analyseSearchCCScenario(reply("Channels", {}));
    for (ztHollowPieChart* pie : {w.m_pWidEnter, w.m_pWidExit, w.m_pWidInside})
        EXPECT_TRUE(pie->chart()->series().isEmpty());
    EXPECT_TRUE(w.m_pBarChart->series().isEmpty());
    EXPECT_TRUE(w.m_pLineChart->series().isEmpty());
    EXPECT_EQ(w.m_pBarAxisX->bucketCount(), 0);
    EXPECT_EQ(w.m_pBarAxisY->max(), 1);
    EXPECT_EQ(w.m_pBarAxisY->tickCount(), 2);
    EXPECT_EQ(w.tableView->model(), nullptr);
    EXPECT_TRUE(w.m_listEnter.isEmpty());
    EXPECT_EQ(w.m_pLabSelect->text(), ch);
}

TEST(SceneStatistics, BigCountsAndBoundedReplies)
{
    modeltest::Registry r;
    zt_fake::PopupSpy popups;
    ztSceneSearch w(nullptr);
    w.m_strDate = "2026-05-01";
    w.m_nReportKind = 3;
    w.m_nBucketCount = 12;
    // A year of a busy entrance: above 2^31, read whole.
    QJsonArray year;
    for (int m = 0; m < 12; ++m)
        year.append(QJsonObject{{"EnterCnt", 3000000000.0 + m}, {"ExitCnt", 2999999999.0}, {"StayCnt", 1}});
    const QJsonObject entry{{"ChnId", 0}, {"Num", year}};
    const QJsonObject data{{"Channels", QJsonArray{entry}}};
    w.analyseSearchCCScenario(QJsonObject{{"data", data}});
    ASSERT_EQ(w.m_listEnter.size(), 12);
    EXPECT_EQ(w.m_listEnter.at(11), 3000000011LL);
    EXPECT_EQ(w.tableView->model()->index(11, 1).data().toString(), QStringLiteral("3000000011"));
    EXPECT_GT(w.m_pBarAxisY->max(), 3000000011.0);
    // The year's total in the pie's label, whole.
    EXPECT_TRUE(sliceLabels(w.m_pWidEnter).first().endsWith(QStringLiteral("(36000000066)")))
        << sliceLabels(w.m_pWidEnter).join(',').toStdString();
    EXPECT_FALSE(popups.showedText(10511));
    // More buckets than the period has and more entries than a recorder
    // counts on: read up to the bounds, and told what was left.
    QJsonArray many;
    for (int i = 0; i < 40; ++i)
        many.append(QJsonObject{{"EnterCnt", i}, {"ExitCnt", 0}, {"StayCnt", 0}});
    QJsonArray channels;
    for (int c = 0; c < 300; ++c)
        channels.append(QJsonObject{{"ChnId", c}, {"Num", many}});
    const QJsonObject lots{{"Channels", channels}};
    w.analyseSearchCCScenario(QJsonObject{{"data", lots}});
    EXPECT_EQ(w.m_listEnter.size(), 12);
    EXPECT_EQ(w.m_pComSelect->count(), 256);
    EXPECT_EQ(w.m_pBarAxisX->bucketCount(), 12);
    EXPECT_EQ(popups.lastText(), LoadStringFromID(10511).arg(300 - 256).arg(256 * (40 - 12)));
}

TEST(SceneStatistics, HollowPieCases)
{
    modeltest::Registry r;
    ztHollowPieChart pie(nullptr);
    auto colours = [&] {
        QList<QColor> out;
        for (QPieSlice* s : static_cast<QPieSeries*>(pie.chart()->series().first())->slices())
            out << s->brush().color();
        return out;
    };
    pie.setData({{0, 10}, {1, 30}}, 40, true);
    EXPECT_EQ(sliceLabels(&pie), (QStringList{"1(10)", "2(30)"}));
    pie.setData({{4, 2.9}}, 2.9, false);
    EXPECT_EQ(sliceLabels(&pie), QStringList{"5(2)"});
    pie.onTotalClicked(); // a drawing with store false changes nothing stored
    EXPECT_EQ(sliceLabels(&pie), (QStringList{"1(10)", "2(30)"}));
    pie.setData({{0, 1}, {1, 2}, {2, 3}}, 0, true);
    for (QPieSlice* s : static_cast<QPieSeries*>(pie.chart()->series().first())->slices())
        EXPECT_DOUBLE_EQ(s->value(), 1.0);
    EXPECT_EQ(colours(), repeated(3, QColor(66, 233, 125)));
    QMap<quint64, double> many;
    for (quint64 k = 0; k < 25; ++k)
        many.insert(k, 1);
    pie.setData(many, 25, true);
    EXPECT_EQ(colours().at(22), QColor(102, 102, 153));
    EXPECT_EQ(colours().at(23), QColor(66, 233, 125));
    EXPECT_EQ(colours().at(24), QColor(66, 233, 125));
    pie.setData({}, 0, true); // empty: kept as it was
    EXPECT_EQ(pie.storedData().size(), 25);
    QSignalSpy asks(&pie, &ztHollowPieChart::getAverage);
    pie.hideTotal();
    pie.onAverageClicked();
    EXPECT_EQ(asks.count(), 0);
    EXPECT_EQ(sliceLabels(&pie).size(), 25);
}

TEST(SceneStatistics, ExportWritesTheShownBucketsAsNumbers)
{
    modeltest::Registry r;
    zt_fake::PopupSpy popups;
    ztSceneSearch w(nullptr);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Before any search: only the header row.
    const QString folder = dir.path() + QStringLiteral("/v1.2");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(w.exportTo(folder + QStringLiteral("/empty")));
    w.m_strDate = "2024-05-01";
    w.m_nBucketCount = 7;
    w.m_nReportKind = 1;
    w.analyseSearchCCScenario(reply("Channels", {{0, {5, 0, 12, 7, 1, 0, 3}}}));
    ASSERT_TRUE(w.exportTo(folder + QStringLiteral("/report.old")));
    EXPECT_EQ(popups.lastText(), folder + QStringLiteral("/report.xlsx"));
    const QString script = QStringLiteral(
        "import openpyxl,sys\n"
        "for p in sys.argv[1:]:\n"
        "  ws=openpyxl.load_workbook(p).active\n"
        "  for row in ws.iter_rows(values_only=True): print('|'.join(type(v).__name__+':'+str(v) for v in row))\n"
        "  print('--')\n");
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, folder + QStringLiteral("/empty.xlsx"),
                                         folder + QStringLiteral("/report.xlsx")});
    ASSERT_TRUE(py.waitForFinished(30000));
    const QStringList out = QString::fromUtf8(py.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    const QString header = QStringLiteral("str:%1|str:%2|str:%3|str:%4")
                               .arg(LoadStringFromID(1345), LoadStringFromID(1649), LoadStringFromID(1650),
                                    LoadStringFromID(1685));
    ASSERT_EQ(out.size(), 11) << out.join(QLatin1Char(10)).toStdString() << py.readAllStandardError().toStdString();
    EXPECT_EQ(out.at(0), header);
    EXPECT_EQ(out.at(1), QStringLiteral("--"));
    EXPECT_EQ(out.at(2), header);
    // Dates as the spreadsheet's dates, counts as numbers.
    EXPECT_EQ(out.at(3), QStringLiteral("datetime:2024-04-29 00:00:00|int:5|int:3|int:2"));
    EXPECT_EQ(out.at(5), QStringLiteral("datetime:2024-05-01 00:00:00|int:12|int:6|int:6"));
    // A path that cannot be written: the failure text.
    popups.clear();
    EXPECT_FALSE(w.exportTo(QStringLiteral("/proc/no/such/report")));
    EXPECT_TRUE(popups.showedText(481));
}

// A refusal of the search is said and clears the figures (today's hours keep
// theirs); a bucket that cannot be read keeps its place, empty, and is said
// once; a channel sent in two parts is read whole, in its hours' places.
TEST(SceneStatistics, RefusalsUnreadableBucketsAndChannelsInTwoParts)
{
    StatsRig s;
    s.pickAndOpen();
    ztSceneSearch* w = s.search();
    clickCheck(w->m_pListWidgetChannel, 0);
    w->m_pComDate->setCurrentIndex(2);
    w->m_pDateTimeEdit->setDate(QDate(2026, 2, 10));
    QTest::mouseClick(w->m_pBtnSearch, Qt::LeftButton);
    ASSERT_TRUE(clienttest::waitFor([&] { return w->m_listEnter.size() == 28; }, 20000));
    ztSceneGroupChannel* v = s.page->m_pGroupChanelScene;
    ASSERT_TRUE(clienttest::waitFor([&] { return v->m_DatatableView->model()->rowCount() == 9; }, 20000));
    s.rec.sim->face_api().set_fault("/API/AI/Scenario/CC/Statistics/Set", zt_devsim::FaceFault::ResultError);
    s.popups.clear();
    QTest::mouseClick(w->m_pBtnSearch, Qt::LeftButton);
    ASSERT_TRUE(clienttest::waitFor([&] { return s.popups.showedText(10510); }, 20000));
    EXPECT_TRUE(w->m_listEnter.isEmpty());
    EXPECT_TRUE(w->m_pBarChart->series().isEmpty());
    for (ztHollowPieChart* pie : {w->m_pWidEnter, w->m_pWidExit, w->m_pWidInside})
        EXPECT_TRUE(pie->chart()->series().isEmpty());
    EXPECT_EQ(v->m_DatatableView->model()->rowCount(), 9);
    s.rec.sim->face_api().set_fault("/API/AI/Scenario/CC/Statistics/Set", zt_devsim::FaceFault::None);

    auto bucket = [](int v) { return QJsonValue(QJsonObject{{"EnterCnt", v}, {"ExitCnt", v / 2}, {"StayCnt", v - v / 2}}); };
    auto answer = [](const QJsonArray& channels) {
        return QJsonObject{{"result", "success"}, {"data", QJsonObject{{"Channels", channels}}}};
    };
    struct Case {
        const char* what;
        int kind;
        QString date;
        QList<QJsonArray> parts; // of channel 0, in the order sent
        int rows;
        int unread;             // said, once
        QList<int> emptyRows;   // shown empty
        int row;                // and this row
        QString label;          // labelled so
        QString enter;          // holds this
    };
    QJsonArray day, malformedHour, firstHalf, secondHalf, firstInPlace, secondInPlace, february;
    for (int h = 0; h < 24; ++h) {
        day.append(bucket(h + 1));
        malformedHour.append(h == 5 ? QJsonValue(QStringLiteral("x")) : bucket(h + 1));
        (h < 12 ? firstHalf : secondHalf).append(bucket(h + 1));
        firstInPlace.append(h < 12 ? bucket(h + 1) : QJsonValue(QJsonObject()));
        secondInPlace.append(h < 12 ? QJsonValue(QJsonObject()) : bucket(h + 1));
    }
    for (int d = 1; d <= 28; ++d)
        february.append(d >= 11 && d <= 20 ? QJsonValue(QJsonObject()) : bucket(d));
    QList<int> tenDays;
    for (int r = 10; r < 20; ++r)
        tenDays << r;
    const Case cases[] = {
        {"a malformed hour", 0, "2026-05-01", {malformedHour}, 24, 1, {5}, 6, "2026-05-01 6:00", "7"},
        {"the day's last hour after it", 0, "2026-05-01", {malformedHour}, 24, 1, {5}, 23, "2026-05-01 23:00", "24"},
        {"days 11 to 20 sent empty", 2, "2026-02-10", {february}, 28, 10, tenDays, 20, "2026-02-21", "21"},
        {"two halves one after the other", 0, "2026-05-01", {firstHalf, secondHalf}, 24, 0, {}, 12, "2026-05-01 12:00", "13"},
        {"two parts in their places", 0, "2026-05-01", {firstInPlace, secondInPlace}, 24, 0, {}, 12, "2026-05-01 12:00", "13"},
        {"a whole day", 0, "2026-05-01", {day}, 24, 0, {}, 12, "2026-05-01 12:00", "13"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        w->m_pComDate->setCurrentIndex(c.kind);
        w->m_pDateTimeEdit->setDate(QDate::fromString(c.date, Qt::ISODate));
        // The search as the user makes it; its answer as this device sends it.
        const int asked = s.searches().size();
        QTest::mouseClick(w->m_pBtnSearch, Qt::LeftButton);
        ASSERT_TRUE(clienttest::waitFor([&] { return s.searches().size() > asked && !s.page->isWaiting(); }, 20000));
        QJsonArray channels;
        for (const QJsonArray& part : c.parts)
            channels.append(QJsonObject{{"ChnId", 0}, {"Num", part}});
        s.popups.clear();
        w->analyseSearchCCScenario(answer(channels));
        EXPECT_EQ(w->m_pComSelect->count(), 1);
        EXPECT_EQ(w->m_pComSelect->itemText(0), LoadStringFromID(1573) + "1");
        QAbstractItemModel* m = w->tableView->model();
        ASSERT_EQ(m->rowCount(), c.rows);
        EXPECT_EQ(w->m_pBarAxisX->bucketCount(), c.rows);
        for (int r : c.emptyRows)
            for (int col = 1; col < 4; ++col)
                EXPECT_EQ(m->index(r, col).data().toString(), QString()) << r;
        EXPECT_EQ(m->index(c.row, 0).data().toString(), c.label);
        EXPECT_EQ(m->index(c.row, 1).data().toString(), c.enter);
        // Said once, also when the entry is drawn again.
        w->m_pComSelect->setCurrentIndex(-1);
        w->m_pComSelect->setCurrentIndex(0);
        int said = 0;
        for (const auto& p : s.popups.shown())
            said += p.text == LoadStringFromID(10512).arg(c.unread) ? 1 : 0;
        EXPECT_EQ(said, c.unread > 0 ? 1 : 0);
        EXPECT_FALSE(s.popups.showedText(10511));
        // The pie holds every bucket read, once.
        m = w->tableView->model(); // drawn again
        qint64 total = 0;
        for (int r = 0; r < c.rows; ++r)
            total += m->index(r, 1).data().toLongLong();
        EXPECT_EQ(sliceLabels(w->m_pWidEnter), QStringList{LoadStringFromID(808) + QStringLiteral("1(%1)").arg(total)});
    }
}

// A past month sent short: the staying pie and the pies' Average view
// divide by the same buckets, the ones the device sent.
TEST(SceneStatistics, OneAverageRuleForThePies)
{
    modeltest::Registry r;
    ztSceneSearch w(nullptr);
    w.m_strDate = "2026-02-10";
    w.m_nReportKind = 2;
    w.m_nBucketCount = 28;
    // 20 days of 10 entering, 5 leaving and 5 staying each.
    w.analyseSearchCCScenario(reply("Channels", {{0, repeated(20, 10)}}));
    const QString ch = LoadStringFromID(808);
    EXPECT_EQ(sliceLabels(w.m_pWidInside), QStringList{ch + "1(5)"});
    QTest::mouseClick(w.m_pWidEnter->m_pBtnAverage, Qt::LeftButton);
    EXPECT_EQ(sliceLabels(w.m_pWidEnter), QStringList{ch + "1(10)"});
    QTest::mouseClick(w.m_pWidExit->m_pBtnAverage, Qt::LeftButton);
    EXPECT_EQ(sliceLabels(w.m_pWidExit), QStringList{ch + "1(5)"});
}


// The search's answer in every form the recorder speaks, after a search it
// answered: its figures for a refusal in any form (the word, a scalar or an
// array "Result", an HTTP error), a broken-off, late or oversized answer are
// gone, and it is said once; the device's own answer, without "Result" too,
// is drawn.
TEST(SceneStatistics, TheSearchAgainstEveryAnswerForm)
{
    using zt_devsim::AnswerForm;
    const char* path = "/API/AI/Scenario/CC/Statistics/Set";
    StatsRig s;
    s.pickAndOpen();
    ztSceneSearch* w = s.search();
    clickCheck(w->m_pListWidgetChannel, 0);
    for (AnswerForm form : zt_devsim::all_answer_forms()) {
        SCOPED_TRACE(zt_devsim::answer_form_name(form));
        s.rec.sim->face_api().clear_answer_forms();
        // A month the device answers first.
        w->m_pComDate->setCurrentIndex(2);
        w->m_pDateTimeEdit->setDate(QDate(2026, 2, 10));
        QTest::mouseClick(w->m_pBtnSearch, Qt::LeftButton);
        ASSERT_TRUE(clienttest::waitFor([&] { return w->m_listEnter.size() == 28 && !s.page->isWaiting(); }, 20000));
        // The next search (a week) answered in the form; the live counts'
        // own asks on that path meanwhile fail quietly.
        zt_devsim::AnswerFormSpec spec;
        spec.form = form;
        spec.hold_ms = 7000;           // past the client's shortened time-out
        spec.bytes = 9u * 1024 * 1024; // past the reply cap
        s.rec.sim->face_api().set_answer_form(path, spec);
        s.popups.clear();
        w->m_pComDate->setCurrentIndex(1);
        w->m_pDateTimeEdit->setDate(QDate(2026, 5, 6));
        QTest::mouseClick(w->m_pBtnSearch, Qt::LeftButton);
        const bool drawn = form == AnswerForm::Success || form == AnswerForm::NoResult || form == AnswerForm::Twice;
        const bool refused = form == AnswerForm::Failed || form == AnswerForm::ScalarResult || form == AnswerForm::ArrayResult;
        ASSERT_TRUE(clienttest::waitFor([&] {
            return !s.page->isWaiting() && (drawn ? w->m_listEnter.size() == 7 : s.popups.count() > 0);
        }, 30000)) << s.popups.lastText().toStdString();
        s.rec.sim->face_api().clear_answer_forms();
        QTest::qWait(200);
        if (drawn) {
            EXPECT_EQ(s.popups.count(), 0) << s.popups.lastText().toStdString();
            EXPECT_EQ(w->m_listEnter.size(), 7);
            EXPECT_FALSE(w->m_pBarChart->series().isEmpty());
        } else {
            EXPECT_EQ(s.popups.lastText(), LoadStringFromID(refused ? 10510 : 1515));
            EXPECT_EQ(s.popups.count(), 1) << s.popups.lastText().toStdString();
            EXPECT_TRUE(w->m_listEnter.isEmpty()) << "no figure of the search before stays";
            EXPECT_TRUE(w->m_pBarChart->series().isEmpty());
            for (ztHollowPieChart* pie : {w->m_pWidEnter, w->m_pWidExit, w->m_pWidInside})
                EXPECT_TRUE(pie->chart()->series().isEmpty());
        }
    }
}

// The export after a search: the figures of the period searched under its
// own dates, for a day, a month and a year; after a search that failed
// (HTTP 500) nothing of the search before is written under the new dates.
TEST(SceneStatistics, TheExportWritesWhatTheLastSearchFound)
{
    StatsRig s;
    s.pickAndOpen();
    ztSceneSearch* w = s.search();
    clickCheck(w->m_pListWidgetChannel, 0);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct {
        const char* what;
        int kind;
        QDate date;
        bool fails;
        int rows; // below the header
        QString first, last; // the first and last row's date cells
    } cases[] = {
        {"a day", 0, QDate(2026, 6, 15), false, 24, "datetime:2026-06-15 00:00:00", "datetime:2026-06-15 23:00:00"},
        {"a month after it, refused with HTTP 500", 2, QDate(2026, 7, 10), true, 0, QString(), QString()},
        {"a month", 2, QDate(2026, 7, 10), false, 31, "datetime:2026-07-01 00:00:00", "datetime:2026-07-31 00:00:00"},
        {"a year", 3, QDate(2025, 3, 1), false, 12, "datetime:2025-01-01 00:00:00", "datetime:2025-12-01 00:00:00"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        s.rec.sim->face_api().clear_answer_forms();
        if (c.fails) {
            zt_devsim::AnswerFormSpec spec;
            spec.form = zt_devsim::AnswerForm::Http500;
            s.rec.sim->face_api().set_answer_form("/API/AI/Scenario/CC/Statistics/Set", spec);
        }
        s.popups.clear();
        w->m_pComDate->setCurrentIndex(c.kind);
        w->m_pDateTimeEdit->setDate(c.date);
        QTest::mouseClick(w->m_pBtnSearch, Qt::LeftButton);
        ASSERT_TRUE(clienttest::waitFor([&] {
            return !s.page->isWaiting() && (c.fails ? s.popups.count() > 0 : w->m_listEnter.size() == c.rows);
        }, 20000));
        s.rec.sim->face_api().clear_answer_forms();
        const QString file = dir.path() + QStringLiteral("/export%1").arg(++n);
        ASSERT_TRUE(w->exportTo(file));
        const QStringList rows = workbookRows(file + QStringLiteral(".xlsx"));
        ASSERT_EQ(rows.size(), c.rows + 1) << rows.join('\n').toStdString();
        if (c.rows) {
            EXPECT_EQ(rows.at(1).section('|', 0, 0), c.first);
            EXPECT_EQ(rows.last().section('|', 0, 0), c.last);
            // The counts the page shows, as numbers.
            EXPECT_EQ(rows.at(1).section('|', 1, 1), QStringLiteral("int:%1").arg(w->m_listEnter.value(0)));
        }
    }
}
