// The people-counting page against the simulator's AI recorder on loopback:
// the pick's requests in order, the poll, the failure rule per request kind,
// the picture fetch, the counts panel, the group list, pushed reports through
// the device's face hub, today's hourly table and the clear-counts requests.
#include "face_sim_device.h"
#include "face_test_support.h"
#include "fake_devices.h"
#include "faceoperateobj.h"
#include "inprocess_test.h"
#include "sstoolbutton.h"
#include "model_test_env.h"
#include "popup_spy.h"
#include "dialog_base.h"
#include "widget_confirmbox.h"
#include "attendance_test_env.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "ztaiscene.h"
#include "ztclock.h"
#include "sstoolbutton.h"
#include "ztfacedevbtn.h"
#include "sstoolbutton.h"
#include "ztaiscenescreen.h"
#include "ztchanneldata.h"
#include "ztsceneadvertising.h"
#include "ztscenepreview.h"
#include "ztscenesearch.h"
#include "ztstatisticsperiod.h"
#include "ztscenegroupchannel.h"
#include "ztsceneimagewidget.h"
#include "ztscenesetup.h"
#include "ztxpcombobox.h"

#include "zt_devsim/devsim.h"
#include "zt_devsim/face_api.h"
#include "zt_devsim/face_scene.h"

#include <QGuiApplication>
#include <QApplication>
#include <QImage>
#include <QTimer>
#include <QTemporaryDir>
#include <QPointer>
#include <QFileDialog>
#include <QJsonDocument>
#include <QStackedWidget>
#include <QScreen>
#include <QStackedWidget>
#include <QLabel>
#include <QLoggingCategory>
#include <QListWidget>
#include <QStandardItemModel>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

namespace {

struct SceneRecorder {
    modeltest::Registry r;
    zt_fake::FakeDevices devices;
    zt_fake::FaceSimDevice rec{devices, 91, QStringLiteral("AI recorder")};
    zt_fake::PopupSpy popups;
    std::unique_ptr<ztAIScene> page;

    SceneRecorder()
    {
        // What the login reply and device information give this recorder.
        rec.device->m_SupportCcScenario = true;
        rec.device->m_LinkState = 0;
        zt_devsim::scene_configure(rec.sim->face_api(), 2, 2);
        for (unsigned i = 0; i < 7; ++i)
            zt_devsim::scene_step(rec.sim->face_api(), i);
        page = std::make_unique<ztAIScene>(nullptr);
        page->resize(1200, 800);
    }
    ~SceneRecorder() { ZtClock::setClock({}); }

    // The scene paths the simulator got, in order, with their bodies.
    QList<QPair<QString, QJsonObject>> scene() const
    {
        QList<QPair<QString, QJsonObject>> out;
        for (const zt_devsim::FaceRequest& q : rec.sim->face_api().requests()) {
            const QString path = QString::fromStdString(q.path);
            if (path.startsWith(QLatin1String("/API/AI/Scenario/CC/")))
                out.append({path.mid(20), QJsonDocument::fromJson(QByteArray::fromStdString(q.body)).object()});
        }
        return out;
    }
    QStringList paths() const
    {
        QStringList out;
        for (const auto& p : scene()) {
            const QString op = p.second.value("data").toObject().value("operate").toString();
            out << (op.isEmpty() ? p.first : p.first + QLatin1Char(':') + op);
        }
        return out;
    }
    bool waitPaths(int n) const
    {
        return clienttest::waitFor([&] { return paths().size() >= n; }, 20000);
    }
    void pick()
    {
        ASSERT_EQ(page->m_pListGroup->count(), 1);
        QListWidgetItem* item = page->m_pListGroup->item(0);
        emit page->m_pListGroup->itemClicked(item);
    }
    ztSceneGroupChannel* view() const { return page->m_pGroupChanelScene; }
};

QString sceneText(int n)
{
    return LoadStringFromID(n);
}

} // namespace

TEST(ScenePage, PickAsksSetupThenCountsThenTodayAndPollsAgain)
{
    SceneRecorder s;
    ZtClock::setClock([] { return QDateTime(QDate(2026, 3, 14), QTime(10, 0)); });
    EXPECT_EQ(s.page->m_pListGroup->item(0)->text(), QStringLiteral("AI recorder"));
    EXPECT_TRUE(s.paths().isEmpty()) << "nothing is sent before a pick";
    s.pick();
    ASSERT_TRUE(clienttest::waitFor([&] { return s.paths().contains("Config/ImageManage:GetImageData"); }, 20000))
        << s.paths().join(',').toStdString();
    // The setup chain and the counts chain run side by side; each in its order.
    const QStringList p = s.paths();
    EXPECT_LT(p.indexOf("Config/Range"), p.indexOf("Config/Get"));
    EXPECT_LT(p.indexOf("Config/Get"), p.indexOf("Config/ImageManage:GetImageList"));
    EXPECT_LT(p.indexOf("RealTime/Get"), p.indexOf("Statistics/Set"));
    EXPECT_EQ(p.count("RealTime/Get"), 1);
    QJsonObject day;
    for (const auto& q : s.scene())
        if (q.first == QLatin1String("Statistics/Set"))
            day = q.second;
    EXPECT_FALSE(day.contains("version"));
    const QJsonObject d = day.value("data").toObject();
    EXPECT_EQ(d.value("ReportType").toString(), QStringLiteral("Day"));
    EXPECT_EQ(d.value("Date").toString(), QStringLiteral("2026-03-14"));
    EXPECT_EQ(d.value("Channels").toArray(), (QJsonArray{0, 1}));
    EXPECT_EQ(d.value("Groups").toArray(), (QJsonArray{0, 1}));
    EXPECT_EQ(d.value("ChnObjType").toArray(), (QJsonArray{1, 1}));
    EXPECT_EQ(d.value("GrpObjType").toArray(), (QJsonArray{1, 2}));

    // The pictures: the missing one is skipped; a read that works says nothing.
    ASSERT_TRUE(clienttest::waitFor([&] { return s.page->picturesRead() > 0; }, 20000));
    EXPECT_FALSE(s.popups.showedText(1793));
    EXPECT_EQ(s.page->pictures().keys(), (QStringList{"entrance.jpg", "hall.jpg"}));
    EXPECT_EQ(s.paths().count("Config/ImageManage:GetImageData"), 3);
    EXPECT_FALSE(s.popups.showedText(1515));
    EXPECT_EQ(s.page->m_pSetupScene->m_tableViewChannel->model()->rowCount(), 12);
    EXPECT_EQ(s.page->m_pSetupScene->m_tableViewGroup->model()->rowCount(), 11);

    // The simulator's numbers: channel 1 (id 0) entered 3, left 1 after 7 steps.
    ztSceneGroupChannel* v = s.view();
    ASSERT_TRUE(clienttest::waitFor([&] { return v->m_pIntEnter->text() != QLatin1String("0"); }, 20000));
    EXPECT_EQ(v->m_pLabCh->text(), sceneText(1573) + "1");
    EXPECT_EQ(v->m_pIntEnter->text(), QStringLiteral("3"));
    EXPECT_EQ(v->m_pIntExit->text(), QStringLiteral("1"));
    EXPECT_EQ(v->m_pIntStay->text(), QStringLiteral("2"));
    EXPECT_EQ(v->m_pIntAvailable->text(), QStringLiteral("18"));
    EXPECT_EQ(v->m_pComGroup->count(), 2);
    // The hourly table: a block of three rows per channel.
    ASSERT_TRUE(clienttest::waitFor([&] { return v->m_DatatableView->model()->rowCount() == 6; }, 20000));

    // The next poll after the scaled 30 s, and the day request after it again.
    const int before = s.paths().count("RealTime/Get");
    ASSERT_TRUE(clienttest::waitFor([&] { return s.paths().count("RealTime/Get") > before; }, 20000));
    ASSERT_TRUE(clienttest::waitFor([&] { return s.paths().count("Statistics/Set") > before; }, 20000));

    // Past midnight the day request names the new date.
    ZtClock::setClock([] { return QDateTime(QDate(2026, 3, 15), QTime(0, 0, 5)); });
    const int n = s.paths().count("Statistics/Set");
    ASSERT_TRUE(clienttest::waitFor([&] { return s.paths().count("Statistics/Set") > n; }, 20000));
    EXPECT_EQ(s.scene().last().second.value("data").toObject().value("Date").toString(), QStringLiteral("2026-03-15"));

    // A repick repeats all: the setup again and counts at once.
    const int range = s.paths().count("Config/Range");
    s.pick();
    ASSERT_TRUE(clienttest::waitFor([&] { return s.paths().count("Config/Range") > range; }, 20000));
}

