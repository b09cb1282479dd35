// The live attendance board against a simulated face recorder on loopback:
// one lookup cycle in its order, short pages and newest first losing
// nothing, the cards' times and marks, group and all-groups boardCounts; a failure
// per step; a refresh mid-cycle; midnight on a pinned clock; pushed faces
// (a carded person to the front, new persons looked up together, unmatched
// ones ignored); paging of cards and tiles; the tiles' colours and the
// cards' marks at and a second past the rules; no device; over the face
// session, a late reply of a step given up on taken for nothing.
#include "face_session_device.h"
#include "face_test_support.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "face_sim_device.h"
#include "faceoperateobj.h"
#include "facerequests.h"
#include "fake_devices.h"
#include "inprocess_test.h"
#include "model_servicelocator.h"
#include "popup_spy.h"
#include "sstoolbutton.h"
#include "ztaisceneattendance.h"
#include "ztaisceneattendancedata.h"
#include "ztaisceneattendancepic.h"
#include "ztaisceneattendancewid.h"
#include "ztaiscenescreen.h"
#include "ztaiscenewidgetshow.h"
#include "ztalarmoutwidget.h"
#include "ztselectdevicelabel.h"
#include "ztchanneldata.h"
#include "ztattendanceconfigtable.h"
#include "ztattentdancescenetable.h"
#include "ztclock.h"
#include "zttimescale.h"
#include "ztequipmentmodel.h"

#include "zt_devsim/devsim.h"
#include "zt_devsim/face_api.h"
#include "zt_devsim/face_attendance.h"
#include "zt_devsim/face_library.h"
#include "zt_devsim/face_snapped.h"

#include <QApplication>
#include <QCheckBox>
#include <QJsonDocument>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimer>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

namespace {

const QDate kBoardDay(2025, 3, 5); // a Wednesday

struct BoardClock {
    QDateTime at;
    BoardClock() : at(kBoardDay, QTime(20, 0))
    {
        ZtClock::setClock([this] { return at; });
    }
    ~BoardClock() { ZtClock::setClock({}); }
};

// Device seconds of a boardWall time of the day (the device's clock written as UTC).
int64_t boardWall(const QDate& day, const char* hhmmss)
{
    return QDateTime(day, QTime::fromString(QLatin1String(hhmmss), QStringLiteral("hh:mm:ss")), Qt::UTC)
        .toSecsSinceEpoch();
}

zt_devsim::SnappedFace boardSighting(const char* uuid, int64_t person, int64_t group, int64_t start, int64_t duration = 1)
{
    zt_devsim::SnappedFace f;
    f.uuid = uuid;
    f.channel = 0;
    f.start = start;
    f.duration = duration;
    f.person = person;
    f.person_group = group;
    f.similarity = 90;
    return f;
}

// One sighting each of the first persons of a BoardWorld, from 08:00 a step
// apart (the third in group 5, the others in group 2).
std::vector<zt_devsim::SnappedFace> boardSightings(int persons, int stepSeconds)
{
    std::vector<zt_devsim::SnappedFace> faces;
    for (int i = 0; i < persons; ++i)
        faces.push_back(boardSighting(QString("s%1").arg(i).toLatin1().constData(), 3001 + i, i == 2 ? 5 : 2,
                                      boardWall(kBoardDay, "08:00:00") + stepSeconds * i));
    return faces;
}

struct BoardWorld {
    BoardClock clock;
    modeltest::Registry r;
    zt_fake::FakeDevices devices;
    zt_fake::FaceSimDevice rec{devices, 71, QStringLiteral("Gate NVR")};
    zt_fake::PopupSpy popups;

    explicit BoardWorld(int persons = 3)
    {
        devices.addChannel(7100, rec.device, 0);
        devices.addChannel(7101, rec.device, 1);
        basic rules = Model_ServiceLocator::getAttentanceConfigData()->getbasic();
        rules.On_duty_time = QTime(8, 30);
        rules.Off_duty_time = QTime(17, 30);
        Model_ServiceLocator::getAttentanceConfigData()->insertBasicRulesData(rules);
        const char* names[] = {"Ann", "Bob", "Cid", "Dee", "Eve", "Fay", "Gus", "Hal", "Ivy", "Jon", "Kim", "Lea",
                               "Max", "Ned"};
        for (int i = 0; i < persons; ++i) {
            zt_devsim::LibraryFace f;
            f.id = 3001 + i;
            f.group = i == 2 ? 5 : 2;
            f.name = names[i % 14];
            f.image = facetest::picture(QColor(40 + 10 * i, 90, 200)).toStdString();
            zt_devsim::add_library_face(rec.sim->face_api(), f);
        }
    }

    // What the device received, as (msgType, body) in order.
    QList<QJsonObject> requests() const
    {
        QList<QJsonObject> out;
        for (const zt_devsim::FaceRequest& q : rec.sim->face_api().requests())
            out.append(QJsonDocument::fromJson(QByteArray::fromStdString(q.body)).object());
        return out;
    }
    QStringList requestTypes() const
    {
        QStringList out;
        for (const QJsonObject& o : requests())
            out.append(o.value("msgType").toString());
        return out;
    }
    int count(const char* type) const { return requestTypes().count(QLatin1String(type)); }
};

bool waitBoardCycle(QSignalSpy& spy, int count = 1)
{
    return clienttest::waitFor([&] { return spy.count() >= count; }, 30000);
}

QStringList boardCardNames(ztAISceneAttendance& b)
{
    QStringList out;
    for (ztAISceneAttendanceWid* c : b.m_pWidFaceShow->cards())
        out.append(c->m_pLabName->text());
    return out;
}

QString boardCounts(ztAIsceneAttendancedata* t)
{
    return t->m_pLabTotal->text() + "/" + t->m_pLabPresent->text() + "/" + t->m_pLabAbsent->text();
}

// A matched face of the board's day pushed by a device, as its alarm stream hands it on.
void boardPush(DeviceIteminfo* from, qint64 id, qint64 group, const char* at)
{
    QJsonObject r = facetest::faceRecord(0, id, int(group), boardWall(kBoardDay, at));
    r.insert("SnapId", QString("p-%1-%2").arg(id).arg(at));
    const QByteArray body = QJsonDocument(QJsonObject{{"FaceInfo", QJsonArray{r}}}).toJson();
    Model_ServiceLocator::getFaceOperateObj()->ParseFaceAlarmData(body.constData(),
                                                                  QStringLiteral("{\"report type\": 1}"), from);
}

} // namespace

// Library face ids past 2^53 (a recorder's 64-bit ids, more than a double
// holds) are asked for and matched whole: the person seen gets a card.
TEST(AttendanceBoard, FaceIdsPastTwoToTheFiftyThirdGetTheirCards)
{
    const qint64 kBig = (qint64(1) << 53) + 3;
    BoardWorld w(1);
    ASSERT_TRUE(w.rec.ok);
    zt_devsim::LibraryFace big;
    big.id = kBig;
    big.group = 2;
    big.name = "Zed";
    big.image = facetest::picture(QColor(200, 90, 40)).toStdString();
    zt_devsim::add_library_face(w.rec.sim->face_api(), big);
    zt_devsim::set_snapped_faces(*w.rec.sim, {boardSighting("a1", 3001, 2, boardWall(kBoardDay, "08:10:00")),
                                              boardSighting("z1", kBig, 2, boardWall(kBoardDay, "08:20:00"))});
    ztAISceneAttendance board(nullptr);
    QSignalSpy done(&board, &ztAISceneAttendance::cycleFinished);
    board.resize(1400, 1000);
    board.show();
    ASSERT_TRUE(waitBoardCycle(done));
    QStringList names = boardCardNames(board);
    names.sort();
    EXPECT_EQ(names, (QStringList{"Ann", "Zed"}));
    bool asked = false;
    for (const QJsonObject& q : w.requests())
        if (q.value("msgType") == "AI_getAddedFacesById")
            for (const QJsonValue& id : q.value("data").toObject().value("FacesId").toArray())
                asked |= id.toVariant().toLongLong() == kBig;
    EXPECT_TRUE(asked) << "the id went out whole";
}

