// The device log search against the recording backend: the asynchronous
// query's request, its chunks from a backend thread in order, the end that
// closes the query, overlapping searches kept apart; the parameter-page and
// HTTP answers parsed into rows.
#include "logs_test_util.h"

#include "deviceiteminfo.h"
#include "fake_devices.h"
#include "recording_backend.h"
#include "ztdevevents.h"
#include "ztdevparamwrap.h"
#include "ztremotelogobj.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>

namespace rb = recording_backend;
using zt_fake::ClientDatabases;

namespace {

// The second arg() call scans the text already filled in, so an entry holding its own %1 or %2
// marker would be altered. Entries have to arrive with their markers already replaced, as
// operation() returns them.
QString chunk(const QStringList& entries, bool over)
{
    return QString(R"({"data":{"logInfo":[%1],"SendOver":%2}})").arg(entries.join(',')).arg(over ? 1 : 0);
}

// The minute goes in unpadded, as a JSON number, so operation(113, 1) stands for 08:01:09 on
// 2026-03-05. The padding seen in a row's time is added by the parser under test.
QString operation(int code, int minute)
{
    return QString(R"({"MainType":1,"Operation":%1,"time":{"time":{"year":2026,"month":3,"day":5,"hour":8,"minute":%2,"second":9}}})")
        .arg(code)
        .arg(minute);
}

// Logs one fake device in for each test, with no form of the log query chosen yet. A test picks
// the form itself, through useAsyncForm() or by setting m_IsHttps, before it calls OnSearchLog.
class DeviceLogTest : public ::testing::Test
{
protected:
    DeviceLogTest()
    {
        // Queries are addressed by their index and stop calls are counted from here, so nothing
        // recorded by an earlier test or by its logout may remain.
        rb::reset();
        zt_fake::DeviceSpec spec;
        spec.name = QStringLiteral("Yard NVR");
        device = fakes.addDevice(spec);
        device->m_Address = QStringLiteral("127.0.0.1");
        device->m_Password = QStringLiteral("s3cret");
        device->m_EnableHttpCheck = false;
        device->login(false, false, QString());
    }
    // The body runs before the members are destroyed, so the logout still finds the device list
    // and the databases alive. The record is reset after it, which also clears what the logout
    // itself added.
    ~DeviceLogTest() override
    {
        device->logout();
        rb::reset();
    }
    // Call this before OnSearchLog, which picks the form from these fields. A failed ASSERT here
    // returns from this helper only; the calling test goes on.
    void useAsyncForm()
    {
        device->CreateConnection();
        ASSERT_TRUE(device->m_pParamWrap);
        device->m_pParamWrap->m_bHttpApi = true; // takes the JSON log query
        device->m_IsHttps = 2;
    }
    QStringList contents() const
    {
        QStringList out;
        for (ZTLogBaseClass* r : receiver.logs)
            out << r->contentText;
        return out;
    }

    // Members are built in this order and destroyed in reverse: the databases exist before the
    // device list and outlast it.
    ClientDatabases db{clienttest::appDir()};
    zt_fake::FakeDevices fakes;
    DeviceIteminfo* device = nullptr;
    logtest::LogReceiver receiver;
};

} // namespace

