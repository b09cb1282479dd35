// The heat-map tab and its viewer: the viewer's ramp, cells and bounds
// against the worked values; the tab against the simulator's AI recorder on
// loopback: the support read then the query, the space map drawn over the
// recorder's scene (pixels sampled from a grab), the time map charted and
// exported for the period searched, and every knob by its text.
#include "statistics_rig.h"

#include "ztdataanalysisheatmap.h"
#include "ztheatmapviewer.h"

#include "zt_devsim/face_statistics.h"

#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>

#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>

// Drives the widgets as a user would and compares the result with values computed apart from them:
// by hand for the bare viewer, by the simulator's own generators for the tab. One test feeds the
// viewer directly; the others build a fixture that joins a simulated recorder to a live tab and
// counts requests, replies and closings of the waiting dialog. A test sets the controls, checks a
// channel, searches, waits until the counters balance, and then reads the posted JSON, the pop-up
// texts and the drawn or exported output. Faults set on the simulator steer the same path into its
// failure branches.
QT_CHARTS_USE_NAMESPACE

namespace {

// Row 0 stands for the whole column. The result keeps the ramp's alpha, so callers that compare
// colour alone mask it off.
QRgb rampAt(const ztHeatMapViewer& v, int column)
{
    return v.rampImage().pixel(column, 0);
}

// Computes the expected column independently of the viewer. Only the low eight bits count: 13
// gives 10, 128 gives 100, 255 gives 199, and 300 wraps to 44 and gives 34. Dividing by 256 keeps
// the result below 200, the ramp's width.
int rampColumn(int value)
{
    return int(200 * (quint8(value) / 256.0));
}

// Compares channel by channel and ignores alpha. The tolerance is inclusive and applies to each
// channel, not to their sum.
bool near(QRgb a, QRgb b, int tolerance)
{
    return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance
           && qAbs(qBlue(a) - qBlue(b)) <= tolerance;
}

// Owns the tab on top of the inherited recorder. As a member of the derived struct the tab is
// destroyed before the base, so the device outlives it.
struct HeatRecorder : stattest::Recorder {
    std::unique_ptr<ztDataAnalysisHeatMap> tab;
    // Running totals that are never reset. Tests compare them with an earlier reading, or with
    // each other.
    int waits = 0, stops = 0, replies = 0;

    HeatRecorder()
    {
        // Connected before the tab exists, so no reply to the tab can be missed. Signals with
        // another index are left out, since they would upset the balance that searched() waits
        // for.
        QObject::connect(rec.device, &DeviceIteminfo::sendHttpObjSigConfig, [this](int index, QJsonObject, int) {
            if (index == 1 || index == 2)
                ++replies;
        });
        tab = std::make_unique<ztDataAnalysisHeatMap>(nullptr);
        QObject::connect(tab.get(), &ztStatisticsTab::startWaitsig, [this] { ++waits; });
        QObject::connect(tab.get(), &ztStatisticsTab::stopWaitsig, [this] { ++stops; });
        tab->resize(1000, 700);
        // The tab has to be shown: isVisible() is false for each child of a hidden parent, and the
        // tests read visibility to learn which controls and maps are offered.
        tab->show();
    }
    // Looks a widget up by object name and type, and gives null if either does not match. Callers
    // use the result unchecked, so renaming a widget in the form means renaming it here.
    template <class T> T* child(const char* name) { return tab->findChild<T*>(QLatin1String(name)); }
    void check(int i)
    {
        // Clicks only when the box reads 0, because a click on a checked box would uncheck it.
        // That makes the call repeatable for the same channel.
        auto* view = child<ZtTreeView>("m_pGrpTree");
        if (stattest::viewIndex(view, ch[i]).data(375).toInt() == 0)
            stattest::clickBox(view, ch[i]);
        // A fatal assertion leaves only this function, not the test that called it.
        ASSERT_EQ(tab->currentChannel(), ch[i]);
    }
    void search() { QTest::mouseClick(child<QPushButton>("m_SearchHeatMapBtn"), Qt::LeftButton); }
    // The prefix matches both the Get and the Set, in the order they arrived, so the size tells
    // how far a search went: one for the support read alone, two for a full search.
    QList<QPair<QString, QJsonObject>> heat() const { return requests("/API/AI/HeatMapStatistics/"); }
    // Searches and waits until every request it posted (each one asks for
    // the waiting dialog) has its reply.
    bool searched()
    {
        // Both readings must come before the click. The number of requests is not fixed: a refused
        // support read posts one, a full search two, so the test is that new replies equal new
        // waits, with at least one reply. A search refused before posting would run into the time
        // limit; such cases call search() instead.
        const int before = replies;
        const int posted = waits;
        search();
        return clienttest::waitFor([&] { return replies > before && replies - before == waits - posted; }, 30000);
    }
};

} // namespace