TEST(ScenePage, FailureRulePerRequestKind)
{
    struct Row {
        const char* path;
        bool message; // text 1515
        const char* notSent; // the request that must not follow
    };
    const Row rows[] = {
        {"/API/AI/Scenario/CC/Config/Range", true, "Config/Get"},
        {"/API/AI/Scenario/CC/Config/Get", true, "Config/ImageManage:GetImageList"},
        {"/API/AI/Scenario/CC/RealTime/Get", false, "Statistics/Set"},
        {"/API/AI/Scenario/CC/Statistics/Set", false, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        SceneRecorder s;
        s.rec.sim->face_api().set_fault(row.path, zt_devsim::FaceFault::NotJson);
        s.pick();
        // Both chains end: counts (and their day request) and setup.
        ASSERT_TRUE(clienttest::waitFor(
            [&] {
                const QStringList p = s.paths();
                return p.contains("RealTime/Get") && p.contains("Config/Range") &&
                       (p.contains("Config/ImageManage:GetImageList") || s.popups.showedText(1515));
            },
            20000));
        QTest::qWait(300);
        EXPECT_EQ(s.popups.showedText(1515), row.message);
        if (row.notSent) {
            EXPECT_FALSE(s.paths().contains(QLatin1String(row.notSent))) << s.paths().join(',').toStdString();
        }
        EXPECT_FALSE(s.page->isWaiting());
    }
}

// A first setup answer slower than the request's time-out is told once;
// the poll asks the setup again and its values reach the setup tab.
TEST(ScenePage, ASlowFirstSetupAnswerIsAskedAgainByThePoll)
{
    SceneRecorder s;
    const std::string range = "/API/AI/Scenario/CC/Config/Range";
    zt_devsim::FaceApi& api = s.rec.sim->face_api();
    api.set_no_answer_ms(9000); // past the request's shortened time-out
    api.set_fault(range, zt_devsim::FaceFault::Late);
    s.pick();
    ASSERT_TRUE(clienttest::waitFor([&] { return s.popups.showedText(1515); }, 20000));
    EXPECT_FALSE(s.paths().contains("Config/Get"));
    api.set_fault(range, zt_devsim::FaceFault::None);
    ASSERT_TRUE(clienttest::waitFor(
        [&] { return s.page->m_pSetupScene->m_tableViewGroup->model()->rowCount() == 11; }, 30000))
        << s.paths().join(',').toStdString();
    const QStringList p = s.paths();
    EXPECT_GE(p.count("Config/Range"), 2);
    EXPECT_LT(p.lastIndexOf("Config/Range"), p.indexOf("Config/Get"));
    int told = 0;
    for (const zt_fake::PopupSpy::Shown& m : s.popups.shown())
        told += m.text == sceneText(1515);
    EXPECT_EQ(told, 1) << "a retry fails quietly";
}

TEST(ScenePage, ClearBodiesPerButtonAndPageAndNothingWithoutSelectionOrDevice)
{
    SceneRecorder s;
    ztSceneGroupChannel* v = s.view();
    // No device: nothing.
    v->m_pBtnClearAll->click();
    v->m_pBtnClearOne->click();
    QTest::qWait(200);
    EXPECT_TRUE(s.paths().isEmpty());
    s.pick();
    ASSERT_TRUE(clienttest::waitFor([&] { return v->m_pComGroup->count() == 2; }, 20000));
    auto clears = [&] {
        QList<QJsonObject> out;
        for (const auto& q : s.scene())
            if (q.first == QLatin1String("RealTime/Set"))
                out << q.second;
        return out;
    };
    // Clearing cannot be undone: each asks first, and a cancel sends nothing.
    {
        clienttest::ModalAnswerer no([](Dialog_Base*, QWidget* content) {
            qobject_cast<Widget_ConfirmBox*>(content)->cancelButton()->click();
        });
        v->m_pBtnClearAll->click();
        s.page->m_pBtnGroup->btnClicked();
        v->m_pBtnClearOne->click();
        s.page->m_pBtnChannel->btnClicked();
        EXPECT_EQ(no.seen(), 2);
        EXPECT_EQ(no.titles(), (QStringList{LoadStringFromID(108), LoadStringFromID(108)}));
    }
    EXPECT_TRUE(clears().isEmpty());
    clienttest::ModalAnswerer yes([](Dialog_Base*, QWidget* content) {
        qobject_cast<Widget_ConfirmBox*>(content)->yesButton()->click();
    });
    // Channel page: clear one has no tile selected and sends nothing.
    v->m_pBtnClearOne->click();
    v->m_pBtnClearAll->click();
    ASSERT_TRUE(clienttest::waitFor([&] { return clears().size() == 1; }, 20000));
    EXPECT_EQ(yes.seen(), 1) << "nothing to clear: nothing asked";
    QTest::qWait(200);
    ASSERT_EQ(clears().size(), 1);
    EXPECT_EQ(clears().at(0), (QJsonObject{{"version", "1.0"},
                                           {"data", QJsonObject{{"clear_type", "All Channels"},
                                                                {"msgType", "clear_CCScenario_RTData"}}}}));
    // Group page: the selected group, then all groups.
    s.page->m_pBtnGroup->btnClicked();
    v->m_pComGroup->setCurrentIndex(1);
    v->m_pBtnClearOne->click();
    v->m_pBtnClearAll->click();
    ASSERT_TRUE(clienttest::waitFor([&] { return clears().size() == 3; }, 20000));
    // Two posts at once may reach the device in either order.
    QList<QJsonObject> groupClears{clears().at(1).value("data").toObject(), clears().at(2).value("data").toObject()};
    EXPECT_TRUE(groupClears.contains(
        QJsonObject{{"groupId", 1}, {"clear_type", "Group"}, {"msgType", "clear_CCScenario_RTData"}}));
    EXPECT_TRUE(groupClears.contains(QJsonObject{{"clear_type", "All Groups"}, {"msgType", "clear_CCScenario_RTData"}}));
    // The device zeroed them: the next counts show it.
    const int polls = s.paths().count("RealTime/Get");
    ASSERT_TRUE(clienttest::waitFor([&] { return s.paths().count("RealTime/Get") > polls; }, 20000));
    ASSERT_TRUE(clienttest::waitFor([&] { return v->m_pIntEnter->text() == QLatin1String("0"); }, 20000));
    EXPECT_EQ(v->m_pLabCh->text(), sceneText(1648) + "2");
}

TEST(ScenePage, PushedReportReachesThePanelThroughTheHubBeforeThePoll)
{
    SceneRecorder s;
    ztSceneGroupChannel* v = s.view();
    s.pick();
    ASSERT_TRUE(clienttest::waitFor([&] { return v->m_pIntEnter->text() == QLatin1String("3"); }, 20000));
    // Someone enters on channel 1 (id 0); the device pushes its counts.
    zt_devsim::scene_step(s.rec.sim->face_api(), 10);
    const std::string body = zt_devsim::scene_counts_report(s.rec.sim->face_api());
    auto* hub = qobject_cast<FaceOperateObj*>(s.rec.device->m_pFaceObj);
    ASSERT_NE(hub, nullptr);
    hub->ParseFaceAlarmData(body.c_str(), QStringLiteral("{\"report type\":6}"), s.rec.device);
    EXPECT_EQ(v->m_pIntEnter->text(), QStringLiteral("4"));
    EXPECT_EQ(v->m_groupObjs.value(0).value("EnterCnt").toInt(), 6);
}

namespace {
QStringList g_sceneLines;
void keepSceneLine(QtMsgType, const QMessageLogContext& context, const QString& text)
{
    g_sceneLines << QString::fromLatin1(context.category ? context.category : "") + QLatin1Char('|') + text;
}
} // namespace

TEST(ScenePage, RepliesAreNeverPrintedWhole)
{
    SceneRecorder s;
    ztSceneGroupChannel* v = s.view();
    g_sceneLines.clear();
    // Even with the program's debug lines switched on.
    QLoggingCategory::setFilterRules(QStringLiteral("zentor.debug=true"));
    const QtMessageHandler before = qInstallMessageHandler(keepSceneLine);
    s.pick();
    const bool read = clienttest::waitFor(
        [&] { return s.page->picturesRead() > 0 && v->m_DatatableView->model()->rowCount() == 6; }, 20000);
    qInstallMessageHandler(before);
    QLoggingCategory::setFilterRules(QString());
    ASSERT_TRUE(read);
    bool sawDebug = false;
    for (const QString& line : g_sceneLines) {
        // No reply body, no picture's Base64 (the pictures are fetched too).
        EXPECT_FALSE(line.contains(QLatin1String("CCScenarioRTInfo")) || line.contains(QLatin1String("image_data")) ||
                     line.contains(QLatin1String("\"EnterCnt\"")) || line.contains(QLatin1String("EnterCnt\":")))
            << line.left(200).toStdString();
        sawDebug = sawDebug || line.startsWith(QLatin1String("zentor|"));
    }
    EXPECT_TRUE(sawDebug) << "the scene's debug lines reach the category when it is on";
}

TEST(ScenePage, TodaysHoursAddUpToTheDaysCounts)
{
    SceneRecorder s;
    // Visitors in today's earlier hours too (none before 07:00).
    unsigned round = 100;
    zt_devsim::scene_fill_past_hours(s.rec.sim->face_api(), round);
    ztSceneGroupChannel* v = s.view();
    s.pick();
    ASSERT_TRUE(clienttest::waitFor([&] { return v->m_DatatableView->model()->rowCount() == 6 && v->m_channelRecords.size() == 2; }, 20000));
    // Every hour begun shows its own count: the enter and exit rows of a
    // channel add up to what its panel record says for the day.
    QAbstractItemModel* m = v->m_DatatableView->model();
    for (int c = 0; c < 2; ++c) {
        qint64 in = 0, out = 0;
        for (int col = 2; col < m->columnCount(); ++col) {
            in += m->index(3 * c, col).data().toString().toLongLong();
            out += m->index(3 * c + 1, col).data().toString().toLongLong();
        }
        EXPECT_EQ(in, v->m_channelRecords.at(c).EnterCnt) << "channel " << c;
        EXPECT_EQ(out, v->m_channelRecords.at(c).ExitCnt) << "channel " << c;
    }
}

TEST(ScenePage, ARecorderReportingChannelsAndGroupsApartIsReadWhole)
{
    SceneRecorder s;
    zt_devsim::scene_split_entries(s.rec.sim->face_api(), true);
    ztSceneGroupChannel* v = s.view();
    s.pick();
    // The channels of the first entry and the groups of the second: both.
    ASSERT_TRUE(clienttest::waitFor([&] { return v->m_pIntEnter->text() == QLatin1String("3") && v->m_pComGroup->count() == 2; }, 20000));
    EXPECT_EQ(v->m_channelRecords.size(), 2);
    EXPECT_EQ(v->m_pLabCh->text(), sceneText(1573) + "1");
    // The day's hours are asked for every channel and group.
    ASSERT_TRUE(clienttest::waitFor([&] { return s.paths().contains("Statistics/Set"); }, 20000));
    QJsonObject day;
    for (const auto& q : s.scene())
        if (q.first == QLatin1String("Statistics/Set"))
            day = q.second.value("data").toObject();
    EXPECT_EQ(day.value("Channels").toArray(), (QJsonArray{0, 1}));
    EXPECT_EQ(day.value("Groups").toArray(), (QJsonArray{0, 1}));
    EXPECT_EQ(day.value("GrpObjType").toArray(), (QJsonArray{1, 2}));
    ASSERT_TRUE(clienttest::waitFor([&] { return v->m_DatatableView->model()->rowCount() == 6; }, 20000));
    // The statistics page lists the channels too.
    ASSERT_TRUE(clienttest::waitFor([&] { return s.page->m_pSearchScene->m_pListWidgetChannel->count() == 3; }, 20000));
    // A pushed report in two entries moves the channels and the groups.
    zt_devsim::scene_step(s.rec.sim->face_api(), 10);
    const std::string body = zt_devsim::scene_counts_report(s.rec.sim->face_api());
    auto* hub = qobject_cast<FaceOperateObj*>(s.rec.device->m_pFaceObj);
    ASSERT_NE(hub, nullptr);
    hub->ParseFaceAlarmData(body.c_str(), QStringLiteral("{\"report type\":6}"), s.rec.device);
    EXPECT_EQ(v->m_pIntEnter->text(), QStringLiteral("4"));
    EXPECT_EQ(v->m_groupObjs.value(0).value("EnterCnt").toInt(), 6);
}

TEST(ScenePage, ThePanelStaysOnTheChosenTileThroughPushesAndPolls)
{
    SceneRecorder s;
    // The recorder's two counting channels, as the tree holds them.
    s.devices.addChannel(9101, s.rec.device, 0);
    s.devices.addChannel(9102, s.rec.device, 1);
    ztSceneGroupChannel* v = s.view();
    s.page->show();
    s.pick();
    ASSERT_TRUE(clienttest::waitFor([&] { return v->m_pIntEnter->text() == QLatin1String("3"); }, 20000));
    // The operator picks channel 2's tile.
    ztScenePreview* tile = nullptr;
    for (ztScenePreview* t : v->m_ChannelScreen->tiles())
        if (t->getCurChannel() && t->getCurChannel()->m_chNo == 1)
            tile = t;
    ASSERT_NE(tile, nullptr);
    QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(20, 20));
    ASSERT_EQ(v->m_ChannelScreen->getCurFrame(), tile);
    EXPECT_EQ(v->m_pLabCh->text(), sceneText(1573) + "2");
    auto enterOf = [&](int channel) {
        const QJsonObject report =
            QJsonDocument::fromJson(QByteArray::fromStdString(zt_devsim::scene_counts_report(s.rec.sim->face_api()))).object();
        for (const QJsonValue& e : report.value("CCScenarioRTInfo").toArray())
            for (const QJsonValue& c : e.toObject().value("Channels").toArray())
                if (c.toObject().value("ChnId").toInt() == channel)
                    return QString::number(c.toObject().value("EnterCnt").toInt());
        return QString();
    };
    // People come on channel 2; the device pushes: the panel moves at once
    // and stays on channel 2.
    auto* hub = qobject_cast<FaceOperateObj*>(s.rec.device->m_pFaceObj);
    ASSERT_NE(hub, nullptr);
    for (unsigned round : {1u, 7u, 13u, 19u, 25u}) // odd rounds: channel 2, all coming in
        zt_devsim::scene_step(s.rec.sim->face_api(), round);
    const QString expected = enterOf(1);
    ASSERT_FALSE(expected.isEmpty());
    ASSERT_NE(expected, enterOf(0)) << "the two channels must differ to tell them apart";
    const std::string body = zt_devsim::scene_counts_report(s.rec.sim->face_api());
    hub->ParseFaceAlarmData(body.c_str(), QStringLiteral("{\"report type\":6}"), s.rec.device);
    EXPECT_EQ(v->m_pLabCh->text(), sceneText(1573) + "2");
    EXPECT_EQ(v->m_pIntEnter->text(), expected);
    // The next poll's reply lists channel 1 first: still channel 2.
    // (the day's hours are asked once the counts reply is read)
    const int days = s.paths().count("Statistics/Set");
    ASSERT_TRUE(clienttest::waitFor([&] { return s.paths().count("Statistics/Set") > days; }, 20000));
    EXPECT_EQ(v->m_pLabCh->text(), sceneText(1573) + "2");
    EXPECT_EQ(v->m_pIntEnter->text(), expected);

    // Today's hours: what has begun shows the device's counts, what is to
    // come is empty (the simulator carries the stay on into those hours).
    ASSERT_TRUE(clienttest::waitFor([&] { return v->m_DatatableView->model()->rowCount() == 6; }, 20000));
    QAbstractItemModel* m = v->m_DatatableView->model();
    const QDateTime now = ZtClock::now();
    const QList<QDateTime> hours = statisticsDayHours(now.date());
    int current = 0;
    for (int h = 0; h < hours.size(); ++h)
        if (hours.at(h) <= now)
            current = h;
    EXPECT_FALSE(m->index(2, 2 + current).data().toString().isEmpty()) << "the hour now has its stay";
    for (int h = current + 1; h < hours.size(); ++h)
        for (int row = 0; row < 6; ++row)
            EXPECT_TRUE(m->index(row, 2 + h).data().toString().isEmpty()) << "hour " << h << " row " << row;
    v->m_DatatableView->scrollTo(m->index(0, 2 + current));
    s.page->grab().save(clienttest::outputDir() + QStringLiteral("/people_counting_page.png"));
}