TEST(AttendanceBoard, OneCycleInOrderBuildsCardsAndCountsWhateverThePaging)
{
    struct Case {
        const char* what;
        int pageLimit;
        bool newestFirst;
    };
    const Case cases[] = {{"whole pages", 0, false}, {"short pages", 7, false}, {"newest first", 0, true},
                          {"short pages newest first", 3, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BoardWorld w(4);
        ASSERT_TRUE(w.rec.ok);
        std::vector<zt_devsim::SnappedFace> faces;
        // Ann on time (arrives 08:10, leaves 17:40), Bob late (09:00) and
        // leaving early (16:00), Cid seen once; a stranger; a person the
        // library does not hold; yesterday's face of Dee.
        faces.push_back(boardSighting("a1", 3001, 2, boardWall(kBoardDay, "08:10:00")));
        faces.push_back(boardSighting("a2", 3001, 2, boardWall(kBoardDay, "12:00:00")));
        faces.push_back(boardSighting("a3", 3001, 2, boardWall(kBoardDay, "17:39:00"), 60));
        faces.push_back(boardSighting("b1", 3002, 2, boardWall(kBoardDay, "09:00:00")));
        faces.push_back(boardSighting("b2", 3002, 2, boardWall(kBoardDay, "16:00:00")));
        faces.push_back(boardSighting("c1", 3003, 5, boardWall(kBoardDay, "08:20:00")));
        faces.push_back(boardSighting("s1", -1, 1, boardWall(kBoardDay, "10:00:00")));
        faces.push_back(boardSighting("x1", 3999, 2, boardWall(kBoardDay, "10:30:00")));
        faces.push_back(boardSighting("d0", 3004, 2, boardWall(kBoardDay.addDays(-1), "09:00:00")));
        for (int i = 0; i < 40; ++i) // many more of Ann over the day: paging
            faces.push_back(boardSighting(QString("an%1").arg(i).toLatin1().constData(), 3001, 2,
                                     boardWall(kBoardDay, "10:00:00") + 60 * i));
        zt_devsim::set_snapped_faces(*w.rec.sim, faces);
        zt_devsim::set_snapped_page_limit(*w.rec.sim, c.pageLimit);
        zt_devsim::set_snapped_newest_first(*w.rec.sim, c.newestFirst);

        ztAISceneAttendance board(nullptr);
        QSignalSpy done(&board, &ztAISceneAttendance::cycleFinished);
        board.resize(1400, 900);
        board.show();
        ASSERT_TRUE(waitBoardCycle(done));
        EXPECT_EQ(board.m_pLabCustomName->text(), QStringLiteral("Gate NVR"));
        EXPECT_EQ(board.m_pLabStatus->text(), LoadStringFromID(1840));

        // The cycle's order: the face ids group by group (the theme leaves
        // out "Stranger" and group 4), the search, its pages, the library.
        const QStringList types = w.requestTypes();
        QStringList order = types;
        order.removeDuplicates();
        EXPECT_EQ(order, (QStringList{"AI_getAddedFacesId", "AI_searchSnapedFaces", "AI_getSnapedFaces",
                                      "AI_getAddedFacesById"}));
        QList<int> groups;
        for (const QJsonObject& q : w.requests())
            if (q.value("msgType") == "AI_getAddedFacesId")
                groups.append(q.value("data").toObject().value("GrpId").toArray().at(0).toInt());
        EXPECT_EQ(groups, (QList<int>{2, 3, 5}));
        const QJsonObject search = [&] {
            for (const QJsonObject& q : w.requests())
                if (q.value("msgType") == "AI_searchSnapedFaces")
                    return q.value("data").toObject();
            return QJsonObject();
        }();
        EXPECT_EQ(search.value("StartTime").toString(), "2025-03-05 00:00:00");
        EXPECT_EQ(search.value("EndTime").toString(), "2025-03-05 23:59:59");
        EXPECT_EQ(search.value("AlarmGroup").toArray(), (QJsonArray{2, 3, 5}));
        EXPECT_EQ(search.value("Chn").toArray(), (QJsonArray{0, 1}));
        // Nothing lost: every one of today's matched snapshots came (3 + 2 + 1 + 1 + 40).
        int pages = 0;
        for (const QJsonObject& q : w.requests())
            pages += q.value("msgType") == "AI_getSnapedFaces";
        if (c.pageLimit == 0)
            EXPECT_EQ(pages, 1);
        else
            EXPECT_GE(pages, 47 / c.pageLimit);
        ASSERT_TRUE(board.m_mapAttendanceObj.contains(3001));
        EXPECT_EQ(board.m_mapAttendanceObj.value(3001)->dayRecords.size(), 43);
        EXPECT_FALSE(board.m_mapAttendanceObj.contains(3004)) << "yesterday's face is not of today";

        // Cards: latest boardSighting first; the person the library does not hold gets none.
        EXPECT_EQ(boardCardNames(board), (QStringList{"Ann", "Bob", "Cid"}));
        const QList<ztAISceneAttendanceWid*> cards = board.m_pWidFaceShow->cards();
        ASSERT_EQ(cards.size(), 3);
        EXPECT_TRUE(cards[0]->m_pLabOnDuty->text().endsWith("08:10:00"));
        EXPECT_TRUE(cards[0]->m_pLabOffDuty->text().endsWith("17:40:00")) << "the latest end";
        EXPECT_FALSE(cards[0]->onDutyMarked());
        EXPECT_FALSE(cards[0]->offDutyMarked());
        EXPECT_TRUE(cards[1]->onDutyMarked()) << "Bob came late";
        EXPECT_TRUE(cards[1]->offDutyMarked()) << "and left early";
        EXPECT_TRUE(cards[2]->m_pLabOffDuty->text().endsWith(LoadStringFromID(9603))) << "seen once";
        EXPECT_FALSE(cards[2]->offDutyMarked());
        EXPECT_FALSE(cards[0]->m_pWidPic->image().isNull()) << "the library picture";
        EXPECT_EQ(board.m_pLabPage_2->text(), "/1");

        // Groups: 2 holds Ann, Bob and Dee (all present but Dee), 3 nobody, 5 Cid.
        QStringList tiles;
        for (ztAIsceneAttendancedata* t : board.m_pWidGroup->groupTiles())
            tiles.append(t->m_name + " " + boardCounts(t));
        const QMap<qint64, QJsonObject> g = w.rec.device->m_FaceGroups;
        EXPECT_EQ(tiles, (QStringList{g.value(2).value("Name").toString() + " 3/2/1",
                                      g.value(3).value("Name").toString() + " 0/0/0",
                                      g.value(5).value("Name").toString() + " 1/1/0"}));
        // Everyone of the theme's groups, the library's unknown person not.
        EXPECT_EQ(boardCounts(board.m_pWidAllGroupdata), "4/3/1");
        EXPECT_TRUE(w.popups.shown().isEmpty());
    }
}

TEST(AttendanceBoard, AFailedStepKeepsWhatShowsAndTheNextCycleRuns)
{
    const char* steps[] = {"/API/AI/AddedFaces/GetId", "/API/AI/SnapedFaces/Search",
                           "/API/AI/SnapedFaces/GetByIndex", "/API/AI/AddedFaces/GetById"};
    for (const char* step : steps) {
        SCOPED_TRACE(step);
        BoardWorld w;
        zt_devsim::set_snapped_faces(*w.rec.sim, {boardSighting("a1", 3001, 2, boardWall(kBoardDay, "08:10:00"))});
        ztAISceneAttendance board(nullptr);
        QSignalSpy done(&board, &ztAISceneAttendance::cycleFinished);
        ASSERT_TRUE(waitBoardCycle(done));
        ASSERT_EQ(boardCardNames(board), QStringList{"Ann"});
        w.popups.clear();
        w.rec.sim->face_api().set_fault(step, zt_devsim::FaceFault::ResultError);
        QTest::mouseClick(board.m_pBtnRefresh, Qt::LeftButton);
        ASSERT_TRUE(waitBoardCycle(done, 2));
        EXPECT_TRUE(w.popups.showedText(1312));
        EXPECT_EQ(boardCardNames(board), QStringList{"Ann"}) << "what shows stays";
        EXPECT_FALSE(board.cycleBusy());
        // Mended, the next refresh runs through (and finds nobody now).
        w.rec.sim->face_api().set_fault(step, zt_devsim::FaceFault::None);
        zt_devsim::set_snapped_faces(*w.rec.sim, {});
        QTest::mouseClick(board.m_pBtnRefresh, Qt::LeftButton);
        ASSERT_TRUE(waitBoardCycle(done, 3));
        EXPECT_TRUE(boardCardNames(board).isEmpty());
        EXPECT_EQ(board.m_pLabPage_2->text(), "1");
    }
}

// The board waits for its own step only: another page's request on the
// same recorder that fails (the hub says so) leaves the cycle running, and
// the step's own answer then builds the cards.
TEST(AttendanceBoard, AnotherPagesFailureOnTheRecorderLeavesTheCycleRunning)
{
    BoardWorld w;
    zt_devsim::set_snapped_faces(*w.rec.sim, {boardSighting("a1", 3001, 2, boardWall(kBoardDay, "08:10:00"))});
    zt_devsim::AnswerFormSpec held;
    held.form = zt_devsim::AnswerForm::Held;
    held.hold_ms = 2500; // within the client's time-out
    held.times = 1;
    w.rec.sim->face_api().set_answer_form("/API/AI/SnapedFaces/Search", held);
    w.rec.sim->face_api().set_fault("/API/AI/ExtraFaces/Get", zt_devsim::FaceFault::ResultError);
    ztAISceneAttendance board(nullptr);
    QSignalSpy done(&board, &ztAISceneAttendance::cycleFinished);
    ASSERT_TRUE(clienttest::waitFor([&] { return w.count("AI_searchSnapedFaces") == 1; }, 20000));
    // The face editor's extra-picture fetch on the same recorder, refused.
    auto* hub = qobject_cast<FaceOperateObj*>(w.rec.device->m_pFaceObj);
    ASSERT_TRUE(hub);
    hub->sendFaceRequest(w.rec.device, QLatin1String(ZtFaceRequests::EditorExtraGet.path),
                         FaceApiMessage::make(QStringLiteral("AI_getExtraFaces"), QStringLiteral("FaceConfigImage_getExtraFaces_VMS"),
                                              QJsonObject{{"FaceId", 3001}, {"WithImage", 1}, {"WithFeature", 0}}),
                         ZtFaceRequests::EditorExtraGet.index);
    ASSERT_TRUE(clienttest::waitFor([&] { return w.popups.showedText(1312); }));
    EXPECT_TRUE(board.cycleBusy()) << "another page's failure is not the board's";
    EXPECT_EQ(done.count(), 0);
    ASSERT_TRUE(waitBoardCycle(done));
    EXPECT_EQ(boardCardNames(board), QStringList{"Ann"});
}

TEST(AttendanceBoard, ARefreshMidCycleWaitsAndNothingDoubles)
{
    BoardWorld w;
    zt_devsim::set_snapped_faces(*w.rec.sim, {boardSighting("a1", 3001, 2, boardWall(kBoardDay, "08:10:00")),
                                              boardSighting("b1", 3002, 2, boardWall(kBoardDay, "09:10:00"))});
    // The snapshot search is held a while, then answered with nothing.
    w.rec.sim->face_api().set_no_answer_ms(1500);
    w.rec.sim->face_api().set_fault("/API/AI/SnapedFaces/Search", zt_devsim::FaceFault::NoAnswer);
    ztAISceneAttendance board(nullptr);
    QSignalSpy done(&board, &ztAISceneAttendance::cycleFinished);
    ASSERT_TRUE(clienttest::waitFor([&] { return w.count("AI_searchSnapedFaces") == 1; }, 20000));
    EXPECT_TRUE(board.cycleBusy());
    const int idsBefore = w.count("AI_getAddedFacesId");
    w.rec.sim->face_api().set_fault("/API/AI/SnapedFaces/Search", zt_devsim::FaceFault::None);
    QTest::mouseClick(board.m_pBtnRefresh, Qt::LeftButton);
    QTest::mouseClick(board.m_pBtnRefresh, Qt::LeftButton);
    EXPECT_EQ(w.count("AI_getAddedFacesId"), idsBefore) << "nothing new while a request is out";
    ASSERT_TRUE(waitBoardCycle(done));
    EXPECT_EQ(w.count("AI_getAddedFacesId"), idsBefore * 2) << "one new cycle";
    EXPECT_EQ(boardCardNames(board), (QStringList{"Bob", "Ann"}));
    EXPECT_EQ(boardCounts(board.m_pWidAllGroupdata), "3/2/1") << "not doubled";
}

TEST(AttendanceBoard, ANewDayStartsANewCycleAtMidnight)
{
    BoardWorld w;
    zt_devsim::set_snapped_faces(*w.rec.sim, {boardSighting("a1", 3001, 2, boardWall(kBoardDay, "08:10:00")),
                                              boardSighting("n1", 3002, 2, boardWall(kBoardDay.addDays(1), "00:00:30"))});
    ztAISceneAttendance board(nullptr);
    QSignalSpy done(&board, &ztAISceneAttendance::cycleFinished);
    ASSERT_TRUE(waitBoardCycle(done));
    EXPECT_EQ(boardCardNames(board), QStringList{"Ann"});
    w.clock.at = QDateTime(kBoardDay.addDays(1), QTime(0, 0, 5));
    ASSERT_TRUE(waitBoardCycle(done, 2));
    EXPECT_EQ(boardCardNames(board), QStringList{"Bob"}) << "yesterday's arrivals are gone";
    EXPECT_EQ(board.m_pLabDate->text(), "2025-03-06");
    EXPECT_EQ(board.m_pLabWeek->text(), LoadStringFromID(1705));
}

TEST(AttendanceBoard, PushedFacesMoveCardsAndNewPersonsAreLookedUpTogether)
{
    BoardWorld w(5);
    zt_devsim::set_snapped_faces(*w.rec.sim, {boardSighting("a1", 3001, 2, boardWall(kBoardDay, "08:10:00")),
                                              boardSighting("b1", 3002, 2, boardWall(kBoardDay, "09:10:00"))});
    ztAISceneAttendance board(nullptr);
    QSignalSpy done(&board, &ztAISceneAttendance::cycleFinished);
    ASSERT_TRUE(waitBoardCycle(done));
    ASSERT_EQ(boardCardNames(board), (QStringList{"Bob", "Ann"}));
    auto push = [&](qint64 id, qint64 group, const char* at, DeviceIteminfo* from = nullptr) {
        boardPush(from ? from : w.rec.device, id, group, at);
    };
    // Ann seen again: her card goes to the front with her new time.
    push(3001, 2, "10:00:00");
    EXPECT_EQ(boardCardNames(board), (QStringList{"Ann", "Bob"}));
    EXPECT_TRUE(board.m_pWidFaceShow->cards().first()->m_pLabOffDuty->text().endsWith("10:00:00"));
    // Unmatched faces and faces of other devices change nothing.
    push(-1, 1, "10:01:00");
    zt_fake::DeviceSpec other;
    other.id = 72;
    other.name = "Other";
    other.face = true;
    DeviceIteminfo* second = w.devices.addDevice(other);
    push(3004, 2, "10:02:00", second);
    // Two new persons, one of them twice: looked up together once.
    const int lookups = w.count("AI_getAddedFacesById");
    push(3003, 5, "10:03:00");
    push(3005, 2, "10:04:00");
    push(3003, 5, "10:05:00");
    EXPECT_EQ(board.m_listNewFaceId, (QList<qint64>{3003, 3005}));
    ASSERT_TRUE(clienttest::waitFor([&] { return boardCardNames(board).size() == 4; }, 20000));
    EXPECT_EQ(w.count("AI_getAddedFacesById"), lookups + 1);
    QJsonArray asked;
    for (const QJsonObject& q : w.requests())
        if (q.value("data").toObject().value("MsgId") == "Attendance_NewGetAddedFacesById_VMS")
            asked = q.value("data").toObject().value("FacesId").toArray();
    EXPECT_EQ(asked, (QJsonArray{3003, 3005}));
    EXPECT_EQ(boardCardNames(board), (QStringList{"Cid", "Eve", "Ann", "Bob"}));
    EXPECT_FALSE(boardCardNames(board).contains("Dee"));
    // A group never boardCounts past its total, present never past all.
    EXPECT_EQ(boardCounts(board.m_pWidAllGroupdata), "5/4/1");
}

TEST(AttendanceBoard, FacesPushedWhileTheCardsAreMadeCountInTheCardsThatFollow)
{
    BoardWorld w(5);
    zt_devsim::set_snapped_faces(*w.rec.sim, {boardSighting("a1", 3001, 2, boardWall(kBoardDay, "08:10:00")),
                                              boardSighting("b1", 3002, 2, boardWall(kBoardDay, "09:10:00"))});
    ztAISceneAttendance board(nullptr);
    QSignalSpy done(&board, &ztAISceneAttendance::cycleFinished);
    ASSERT_TRUE(waitBoardCycle(done));
    ASSERT_EQ(boardCounts(board.m_pWidAllGroupdata), "5/2/3");
    auto push = [&](qint64 id, qint64 group, const char* at) { boardPush(w.rec.device, id, group, at); };
    // Right after the next cycle's last reply, before its cards are made:
    // Ann seen again and Dee seen for the first time today.
    bool pushed = false;
    auto* hub = qobject_cast<FaceOperateObj*>(w.rec.device->m_pFaceObj);
    ASSERT_NE(hub, nullptr);
    QObject::connect(hub, &FaceOperateObj::Attendance_Req, &board, [&](QJsonObject) {
        if (pushed || !board.cardsBuilding())
            return;
        pushed = true;
        push(3001, 2, "10:00:00");
        push(3004, 2, "10:02:00");
    });
    QTest::mouseClick(board.m_pBtnRefresh, Qt::LeftButton);
    ASSERT_TRUE(waitBoardCycle(done, 2));
    ASSERT_TRUE(pushed);
    EXPECT_EQ(boardCounts(board.m_pWidAllGroupdata), "5/3/2") << "Dee is present at once";
    EXPECT_EQ(boardCardNames(board), (QStringList{"Ann", "Bob"}));
    EXPECT_TRUE(board.m_pWidFaceShow->cards().first()->m_pLabOffDuty->text().endsWith("10:00:00"));
    // Dee's library record comes with the next lookup.
    ASSERT_TRUE(clienttest::waitFor([&] { return boardCardNames(board).size() == 3; }, 20000));
    EXPECT_EQ(boardCardNames(board), (QStringList{"Dee", "Ann", "Bob"}));
    EXPECT_EQ(boardCounts(board.m_pWidAllGroupdata), "5/3/2");
}

// The board at rest after the device's `searches`-th snapshot search: no
// step outstanding, no cards being made or placed.
bool waitBoardIdle(ztAISceneAttendance& b, const BoardWorld& w, int searches, int ms = 30000)
{
    return clienttest::waitFor([&] {
        return w.count("AI_searchSnapedFaces") >= searches && !b.cycleBusy() && !b.cardsBuilding() &&
               !b.cardsPlacing();
    }, ms);
}

// Faces pushed while a cycle runs (here right before its second group's
// face ids are asked, which the device answers slowly): a carded person
// moves at once, a new one is looked up on the deferred lookup's own pace
// and carded before the cycle ends, and both stay after it.
TEST(AttendanceBoard, FacesPushedDuringACycleGetTheirCardsWhileItRuns)
{
    BoardWorld w(5);
    zt_devsim::set_snapped_faces(*w.rec.sim, {boardSighting("a1", 3001, 2, boardWall(kBoardDay, "08:10:00")),
                                              boardSighting("b1", 3002, 2, boardWall(kBoardDay, "09:10:00"))});
    auto* hub = qobject_cast<FaceOperateObj*>(w.rec.device->m_pFaceObj);
    ASSERT_NE(hub, nullptr);
    // Connected before the board's own handler, so it runs first.
    bool armed = false, pushed = false;
    QObject::connect(hub, &FaceOperateObj::Attendance_Req, [&](QJsonObject reply) {
        const QString id = reply.value("data").toObject().value("MsgId").toString();
        if (!armed || pushed || !id.startsWith("Attendance_GetAddedFacesId"))
            return;
        pushed = true;
        boardPush(w.rec.device, 3003, 5, "10:03:00"); // Cid: not seen today, not on the device yet
        boardPush(w.rec.device, 3001, 2, "10:04:00"); // Ann again
    });
    ztAISceneAttendance board(nullptr);
    QSignalSpy done(&board, &ztAISceneAttendance::cycleFinished);
    ASSERT_TRUE(waitBoardIdle(board, w, 1));
    ASSERT_EQ(boardCardNames(board), (QStringList{"Bob", "Ann"}));
    w.rec.sim->face_api().set_no_answer_ms(1500);
    w.rec.sim->face_api().set_fault("/API/AI/AddedFaces/GetId", zt_devsim::FaceFault::Late);
    armed = true;
    QTest::mouseClick(board.m_pBtnRefresh, Qt::LeftButton);
    ASSERT_TRUE(clienttest::waitFor([&] { return pushed; }, 10000));
    EXPECT_EQ(boardCardNames(board), (QStringList{"Ann", "Bob"})) << "a carded person moves at once";
    ASSERT_TRUE(clienttest::waitFor([&] { return boardCardNames(board).contains("Cid"); }, 8000))
        << "a new person waited for the cycle";
    EXPECT_TRUE(board.cycleBusy()) << "carded only at the cycle's end";
    EXPECT_EQ(boardCardNames(board), (QStringList{"Ann", "Cid", "Bob"}));
    w.rec.sim->face_api().set_fault("/API/AI/AddedFaces/GetId", zt_devsim::FaceFault::None);
    ASSERT_TRUE(waitBoardIdle(board, w, 2));
    EXPECT_EQ(boardCardNames(board), (QStringList{"Ann", "Cid", "Bob"})) << "the cycle's end keeps them";
    EXPECT_TRUE(board.m_pWidFaceShow->cards().first()->m_pLabOffDuty->text().endsWith("10:04:00"));
    EXPECT_EQ(boardCounts(board.m_pWidAllGroupdata), "5/3/2");
}

// A face pushed just now is not in the device's search yet: the next cycle
// keeps it; once the device gives the same sighting back it is held once;
// the day's end takes it away.
TEST(AttendanceBoard, APushedSightingStaysUntilTheDeviceGivesItBackOrItsDayEnds)
{
    BoardWorld w(5);
    std::vector<zt_devsim::SnappedFace> faces{boardSighting("a1", 3001, 2, boardWall(kBoardDay, "08:10:00")),
                                              boardSighting("b1", 3002, 2, boardWall(kBoardDay, "09:10:00"))};
    zt_devsim::set_snapped_faces(*w.rec.sim, faces);
    ztAISceneAttendance board(nullptr);
    ASSERT_TRUE(waitBoardIdle(board, w, 1));
    boardPush(w.rec.device, 3004, 2, "10:02:00"); // Dee, new today
    boardPush(w.rec.device, 3001, 2, "11:00:00"); // Ann, carded
    ASSERT_TRUE(clienttest::waitFor([&] { return boardCardNames(board).contains("Dee"); }, 10000));
    ASSERT_EQ(boardCardNames(board), (QStringList{"Ann", "Dee", "Bob"}));

    struct Step {
        const char* what;
        std::function<void()> change;
        QStringList cards;
        int deeRecords, annRecords;
        const char* counts;
    };
    const Step steps[] = {
        {"the device's search has neither yet", [] {}, {"Ann", "Dee", "Bob"}, 1, 2, "5/3/2"},
        {"the device gives Dee's sighting back, and a later one",
         [&] {
             faces.push_back(boardSighting("d1", 3004, 2, boardWall(kBoardDay, "10:02:00") - 2));
             faces.push_back(boardSighting("d2", 3004, 2, boardWall(kBoardDay, "12:00:00")));
             zt_devsim::set_snapped_faces(*w.rec.sim, faces);
         },
         {"Dee", "Ann", "Bob"}, 2, 2, "5/3/2"},
    };
    int searches = 1;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.change();
        QTest::mouseClick(board.m_pBtnRefresh, Qt::LeftButton);
        ASSERT_TRUE(waitBoardIdle(board, w, ++searches));
        EXPECT_EQ(boardCardNames(board), s.cards);
        ASSERT_TRUE(board.m_mapAttendanceObj.contains(3004));
        EXPECT_EQ(board.sightingsOf(3004), s.deeRecords);
        EXPECT_EQ(board.sightingsOf(3001), s.annRecords);
        EXPECT_EQ(boardCounts(board.m_pWidAllGroupdata), QLatin1String(s.counts));
    }
    // Past midnight the new day's search has nobody; yesterday's pushes are gone.
    w.clock.at = QDateTime(kBoardDay.addDays(1), QTime(0, 0, 5));
    ASSERT_TRUE(waitBoardIdle(board, w, ++searches));
    EXPECT_TRUE(boardCardNames(board).isEmpty());
    EXPECT_TRUE(board.m_mapAttendanceObj.isEmpty());
}