TEST(StatisticsHeatMap, ViewerRampCellsAndBounds)
{
    ztHeatMapViewer v;
    EXPECT_TRUE(v.drawingArea().isNull()) << "nothing is drawn before the first resize";
    v.resize(400, 300);
    v.show();
    ASSERT_TRUE(clienttest::waitFor([&] { return !v.drawingArea().isNull(); }, 5000));
    // The area starts at row 2 and ends at row 260, which leaves 40 of the 300 rows below it.
    EXPECT_EQ(v.drawingArea(), QRect(0, 2, 400, 258));
    ASSERT_EQ(v.colourRamp().size(), QSize(200, 10));
    // The exact colour checks depend on this format. Premultiplied storage would round the
    // channels at an alpha of 160.
    ASSERT_EQ(v.rampImage().format(), QImage::Format_ARGB32);
    // The two ends and both sides of the middle: blue falls to 2 while green climbs to 253, then
    // from column 100 green falls and red climbs.
    const struct {
        int column;
        QRgb colour;
    } ramp[] = {{0, qRgb(0, 0, 255)}, {99, qRgb(0, 253, 2)}, {100, qRgb(1, 254, 0)}, {199, qRgb(254, 1, 0)}};
    for (const auto& r : ramp) {
        EXPECT_EQ(rampAt(v, r.column) & 0xFFFFFF, r.colour & 0xFFFFFF) << r.column;
        EXPECT_EQ(qAlpha(rampAt(v, r.column)), 160) << r.column;
    }

    // A 2 by 2 grid: transparent, then ramp columns 10, 100 and 199.
    v.setHeatMapSize(2, 2);
    // The values run row by row, so the second lands at (1, 0) and the third at (0, 1). Where char
    // is signed, 128 and 255 are stored as negatives; they must be read as unsigned to reach
    // columns 100 and 199.
    v.setHeatMapData({char(0), char(13), char(128), char(255)});
    ASSERT_FALSE(v.heatLayer().isNull());
    const QImage layer = v.heatImage();
    EXPECT_EQ(qAlpha(layer.pixel(0, 0)), 0);
    EXPECT_EQ(layer.pixel(1, 0), rampAt(v, 10));
    EXPECT_EQ(layer.pixel(0, 1), rampAt(v, 100));
    EXPECT_EQ(layer.pixel(1, 1), rampAt(v, 199));
    EXPECT_EQ(layer.pixel(1, 0) & 0xFFFFFF, qRgb(0, 25, 230) & 0xFFFFFF);
    // The empty look under the heat layer.
    const QImage grab = v.grab().toImage();
    // The cell covers about 200 by 129 pixels here, so (20, 20) is far enough from its neighbours
    // for smooth scaling not to tint it.
    EXPECT_EQ(grab.pixel(20, 20) & 0xFFFFFF, qRgb(245, 247, 248) & 0xFFFFFF) << "a transparent cell";

    // Grids that drop the layer: empty, a count unlike the size, one whose
    // size wraps to the count in 32 bits, one above the bound.
    const struct {
        int w, h;
        // Minus 2 times minus 2 is 4, equal to the count, so a product check alone would let it
        // through. 65536 times 65537 is 4295032832, which leaves exactly 65536 in 32 bits.
        int values;
    } bad[] = {{0, 4, 4}, {4, 0, 4}, {-2, -2, 4}, {4, 4, 12}, {65536, 65537, 65536}};
    for (const auto& b : bad) {
        // A good grid goes in first each round. Without it the layer would already be null from
        // the round before and the check would prove nothing.
        v.setHeatMapSize(2, 2);
        v.setHeatMapData({char(0), char(13), char(128), char(255)});
        ASSERT_FALSE(v.heatLayer().isNull());
        v.setHeatMapSize(b.w, b.h);
        v.setHeatMapData(QVector<char>(b.values, char(200)));
        EXPECT_TRUE(v.heatLayer().isNull()) << b.w << "x" << b.h << " with " << b.values;
    }
    // The LL suffix makes the product 64-bit; as int it would overflow.
    EXPECT_LT(ztHeatMapViewer::maxGridCells(), 65536LL * 65537);

    // A null picture keeps the former background; clear drops both.
    QPixmap scene(32, 18);
    scene.fill(Qt::red);
    v.setBackgroundImage(scene);
    v.setBackgroundImage(QPixmap());
    EXPECT_EQ(v.background().size(), QSize(32, 18));
    v.clear();
    EXPECT_TRUE(v.background().isNull());
    EXPECT_TRUE(v.heatLayer().isNull());
}