TEST(SceneCounts, PanelFollowsTheRecordByPageKindAndFullness)
{
    modeltest::Registry r;
    ztSceneGroupChannel v(nullptr);
    struct Row {
        int page;
        int available, enter, objType;
        quint64 id;
        const char* caption; // prefix text number + id + 1
        int captionText;
        const char* icon;
        int prompt;
        const char* colour;
    };
    const Row rows[] = {
        {0, 5, 0, 2, 0, "1", 1573, "faceID/human_green", 1654, "green"},  // nobody entered: persons' icon
        {0, 0, 0, 1, 1, "2", 1573, "faceID/human_green", 1654, "green"},
        {0, 3, 2, 1, 0, "1", 1573, "faceID/human_green", 1654, "green"},
        {0, 0, 4, 1, 0, "1", 1573, "faceID/human_red", 1655, "red"},      // full channel 1 keeps its caption
        {1, 2, 4, 2, 2, "3", 1648, "faceID/car_green", 1654, "green"},
        {1, 0, 5, 2, 1, "2", 1648, "faceID/car_red", 1655, "red"},
        {1, -1, 5, 2, 1, "2", 1648, "faceID/car_green", 1654, "green"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.icon << " page " << row.page << " id " << row.id);
        v.setCurScreen(row.page);
        displayNumbar n;
        n.AvailableCnt = row.available;
        n.EnterCnt = row.enter;
        n.ObjType = row.objType;
        n.ChnId = row.id;
        v.setnumber(&n);
        EXPECT_EQ(v.m_pLabCh->text(), sceneText(row.captionText) + row.caption);
        EXPECT_EQ(v.m_iconName, QLatin1String(row.icon));
        EXPECT_EQ(v.m_pLabPlease->text(), sceneText(row.prompt));
        EXPECT_EQ(v.m_pLabAvailable->styleSheet(), QStringLiteral("color:%1;").arg(row.colour));
        EXPECT_EQ(v.m_pIntAvailable->text(), QString::number(row.available));
    }
    // Another object type keeps colours, icon and prompt; the numbers change.
    displayNumbar other;
    other.EnterCnt = 7;
    other.ObjType = 0;
    v.setnumber(&other);
    EXPECT_EQ(v.m_iconName, QStringLiteral("faceID/car_green"));
    EXPECT_EQ(v.m_pIntEnter->text(), QStringLiteral("7"));
}