// The card frames on the card area: those of the cards shown, then the others.
QList<ztAISceneAttendanceWid*> boardFramesInView(ztAISceneAttendance& b, bool inView)
{
    QList<ztAISceneAttendanceWid*> out;
    for (ztAISceneAttendanceWid* c :
         b.m_pWidFaceShow->findChildren<ztAISceneAttendanceWid*>(QString(), Qt::FindDirectChildrenOnly))
        if (c->isVisible() && !c->visibleRegion().isEmpty() == inView)
            out.append(c);
    return out;
}

TEST(AttendanceBoard, APageOfNewCardsComesIntoViewWholeAndLeftOverFramesStayOutOfIt)
{
    // While the next page is coming into view: a refresh shows it whole at
    // once; the device deleted takes every card out of view.
    for (const bool deleted : {false, true}) {
        SCOPED_TRACE(deleted ? "device deleted" : "refresh");
        BoardWorld w(7);
        std::vector<zt_devsim::SnappedFace> faces = boardSightings(5, 600); // Ann to Eve, Eve at the front
        zt_devsim::set_snapped_faces(*w.rec.sim, faces);
        ztAISceneAttendance board(nullptr);
        QSignalSpy done(&board, &ztAISceneAttendance::cycleFinished);
        board.resize(1400, 900);
        board.show();
        ASSERT_TRUE(waitBoardCycle(done));
        EXPECT_EQ(boardCardNames(board), (QStringList{"Eve", "Dee", "Cid", "Bob", "Ann"}));
        // Every card shown lies on the card area, each at a place of its own;
        // the frames kept for later cards are nowhere to be seen.
        std::set<std::pair<int, int>> places;
        for (ztAISceneAttendanceWid* c : board.m_pWidFaceShow->cards()) {
            EXPECT_TRUE(board.m_pWidFaceShow->rect().contains(c->geometry())) << c->m_pLabName->text().toStdString();
            places.insert({c->x(), c->y()});
        }
        EXPECT_EQ(places.size(), 5);
        EXPECT_EQ(boardFramesInView(board, true), board.m_pWidFaceShow->cards());

        // Two persons more (Fay and Gus the latest).
        faces.push_back(boardSighting("f1", 3006, 2, boardWall(kBoardDay, "11:00:00")));
        faces.push_back(boardSighting("g1", 3007, 2, boardWall(kBoardDay, "11:30:00")));
        zt_devsim::set_snapped_faces(*w.rec.sim, faces);
        const QStringList newPage{"Gus", "Fay", "Eve", "Dee", "Cid", "Bob"};
        QStringList shownMidway, shownAfter;
        int inViewAfter = -1;
        struct Midway : QObject {
            std::function<void()> act;
            bool eventFilter(QObject*, QEvent* e) override
            {
                if (e->type() == QEvent::LayoutRequest)
                    act();
                return false;
            }
        } midway;
        midway.act = [&] {
            if (!board.cardsPlacing() || inViewAfter >= 0)
                return;
            shownMidway = boardCardNames(board);
            if (deleted) {
                Model_ServiceLocator::getDevicesModel()->removeDevice(71);
                emit Model_ServiceLocator::getDevicesModel()->delDevForVMSOpReq(71);
            }
            else
                QTest::mouseClick(board.m_pBtnRefresh, Qt::LeftButton);
            shownAfter = boardCardNames(board);
            inViewAfter = boardFramesInView(board, true).size();
        };
        board.m_pWidFaceShow->cards().first()->installEventFilter(&midway);
        QTest::mouseClick(board.m_pBtnRefresh, Qt::LeftButton);
        ASSERT_TRUE(clienttest::waitFor([&] { return inViewAfter >= 0; }, 20000))
            << "the page came into view in one turn";
        EXPECT_NE(shownMidway, newPage) << "midway, part of the page is the last one";
        if (deleted) {
            EXPECT_TRUE(shownAfter.isEmpty());
            EXPECT_EQ(inViewAfter, 0);
            QTest::qWait(200);
            EXPECT_TRUE(boardFramesInView(board, true).isEmpty()) << "nothing comes back";
            continue;
        }
        EXPECT_EQ(shownAfter, newPage);
        EXPECT_EQ(inViewAfter, 6);
        ASSERT_TRUE(waitBoardCycle(done, 2));
        EXPECT_EQ(boardCardNames(board), newPage);
        EXPECT_EQ(board.m_pLabPage_2->text(), "/2");
        board.grab().save(clienttest::outputDir() + "/attendance_board_whole_page.png");

        // Nobody seen any more: no frame is left in view.
        zt_devsim::set_snapped_faces(*w.rec.sim, {});
        QTest::mouseClick(board.m_pBtnRefresh, Qt::LeftButton);
        ASSERT_TRUE(waitBoardCycle(done, 3));
        EXPECT_TRUE(board.m_pWidFaceShow->cards().isEmpty());
        EXPECT_TRUE(boardFramesInView(board, true).isEmpty());
        EXPECT_FALSE(boardFramesInView(board, false).isEmpty()) << "the frames are kept for later cards";
    }
}