// Follows one daily search from the controls to the JSON, the heat image and the screen, then
// repeats it with faults on the Set.
TEST(StatisticsHeatMap, SpaceMapOverTheRecordersScene)
{
    HeatRecorder w;
    ASSERT_TRUE(w.rec.ok);
    w.check(0);
    w.child<QDateTimeEdit>("dateTimeEdit")->setDate(QDate(2024, 3, 5));
    w.child<QLineEdit>("m_LineStartTime")->setText(QStringLiteral("8"));
    ASSERT_TRUE(w.searched());
    // The replies alone do not mean the map is there: it is read after the Set has been answered,
    // so the layer needs a wait of its own.
    ASSERT_TRUE(clienttest::waitFor([&] { return !w.tab->viewer()->heatLayer().isNull(); }, 30000))
        << w.popups.lastText().toStdString();
    EXPECT_EQ(w.popups.count(), 0);
    // With two requests this is three stops for two waits.
    EXPECT_EQ(w.stops, w.waits + 1) << "each reply closes the waiting, the map once more";
    const auto reqs = w.heat();
    ASSERT_EQ(reqs.size(), 2);
    EXPECT_EQ(reqs[0].first, QStringLiteral("/API/AI/HeatMapStatistics/Get"));
    EXPECT_EQ(reqs[0].second, (QJsonObject{{"version", "1.0"}, {"data", QJsonObject{{"page_type", "ChannelConfig"}}}}));
    EXPECT_EQ(reqs[1].first, QStringLiteral("/API/AI/HeatMapStatistics/Set"));
    // The two bodies differ on purpose in this check: the Get carries a version, the Set does not.
    EXPECT_FALSE(reqs[1].second.contains("version"));
    // Hour 8 comes from the line edit. The end hour was not touched, so 23 is the control's
    // initial value.
    EXPECT_EQ(reqs[1].second.value("data").toObject().value("channel_info").toObject().value("CH1").toObject(),
              (QJsonObject{{"date", "2024-03-05"},
                           {"start_hour", 8},
                           {"end_hour", 23},
                           {"report_type", "Daily report"},
                           {"detection_type", "Motion"},
                           {"heat_map_type", 1}}));

    ztHeatMapViewer* v = w.tab->viewer();
    EXPECT_EQ(v->background().size(), QSize(320, 180));
    // The simulator computes the grid from channel and date, so the expected values need no copy
    // in the test.
    const std::vector<int> values = zt_devsim::heat_map_space_values("CH1", "2024-03-05");
    const QImage layer = v->heatImage();
    ASSERT_EQ(layer.size(), QSize(zt_devsim::kHeatMapGridWidth, zt_devsim::kHeatMapGridHeight));
    bool wrapped = false;
    for (int y = 0; y < layer.height(); ++y)
        for (int x = 0; x < layer.width(); ++x) {
            const int value = values[size_t(y * layer.width() + x)];
            wrapped = wrapped || value > 255;
            // The limit applies after wrapping: 268 becomes 12 and is transparent, although the
            // recorder sent a large number. 13 is the first value that reaches column 10 and is
            // drawn.
            if ((value & 0xFF) < 13)
                EXPECT_EQ(qAlpha(layer.pixel(x, y)), 0) << x << "," << y;
            else
                EXPECT_EQ(layer.pixel(x, y), rampAt(*v, rampColumn(value))) << x << "," << y << " value " << value;
        }
    EXPECT_TRUE(wrapped) << "the recorder sends values above 255";

    // On screen: a transparent cell shows the scene, a coloured one blends
    // the ramp's colour over it.
    const QImage grab = v->grab().toImage();
    grab.save(QDir::tempPath() + QStringLiteral("/statistics-heatmap.png"));
    const QRect area = v->drawingArea();
    const QRgb sceneColour = 0xFF000000 | zt_devsim::kHeatMapSceneColour;
    int clear = 0, blended = 0;
    for (int y = 0; y < layer.height(); ++y)
        for (int x = 0; x < layer.width(); ++x) {
            // Adding 0.5 samples the middle of the cell, where scaling mixes in least of the
            // neighbours.
            const QPoint at(area.left() + int((x + 0.5) * area.width() / layer.width()),
                            area.top() + int((y + 0.5) * area.height() / layer.height()));
            const int value = values[size_t(y * layer.width() + x)] & 0xFF;
            const QRgb px = grab.pixel(at);
            // Values from 13 to 40 are checked in neither branch; only the unscaled layer above
            // covers them.
            if (value < 13) {
                // Neighbours bleed in through the smooth scaling.
                ++clear;
                EXPECT_TRUE(near(px, sceneColour, 90)) << x << "," << y;
            } else if (value > 40) {
                ++blended;
                const QRgb ramp = rampAt(*v, rampColumn(value));
                // Source-over blending with the ramp's alpha of 160 out of 255. A full channel of
                // 255 over 0 gives 160, and 0 over 255 gives 95.
                auto mix = [](int over, int under) { return (over * 160 + under * 95) / 255; };
                const QRgb want = qRgb(mix(qRed(ramp), qRed(sceneColour)), mix(qGreen(ramp), qGreen(sceneColour)),
                                       mix(qBlue(ramp), qBlue(sceneColour)));
                EXPECT_TRUE(near(px, want, 60)) << x << "," << y << " value " << value;
            }
        }
    // Shows that both branches ran; a grid with only one kind of cell would otherwise pass without
    // testing the other.
    EXPECT_GT(clear, 0);
    EXPECT_GT(blended, 0);

    // An undecodable picture keeps the scene; a short grid drops the heat layer.
    w.rec.sim->face_api().set_fault("/API/AI/HeatMapStatistics/Set", zt_devsim::FaceFault::BadPicture);
    ASSERT_TRUE(w.searched());
    EXPECT_EQ(v->background().size(), QSize(320, 180));
    EXPECT_FALSE(v->heatLayer().isNull());
    w.rec.sim->face_api().set_fault("/API/AI/HeatMapStatistics/Set", zt_devsim::FaceFault::BadGrid);
    ASSERT_TRUE(w.searched());
    EXPECT_TRUE(v->heatLayer().isNull());
    EXPECT_EQ(v->background().size(), QSize(320, 180));
    EXPECT_EQ(w.popups.count(), 0);
}