// The counts panel keeps its width when the group fills up ("Full, please
// wait" is far wider than "Welcome") and empties again: the screens or the
// map beside it, with the hotspots an operator may be dragging, do not move.
TEST(SceneCounts, TheScreensKeepTheirWidthWhenTheGroupFillsUp)
{
    modeltest::Registry r;
    ztSceneGroupChannel v(nullptr);
    v.resize(780, 560);
    v.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&v));
    v.setCurScreen(1);
    auto fill = [&](int available) {
        displayNumbar n;
        n.AvailableCnt = available;
        n.EnterCnt = 40;
        n.ObjType = 1;
        v.setnumber(&n);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    };
    fill(5);
    ASSERT_EQ(v.m_pLabPlease->text(), sceneText(1654));
    const int screens = v.stackedWidget_2->width();
    for (int available : {0, 5, 0}) {
        SCOPED_TRACE(available);
        fill(available);
        EXPECT_EQ(v.m_pLabPlease->text(), sceneText(available == 0 ? 1655 : 1654));
        EXPECT_EQ(v.stackedWidget_2->width(), screens);
        // The prompt is shown whole, wrapped where its line is too wide.
        EXPECT_GE(v.m_pLabPlease->height(), v.m_pLabPlease->heightForWidth(v.m_pLabPlease->width()));
    }
    // Full screen, in its large font, and back: the same again.
    v.m_pBtnadvertising->click();
    ASSERT_TRUE(v.isFullScreen());
    QTest::keyClick(v.countsPanel(), Qt::Key_Escape);
    ASSERT_FALSE(v.isFullScreen());
    fill(5);
    EXPECT_EQ(v.stackedWidget_2->width(), screens);
    fill(0);
    EXPECT_EQ(v.stackedWidget_2->width(), screens);
}

TEST(SceneCounts, RepliesPushesAndTheGroupList)
{
    modeltest::Registry r;
    ztSceneGroupChannel v(nullptr);
    auto group = [](int id, int enter, QJsonArray detail) {
        return QJsonObject{{"GroupId", id}, {"ObjType", 1}, {"EnterCnt", enter}, {"ExitCnt", 0},
                           {"StayCnt", enter}, {"AvailableCnt", 9}, {"ChnDetail", detail}};
    };
    auto member = [](int ch, int enter) { return QJsonObject{{"ChnId", ch}, {"EnterCnt", enter}, {"ExitCnt", 1}}; };
    auto reply = [](QJsonArray entries) {
        return QJsonObject{{"result", "success"}, {"data", QJsonObject{{"CCScenarioRTInfo", entries}}}};
    };
    const QJsonObject first{{"Channels", QJsonArray{QJsonObject{{"ChnId", 0}, {"EnterCnt", 1}, {"ObjType", 1}}}},
                            {"Groups", QJsonArray{group(0, 1, {member(0, 1)}), group(3, 2, {})}}};
    const QJsonObject second{{"Channels", QJsonArray{QJsonObject{{"ChnId", 1}, {"EnterCnt", 6}, {"ObjType", 1}}}},
                             {"Groups", QJsonArray{group(1, 5, {member(0, 2), member(1, 3)}), group(2, 4, {member(1, 4)})}}};
    // Two entries: both count, channels and groups alike.
    v.analyseGetCCScenario(reply({first, second}), true);
    EXPECT_EQ(v.m_groupObjs.keys(), (QList<quint64>{0, 1, 2, 3}));
    EXPECT_EQ(v.m_pComGroup->count(), 3);
    ASSERT_EQ(v.m_channelRecords.size(), 2);
    EXPECT_EQ(v.m_channelRecords.at(1).EnterCnt, 6);
    EXPECT_EQ(v.m_pIntEnter->text(), QStringLiteral("1")); // no tile chosen: the first
    // A group without members is stored but not offered.
    v.analyseGetCCScenario(reply({first}), true);
    EXPECT_EQ(v.m_groupObjs.keys(), (QList<quint64>{0, 3}));
    EXPECT_EQ(v.m_pComGroup->count(), 1);
    // The same groups again keep the operator's choice.
    v.analyseGetCCScenario(reply({second}), true);
    v.m_pComGroup->setCurrentIndex(1);
    v.analyseGetCCScenario(reply({second}), true);
    EXPECT_EQ(v.m_pComGroup->currentIndex(), 1);
    EXPECT_EQ(v.m_chnDetail.keys(), (QList<quint64>{1}));
    // Failed, empty and null-data replies change nothing.
    for (const QJsonObject& bad : {QJsonObject(), QJsonObject{{"result", "failed"}, {"data", second}},
                                   QJsonObject{{"result", "success"}, {"data", QJsonValue()}}})
        v.analyseGetCCScenario(bad, true);
    EXPECT_EQ(v.m_groupObjs.keys(), (QList<quint64>{1, 2}));
    // A push updates known groups and their listed members only.
    const QJsonObject push{{"CCScenarioRTInfo",
                            QJsonArray{QJsonObject{{"Groups", QJsonArray{QJsonObject{{"GroupId", 1}, {"EnterCnt", 8},
                                                                                     {"ChnDetail", QJsonArray{QJsonObject{{"ChnId", 1}, {"EnterCnt", 7}, {"ExitCnt", 2}}, QJsonObject{{"ChnId", 9}, {"EnterCnt", 1}}}}},
                                                                         group(5, 3, {member(5, 3)})}}}}}};
    v.analyseAppealobj(push);
    EXPECT_EQ(v.m_groupObjs.keys(), (QList<quint64>{1, 2}));
    const QJsonObject g1 = v.m_groupObjs.value(1);
    EXPECT_EQ(g1.value("EnterCnt").toInt(), 8);
    EXPECT_TRUE(g1.value("AvailableCnt").isNull()); // missing in the push
    const QJsonArray members = g1.value("ChnDetail").toArray();
    ASSERT_EQ(members.size(), 2);
    EXPECT_EQ(members.at(0).toObject().value("EnterCnt").toInt(), 2);
    EXPECT_EQ(members.at(1).toObject().value("EnterCnt").toInt(), 7);
    EXPECT_EQ(v.m_pComGroup->count(), 2);
}