TEST(AttendanceBoard, CardsAndTilesPageAsTheButtonsAndTheFieldSay)
{
    BoardWorld w(13);
    zt_devsim::set_snapped_faces(*w.rec.sim, boardSightings(13, 60));
    ztAISceneAttendance board(nullptr);
    QSignalSpy done(&board, &ztAISceneAttendance::cycleFinished);
    board.resize(1300, 640);
    board.show();
    ASSERT_TRUE(waitBoardCycle(done));
    ASSERT_EQ(board.m_nPicPageSize, 6);
    EXPECT_EQ(board.m_pLabPage_2->text(), "/3");
    auto shownCards = [&] { return int(board.m_pWidFaceShow->cards().size()); };
    auto type = [&](const char* text) {
        board.m_pEditPage_2->setText(QLatin1String(text));
        QTest::keyClick(board.m_pEditPage_2, Qt::Key_Return);
    };
    struct Step {
        const char* what;
        std::function<void()> act;
        const char* field;
        int cards;
    };
    const Step steps[] = {
        {"next", [&] { QTest::mouseClick(board.m_pBtnNext_2, Qt::LeftButton); }, "2", 6},
        {"next to the last", [&] { QTest::mouseClick(board.m_pBtnNext_2, Qt::LeftButton); }, "3", 1},
        {"next at the end", [&] { QTest::mouseClick(board.m_pBtnNext_2, Qt::LeftButton); }, "3", 1},
        {"previous", [&] { QTest::mouseClick(board.m_pBtnPrve_2, Qt::LeftButton); }, "2", 6},
        {"typed 1", [&] { type("1"); }, "1", 6},
        {"previous at the start", [&] { QTest::mouseClick(board.m_pBtnPrve_2, Qt::LeftButton); }, "1", 6},
        {"typed beyond", [&] { type("9"); }, "3", 1},
        {"typed zero", [&] { type("0"); }, "1", 6},
        {"typed no number", [&] { type("x"); }, "1", 6},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        EXPECT_EQ(board.m_pEditPage_2->text(), QLatin1String(s.field));
        EXPECT_EQ(shownCards(), s.cards);
    }
    // Three tiles at four a page: the buttons change nothing.
    EXPECT_EQ(board.m_pWidGroup->groupTiles().size(), 3);
    QTest::mouseClick(board.m_pBtnNext_3, Qt::LeftButton);
    EXPECT_EQ(board.m_nGroupPageIndex, 0);

    // A taller card area takes 12 cards and 9 tiles a page.
    board.resize(1300, 1060);
    ASSERT_TRUE(clienttest::waitFor([&] { return board.m_pWidFaceShow->height() >= 621; }, 5000));
    EXPECT_EQ(board.m_nPicPageSize, 12);
    EXPECT_EQ(board.m_nGroupPageSize, 9);
    EXPECT_EQ(board.m_pLabPage_2->text(), "/2");
    EXPECT_EQ(shownCards(), 12);
    board.grab().save(clienttest::outputDir() + "/attendance_board_tall.png");
}

