// The statistics tabs against the simulator's AI recorder on loopback: each
// tab shows the report of the search it made last. A report the recorder
// held back, of a search made before, arrives after the current one's and
// changes nothing; a search answered in time is drawn; two tabs of one
// device searching at once each draw their own.
#include "statistics_rig.h"

#include "ztdataanalysiscross.h"
#include "ztdataanalysisface.h"
#include "ztdataanalysisheatmap.h"
#include "ztdataanalysishumanvehicle.h"

#include "zt_devsim/face_statistics.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QElapsedTimer>
#include <QPushButton>

#include <functional>

namespace {

// The four tabs on the one recorder.
struct Tabs : stattest::Recorder {
    std::unique_ptr<ztDataAnalysisHeatMap> heat = std::make_unique<ztDataAnalysisHeatMap>(nullptr);
    std::unique_ptr<ztDataAnalysisCross> cross = std::make_unique<ztDataAnalysisCross>(nullptr);
    std::unique_ptr<ztDataAnalysisFace> face = std::make_unique<ztDataAnalysisFace>(nullptr);
    std::unique_ptr<ztDataAnalysisHumanVehicle> hv = std::make_unique<ztDataAnalysisHumanVehicle>(nullptr);

    Tabs()
    {
        for (QWidget* t : std::initializer_list<QWidget*>{heat.get(), cross.get(), face.get(), hv.get()}) {
            t->resize(1000, 700);
            t->show();
        }
    }
    template <class T> static T* child(QWidget* tab, const char* name) { return tab->findChild<T*>(QLatin1String(name)); }
    static void click(QWidget* tab, const char* button) { QTest::mouseClick(child<QPushButton>(tab, button), Qt::LeftButton); }
    // Channel 1 checked in the tab's tree (its check role).
    void check(QWidget* tab, const char* tree, int role)
    {
        auto* view = child<ZtTreeView>(tab, tree);
        if (stattest::viewIndex(view, ch[0]).data(role).toInt() == 0)
            stattest::clickBox(view, ch[0]);
    }
};

QList<qint64> wide(const std::vector<int>& v)
{
    return QList<qint64>(v.begin(), v.end());
}

// The recorder's faces of a month on channel 1.
int monthFaces(int y, int m)
{
    const QDate first(y, m, 1);
    const int64_t start = QDateTime(first, QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
    const int64_t end = QDateTime(first.addMonths(1), QTime(0, 0), Qt::UTC).toSecsSinceEpoch() - 1;
    return int(zt_devsim::face_statistics_records(start, end, {0}, {}).size());
}

// The humans and vehicles of each hour of a day on channel 1, all types.
QList<qint64> dayObjects(const QDate& day)
{
    QList<qint64> out;
    const int64_t start = QDateTime(day, QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
    for (int h = 0; h < 24; ++h)
        out << zt_devsim::object_statistics_count(start + 3600 * h, start + 3600 * (h + 1), {0}, {1, 2, 3, 4, 5, 6});
    return out;
}

struct Road {
    const char* tab;
    const char* held; // the path whose first answer the recorder holds
    std::function<QWidget*(Tabs&)> of;
    std::function<void(Tabs&)> prepare;           // the channel checked, the kind of map
    std::function<void(Tabs&)> first, second;     // each sets its period and searches
    std::function<bool(Tabs&)> showsSecond;       // the second search's report is drawn
};

const Road kRoads[] = {
    {"heat map", "/API/AI/HeatMapStatistics/Set", [](Tabs& t) -> QWidget* { return t.heat.get(); },
     [](Tabs& t) {
         Tabs::child<QComboBox>(t.heat.get(), "comboBox_2")->setCurrentIndex(1); // time map
         t.check(t.heat.get(), "m_pGrpTree", 375);
     },
     [](Tabs& t) {
         Tabs::child<QComboBox>(t.heat.get(), "comboBox")->setCurrentIndex(1); // weekly
         Tabs::child<QDateTimeEdit>(t.heat.get(), "dateTimeEdit")->setDate(QDate(2025, 1, 2));
         Tabs::click(t.heat.get(), "m_SearchHeatMapBtn");
     },
     [](Tabs& t) {
         Tabs::child<QComboBox>(t.heat.get(), "comboBox")->setCurrentIndex(0); // daily
         Tabs::child<QDateTimeEdit>(t.heat.get(), "dateTimeEdit")->setDate(QDate(2025, 1, 2));
         Tabs::click(t.heat.get(), "m_SearchHeatMapBtn");
     },
     [](Tabs& t) {
         return Tabs::child<QPushButton>(t.heat.get(), "m_ExportBtn")->isVisible() && t.heat->periodLabels().size() == 24 &&
                t.heat->counts() == wide(zt_devsim::heat_map_time_counts("CH1", "Daily report", "Motion", "2025-01-02"));
     }},
    {"cross counting", "/API/AI/CCStatistics/Set", [](Tabs& t) -> QWidget* { return t.cross.get(); },
     [](Tabs& t) { t.check(t.cross.get(), "m_pGrpTree", 377); },
     [](Tabs& t) {
         Tabs::child<QComboBox>(t.cross.get(), "comboBox")->setCurrentIndex(2); // monthly
         Tabs::child<QDateTimeEdit>(t.cross.get(), "dateTimeEdit")->setDate(QDate(2024, 2, 10));
         Tabs::click(t.cross.get(), "m_SearchBtn");
     },
     [](Tabs& t) {
         Tabs::child<QComboBox>(t.cross.get(), "comboBox")->setCurrentIndex(0); // daily
         Tabs::child<QDateTimeEdit>(t.cross.get(), "dateTimeEdit")->setDate(QDate(2024, 3, 5));
         Tabs::click(t.cross.get(), "m_SearchBtn");
     },
     [](Tabs& t) {
         return Tabs::child<QWidget>(t.cross.get(), "tableView")->isVisible() &&
                t.cross->counts() ==
                    wide(zt_devsim::cc_statistics_report("CH1", "Cross In", "Daily report", "Person", "2024-03-05"));
     }},
    {"face", "/API/AI/FaceStatistics/Get", [](Tabs& t) -> QWidget* { return t.face.get(); },
     [](Tabs& t) { t.check(t.face.get(), "m_pFaceTree", 376); },
     [](Tabs& t) {
         Tabs::child<QComboBox>(t.face.get(), "comboBox_FaceType")->setCurrentIndex(2); // monthly
         Tabs::child<QDateTimeEdit>(t.face.get(), "dateTimeEdit_Face")->setDate(QDate(2024, 5, 10));
         Tabs::click(t.face.get(), "m_FaceSearch");
     },
     [](Tabs& t) {
         Tabs::child<QComboBox>(t.face.get(), "comboBox_FaceType")->setCurrentIndex(2);
         Tabs::child<QDateTimeEdit>(t.face.get(), "dateTimeEdit_Face")->setDate(QDate(2024, 2, 10));
         Tabs::click(t.face.get(), "m_FaceSearch");
     },
     [](Tabs& t) {
         return Tabs::child<QPushButton>(t.face.get(), "m_ExportFace")->isVisible() && t.face->slotLabels().size() == 29 &&
                t.face->recordCount() == monthFaces(2024, 2);
     }},
    {"human and vehicle", "/API/AI/ObjectStatistics/Get", [](Tabs& t) -> QWidget* { return t.hv.get(); },
     [](Tabs& t) { t.check(t.hv.get(), "m_pVehicleTree", 376); },
     [](Tabs& t) {
         Tabs::child<QComboBox>(t.hv.get(), "comboBox_VehicleType")->setCurrentIndex(1); // weekly
         Tabs::child<QDateTimeEdit>(t.hv.get(), "dateTimeEdit_Vehicle")->setDate(QDate(2024, 7, 3));
         Tabs::click(t.hv.get(), "m_BtnVehicleSearch");
     },
     [](Tabs& t) {
         Tabs::child<QComboBox>(t.hv.get(), "comboBox_VehicleType")->setCurrentIndex(0); // daily
         Tabs::child<QDateTimeEdit>(t.hv.get(), "dateTimeEdit_Vehicle")->setDate(QDate(2024, 3, 5));
         Tabs::click(t.hv.get(), "m_BtnVehicleSearch");
     },
     [](Tabs& t) {
         return Tabs::child<QPushButton>(t.hv.get(), "m_ExportVehicle")->isVisible() &&
                t.hv->counts() == dayObjects(QDate(2024, 3, 5));
     }},
};

} // namespace

// One row per tab; the columns: the search before held back past the
// current one's answer, and the current search alone, answered in time.
TEST(StatisticsReplies, EachTabShowsTheReportOfItsLastSearch)
{
    // Held well inside the HTTP client's (scaled) time-out: the report comes.
    const int holdMs = int(qBound<qint64>(300, ZtTimeScale::ms(20000) / 2, 3000));
    for (const Road& road : kRoads) {
        for (bool late : {true, false}) {
            SCOPED_TRACE(std::string(road.tab) + (late ? ", a late earlier report" : ", answered in time"));
            Tabs t;
            ASSERT_TRUE(t.rec.ok);
            road.prepare(t);
            QElapsedTimer sent;
            if (late) {
                zt_devsim::AnswerFormSpec spec;
                spec.form = zt_devsim::AnswerForm::Held;
                spec.hold_ms = holdMs;
                spec.times = 1;
                t.rec.sim->face_api().set_answer_form(road.held, spec);
                road.first(t);
                // The held request is on its way before the next search.
                ASSERT_TRUE(clienttest::waitFor([&] { return t.requests(road.held).size() == 1; }, 20000));
                sent.start();
            }
            road.second(t);
            ASSERT_TRUE(clienttest::waitFor([&] { return road.showsSecond(t); }, 30000))
                << t.popups.lastText().toStdString();
            if (late) {
                // The earlier report arrives meanwhile (a second search of its kind came after it).
                while (sent.elapsed() < holdMs + 1500)
                    QTest::qWait(100);
                EXPECT_EQ(t.requests(road.held).size(), 2);
            }
            QTest::qWait(200);
            EXPECT_TRUE(road.showsSecond(t)) << "the current search's report stays";
            EXPECT_EQ(t.popups.count(), 0) << t.popups.lastText().toStdString();
        }
    }
}

// Two tabs of one device searching at once: each draws the reply to its own
// request, the other's changes neither.
TEST(StatisticsReplies, TwoTabsOfOneDeviceEachTakeTheirOwnReplies)
{
    Tabs t;
    ASSERT_TRUE(t.rec.ok);
    const Road& cross = kRoads[1];
    const Road& face = kRoads[2];
    cross.prepare(t);
    face.prepare(t);
    cross.second(t);
    face.second(t);
    ASSERT_TRUE(clienttest::waitFor([&] { return cross.showsSecond(t) && face.showsSecond(t); }, 30000))
        << t.popups.lastText().toStdString();
    QTest::qWait(200);
    EXPECT_TRUE(cross.showsSecond(t));
    EXPECT_TRUE(face.showsSecond(t));
    EXPECT_EQ(t.popups.count(), 0) << t.popups.lastText().toStdString();
}