TEST_F(DeviceLogTest, TheAsynchronousQueryAsksTheSpanAndDeliversItsChunksNewestFirst)
{
    ASSERT_TRUE(device->facade());
    useAsyncForm();
    ZTRemoteLogObj search(&receiver);
    const QDateTime from(QDate(2024, 3, 5), QTime(8, 0, 0)), to(QDate(2024, 3, 6), QTime(17, 30, 0));
    // The 2 is the type code that goes into the request as MainType. The 3 is the type's position
    // in the page's choice; the request fields checked below do not carry it.
    ASSERT_TRUE(search.OnSearchLog(from, to, 2, device, 3));
    // Index 0 is the first query opened since the reset.
    const QJsonObject request = QJsonDocument::fromJson(QByteArray::fromStdString(rb::asyncQueryJson(0))).object();
    EXPECT_EQ(request.value("msgType").toString(), "LOG_getlogInfo");
    const QJsonObject data = request.value("data").toObject();
    EXPECT_EQ(data.value("MainType").toInt(), 2);
    EXPECT_EQ(data.value("SubType").toInt(), 0);
    // Each end of the span is wrapped twice, as StartTime.time and EndTime.time, with plain
    // numbers for the date parts.
    const QJsonObject t1 = data.value("StartTime").toObject().value("time").toObject();
    const QJsonObject t2 = data.value("EndTime").toObject().value("time").toObject();
    EXPECT_EQ(QString("%1-%2-%3 %4:%5").arg(t1["year"].toInt()).arg(t1["month"].toInt()).arg(t1["day"].toInt())
                  .arg(t1["hour"].toInt()).arg(t1["minute"].toInt()),
              "2024-3-5 8:0");
    EXPECT_EQ(t2.value("day").toInt(), 6);
    EXPECT_EQ(t2.value("minute").toInt(), 30);

    // Channel ids count from 0 and are shown from 1, so ChnID 0 becomes CH1 and the face's ChnID 3
    // becomes CH4.
    const QString alarm = R"({"MainType":2,"SubInfo":{"ChnID":0},"Operation":19,"time":{"time":{"year":2026,"month":3,"day":5,"hour":9,"minute":0,"second":0}}})";
    // A face entry has no Operation and no time of its own: its content comes from the two names,
    // and its time from the start and end inside IntelligentInfo, where year 24 is shown as 2024.
    const QString face = R"({"MainType":7,"SubInfo":{"ChnID":3,"IntelligentType":0,"IntelligentInfo":{"FaceName":"Ann","GroupName":"Staff","bStranger":0,"StartTime":{"year":24,"month":3,"day":5,"hour":8,"minute":1,"second":2},"EndTime":{"hour":8,"minute":1,"second":9}}}})";
    // Main type 9 gives no row, which is why four entries end up as three rows.
    const QString unknown = R"({"MainType":9,"Operation":1})";
    ASSERT_TRUE(rb::fireAsyncQuery(0, chunk({operation(113, 1), alarm}, false).toStdString()));
    // An unreadable chunk is skipped: it neither ends the query nor loses the rows gathered before
    // it.
    ASSERT_TRUE(rb::fireAsyncQuery(0, "not json {"));
    // The closing chunk carries entries too, and they must be taken in before the result is
    // delivered.
    ASSERT_TRUE(rb::fireAsyncQuery(0, chunk({unknown, face}, true).toStdString()));
    ASSERT_TRUE(receiver.wait());
    ASSERT_EQ(receiver.logs.size(), 3);
    // Newest first means the reverse of arrival, not a sort by time: the face of 2024 came last
    // and leads the rows of 2026. The rows are not filtered by the searched span either.
    const ZTLogBaseClass* first = receiver.logs.at(0);
    EXPECT_EQ(first->happenTime, "[2024-03-05] 08:01:02-08:01:09");
    EXPECT_EQ(first->contentText, "Ann [Staff]");
    EXPECT_EQ(first->channelName, "CH4");
    EXPECT_EQ(first->typeText, LoadStringFromID(1008));
    EXPECT_EQ(receiver.logs.at(1)->channelName, "CH1");
    EXPECT_EQ(receiver.logs.at(1)->typeText, LoadStringFromID(472));
    EXPECT_EQ(receiver.logs.at(1)->contentText, LoadStringFromID(376));
    EXPECT_EQ(receiver.logs.at(2)->contentText, LoadStringFromID(1255));
    EXPECT_EQ(receiver.logs.at(2)->happenTime, "2026-03-05 08:01:09");
    EXPECT_EQ(receiver.logs.at(2)->deviceName, "Yard NVR");
    EXPECT_FALSE(search.queryOpen());
    EXPECT_EQ(rb::count("zt_stop_async_json"), 1u);
}

TEST_F(DeviceLogTest, ANewSearchEndsTheOldOneWhoseLateChunksAreDropped)
{
    useAsyncForm();
    ZTRemoteLogObj search(&receiver);
    const QDateTime from(QDate(2026, 3, 5), QTime(0, 0)), to(QDate(2026, 3, 6), QTime(0, 0));
    ASSERT_TRUE(search.OnSearchLog(from, to, 255, device, 0));
    ASSERT_TRUE(rb::fireAsyncQuery(0, chunk({operation(1, 1)}, false).toStdString()));
    // Lets the search take in the first chunk now, so the next search has a gathered row to
    // discard as well as late chunks to refuse.
    QCoreApplication::processEvents();
    ASSERT_TRUE(search.OnSearchLog(from, to, 1, device, 2));
    // The first query's late chunks, before and after the second's own.
    ASSERT_TRUE(rb::fireAsyncQuery(0, chunk({operation(2, 2)}, false).toStdString()));
    // Codes 3 and 5 belong to the second query. The first query's closing chunk comes between them
    // and must not end the second one early.
    ASSERT_TRUE(rb::fireAsyncQuery(1, chunk({operation(3, 3)}, false).toStdString()));
    ASSERT_TRUE(rb::fireAsyncQuery(0, chunk({operation(4, 4)}, true).toStdString()));
    ASSERT_TRUE(rb::fireAsyncQuery(1, chunk({operation(5, 5)}, true).toStdString()));
    ASSERT_TRUE(receiver.wait());
    // A stray second result would still be queued when wait() returns; this delivers it before the
    // events are counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(receiver.events, 1);
    EXPECT_EQ(contents(), QStringList({LoadStringFromID(362), LoadStringFromID(360)}));
    EXPECT_EQ(rb::count("zt_stop_async_json"), 2u); // the first at the second search, the second at its end
    // A query that never ends: no result; the page's own limit ends its wait.
    receiver.clear();
    ASSERT_TRUE(search.OnSearchLog(from, to, 1, device, 2));
    ASSERT_TRUE(rb::fireAsyncQuery(2, chunk({operation(6, 6)}, false).toStdString()));
    QCoreApplication::processEvents();
    EXPECT_EQ(receiver.events, 0);
    EXPECT_TRUE(search.queryOpen());
}