// Every person seen has a card on exactly one page, at either page size,
// after a resize, after pushed faces reorder the cards and after a new cycle.
TEST(AttendanceBoard, EveryCardStandsOnOnePageAndNoneIsMissing)
{
    int persons = 20;
    // One more in the library, first seen by a push.
    BoardWorld w(persons + 1);
    // Some persons seen twice (an off-duty time), several at the same minute.
    std::vector<zt_devsim::SnappedFace> faces;
    for (int i = 0; i < persons; ++i) {
        faces.push_back(boardSighting(QString("in%1").arg(i).toLatin1().constData(), 3001 + i, i == 2 ? 5 : 2,
                                      boardWall(kBoardDay, "08:00:00") + 60 * (i % 7)));
        if (i % 3 == 0)
            faces.push_back(boardSighting(QString("out%1").arg(i).toLatin1().constData(), 3001 + i, i == 2 ? 5 : 2,
                                          boardWall(kBoardDay, "17:00:00") + 60 * (i % 4)));
    }
    zt_devsim::set_snapped_faces(*w.rec.sim, faces);
    ztAISceneAttendance board(nullptr);
    QSignalSpy done(&board, &ztAISceneAttendance::cycleFinished);
    board.resize(1300, 1060);
    board.show();
    ASSERT_TRUE(waitBoardCycle(done));
    ASSERT_TRUE(clienttest::waitFor([&] { return board.m_pWidFaceShow->height() >= 621; }, 5000));

    // Pages 1.. by the next button, from the first; each page's card ids.
    auto walk = [&](const char* what) {
        SCOPED_TRACE(what);
        QTest::mouseClick(board.m_pBtnPrve_2, Qt::LeftButton);
        board.m_pEditPage_2->setText("1");
        QTest::keyClick(board.m_pEditPage_2, Qt::Key_Return);
        const int pages = board.m_pLabPage_2->text().mid(1).toInt();
        const int size = board.m_nPicPageSize;
        EXPECT_EQ(pages, (persons + size - 1) / size);
        QMap<qint64, QString> where;
        for (int p = 1; p <= pages; ++p) {
            if (p > 1)
                QTest::mouseClick(board.m_pBtnNext_2, Qt::LeftButton);
            EXPECT_EQ(board.m_pEditPage_2->text(), QString::number(p));
            const QList<ztAISceneAttendanceWid*> cards = board.m_pWidFaceShow->cards();
            EXPECT_EQ(cards.size(), std::min(size, persons - (p - 1) * size)) << "page " << p;
            // What a person sees: no frame in view but the page's cards.
            QList<ztAISceneAttendanceWid*> inView = boardFramesInView(board, true), shown = cards;
            std::sort(inView.begin(), inView.end());
            std::sort(shown.begin(), shown.end());
            EXPECT_EQ(inView, shown) << "page " << p;
            for (ztAISceneAttendanceWid* c : cards) {
                EXPECT_TRUE(c->isVisible() && c->geometry().intersects(board.m_pWidFaceShow->rect()))
                    << c->m_pLabName->text().toStdString() << " off the view";
                const QString here = QString("page %1").arg(p);
                EXPECT_FALSE(where.contains(c->faceId()))
                    << c->faceId() << " on " << where.value(c->faceId()).toStdString() << " and " << p;
                where.insert(c->faceId(), here);
            }
        }
        EXPECT_EQ(where.size(), persons) << "a person without a card";
    };
    walk("twelve a page");
    board.resize(1300, 640);
    ASSERT_TRUE(clienttest::waitFor([&] { return board.m_nPicPageSize == 6; }, 5000));
    walk("six a page");
    // Pushed faces move cards while a later page is shown.
    QTest::mouseClick(board.m_pBtnNext_2, Qt::LeftButton);
    boardPush(w.rec.device, 3003, 5, "18:10:00");
    boardPush(w.rec.device, 3010, 2, "18:20:00");
    walk("after pushes");
    board.resize(1300, 1060);
    ASSERT_TRUE(clienttest::waitFor([&] { return board.m_nPicPageSize == 12; }, 5000));
    QTest::mouseClick(board.m_pBtnNext_2, Qt::LeftButton);
    const int cycles = done.count();
    QTest::mouseClick(board.m_pBtnRefresh, Qt::LeftButton);
    ASSERT_TRUE(waitBoardCycle(done, cycles + 1));
    walk("after a new cycle");
    // A new person pushed while page 2 is shown.
    QTest::mouseClick(board.m_pBtnNext_2, Qt::LeftButton);
    boardPush(w.rec.device, 3021, 2, "18:40:00");
    persons += 1;
    ASSERT_TRUE(clienttest::waitFor([&] {
        int n = 0;
        for (AttendancePicInfo* c : board.m_listPicInfo)
            n += c->faceId == 3021;
        return n == 1 && !board.cardsBuilding() && !board.cardsPlacing();
    }, 20000));
    walk("after a new person");
}

