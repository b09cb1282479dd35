// Pushed face alarms through the shared hub: one cache file per record, the
// attendance board told at once, the live list fed at most five per tick in
// the order the writes were reported (also across devices and within a
// push), a pause keeping the files, scene reports making none.
#include "face_test_support.h"

#include "deviceiteminfo.h"
#include "diskthreadwrap.h"
#include "face_hub_spies.h"
#include "fake_devices.h"
#include "faceoperateobj.h"
#include "cxmllanguage.h"
#include "popup_spy.h"
#include "inprocess_test.h"
#include "model_servicelocator.h"
#include "ztappsettings.h"

#include <QDir>
#include <QJsonDocument>
#include <QSignalSpy>

#include <QTest>

#include "zttimescale.h"

#include <gtest/gtest.h>

using facetest::faceRecord;
using facetest::objectRecord;

namespace {

const QByteArray kFaceHead = R"({"report type":1,"version":4})";
const QByteArray kObjectHead = R"({"report type":2,"version":4})";
const QByteArray kSceneHead = R"({"report type":6})";

struct FeedWorld {
    modeltest::Registry r;
    zt_fake::FakeDevices devices;
    DeviceIteminfo* a = nullptr;
    DeviceIteminfo* b = nullptr;
    FaceOperateObj* hub = nullptr;
    QString folder;
    FeedWorld()
    {
        zt_fake::DeviceSpec s;
        s.face = true;
        s.faceGroups = zt_fake::standardFaceGroups();
        s.id = 71;
        s.name = QStringLiteral("Lobby NVR");
        a = devices.addDevice(s);
        s.id = 9;
        s.name = QStringLiteral("Gate NVR");
        b = devices.addDevice(s);
        hub = Model_ServiceLocator::getFaceOperateObj();
        folder = ZTAppSettings::instance()->facePicPath();
    }
    // Cache files of a device.
    int filesOf(DeviceIteminfo* d) const
    {
        return QDir(folder).entryList({QStringLiteral("%1-*.face").arg(d->m_ID)}, QDir::Files).size();
    }
    void push(DeviceIteminfo* d, const QByteArray& head, const QJsonObject& body)
    {
        const QByteArray text = QJsonDocument(body).toJson(QJsonDocument::Compact);
        hub->ParseFaceAlarmData(text.constData(), QString::fromLatin1(head), d);
    }
};

QJsonObject faces(const QList<int>& ids, int channel = 0)
{
    QJsonArray list;
    for (int id : ids)
        list.append(faceRecord(channel, id, 2));
    return QJsonObject{{"FaceInfo", list}};
}

} // namespace

TEST(FaceFeed, ABurstDrainsTickByTickInArrivalOrder)
{
    FeedWorld w;
    ASSERT_TRUE(QDir(w.folder).exists());
    ASSERT_TRUE(w.hub->isFaceTimerActive()) << "the feed runs from the start";
    w.hub->PauseFaceTimer();
    zt_fake::FaceBoardSpies spies(qobject_cast<FaceOperateObj*>(w.a->m_pFaceObj));
    QSignalSpy shown(w.hub, &FaceOperateObj::previewFaceAlarm);
    QList<int> ids;
    for (int i = 0; i < 12; ++i)
        ids << 100 + i;
    w.push(w.a, kFaceHead, faces(ids, 3));
    EXPECT_EQ(spies.board.count(), 12) << "the board hears of every face at once";
    ASSERT_TRUE(clienttest::waitFor([&] { return w.hub->pendingPictures().size() == 12; }, 10000));
    EXPECT_EQ(w.filesOf(w.a), 12);
    EXPECT_EQ(shown.count(), 0) << "paused: nothing shown";

    // Ticks of the feed: five, five, two.
    for (int want : {5, 10, 12}) {
        w.hub->onFacePicShow();
        ASSERT_TRUE(clienttest::waitFor([&] { return shown.count() == want; }, 10000));
        QTest::qWait(50);
        EXPECT_EQ(shown.count(), want);
    }
    for (int i = 0; i < 12; ++i) {
        const QJsonObject r = shown.at(i).at(0).toJsonObject();
        EXPECT_EQ(r.value("Id").toInt(), 100 + i) << "in the order of the push";
        EXPECT_FALSE(r.contains("Image3"));
        EXPECT_FALSE(r.contains("Feature"));
        EXPECT_EQ(r.value("alarmType").toString(), QStringLiteral("FaceInfo"));
        EXPECT_EQ(r.value("DeviceName").toString(), QStringLiteral("Lobby NVR"));
        EXPECT_TRUE(QRegExp(QStringLiteral("71-3-\\{[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\}"))
                        .exactMatch(r.value("UniquelyId").toString()))
            << r.value("UniquelyId").toString().toStdString();
    }
    EXPECT_EQ(w.filesOf(w.a), 0) << "what was shown is gone from disk";
    w.hub->RestartFaceTimer();
}