TEST(SceneCounts, RepeatedAndPartlyChangedPushesLeaveWhatTheDeviceLastSaid)
{
    // Pushes repeat most figures many times a second: whatever is skipped as
    // unchanged, the page shows what the device last said, also after a
    // counts reply put older figures back.
    modeltest::Registry r;
    ztSceneGroupChannel v(nullptr);
    auto member = [](int ch, int enter, int exit) { return QJsonObject{{"ChnId", ch}, {"EnterCnt", enter}, {"ExitCnt", exit}}; };
    auto group = [](int id, int enter, QJsonArray detail) {
        return QJsonObject{{"GroupId", id}, {"ObjType", 1}, {"EnterCnt", enter}, {"ExitCnt", 0},
                           {"StayCnt", enter}, {"AvailableCnt", 9}, {"ChnDetail", detail}};
    };
    auto channel = [](int ch, int enter) {
        return QJsonObject{{"ChnId", ch}, {"ObjType", 1}, {"EnterCnt", enter}, {"ExitCnt", 0}, {"StayCnt", enter}, {"AvailableCnt", 5}};
    };
    auto counts = [&](int enter0, int member1, int exit0) {
        return QJsonObject{{"Channels", QJsonArray{channel(0, enter0), channel(1, member1)}},
                           {"Groups", QJsonArray{group(0, enter0 + member1, {member(0, enter0, exit0), member(1, member1, 0)}),
                                                 group(1, member1, {member(1, member1, 0)})}}};
    };
    auto reply = [](QJsonObject entry) {
        return QJsonObject{{"result", "success"}, {"data", QJsonObject{{"CCScenarioRTInfo", QJsonArray{entry}}}}};
    };
    auto push = [](QJsonObject entry) { return QJsonObject{{"CCScenarioRTInfo", QJsonArray{entry}}}; };
    struct Seen {
        int group0, group1, member0Enter, member0Exit, member1, channel0, channel1;
    };
    auto seen = [&] {
        return Seen{v.m_groupObjs.value(0).value("EnterCnt").toInt(), v.m_groupObjs.value(1).value("EnterCnt").toInt(),
                    int(v.m_chnDetail.value(0).EnterCnt), int(v.m_chnDetail.value(0).ExitCnt),
                    int(v.m_chnDetail.value(1).EnterCnt), int(v.m_channelRecords.value(0).EnterCnt),
                    int(v.m_channelRecords.value(1).EnterCnt)};
    };
    v.analyseGetCCScenario(reply(counts(1, 0, 0)), true);
    ASSERT_EQ(v.m_pComGroup->count(), 2);
    ASSERT_EQ(quint64(v.m_pComGroup->currentData().toULongLong()), 0u);
    struct Step {
        const char* what;
        bool isReply;
        QJsonObject entry;
        Seen expect;
    };
    const Step steps[] = {
        {"a push moves one member and its groups", false, counts(1, 1, 0), {2, 1, 1, 0, 1, 1, 1}},
        {"the same push again", false, counts(1, 1, 0), {2, 1, 1, 0, 1, 1, 1}},
        {"a counts reply with the older figures", true, counts(1, 0, 0), {1, 0, 1, 0, 0, 1, 0}},
        {"the earlier push once more", false, counts(1, 1, 0), {2, 1, 1, 0, 1, 1, 1}},
        {"only a member's exits", false, counts(1, 1, 4), {2, 1, 1, 4, 1, 1, 1}},
        {"a channel and its member", false, counts(3, 1, 4), {4, 1, 3, 4, 1, 3, 1}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.isReply)
            v.analyseGetCCScenario(reply(step.entry), true);
        else
            v.analyseAppealobj(push(step.entry));
        const Seen got = seen();
        EXPECT_EQ(got.group0, step.expect.group0);
        EXPECT_EQ(got.group1, step.expect.group1);
        EXPECT_EQ(got.member0Enter, step.expect.member0Enter);
        EXPECT_EQ(got.member0Exit, step.expect.member0Exit);
        EXPECT_EQ(got.member1, step.expect.member1);
        EXPECT_EQ(got.channel0, step.expect.channel0);
        EXPECT_EQ(got.channel1, step.expect.channel1);
        // No tile chosen: the panel shows the first channel.
        EXPECT_EQ(v.m_pIntEnter->text(), QString::number(step.expect.channel0));
    }
    // On the group page the panel follows the chosen group through pushes.
    v.setCurScreen(1);
    EXPECT_EQ(v.m_pIntEnter->text(), QStringLiteral("4"));
    v.analyseAppealobj(push(counts(3, 2, 4)));
    EXPECT_EQ(v.m_pIntEnter->text(), QStringLiteral("5"));
    EXPECT_EQ(v.m_chnDetail.value(1).EnterCnt, 2);
    v.m_pComGroup->setCurrentIndex(1);
    EXPECT_EQ(v.m_pIntEnter->text(), QStringLiteral("2"));
    v.analyseAppealobj(push(counts(3, 6, 4)));
    EXPECT_EQ(v.m_pIntEnter->text(), QStringLiteral("6"));
    EXPECT_EQ(v.m_chnDetail.keys(), (QList<quint64>{1}));
    EXPECT_EQ(v.m_chnDetail.value(1).EnterCnt, 6);
}