TEST_F(DeviceLogTest, TheParameterPageAndHttpAnswersBecomeRowsNewestFirst)
{
    ZTRemoteLogObj search(&receiver);
    // With m_bHttpApi left unset, the same value 2 leads to the parameter page instead of the JSON
    // log query.
    device->m_IsHttps = 2;
    // No JSON log query: the parameter page, whose answer comes as event 1027.
    ASSERT_TRUE(search.OnSearchLog(QDate(2026, 3, 5).startOfDay(), QDate(2026, 3, 6).startOfDay(), 0, device, 1));
    // Here the time is a ready string and the channel sits under LogInfo, unlike the JSON log
    // query. The entry of main type 8 gives no row.
    const char* answer = R"({"logArr":[{"MainType":0,"Operation":0,"time":"2026-03-05 01:00:00"},)"
                         R"({"MainType":2,"LogInfo":{"ChnID":1},"Operation":128,"time":"2026-03-05 02:00:00"},)"
                         R"({"MainType":8,"time":"x"}]})";
    // sendEvent runs the handler before it returns, so the results can be checked at once without
    // a wait.
    QDevDataEvent other(DevEvent_QueryParam, 505, 0, answer, nullptr);
    QCoreApplication::sendEvent(&search, &other);
    EXPECT_EQ(receiver.events, 0);
    // The page number alone is not this search's tag.
    QDevDataEvent page(DevEvent_QueryParam, 160608, 0, answer, nullptr);
    QCoreApplication::sendEvent(&search, &page);
    EXPECT_EQ(receiver.events, 0);
    // Rules out an unset tag, with which the next event would prove nothing.
    ASSERT_NE(search.pageSearchTag(), 0);
    QDevDataEvent e(DevEvent_QueryParam, search.pageSearchTag(), 0, answer, nullptr);
    QCoreApplication::sendEvent(&search, &e);
    ASSERT_EQ(receiver.logs.size(), 2);
    EXPECT_EQ(receiver.logs.at(0)->channelName, "CH2");
    // Operation 128 has no text, yet the row stays, with empty content.
    EXPECT_EQ(receiver.logs.at(0)->contentText, "");
    EXPECT_EQ(receiver.logs.at(1)->typeText, LoadStringFromID(474));
    EXPECT_EQ(receiver.logs.at(1)->contentText, LoadStringFromID(357));
    // Unlike a broken chunk, a broken page answer does produce a result, an empty one, because no
    // further answer follows to end the search.
    QDevDataEvent broken(DevEvent_QueryParam, search.pageSearchTag(), 0, "{oops", nullptr);
    receiver.clear();
    QCoreApplication::sendEvent(&search, &broken);
    EXPECT_EQ(receiver.events, 1);
    EXPECT_TRUE(receiver.logs.isEmpty());

    // The HTTP answer: every entry kept, the type by name (case-sensitive).
    receiver.clear();
    const QJsonObject reply = QJsonDocument::fromJson(R"({"result":"success","data":{"log":[)"
                                                      R"({"start_date":"03/05/2026","start_time":"08:00:00","main_type":"Alarm","sub_type":"Motion","channel":"CH1"},)"
                                                      R"({"start_date":"03/05/2026","start_time":"09:00:00","main_type":"alarm","sub_type":"=cmd|x","channel":"CH2"}]}})")
                                  .object();
    search.ParseRomoteObj(107, reply, 0);
    ASSERT_EQ(receiver.logs.size(), 2);
    // The entry named "alarm" arrived second, so it leads; its type stays empty since only "Alarm"
    // matches.
    EXPECT_EQ(receiver.logs.at(0)->typeText, "");
    EXPECT_EQ(receiver.logs.at(0)->contentText, "=cmd|x");
    EXPECT_EQ(receiver.logs.at(1)->typeText, LoadStringFromID(472));
    EXPECT_EQ(receiver.logs.at(1)->happenTime, "03/05/2026 08:00:00");
    EXPECT_EQ(receiver.logs.at(1)->deviceName, "Yard NVR");
}

TEST(DeviceLogTexts, OperationCodes)
{
    ZTRemoteLogObj::initOpert();
    // The texts lie in three runs: codes 0 to 112 start at 357 (112 gives 469), 113 and 114 start
    // at 1255, and 115 to 127 start at 1442 (127 gives 1454). The cases pin the ends of each run,
    // where a shifted offset would show.
    const std::pair<int, int> cases[] = {{0, 357}, {19, 376}, {112, 469}, {113, 1255}, {114, 1256}, {115, 1442}, {127, 1454}};
    for (const auto& c : cases)
        EXPECT_EQ(ZTRemoteLogObj::getOpert(c.first), LoadStringFromID(c.second)) << c.first;
    EXPECT_TRUE(ZTRemoteLogObj::getOpert(128).isEmpty());
    EXPECT_TRUE(ZTRemoteLogObj::getOpert(-1).isEmpty());
}