TEST(FaceFeed, TwoDevicesPushingAtOnceBothReachTheList)
{
    FeedWorld w;
    w.hub->PauseFaceTimer();
    QSignalSpy shown(w.hub, &FaceOperateObj::previewFaceAlarm);
    // The faster, lower-id device would starve the other in path order.
    for (int round = 0; round < 4; ++round) {
        w.push(w.b, kFaceHead, faces({round * 10 + 1, round * 10 + 2, round * 10 + 3}));
        w.push(w.a, kFaceHead, faces({500 + round}));
    }
    ASSERT_TRUE(clienttest::waitFor([&] { return w.hub->pendingPictures().size() == 16; }, 10000));
    w.hub->onFacePicShow();
    ASSERT_TRUE(clienttest::waitFor([&] { return shown.count() == 5; }, 10000));
    QList<int> first;
    for (int i = 0; i < 5; ++i)
        first << shown.at(i).at(0).toJsonObject().value("Id").toInt();
    EXPECT_EQ(first, (QList<int>{1, 2, 3, 500, 11}));
    // The running feed drains the rest at its own pace.
    w.hub->RestartFaceTimer();
    ASSERT_TRUE(clienttest::waitFor([&] { return shown.count() == 16; }, 20000));
    EXPECT_EQ(w.filesOf(w.a) + w.filesOf(w.b), 0);
}

TEST(FaceFeed, APauseKeepsTheFilesAndARestartDrainsThem)
{
    FeedWorld w;
    QSignalSpy shown(w.hub, &FaceOperateObj::previewFaceAlarm);
    w.hub->PauseFaceTimer();
    EXPECT_FALSE(w.hub->isFaceTimerActive());
    w.push(w.a, kFaceHead, faces({1, 2, 3, 4, 5, 6, 7}));
    ASSERT_TRUE(clienttest::waitFor([&] { return w.hub->pendingPictures().size() == 7; }, 10000));
    QTest::qWait(700);
    EXPECT_EQ(shown.count(), 0);
    EXPECT_EQ(w.filesOf(w.a), 7);
    w.hub->RestartFaceTimer();
    w.hub->RestartFaceTimer(); // a running feed stays as it is
    ASSERT_TRUE(clienttest::waitFor([&] { return shown.count() == 7; }, 10000));
    EXPECT_EQ(w.filesOf(w.a), 0);
}

TEST(FaceFeed, ObjectsScenesAndBadPushes)
{
    FeedWorld w;
    auto* own = qobject_cast<FaceOperateObj*>(w.a->m_pFaceObj);
    zt_fake::FaceBoardSpies spies(own);
    QSignalSpy shown(w.hub, &FaceOperateObj::previewFaceAlarm);
    const int before = w.filesOf(w.a);
    // A scene report goes to the scene page alone and makes no file.
    const QJsonObject scene{{"SceneInfo", QJsonObject{{"Enter", 3}, {"Exit", 1}}}};
    w.push(w.a, kSceneHead, scene);
    ASSERT_EQ(spies.scene.count(), 1);
    EXPECT_EQ(spies.scene.at(0).at(0).toJsonObject(), scene);
    // Pushes that are dropped: no "report type", not JSON, neither array.
    w.hub->ParseFaceAlarmData("{\"FaceInfo\":[{}]}", QStringLiteral("{\"version\":1}"), w.a);
    w.hub->ParseFaceAlarmData("{\"FaceInfo\":[{}]}", QStringLiteral("{\"report type\":null}"), w.a);
    w.hub->ParseFaceAlarmData("{\"FaceInfo\":[", QString::fromLatin1(kFaceHead), w.a);
    w.push(w.a, kFaceHead, QJsonObject{{"Other", 1}});
    // Objects: "FaceInfo" null picks the object array; the board hears
    // nothing; entries that are no record make no card.
    w.push(w.a, kObjectHead,
           QJsonObject{{"FaceInfo", QJsonValue()},
                       {"SnapedObjInfo", QJsonArray{objectRecord(1, 4), 5, "x", QJsonArray{}, objectRecord(2, 1)}}});
    ASSERT_TRUE(clienttest::waitFor([&] { return shown.count() == 2; }, 10000));
    QTest::qWait(400);
    EXPECT_EQ(shown.count(), 2);
    EXPECT_EQ(spies.board.count(), 0);
    EXPECT_EQ(shown.at(0).at(0).toJsonObject().value("alarmType").toString(), QStringLiteral("SnapedObjInfo"));
    EXPECT_EQ(shown.at(0).at(0).toJsonObject().value("Type").toInt(), 4);
    EXPECT_EQ(spies.scene.count(), 1);
    EXPECT_EQ(w.filesOf(w.a), before);
}