TEST(SceneHours, TableBlocksDashesShortDaysAndPageSwitch)
{
    modeltest::Registry r;
    // Late in an ordinary day: every hour has begun.
    ZtClock::setClock([] { return QDateTime(QDate(2026, 6, 17), QTime(23, 30)); });
    ztSceneGroupChannel v(nullptr);
    QAbstractItemModel* m = v.m_DatatableView->model();
    ASSERT_EQ(m->columnCount(), 26);
    EXPECT_EQ(m->rowCount(), 0);
    EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), sceneText(1647));
    EXPECT_EQ(m->headerData(2, Qt::Horizontal).toString(), QStringLiteral("0:00"));
    EXPECT_EQ(m->headerData(25, Qt::Horizontal).toString(), QStringLiteral("23:00"));
    QJsonArray ten;
    for (int h = 0; h < 10; ++h)
        ten.append(QJsonObject{{"EnterCnt", h}, {"ExitCnt", 1}, {"StayCnt", h - 1}});
    const QJsonObject reply{
        {"result", "success"},
        {"data", QJsonObject{{"Channels", QJsonArray{QJsonObject{{"ChnId", 1}, {"Num", QJsonArray()}},
                                                     QJsonObject{{"ChnId", 0}, {"Num", ten}}}},
                             {"Groups", QJsonArray{QJsonObject{{"GroupId", 2}, {"Num", ten}}}}}}};
    v.analyseSearchCCScenario(reply);
    m = v.m_DatatableView->model();
    ASSERT_EQ(m->rowCount(), 6);
    EXPECT_EQ(m->index(0, 0).data().toString(), sceneText(1573) + "1");
    EXPECT_EQ(m->index(3, 0).data().toString(), sceneText(1573) + "2");
    EXPECT_EQ(v.m_DatatableView->rowSpan(0, 0), 3);
    EXPECT_EQ(m->index(1, 1).data().toString(), sceneText(1685));
    EXPECT_EQ(m->index(0, 2 + 9).data().toString(), QStringLiteral("9")); // enter at 9:00
    EXPECT_EQ(m->index(2, 2 + 9).data().toString(), QStringLiteral("8")); // stay
    EXPECT_EQ(m->index(0, 2 + 10).data().toString(), QString());          // past the short day
    for (int c = 2; c < 26; ++c)
        EXPECT_EQ(m->index(4, c).data().toString(), QStringLiteral("-")) << c;
    EXPECT_EQ(v.m_DatatableView->columnWidth(25), 60);
    // The group page rebuilds from the stored reply.
    v.setCurScreen(1);
    m = v.m_DatatableView->model();
    ASSERT_EQ(m->rowCount(), 3);
    EXPECT_EQ(m->index(0, 0).data().toString(), sceneText(1648) + "3");
    EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), sceneText(1648));
    // A failed reply keeps the hours.
    v.analyseSearchCCScenario(QJsonObject{{"result", "failed"}, {"data", QJsonObject()}});
    EXPECT_EQ(v.m_DatatableView->model()->rowCount(), 3);
    ZtClock::setClock({});
}

TEST(SceneHours, HoursToComeAreEmptyAndADayHasItsOwnHours)
{
    modeltest::Registry r;
    // A zone with daylight saving for this case: the days of 23 and 25 hours.
    attendancetest::Zone berlin("Europe/Berlin");
    struct Case {
        const char* what;
        QDateTime now;
        int hours;
        QString header2, headerLast; // the third hour's column and the last
        int begun;                   // hours with counts; the rest are to come
    };
    const Case cases[] = {
        {"an ordinary day at 14:50", QDateTime(QDate(2026, 6, 17), QTime(14, 50)), 24, "2:00", "23:00", 15},
        {"spring at 14:50: no 2:00", QDateTime(QDate(2024, 3, 31), QTime(14, 50)), 23, "3:00", "23:00", 14},
        {"autumn at 14:50: 2:00 twice", QDateTime(QDate(2024, 10, 27), QTime(14, 50)), 25, "2:00 CEST", "23:00", 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QDateTime now = c.now;
        ZtClock::setClock([now] { return now; });
        ztSceneGroupChannel v(nullptr);
        // The device answers one bucket per elapsed hour, the stay carried on
        // into the hours to come.
        QJsonArray num;
        for (int h = 0; h < c.hours; ++h)
            num.append(QJsonObject{{"EnterCnt", h + 1}, {"ExitCnt", 0}, {"StayCnt", 8}});
        v.analyseSearchCCScenario(QJsonObject{
            {"result", "success"}, {"data", QJsonObject{{"Channels", QJsonArray{QJsonObject{{"ChnId", 0}, {"Num", num}}}}}}});
        QAbstractItemModel* m = v.m_DatatableView->model();
        ASSERT_EQ(m->columnCount(), 2 + c.hours);
        EXPECT_EQ(m->headerData(4, Qt::Horizontal).toString(), c.header2);
        EXPECT_EQ(m->headerData(1 + c.hours, Qt::Horizontal).toString(), c.headerLast);
        for (int h = 0; h < c.hours; ++h) {
            const bool past = h < c.begun;
            EXPECT_EQ(m->index(0, 2 + h).data().toString(), past ? QString::number(h + 1) : QString()) << h;
            EXPECT_EQ(m->index(2, 2 + h).data().toString(), past ? QStringLiteral("8") : QString()) << h;
        }
    }
    ZtClock::setClock({});
}

TEST(SceneCounts, FullScreenPanelCoversTheScreenAndEscapeRestoresIt)
{
    modeltest::Registry r;
    QWidget top;
    auto* v = new ztSceneGroupChannel(&top);
    top.resize(900, 600);
    top.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&top));
    QWidget* panel = v->countsPanel();
    v->m_pBtnadvertising->click();
    ASSERT_TRUE(v->isFullScreen());
    EXPECT_TRUE(panel->isWindow());
    EXPECT_FALSE(top.isVisible());
    EXPECT_TRUE(panel->geometry().contains(QGuiApplication::primaryScreen()->availableGeometry()))
        << panel->geometry().width() << "x" << panel->geometry().height();
    EXPECT_EQ(v->m_pLabPlease->styleSheet(), QStringLiteral("font-size: 120px;"));
    QTest::keyClick(panel, Qt::Key_Escape);
    EXPECT_FALSE(v->isFullScreen());
    EXPECT_FALSE(panel->isWindow());
    EXPECT_TRUE(top.isVisible());
    EXPECT_EQ(v->stackedWidget_3->currentWidget(), panel);
    EXPECT_EQ(v->m_pLabPlease->styleSheet(), QStringLiteral("font-size: 30px;"));
    // Escape on the normal panel does nothing.
    QTest::keyClick(panel, Qt::Key_Escape);
    EXPECT_FALSE(v->isFullScreen());
}

TEST(ScenePage, ADeviceNoLongerCurrentIsAskedNothingMore)
{
    SceneRecorder s;
    zt_fake::FaceSimDevice other{s.devices, 92, QStringLiteral("Second recorder")};
    other.device->m_SupportCcScenario = true;
    other.device->m_LinkState = 0;
    s.page = std::make_unique<ztAIScene>(nullptr);
    ASSERT_EQ(s.page->m_pListGroup->count(), 2);
    emit s.page->m_pListGroup->itemClicked(s.page->m_pListGroup->item(0));
    ASSERT_TRUE(clienttest::waitFor([&] { return s.paths().contains("Statistics/Set"); }, 20000));
    emit s.page->m_pListGroup->itemClicked(s.page->m_pListGroup->item(1));
    EXPECT_EQ(s.page->curDevice(), other.device);
    auto polls = [&] {
        int n = 0;
        for (const zt_devsim::FaceRequest& q : other.sim->face_api().requests())
            n += q.path == "/API/AI/Scenario/CC/RealTime/Get";
        return n;
    };
    QTest::qWait(500);
    const int first = s.paths().count("RealTime/Get");
    // Two polls of the new device later the first one got nothing more.
    ASSERT_TRUE(clienttest::waitFor([&] { return polls() >= 3; }, 20000));
    EXPECT_EQ(s.paths().count("RealTime/Get"), first);
    // A device that is not connected is current but asked nothing; the poll stops.
    other.device->m_LinkState = 2;
    const int now = polls();
    emit s.page->m_pListGroup->itemClicked(s.page->m_pListGroup->item(1));
    EXPECT_FALSE(s.page->isPolling());
    QTest::qWait(4000);
    EXPECT_EQ(polls(), now);
}