// The clock's first readings (it is empty until its first tick) and later
// ones lay nothing out again: before, the page's halves took new widths at
// the first tick, resizing the video tiles (native windows) in the middle
// of the first cycle.
TEST(AttendanceBoard, TheClockTicksWithoutLayingThePageOutAgain)
{
    BoardWorld w;
    ztAISceneAttendance board(nullptr);
    board.resize(1400, 900);
    board.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&board));
    struct Resizes : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            count += e->type() == QEvent::Resize;
            return false;
        }
    } resizes;
    QApplication::processEvents();
    ASSERT_TRUE(board.m_pLabTime->text().isEmpty()) << "read before the first tick";
    const QRect video = board.m_pWidPreview->geometry();
    board.m_pWidPreview->installEventFilter(&resizes);
    for (const char* at : {"08:11:11", "20:00:00"}) {
        w.clock.at = QDateTime(kBoardDay, QTime::fromString(QLatin1String(at), "hh:mm:ss"));
        ASSERT_TRUE(clienttest::waitFor([&] { return board.m_pLabTime->text() == QLatin1String(at); }, 5000));
        QApplication::processEvents();
        EXPECT_EQ(board.m_pWidPreview->geometry(), video) << at;
    }
    EXPECT_EQ(resizes.count, 0);
}

// A group name longer than its place on the tile ends in "…", never cut
// off mid-letter; one that fits shows whole.
TEST(AttendanceBoardTiles, ALongGroupNameEndsInAnEllipsisNotMidLetter)
{
    modeltest::Registry r;
    for (const char* name : {"Staff", "Visitors", "Barred visitors of the night shift"}) {
        SCOPED_TRACE(name);
        ztAIsceneAttendancedata tile(nullptr, QString::fromLatin1(name));
        tile.setCurData(1234, 1000, 234, 3);
        tile.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&tile));
        QLabel* label = tile.m_pLabName;
        const QString shown = label->text();
        EXPECT_LE(label->fontMetrics().horizontalAdvance(shown), label->contentsRect().width()) << shown.toStdString();
        EXPECT_TRUE(shown == QLatin1String(name) || shown.endsWith(QChar(0x2026))) << shown.toStdString();
        EXPECT_EQ(tile.m_name, QLatin1String(name)) << "the tooltip's whole name";
        EXPECT_EQ(tile.width(), 280);
        tile.grab().save(QStringLiteral("%1/board-tile-%2.png").arg(clienttest::outputDir()).arg(qHash(QLatin1String(name))));
    }
    // With the counts of a usual group the demo's group names show whole.
    for (const char* name : {"Visitors", "Allow list", "Block list"}) {
        ztAIsceneAttendancedata tile(nullptr, QString::fromLatin1(name));
        tile.setCurData(12, 10, 2, 4);
        tile.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&tile));
        EXPECT_EQ(tile.m_pLabName->text(), QLatin1String(name));
    }
}

TEST(AttendanceBoardTiles, ColoursTooltipsAndMarksAtTheRules)
{
    modeltest::Registry r;
    struct Tile {
        int index;
        const char* style;
    };
    for (const Tile& t : {Tile{0, "rgb(0, 51, 102)"}, Tile{15, "rgb(153, 102, 153)"}, Tile{16, "rgb(153, 102, 153)"},
                          Tile{40, "rgb(153, 102, 153)"}}) {
        ztAIsceneAttendancedata tile(nullptr, "Staff");
        tile.setCurData(5, 2, 3, t.index);
        EXPECT_EQ(tile.m_pLabName->styleSheet(), QStringLiteral("background-color: %1").arg(t.style));
        EXPECT_EQ(boardCounts(&tile), "5/2/3");
        EXPECT_EQ(tile.width(), 280);
    }
    ztAIsceneAttendancedata all(nullptr, QString());
    all.setCurData(1, 1, 0, -1);
    EXPECT_EQ(all.width(), 219);
    EXPECT_FALSE(all.m_pLabName->styleSheet().contains("background"));

    struct Mark {
        const char* on;
        const char* off;
        bool late, early;
    };
    const Mark marks[] = {{"08:30:00", "18:00:00", false, false},
                          {"08:30:01", "18:00:00", true, false},
                          {"08:00:00", "17:59:59", false, true},
                          {"08:00:00", "08:00:00", false, false}};
    // Before off-duty (14:56) nobody has left early yet: the off-duty time is the latest so far.
    BoardClock clock;
    for (const QTime& now : {QTime(20, 0), QTime(14, 56)})
    for (const Mark& m : marks) {
        clock.at = QDateTime(kBoardDay, now);
        SCOPED_TRACE(std::string(m.on) + " " + m.off + " at " + now.toString().toStdString());
        AttendancePicInfo info;
        info.name = "Ann";
        info.groupName = "Staff";
        info.onDutyTime = QTime::fromString(m.on, "hh:mm:ss");
        info.offDutyTime = QTime::fromString(m.off, "hh:mm:ss");
        info.picture = QByteArray::fromBase64(facetest::picture(Qt::red).toLatin1());
        ztAISceneWidgetShow show(nullptr);
        show.AddImagePic({&info});
        ASSERT_EQ(show.cards().size(), 1);
        EXPECT_FALSE(show.cards().first()->onDutyMarked()) << "no rules yet";
        show.curdutyTimeChange(QTime(8, 30), QTime(18, 0));
        EXPECT_EQ(show.cards().first()->onDutyMarked(), m.late);
        EXPECT_EQ(show.cards().first()->offDutyMarked(), m.early && now >= QTime(18, 0));
        EXPECT_EQ(show.cards().first()->m_pWidPic->decodes(), 1);
        show.cards().first()->grab();
        show.cards().first()->grab();
        EXPECT_EQ(show.cards().first()->m_pWidPic->decodes(), 1) << "decoded once, not per paint";
    }
    // A picture that is no picture leaves the empty frame.
    AttendancePicInfo bad;
    bad.picture = QByteArray("\xff\xd8 not a picture");
    ztAISceneWidgetShow show(nullptr);
    show.AddImagePic({&bad});
    EXPECT_TRUE(show.cards().first()->m_pWidPic->image().isNull());
    show.AddGroupData({});
    EXPECT_EQ(show.cards().size(), 1) << "tiles and cards apart";
    show.clearRayout();
    EXPECT_TRUE(show.cards().isEmpty());
}

TEST(AttendanceBoard, WithoutADeviceTheClockRunsAndButtonsSaySo)
{
    BoardClock clock;
    modeltest::Registry r;
    zt_fake::PopupSpy popups;
    ztAISceneAttendance board(nullptr);
    EXPECT_EQ(board.m_pLabCustomName->text(), LoadStringFromID(1846));
    EXPECT_TRUE(board.m_pLabStatus->text().isEmpty());
    ASSERT_TRUE(clienttest::waitFor([&] { return !board.m_pLabTime->text().isEmpty(); }, 5000));
    EXPECT_EQ(board.m_pLabTime->text(), "20:00:00");
    EXPECT_EQ(board.m_pLabWeek->text(), LoadStringFromID(1704));
    for (QPushButton* b : {board.m_pBtnRefresh, board.m_pBtnSearch, board.m_pBtnSetup}) {
        popups.clear();
        QTest::mouseClick(b, Qt::LeftButton);
        EXPECT_TRUE(popups.showedText(1846)) << b->objectName().toStdString();
    }
}

TEST(AttendanceBoard, ThePickedChannelsAreStoredAndAReopenRestoresThem)
{
    BoardWorld w;
    {
        ztAISceneAttendance board(nullptr);
        QSignalSpy done(&board, &ztAISceneAttendance::cycleFinished);
        ASSERT_TRUE(waitBoardCycle(done));
        ASSERT_EQ(board.m_listChannel.size(), 2);
        // Untick the first channel and confirm.
        QTimer::singleShot(0, [] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* picker = top->findChild<ztAlarmOutWidget*>()) {
                    picker->m_boxes.first()->setChecked(false);
                    QTest::mouseClick(picker->m_pOk, Qt::LeftButton);
                }
        });
        QTest::mouseClick(board.m_pBtnSelectChn, Qt::LeftButton);
        ASSERT_EQ(board.m_listChannel.size(), 1);
        EXPECT_EQ(board.m_listChannel.first()->m_chNo, 1);
    }
    std::unique_ptr<attendanceScene> stored(Model_ServiceLocator::getAttentanceSceneData()->getAttendanceScene(71));
    EXPECT_EQ(stored->ThemeName, "Gate NVR");
    EXPECT_EQ(stored->ChannelIDList, "1");
    EXPECT_EQ(stored->GroupIDList, "2-3-5");
    ztAISceneAttendance reopened(nullptr);
    ASSERT_EQ(reopened.m_listChannel.size(), 1);
    EXPECT_EQ(reopened.m_listChannel.first()->m_chNo, 1);
}