// Walks through the controls first, then charts a week that crosses the year's end and reads the
// exported workbooks back cell by cell.
TEST(StatisticsHeatMap, TimeMapChartsAndExportsThePeriodSearched)
{
    HeatRecorder w;
    ASSERT_TRUE(w.rec.ok);
    auto* stack = w.child<QStackedWidget>("stackedWidget");
    auto* startHour = w.child<QLineEdit>("m_LineStartTime");
    // Page 1 holds the space map and page 0 the time map. The start hour is offered only for a
    // daily space map, so each of the two boxes is switched away and back separately.
    EXPECT_EQ(stack->currentIndex(), 1);
    EXPECT_TRUE(startHour->isVisible());
    w.child<QComboBox>("comboBox")->setCurrentIndex(1); // weekly
    EXPECT_FALSE(startHour->isVisible());
    w.child<QComboBox>("comboBox")->setCurrentIndex(0);
    EXPECT_TRUE(startHour->isVisible());
    w.child<QComboBox>("comboBox_2")->setCurrentIndex(1); // time map
    EXPECT_EQ(stack->currentIndex(), 0);
    EXPECT_FALSE(startHour->isVisible());
    w.child<QComboBox>("comboBox_2")->setCurrentIndex(0);
    EXPECT_TRUE(startHour->isVisible());
    w.child<QComboBox>("comboBox_2")->setCurrentIndex(1);
    w.child<QComboBox>("comboBox")->setCurrentIndex(1);
    w.child<QComboBox>("comboBox_3")->setCurrentIndex(1); // faces
    // A Thursday. The week runs from Monday 30 December 2024 to 5 January 2025, so the labels must
    // cross both month and year.
    w.child<QDateTimeEdit>("dateTimeEdit")->setDate(QDate(2025, 1, 2));

    w.check(0);
    ASSERT_TRUE(w.searched());
    ASSERT_TRUE(w.child<QPushButton>("m_ExportBtn")->isVisible()) << w.popups.lastText().toStdString();
    const std::vector<int> expected = zt_devsim::heat_map_time_counts("CH1", "Weekly report", "Face", "2025-01-02");
    ASSERT_EQ(expected.size(), 7u);
    EXPECT_EQ(w.tab->counts(), QList<qint64>(expected.begin(), expected.end()));
    EXPECT_EQ(w.tab->periodLabels(), (QStringList{"12.30", "12.31", "1.1", "1.2", "1.3", "1.4", "1.5"}));
    // value(0) gives null for a chart without series, so the assertion below fails cleanly instead
    // of reading past the list.
    auto* bars = qobject_cast<QBarSeries*>(w.tab->chart()->series().value(0));
    ASSERT_TRUE(bars);
    ASSERT_EQ(bars->barSets().size(), 1);
    EXPECT_EQ(bars->barSets()[0]->count(), 7);
    // A later change of the controls renames nothing.
    w.child<QDateTimeEdit>("dateTimeEdit")->setDate(QDate(2025, 6, 9));
    w.child<QComboBox>("comboBox")->setCurrentIndex(2);
    EXPECT_EQ(w.tab->periodLabels().size(), 7);
    w.tab->grab().save(QDir::tempPath() + QStringLiteral("/statistics-heat-time.png"));

    if (QProcess::execute(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import openpyxl")}) != 0)
        FAIL() << "python3-openpyxl is not installed (scripts/install-deps installs it)";
    // Prints each cell as type and value joined by bars, and an empty cell as nothing. The type
    // shows whether a count was stored as a number or as text. trimmed() drops the last line
    // break.
    auto rows = [](const QString& path) {
        QProcess py;
        py.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), QStringLiteral("import openpyxl,sys\n"
                                                       "ws=openpyxl.load_workbook(sys.argv[1]).active\n"
                                                       "for r in ws.iter_rows(max_col=3):\n"
                                                       "  print('|'.join('' if c.value is None else type(c.value).__name__+':'+str(c.value) for c in r))\n"),
                  path});
        py.waitForFinished(30000);
        return QString::fromUtf8(py.readAllStandardOutput()).trimmed().toStdString();
    };
    // The dots in the folder name check that only the file name is cut: week.1.2 must become
    // week.xlsx inside this folder.
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/heat.a.b.XXXXXX"));
    ASSERT_TRUE(w.tab->exportTo(dir.path() + QStringLiteral("/week.1.2")));
    QStringList want{QStringLiteral("str:NO|str:Time|str:Count")};
    for (int k = 0; k < 7; ++k)
        want << QStringLiteral("int:%1|str:%2|int:%3")
                    .arg(k + 1)
                    .arg(QDate(2024, 12, 30).addDays(k).toString(QStringLiteral("yyyy-MM-dd")))
                    .arg(expected[size_t(k)]);
    EXPECT_EQ(rows(dir.path() + QStringLiteral("/week.xlsx")), want.join('\n').toStdString());

    // A short report: the periods without a count stay empty.
    w.child<QComboBox>("comboBox")->setCurrentIndex(0); // daily
    w.child<QDateTimeEdit>("dateTimeEdit")->setDate(QDate(2024, 2, 29));
    w.rec.sim->face_api().set_fault("/API/AI/HeatMapStatistics/Set", zt_devsim::FaceFault::ShortReport);
    ASSERT_TRUE(w.searched());
    // Twelve counts against 24 labels: the labels follow the period searched, not the length of
    // the answer.
    ASSERT_EQ(w.tab->counts().size(), 12);
    ASSERT_EQ(w.tab->periodLabels().size(), 24);
    ASSERT_TRUE(w.tab->exportTo(dir.path() + QStringLiteral("/day")));
    const QString out = QString::fromStdString(rows(dir.path() + QStringLiteral("/day.xlsx")));
    const QStringList lines = out.split('\n');
    ASSERT_EQ(lines.size(), 25);
    EXPECT_EQ(lines[1].section('|', 1, 1), QStringLiteral("str:2024-02-29 0:00-0:59"));
    EXPECT_TRUE(lines[12].endsWith(QStringLiteral("|int:%1").arg(w.tab->counts().at(11))));
    EXPECT_EQ(lines[13], QStringLiteral("int:13|str:2024-02-29 12:00-12:59|"));
    // No file can be created under this path, so the export has to return false and tell the user.
    EXPECT_FALSE(w.tab->exportTo(QStringLiteral("/proc/no/such/heat")));
    EXPECT_TRUE(w.popups.showedText(481));
}