// Device ids are 64-bit (a device list file brings its own): a row picks
// its own device, also when two ids agree in their low 32 bits.
TEST(ScenePage, EachRowPicksItsOwnDeviceWhateverItsId)
{
    const struct {
        qint64 first, second;
    } cases[] = {
        {91, (qint64(1) << 32) + 91},
        {7, (qint64(1) << 31) + 7},
        {(qint64(1) << 40) + 3, (qint64(1) << 41) + 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::number(c.second).toStdString());
        modeltest::Registry r;
        zt_fake::FakeDevices devices;
        QList<DeviceIteminfo*> made;
        for (qint64 id : {c.first, c.second}) {
            zt_fake::DeviceSpec spec;
            spec.id = id;
            spec.name = QStringLiteral("Recorder %1").arg(id);
            spec.isHttps = 0;
            DeviceIteminfo* d = devices.addDevice(spec);
            d->m_SupportCcScenario = true;
            d->m_LinkState = 2; // not connected: picked, asked nothing
            made << d;
        }
        ztAIScene page(nullptr);
        ASSERT_EQ(page.m_pListGroup->count(), 2);
        for (int row = 0; row < 2; ++row) {
            QListWidgetItem* item = page.m_pListGroup->item(row);
            ASSERT_EQ(item->text(), made.at(row)->m_Name);
            const QRect at = page.m_pListGroup->visualItemRect(item);
            page.show();
            QTest::mouseClick(page.m_pListGroup->viewport(), Qt::LeftButton, {}, at.center());
            EXPECT_EQ(page.curDevice(), made.at(row)) << "row " << row;
        }
    }
}

TEST(ScenePage, BoardModeOfTheConfigurationShowsTheBoardFullScreenWithTheDevicesPictures)
{
    SceneRecorder s;
    zt_devsim::scene_board(s.rec.sim->face_api(), true, false, 2);
    s.page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(s.page.get()));
    s.pick();
    ztSceneGroupChannel* v = s.view();
    ASSERT_TRUE(clienttest::waitFor([&] { return s.page->picturesRead() > 0; }, 20000));
    ASSERT_TRUE(clienttest::waitFor([&] { return v->m_pIntEnter->text() != QLatin1String("0"); }, 20000));
    EXPECT_TRUE(v->isBoardMode());
    QTest::mouseClick(v->m_pBtnadvertising, Qt::LeftButton);
    ztSceneAdvertising* board = v->m_pWidAdvertising;
    ASSERT_TRUE(v->isFullScreen());
    EXPECT_TRUE(board->isWindow());
    EXPECT_FALSE(s.page->isVisible());
    EXPECT_TRUE(board->geometry().contains(QGuiApplication::primaryScreen()->availableGeometry()));
    EXPECT_EQ(v->countsPanel()->parentWidget(), v->stackedWidget_3) << "the counts panel keeps its place";
    // The panel's numbers and the device's first picture, turning every 2 s.
    EXPECT_EQ(board->m_pIntEnter_2->text(), v->m_pIntEnter->text());
    EXPECT_EQ(board->m_pLabCh_2->text(), v->m_pLabCh->text());
    EXPECT_EQ(board->currentName(), QStringLiteral("entrance.jpg"));
    ASSERT_FALSE(board->currentImage().isNull());
    EXPECT_TRUE(board->isRotating());
    EXPECT_EQ(board->rotationInterval(), 2000);
    const QRect at = ztSceneAdvertising::pictureTarget(board->m_pWidImage->size(), board->currentImage().size(), true);
    const QImage shot = board->grab().toImage();
    const QColor mid(shot.pixel(at.center()));
    EXPECT_NEAR(mid.red(), 0x3a, 24);
    EXPECT_NEAR(mid.green(), 0x7b, 24);
    EXPECT_NEAR(mid.blue(), 0xd5, 24);
    QTest::keyClick(board, Qt::Key_Escape);
    EXPECT_FALSE(v->isFullScreen());
    EXPECT_FALSE(board->isWindow());
    EXPECT_FALSE(board->isRotating());
    EXPECT_TRUE(s.page->isVisible());
    EXPECT_EQ(v->stackedWidget_3->currentWidget(), v->countsPanel());
    EXPECT_TRUE(v->m_pBtnadvertising->isVisible());
}

TEST(ScenePage, PicturesAddedAndDeletedOnTheDeviceFollowInTheMap)
{
    SceneRecorder s;
    s.page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(s.page.get()));
    s.pick();
    ASSERT_TRUE(clienttest::waitFor([&] { return s.page->picturesRead() > 0; }, 20000));
    ztSceneSetup* page = s.page->m_pSetupScene;
    // The picture manager asks; the page answers it with each new set.
    ztSceneImageWidget manager(nullptr);
    ztSceneImageWidget* setup = &manager;
    auto shown = [&] { return manager.names(); };
    const int before = s.paths().size();
    // Nothing goes out without a name, data or an asking widget.
    emit page->addImageSig(QString(), QStringLiteral("AAAA"), setup);
    emit page->addImageSig(QStringLiteral("x.png"), QString(), setup);
    emit page->addImageSig(QStringLiteral("x.png"), QStringLiteral("AAAA"), nullptr);
    emit page->deleteImageSig(QStringList(), setup);
    emit page->deleteImageSig({QStringLiteral("hall.jpg")}, nullptr);
    QTest::qWait(300);
    EXPECT_EQ(s.paths().size(), before);

    // Added: the device keeps it, the map and the asking widget have it.
    const QString data = QString::fromLatin1(QByteArray("a new picture").toBase64());
    emit page->addImageSig(QStringLiteral("new.png"), data, setup);
    ASSERT_TRUE(clienttest::waitFor([&] { return s.popups.showedText(1282); }, 20000));
    EXPECT_FALSE(s.page->isWaiting());
    EXPECT_EQ(s.paths().last(), QStringLiteral("Config/ImageManage:AddImage"));
    EXPECT_EQ(s.scene().last().second.value("data").toObject().value("image_data").toString(), data);
    EXPECT_EQ(s.page->pictures().value("new.png"), data.toLatin1());
    EXPECT_EQ(shown(), (QStringList{"entrance.jpg", "hall.jpg", "new.png"}));

    // Deleted: one that is there, one the device lists without having it,
    // one it never had; the device's word for each in one message.
    s.popups.clear();
    emit page->deleteImageSig({QStringLiteral("hall.jpg"), QStringLiteral("lost.jpg"), QStringLiteral("zz.png")}, setup);
    ASSERT_TRUE(clienttest::waitFor([&] { return s.popups.count() > 0; }, 20000));
    EXPECT_EQ(s.popups.lastText(),
              QStringLiteral("hall.jpg:Delete success!\nlost.jpg:File not exist!\nzz.png:File not exist!"));
    EXPECT_EQ(s.page->pictures().keys(), (QStringList{"entrance.jpg", "new.png"}));
    EXPECT_EQ(shown(), (QStringList{"entrance.jpg", "new.png"}));
    EXPECT_FALSE(s.page->isWaiting());

    // The list asked again holds what the device now has.
    s.popups.clear();
    emit page->getImageSig(setup);
    ASSERT_TRUE(clienttest::waitFor([&] { return s.page->picturesRead() > 0; }, 20000));
    EXPECT_EQ(s.page->pictures().keys(), (QStringList{"entrance.jpg", "new.png"}));
    EXPECT_EQ(s.page->pictures().value("new.png"), data.toLatin1());

    // A device that refuses: the failure texts, the map unchanged.
    s.rec.sim->face_api().set_fault("/API/AI/Scenario/CC/Config/ImageManage", zt_devsim::FaceFault::NotJson);
    emit page->addImageSig(QStringLiteral("more.png"), data, setup);
    ASSERT_TRUE(clienttest::waitFor([&] { return s.popups.showedText(1515); }, 20000));
    EXPECT_FALSE(s.page->pictures().contains("more.png"));
    EXPECT_FALSE(s.page->isWaiting());
    s.rec.sim->face_api().set_fault("/API/AI/Scenario/CC/Config/ImageManage", zt_devsim::FaceFault::ResultError);
    emit page->addImageSig(QStringLiteral("more.png"), data, setup);
    ASSERT_TRUE(clienttest::waitFor([&] { return s.popups.showedText(1283); }, 20000));
    emit page->deleteImageSig({QStringLiteral("entrance.jpg")}, setup);
    // Said with the device's reason.
    ASSERT_TRUE(clienttest::waitFor([&] { return s.popups.lastText().startsWith("entrance.jpg:" + LoadStringFromID(1427) + "\n"); }, 20000));
    EXPECT_EQ(s.page->pictures().keys(), (QStringList{"entrance.jpg", "new.png"}));
    EXPECT_FALSE(s.page->isWaiting());
}