TEST(AttendanceBoard, AStoredThemeWithoutGroupsCoversEveryGroupAndASilentRequestEndsTheCycle)
{
    BoardWorld w;
    attendanceScene theme;
    theme.DeviceID = 71;
    theme.ThemeName = QStringLiteral("Gate NVR");
    theme.ChannelIDList = QStringLiteral("1");
    Model_ServiceLocator::getAttentanceSceneData()->addAttendanceScene(&theme);
    {
        ztAISceneAttendance board(nullptr);
        QSignalSpy done(&board, &ztAISceneAttendance::cycleFinished);
        ASSERT_TRUE(waitBoardCycle(done));
        QList<int> groups;
        for (const QJsonObject& q : w.requests())
            if (q.value("msgType") == "AI_getAddedFacesId")
                groups.append(q.value("data").toObject().value("GrpId").toArray().at(0).toInt());
        EXPECT_EQ(groups, (QList<int>{1, 2, 3, 4, 5})) << "Stranger and group 4 too";
        EXPECT_EQ(board.m_pWidGroup->groupTiles().size(), 4) << "a page of four of the five";
        ASSERT_EQ(board.m_listChannel.size(), 1);
        EXPECT_EQ(board.m_listChannel.first()->m_chNo, 1);
    }
    // A device reached over its SDK session that never answers: the step's
    // watchdog ends the cycle and a refresh runs again.
    w.rec.device->m_IsHttps = 2;
    ztAISceneAttendance board(nullptr);
    QSignalSpy done(&board, &ztAISceneAttendance::cycleFinished);
    EXPECT_TRUE(board.cycleBusy());
    ASSERT_TRUE(waitBoardCycle(done));
    EXPECT_FALSE(board.cycleBusy());
    QTest::mouseClick(board.m_pBtnRefresh, Qt::LeftButton);
    EXPECT_TRUE(board.cycleBusy());
    ASSERT_TRUE(waitBoardCycle(done, 2));
    w.rec.device->m_IsHttps = 0;
}

// Over the face session (no time-out of its own) a page of snapshots is
// answered only after the step's watchdog gave it up; by then a refresh
// waits for the same step of a new cycle. The late page is the old day's
// and must not stand in for the new one.
TEST(AttendanceBoard, ALateReplyOfAStepGivenUpOnCountsForNothingInTheNextCycle)
{
    namespace rb = recording_backend;
    BoardClock clock;
    facetest::SessionDevice s;
    ASSERT_TRUE(s.ok);
    s.d->m_FaceGroups = zt_fake::standardFaceGroups();
    zt_devsim::DeviceConfig cfg;
    cfg.face_api = true;
    cfg.channels = 4;
    auto sim = std::make_unique<zt_devsim::Device>(cfg);
    const std::pair<int64_t, const char*> persons[] = {{3001, "Ann"}, {3002, "Bob"}};
    for (const auto& p : persons) {
        zt_devsim::LibraryFace f;
        f.id = p.first;
        f.group = 2;
        f.name = p.second;
        f.image = facetest::picture(Qt::green).toStdString();
        zt_devsim::add_library_face(sim->face_api(), f);
    }
    zt_devsim::set_snapped_faces(*sim, {boardSighting("a1", 3001, 2, boardWall(kBoardDay, "08:10:00"))});
    // The session's link: every request answered at once, but the first
    // snapshot page's answer held until the next page is asked for.
    rb::reset();
    int pages = 0;
    std::string held;
    QStringList pageIds;
    facetest::SessionLink link(s.d, sim->face_api(), [&](const std::string& request, const std::string& answer) {
        const QJsonObject q = QJsonDocument::fromJson(QByteArray::fromStdString(request)).object();
        if (q.value("msgType") != "AI_getSnapedFaces")
            return std::vector<std::string>{answer};
        pageIds << q.value("data").toObject().value("MsgId").toString();
        if (++pages == 1) {
            held = answer;
            return std::vector<std::string>{};
        }
        return std::vector<std::string>{held, answer}; // the late one first
    });
    ztAISceneAttendance board(nullptr);
    QSignalSpy done(&board, &ztAISceneAttendance::cycleFinished);
    ASSERT_TRUE(waitBoardCycle(done)) << "the watchdog gives the held page up";
    EXPECT_TRUE(boardCardNames(board).isEmpty());
    // The day moves on: Bob now, Ann no more.
    zt_devsim::set_snapped_faces(*sim, {boardSighting("b1", 3002, 2, boardWall(kBoardDay, "09:10:00"))});
    QTest::mouseClick(board.m_pBtnRefresh, Qt::LeftButton);
    ASSERT_TRUE(waitBoardCycle(done, 2));
    ASSERT_EQ(pages, 2);
    EXPECT_NE(pageIds[0].toStdString(), pageIds[1].toStdString()) << "each request is told apart";
    for (const QString& id : pageIds)
        EXPECT_TRUE(id.startsWith("Attendance_GetSnapedFaces_") && id.endsWith("_VMS")) << id.toStdString();
    EXPECT_EQ(boardCardNames(board), QStringList{"Bob"}) << "the late page of Ann is not the new cycle's";
    EXPECT_EQ(board.m_mapAttendanceObj.keys(), QList<qint64>{3002});
}