// Each refusal is known by its pop-up text, and by how many requests had been posted when the
// search stopped.
TEST(StatisticsHeatMap, RefusalsByTheirTexts)
{
    HeatRecorder w;
    ASSERT_TRUE(w.rec.ok);
    // No channel checked.
    w.search();
    EXPECT_TRUE(w.popups.showedText(626));
    EXPECT_TRUE(w.heat().isEmpty());

    // The recorder lists channel 2 without heat maps.
    w.check(1);
    ASSERT_TRUE(w.searched());
    EXPECT_TRUE(w.popups.showedText(1591));
    // The support read alone: the answer rules the channel out before a Set is posted.
    EXPECT_EQ(w.heat().size(), 1);

    // Unchecking and checking again leaves one connection: one Get, one Set.
    w.check(0);
    // The box is checked at this point, so this click unchecks it and the tab drops its channel.
    stattest::clickBox(w.child<ZtTreeView>("m_pGrpTree"), w.ch[0]);
    EXPECT_EQ(w.tab->currentChannel(), nullptr);
    w.check(0);
    // Counted from here because the refused search on channel 2 has already left a Get in the
    // list.
    const int posted = w.heat().size();
    const int before = w.stops;
    ASSERT_TRUE(w.searched());
    EXPECT_EQ(w.heat().size(), posted + 2);
    EXPECT_EQ(w.stops, before + 3) << "two replies, the map's read once more";

    const struct {
        const char* path;
        zt_devsim::FaceFault fault;
        int text;
    } cases[] = {
        {"/API/AI/HeatMapStatistics/Set", zt_devsim::FaceFault::ResultError, 10510},
        {"/API/AI/HeatMapStatistics/Get", zt_devsim::FaceFault::ResultError, 10510},
        {"/API/AI/HeatMapStatistics/Get", zt_devsim::FaceFault::NotJson, 1515},
    };
    for (const auto& c : cases) {
        w.rec.sim->face_api().set_fault(c.path, c.fault);
        // Two neighbouring cases expect the same text, so a pop-up left from the first would
        // satisfy the second.
        w.popups.clear();
        ASSERT_TRUE(w.searched()) << c.path;
        EXPECT_TRUE(w.popups.showedText(c.text)) << c.path << " " << w.popups.lastText().toStdString();
        // Clears the fault on this path so that it cannot reach the next case, which may fail at
        // another step.
        w.rec.sim->face_api().set_fault(c.path, zt_devsim::FaceFault::None);
    }

    // Without an HTTP connection nothing is posted and no waiting is asked.
    w.rec.device->m_IsHttps = 2;
    const int waits = w.waits;
    const int count = w.heat().size();
    // Uses search() because no reply will come for searched() to wait on.
    w.search();
    EXPECT_TRUE(w.popups.showedText(1637));
    EXPECT_EQ(w.waits, waits);
    EXPECT_EQ(w.heat().size(), count);
    w.rec.device->m_IsHttps = 0;
    // A device that does not report heat maps.
    w.rec.device->m_SupportHeatMap = false;
    w.popups.clear();
    // The support read is still sent and answered; the device's flag then stops the search before
    // the Set.
    ASSERT_TRUE(w.searched());
    EXPECT_TRUE(w.popups.showedText(1591));
    EXPECT_EQ(w.heat().size(), count + 1) << "the support read only";
}