// The people-counting page's writes (the counts cleared, a picture added
// and deleted) against every form of answer its device speaks: what the
// operator is told (once), what the page then shows, that the busy box
// ends, and what the device holds. One row per road, one column per form.
// "result-missing" is the device's own success for these (their answers
// carry no "Result"), carried out.
TEST(SceneAnswers, EveryWriteAgainstEveryForm)
{
    using zt_devsim::AnswerForm;
    // The device's own words of a refusal, in each refusal form.
    const QString coded = QStringLiteral("Operation failed!");
    const struct {
        AnswerForm form;
        QString why;   // the refusal's reason; empty: done or not read
        bool refused, read, carriedOut;
    } columns[] = {
        {AnswerForm::Success, QString(), false, true, true},
        {AnswerForm::Failed, coded, true, true, false},
        {AnswerForm::ScalarResult, coded, true, true, false},
        {AnswerForm::ArrayResult, coded, true, true, false},
        {AnswerForm::NoResult, QString(), false, true, true},
        {AnswerForm::Http500, QString(), false, false, false},
        {AnswerForm::Cut, QString(), false, false, true},
        {AnswerForm::Held, QString(), false, false, true},
        {AnswerForm::Twice, QString(), false, true, true},
        {AnswerForm::Sized, QString(), false, false, true},
    };
    ASSERT_EQ(std::size(columns), zt_devsim::all_answer_forms().size()) << "a column per form";
    for (const auto& col : columns) {
        const std::string form = zt_devsim::answer_form_name(col.form);
        zt_devsim::AnswerFormSpec spec;
        spec.form = col.form;
        spec.hold_ms = 7000;           // past the client's shortened time-out
        spec.bytes = 9u * 1024 * 1024; // past the reply cap
        spec.times = 1;
        SceneRecorder s;
        s.page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(s.page.get()));
        s.pick();
        ASSERT_TRUE(clienttest::waitFor([&] { return s.page->picturesRead() > 0; }, 20000)) << form;
        ztSceneGroupChannel* v = s.view();
        ASSERT_TRUE(clienttest::waitFor([&] { return !v->m_pIntEnter->text().isEmpty() && v->m_pIntEnter->text() != "0"; },
                                        20000))
            << form;
        auto said = [&](const char* road) { return s.popups.lastText().toStdString() + " | " + form + " " + road; };

        // Row: every channel's counts cleared.
        {
            clienttest::ModalAnswerer yes([](Dialog_Base*, QWidget* content) {
                qobject_cast<Widget_ConfirmBox*>(content)->yesButton()->click();
            });
            s.rec.sim->face_api().set_answer_form("/API/AI/Scenario/CC/RealTime/Set", spec);
            s.popups.clear();
            v->m_pBtnClearAll->click();
            ASSERT_TRUE(clienttest::waitFor([&] { return s.popups.count() > 0; }, 20000)) << said("clear");
            const QString told = col.refused ? LoadStringFromID(10498).arg(col.why)
                                 : col.read  ? LoadStringFromID(10499)
                                             : LoadStringFromID(10497);
            EXPECT_EQ(s.popups.lastText(), told) << said("clear");
            // The counts shown are the device's after the next poll.
            const int polls = s.paths().count("RealTime/Get");
            ASSERT_TRUE(clienttest::waitFor([&] { return s.paths().count("RealTime/Get") > polls + 1; }, 20000));
            QTest::qWait(100);
            EXPECT_EQ(v->m_pIntEnter->text() == QLatin1String("0"), col.carriedOut) << said("clear");
            EXPECT_EQ(s.popups.count(), 1) << said("clear");
        }

        // Rows: a picture added, then one deleted, by the picture manager's
        // own buttons (the file chosen in its file dialog, the delete asked
        // and confirmed); the words shown and both grids checked.
        ztSceneSetup* setup = s.page->m_pSetupScene;
        QTemporaryDir dir;
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(QColor(40, 160, 90));
        const QString png = dir.filePath(QStringLiteral("new.png"));
        ASSERT_TRUE(picture.save(png, "PNG"));
        bool managed = false;
        facetest::onNextFrame([&](Dialog_Base* f) {
            auto* m = qobject_cast<ztSceneImageWidget*>(f->getMainWidget());
            ASSERT_TRUE(m) << form;
            ASSERT_TRUE(clienttest::waitFor([&] { return m->names().contains("hall.jpg"); }, 20000)) << form;
            s.rec.sim->face_api().set_answer_form("/API/AI/Scenario/CC/Config/ImageManage", spec);
            s.popups.clear();
            facetest::answerFileDialog({png});
            QTest::mouseClick(m->m_btnAdd, Qt::LeftButton);
            ASSERT_TRUE(clienttest::waitFor([&] { return s.popups.count() > 0 && !s.page->isWaiting(); }, 20000))
                << said("add");
            EXPECT_EQ(s.popups.lastText(), LoadStringFromID(col.refused ? 1283 : col.read ? 1282 : 1515)) << said("add");
            EXPECT_EQ(s.page->pictures().contains("new.png"), col.read && !col.refused) << said("add");
            EXPECT_EQ(m->names().contains("new.png"), col.read && !col.refused) << said("add") << " in the manager";

            s.rec.sim->face_api().set_answer_form("/API/AI/Scenario/CC/Config/ImageManage", spec);
            s.popups.clear();
            m->repaint(); // the cells are laid out as they are drawn
            const QPoint hall = m->cellOf("hall.jpg").center();
            QTest::mousePress(m, Qt::LeftButton, {}, hall);
            QTest::mouseRelease(m, Qt::LeftButton, {}, hall);
            ASSERT_EQ(m->selectedNames(), QStringList{"hall.jpg"}) << form;
            int asked = 0;
            clienttest::ModalAnswerer yes([&](Dialog_Base*, QWidget* content) {
                if (auto* box = qobject_cast<Widget_ConfirmBox*>(content)) {
                    ++asked;
                    box->yesButton()->click();
                }
            });
            QTest::mouseClick(m->m_btnDelete, Qt::LeftButton);
            EXPECT_EQ(asked, 1) << said("delete") << " asked first";
            ASSERT_TRUE(clienttest::waitFor([&] { return s.popups.count() > 0 && !s.page->isWaiting(); }, 20000))
                << said("delete");
            if (col.refused)
                EXPECT_EQ(s.popups.lastText(), "hall.jpg:" + LoadStringFromID(1427) + "\n" + col.why) << said("delete");
            else if (col.read)
                EXPECT_EQ(s.popups.lastText(), QStringLiteral("hall.jpg:Delete success!")) << said("delete");
            else
                EXPECT_EQ(s.popups.lastText(), LoadStringFromID(1515)) << said("delete");
            EXPECT_EQ(s.page->pictures().contains("hall.jpg"), !(col.read && !col.refused)) << said("delete");
            EXPECT_EQ(m->names().contains("hall.jpg"), !(col.read && !col.refused)) << said("delete") << " in the manager";
            QTest::qWait(200);
            EXPECT_EQ(s.popups.count(), 1) << said("delete") << " said once";
            managed = true;
        });
        QTest::mouseClick(setup->m_btnImage, Qt::LeftButton);
        ASSERT_TRUE(managed) << form;
        // What the device holds: the manager opened again reads its list.
        s.popups.clear();
        QStringList held;
        facetest::onNextFrame([&](Dialog_Base* f) {
            auto* m = qobject_cast<ztSceneImageWidget*>(f->getMainWidget());
            ASSERT_TRUE(m) << form;
            ASSERT_TRUE(clienttest::waitFor([&] { return !m->names().isEmpty() && !s.page->isWaiting(); }, 20000)) << form;
            held = m->names();
        });
        QTest::mouseClick(setup->m_btnImage, Qt::LeftButton);
        EXPECT_EQ(held.contains("hall.jpg"), !col.carriedOut) << said("list after delete");
        EXPECT_EQ(held.contains("new.png"), col.carriedOut) << said("list after add");
    }
}