// The demo's designed day (what scripts/start gives Recorder 1): each of
// its persons shows the code it is made for, in the evening and at noon.
TEST(AttendanceBoard, TheDemosDesignedDayShowsEveryCode)
{
    struct Case {
        const char* at;
        QStringList cards;  // latest first
        QStringList marks;  // per card: on-duty and off-duty red ("-" none)
    };
    const Case cases[] = {
        {"20:00:00",
         {"Ada Early", "Cleo Late", "Ben Punctual", "Dan Leaves Early", "Eve Late And Early", "Finn Seen Once"},
         {"--", "L-", "--", "-E", "LE", "--"}},
        // At noon nobody has left yet: only the arrivals tell.
        {"12:00:00",
         {"Eve Late And Early", "Cleo Late", "Ben Punctual", "Dan Leaves Early", "Finn Seen Once", "Ada Early"},
         {"L-", "L-", "--", "--", "--", "--"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        BoardWorld w(0);
        ASSERT_TRUE(w.rec.ok);
        w.clock.at = QDateTime(kBoardDay, QTime::fromString(QLatin1String(c.at), QStringLiteral("hh:mm:ss")));
        // The pictures come from the test cache (made once by colour and size).
        zt_devsim::set_snapped_faces(*w.rec.sim, zt_devsim::board_day_sightings(w.rec.sim->face_api(), 2,
                                                                                boardWall(kBoardDay, c.at), std::string()));
        ztAISceneAttendance board(nullptr);
        QSignalSpy done(&board, &ztAISceneAttendance::cycleFinished);
        board.resize(1400, 1000);
        board.show();
        ASSERT_TRUE(waitBoardCycle(done));
        QStringList names, marks;
        for (ztAISceneAttendanceWid* card : board.m_pWidFaceShow->cards()) {
            names << card->m_pLabName->text();
            marks << QString(card->onDutyMarked() ? "L" : "-") + (card->offDutyMarked() ? "E" : "-");
        }
        EXPECT_EQ(names, c.cards);
        EXPECT_EQ(marks, c.marks);
    }
}

// The operator's page stays while faces come: a pushed face moving a card,
// a new person carded and a new cycle leave the board on page 3; a page that
// no longer exists becomes the last.
TEST(AttendanceBoard, ThePageChosenStaysThroughPushesAndCycles)
{
    const int persons = 20;
    BoardWorld w(persons + 1);
    zt_devsim::set_snapped_faces(*w.rec.sim, boardSightings(persons, 60));
    ztAISceneAttendance board(nullptr);
    QSignalSpy done(&board, &ztAISceneAttendance::cycleFinished);
    board.resize(1300, 640);
    board.show();
    ASSERT_TRUE(waitBoardIdle(board, w, 1));
    ASSERT_EQ(board.m_nPicPageSize, 6);
    QTest::mouseClick(board.m_pBtnNext_2, Qt::LeftButton);
    QTest::mouseClick(board.m_pBtnNext_2, Qt::LeftButton);
    ASSERT_EQ(board.m_pEditPage_2->text(), "3");
    auto shownIds = [&] {
        QList<qint64> ids;
        for (ztAISceneAttendanceWid* c : board.m_pWidFaceShow->cards())
            ids.append(c->faceId());
        return ids;
    };
    auto pageIds = [&](int page) {
        QList<qint64> ids;
        for (AttendancePicInfo* c : board.m_listPicInfo.mid((page - 1) * 6, 6))
            ids.append(c->faceId);
        return ids;
    };
    EXPECT_EQ(shownIds(), pageIds(3));
    // The last person of the day seen again: every card after her moves up one.
    const qint64 last = board.m_listPicInfo.last()->faceId;
    boardPush(w.rec.device, 3001, 2, "18:00:00");
    EXPECT_EQ(board.m_pEditPage_2->text(), "3");
    EXPECT_EQ(board.m_pLabPage_2->text(), "/4");
    EXPECT_EQ(board.m_listPicInfo.first()->faceId, 3001);
    EXPECT_EQ(shownIds(), pageIds(3)) << "page 3 of the new order";
    EXPECT_EQ(last, 3001);
    EXPECT_EQ(board.m_listPicInfo.last()->faceId, 3002);
    // A person new today gets a card; the page stays.
    boardPush(w.rec.device, 3001 + persons, 2, "18:10:00");
    ASSERT_TRUE(clienttest::waitFor([&] { return board.m_listPicInfo.size() == persons + 1 && !board.cardsPlacing(); },
                                    20000));
    EXPECT_EQ(board.m_pEditPage_2->text(), "3");
    EXPECT_EQ(shownIds(), pageIds(3));
    // A new cycle keeps the page.
    QTest::mouseClick(board.m_pBtnRefresh, Qt::LeftButton);
    ASSERT_TRUE(waitBoardIdle(board, w, 2));
    EXPECT_EQ(board.m_pEditPage_2->text(), "3");
    EXPECT_EQ(shownIds(), pageIds(3));
    // Fewer persons on the device's next day: the last page there is.
    w.clock.at = QDateTime(kBoardDay.addDays(1), QTime(20, 0));
    std::vector<zt_devsim::SnappedFace> next;
    for (int i = 0; i < 8; ++i)
        next.push_back(boardSighting(QString("n%1").arg(i).toLatin1().constData(), 3001 + i, i == 2 ? 5 : 2,
                                     boardWall(kBoardDay.addDays(1), "08:00:00") + 60 * i));
    zt_devsim::set_snapped_faces(*w.rec.sim, next);
    ASSERT_TRUE(clienttest::waitFor([&] {
        return board.m_listPicInfo.size() == 8 && !board.cycleBusy() && !board.cardsBuilding() && !board.cardsPlacing();
    }, 30000));
    EXPECT_EQ(board.m_pEditPage_2->text(), "2");
    EXPECT_EQ(board.m_pLabPage_2->text(), "/2");
    EXPECT_EQ(shownIds(), pageIds(2));
}

// A recorder pushing 20 000 matched snapshots of one person at once, again
// and again (someone standing in front of a camera): the board takes a
// bounded part of each push, holds a bounded number of sightings, counts and
// says what it left out, and the card shows the latest time it read.
TEST(AttendanceBoard, PushesOfTwentyThousandFacesAreTakenInBoundedParts)
{
    BoardWorld w(3);
    zt_devsim::set_snapped_faces(*w.rec.sim, boardSightings(3, 600));
    ztAISceneAttendance board(nullptr);
    board.resize(1300, 640);
    board.show();
    ASSERT_TRUE(waitBoardIdle(board, w, 1));
    const int cycleSightings = board.sightingsOf(3002);
    QJsonObject face = facetest::faceRecord(0, 3002, 2, boardWall(kBoardDay, "12:00:00"));
    for (const char* heavy : {"Image1", "Image2", "Image3", "Feature"})
        face.remove(heavy);
    const int n = 20000;
    auto push = [&](const char* from) {
        QJsonArray faces;
        for (int i = 0; i < n; ++i) {
            QJsonObject f = face; // each from the same small record
            f.insert("StartTime", double(boardWall(kBoardDay, from) + i));
            f.insert("EndTime", double(boardWall(kBoardDay, from) + i + 1));
            f.insert("SnapId", QString("storm-%1-%2").arg(from).arg(i));
            faces.append(f);
        }
        const QByteArray body = QJsonDocument(QJsonObject{{"FaceInfo", faces}}).toJson(QJsonDocument::Compact);
        Model_ServiceLocator::getFaceOperateObj()->ParseFaceAlarmData(body.constData(),
                                                                      QStringLiteral("{\"report type\": 1}"),
                                                                      w.rec.device);
    };
    push("12:00:00");
    EXPECT_LE(board.queuedPushes(), 2000) << "what waits is bounded";
    EXPECT_EQ(board.droppedPushesTotal(), n - 2000);
    ASSERT_TRUE(clienttest::waitFor([&] { return board.queuedPushes() == 0; }, 20000));
    // Beside the hub's own message for the live list.
    EXPECT_TRUE(std::any_of(w.popups.shown().cbegin(), w.popups.shown().cend(), [&](const zt_fake::PopupSpy::Shown& m) {
        return m.text == LoadStringFromID(10525).arg(n - 2000);
    }));
    EXPECT_LE(board.sightingsOf(3002), cycleSightings + 2) << "the day's first and last, not every sighting";
    // The card shows the latest face read: the 2000th of the push.
    const QString latest = QDateTime::fromSecsSinceEpoch(boardWall(kBoardDay, "12:00:00") + 2000, Qt::UTC)
                               .time()
                               .toString("hh:mm:ss");
    ASSERT_FALSE(board.m_pWidFaceShow->cards().isEmpty());
    EXPECT_EQ(board.m_pWidFaceShow->cards().first()->faceId(), 3002);
    EXPECT_TRUE(board.m_pWidFaceShow->cards().first()->m_pLabOffDuty->text().endsWith(latest))
        << board.m_pWidFaceShow->cards().first()->m_pLabOffDuty->text().toStdString();
    // The next pushes the same: nothing grows with what came before.
    push("13:00:00");
    push("14:00:00");
    EXPECT_LE(board.queuedPushes(), 2000);
    EXPECT_GE(board.droppedPushesTotal(), 3 * (n - 2000)) << "each push takes at most what waits";
    ASSERT_TRUE(clienttest::waitFor([&] { return board.queuedPushes() == 0; }, 20000));
    EXPECT_LE(board.sightingsOf(3002), cycleSightings + 2);
    EXPECT_EQ(board.m_listPicInfo.size(), 3);
}

// A storm's drop is said on the board's page while it happens: at the first
// push left out in part, then at most once a minute (scaled) with what was
// left out meanwhile; not while another page is shown, but when the board
// is shown again; a push that fits says nothing.
TEST(AttendanceBoard, AStormsDropIsSaidWhileItLastsAndAtMostOnceAMinute)
{
    BoardWorld w(3);
    zt_devsim::set_snapped_faces(*w.rec.sim, boardSightings(3, 600));
    ztAISceneAttendance board(nullptr);
    board.resize(1300, 640);
    board.show();
    ASSERT_TRUE(waitBoardIdle(board, w, 1));
    QJsonObject face = facetest::faceRecord(0, 3002, 2, boardWall(kBoardDay, "12:00:00"));
    for (const char* heavy : {"Image1", "Image2", "Image3", "Feature"})
        face.remove(heavy);
    int pushNo = 0;
    auto push = [&](int n) {
        QJsonArray faces;
        for (int i = 0; i < n; ++i) {
            QJsonObject f = face;
            f.insert("StartTime", double(boardWall(kBoardDay, "12:00:00") + pushNo * 100000 + i));
            f.insert("EndTime", double(boardWall(kBoardDay, "12:00:00") + pushNo * 100000 + i + 1));
            f.insert("SnapId", QString("storm-%1-%2").arg(pushNo).arg(i));
            faces.append(f);
        }
        ++pushNo;
        const QByteArray body = QJsonDocument(QJsonObject{{"FaceInfo", faces}}).toJson(QJsonDocument::Compact);
        Model_ServiceLocator::getFaceOperateObj()->ParseFaceAlarmData(body.constData(),
                                                                      QStringLiteral("{\"report type\": 1}"),
                                                                      w.rec.device);
    };
    // The board's messages, beside the hub's own for the live list.
    const QString boardText = LoadStringFromID(10525);
    auto isBoards = [&](const QString& text) {
        return text.endsWith(boardText.section(QLatin1String("%1"), 1));
    };
    auto boardSaid = [&] {
        int n = 0;
        for (const zt_fake::PopupSpy::Shown& m : w.popups.shown())
            n += isBoards(m.text) ? 1 : 0;
        return n;
    };
    auto lastBoards = [&] {
        QString last;
        for (const zt_fake::PopupSpy::Shown& m : w.popups.shown())
            if (isBoards(m.text))
                last = m.text;
        return last;
    };
    const int minuteMs = int(ZtTimeScale::ms(60000));
    struct Step {
        const char* what;
        int records;   // pushed now (0: none)
        bool shown;    // the board's page shown
        int waitMs;    // then waited
        int said;      // the board's messages said so far
        QString last;  // the last of them, when one is new
    };
    const Step steps[] = {
        {"a storm's first push: said at once, the queue still full", 20000, true, 0, 1,
         LoadStringFromID(10525).arg(18000)},
        {"its next push within the minute: not said again", 20000, true, 0, 1, QString()},
        {"the minute over: what was left out meanwhile, once", 0, true, minuteMs + 2000, 2,
         LoadStringFromID(10525).arg(18000)},
        {"another page shown: left out, not said", 20000, false, minuteMs + 2000, 2, QString()},
        {"the board shown again: said there", 0, true, 500, 3, LoadStringFromID(10525).arg(18000)},
        {"a push that fits: nothing", 10, true, minuteMs + 2000, 3, QString()},
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(st.what);
        if (!st.shown && board.isVisible())
            board.hide();
        if (st.shown && !board.isVisible())
            board.show();
        if (st.records > 0) {
            ASSERT_TRUE(clienttest::waitFor([&] { return board.queuedPushes() == 0; }, 20000));
            push(st.records);
            if (st.records > 2000) {
                EXPECT_GT(board.queuedPushes(), 0);
            }
        }
        if (st.waitMs > 0)
            QTest::qWait(st.waitMs);
        EXPECT_EQ(boardSaid(), st.said);
        if (!st.last.isEmpty()) {
            EXPECT_EQ(lastBoards(), st.last);
        }
    }
}