TEST(FaceFeed, AStormWaitsAtMostTheCapOnDiskAndSaysHowManyWereLeftOut)
{
    FeedWorld w;
    w.hub->PauseFaceTimer();
    zt_fake::PopupSpy popups;
    QSignalSpy shown(w.hub, &FaceOperateObj::previewFaceAlarm);
    const int cap = FaceOperateObj::kMaxWaitingAlarms;
    // Pushes of 25 records each, far more than the list shows meanwhile.
    for (int push = 0; push < 20; ++push) {
        QList<int> ids;
        for (int i = 0; i < 25; ++i)
            ids << push * 25 + i;
        w.push(w.a, kFaceHead, faces(ids));
    }
    ASSERT_TRUE(clienttest::waitFor([&] { return w.hub->pendingPictures().size() == cap; }, 20000));
    EXPECT_EQ(w.filesOf(w.a), cap) << "no file beyond the cap";
    const qint64 droppedBefore = w.hub->droppedAlarmsTotal() - (500 - cap);
    // Said while it happens, once, not after the list has caught up (a
    // storm that goes on never lets it).
    ASSERT_EQ(popups.count(), 1) << "said while the list still catches up";
    const auto saidCount = [&](int i) {
        const QString text = popups.shown().at(i).text;
        EXPECT_TRUE(text.endsWith(LoadStringFromID(10285).section(QLatin1String("%1"), 1))) << text.toStdString();
        return text.section(QLatin1Char(' '), 0, 0).toInt();
    };
    const int first = saidCount(0);
    EXPECT_GT(first, 0);
    EXPECT_EQ(first + w.hub->droppedAlarms(), 500 - cap) << "the rest waits to be said";
    // The list catches up tick by tick; what it left out after the first
    // saying is said once the minute is over, not at every push.
    for (int tick = 0; tick < cap / 5 + 2; ++tick) {
        const int before = shown.count();
        w.hub->onFacePicShow();
        if (before < cap) {
            ASSERT_TRUE(clienttest::waitFor([&] { return shown.count() > before; }, 10000)) << tick;
        }
    }
    EXPECT_EQ(shown.count(), cap);
    EXPECT_EQ(shown.first().at(0).toJsonObject().value("Id").toInt(), 0) << "the first ones are kept";
    EXPECT_EQ(w.filesOf(w.a), 0);
    if (first < 500 - cap) {
        ASSERT_TRUE(clienttest::waitFor([&] { return popups.count() == 2; }, int(ZtTimeScale::ms(60000)) + 10000));
        EXPECT_EQ(first + saidCount(1), 500 - cap);
    }
    QTest::qWait(int(ZtTimeScale::ms(60000)) + 500);
    EXPECT_EQ(popups.count(), first < 500 - cap ? 2 : 1) << "nothing more left out, nothing more said";
    EXPECT_EQ(w.hub->droppedAlarms(), 0);
    // Every record pushed was shown or counted as left out, and the count
    // of all left out stays once said.
    EXPECT_EQ(shown.count() + (w.hub->droppedAlarmsTotal() - droppedBefore), 500);
    // Room again: the next push is kept whole.
    w.push(w.a, kFaceHead, faces({9001, 9002}));
    ASSERT_TRUE(clienttest::waitFor([&] { return w.hub->pendingPictures().size() == 2; }, 10000));
    EXPECT_EQ(w.hub->droppedAlarms(), 0);
    w.hub->RestartFaceTimer();
}