// The room's table for the heat-map tab: its support read and its search,
// of the time map and of the space map, each against every form the
// recorder answers in. A failed search leaves no map of an earlier one.
TEST(StatisticsHeatMap, EachRoadAgainstEveryAnswerForm)
{
    HeatRecorder w;
    ASSERT_TRUE(w.rec.ok);
    w.child<QComboBox>("comboBox_2")->setCurrentIndex(1); // time map
    w.child<QComboBox>("comboBox")->setCurrentIndex(1);   // weekly
    w.child<QDateTimeEdit>("dateTimeEdit")->setDate(QDate(2025, 1, 2));
    w.check(0);
    auto* exportBtn = w.child<QPushButton>("m_ExportBtn");
    // The button alone is not enough: a weekly search is shown only with seven counts behind it.
    const auto shown = [&] { return exportBtn->isVisible() && w.tab->counts().size() == 7; };
    for (const char* path : {"/API/AI/HeatMapStatistics/Get", "/API/AI/HeatMapStatistics/Set"})
        stattest::playRoad(w, path, path, 10510, w.waits, w.stops, [&] { w.search(); }, shown);

    w.child<QComboBox>("comboBox_2")->setCurrentIndex(0); // space map
    w.child<QComboBox>("comboBox")->setCurrentIndex(0);   // daily
    ztHeatMapViewer* v = w.tab->viewer();
    // Demands scene and heat layer together, so a map with just one of them does not count as
    // shown.
    const auto mapShown = [&] {
        return v->isVisible() && v->background().size() == QSize(320, 180) && !v->heatLayer().isNull();
    };
    for (const char* path : {"/API/AI/HeatMapStatistics/Get", "/API/AI/HeatMapStatistics/Set"}) {
        // Names the road apart from its path, so a failure here is not mistaken for the time map's
        // run over the same two paths.
        const std::string road = std::string("space map ") + path;
        stattest::playRoad(w, road.c_str(), path, 10510, w.waits, w.stops, [&] { w.search(); }, [&] {
            // What a person sees: the scene's colour under the grid, or the empty field.
            const bool shownNow = mapShown();
            // All or nothing: a visible viewer without a full map must have neither scene nor heat
            // layer. The check sits inside the predicate, so it runs whenever playRoad asks what
            // is shown.
            if (!shownNow && v->isVisible()) {
                EXPECT_TRUE(v->background().isNull() && v->heatLayer().isNull()) << "a part of an earlier map stays";
            }
            return shownNow;
        });
    }
}
