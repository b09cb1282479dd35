// Work that outlives a click, against the simulator through the real facade,
// backend and network SDK: a job's ticket and hold when the device is logged
// out, edited (logged in anew) and deleted while the job waits or runs; the
// request worker and the parameter call runner on a recorder that never
// answers a parameter query: a logout returns at once, the main thread keeps
// answering, every job ends with a status, the facade goes after its last
// call.
#include "deviceiteminfo.h"
#include "deviceobjecthost.h"
#include "inprocess_test.h"
#include "zt_devsim/devsim.h"
#include "zt_devsim/profiles.h"
#include "ztdevbase.h"
#include "ztdevevents.h"
#include "ztdevicejob.h"
#include "ztdevwrap.h"
#include "ztparamcallrunner.h"
#include "ptzrequestqueue.h"
#include "qt_sdk_wrapper.h"
#include "ztdevicelanes.h"
#include "ZTNet.h"
#include "ZTPlay.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

DeviceObjectHost* registryDeviceHost(); // the client's host of the device objects

namespace {

const char kPassword[] = "Pw-Jobs42-devjobs";

// The answers of the request worker, as the page gets them.
class Answers : public QObject
{
public:
    struct Seen {
        int type, tag, result;
    };
    std::vector<Seen> seen;
    ~Answers() override
    {
        if (ztDevWrap* w = ztDevWrap::existing())
            w->RemoveWebRemoteMap(this);
    }
    void customEvent(QEvent* e) override
    {
        const int type = int(e->type());
        if (type == DevEvent_QueryParam || type == DevEvent_SetParam || type == DevEvent_SimpleCommand) {
            auto* d = static_cast<QDevDataEvent*>(e);
            seen.push_back(Seen{type, d->GetFirst(), d->GetSecond()});
        }
    }
    int resultOf(int tag) const
    {
        for (const Seen& s : seen)
            if (s.tag == tag)
                return s.result;
        return 1; // none yet
    }
};

struct Recorder {
    std::unique_ptr<zt_devsim::Device> dev;
    std::unique_ptr<DeviceIteminfo> d;
    DeviceObjectHost* previous = DeviceIteminfo::s_host;

    explicit Recorder(bool silent, qint64 id = 77)
    {
        static const bool started = [] {
            ZTNetInit();
            ZTPlayInitPlayLib(4, 0, nullptr);
            return true;
        }();
        (void)started;
        zt_devsim::Profile p = zt_devsim::make_profile("nvr");
        p.config.password = kPassword;
        dev = zt_devsim::start_profile_device(p);
        if (silent) {
            zt_devsim::Faults f = dev->faults();
            f.params_silent = true;
            dev->set_faults(f);
        }
        DeviceIteminfo::s_host = registryDeviceHost();
        d = std::make_unique<DeviceIteminfo>(true, nullptr);
        d->m_ID = id;
        d->m_Name = QStringLiteral("devjobs %1").arg(id);
        d->m_Address = QStringLiteral("127.0.0.1");
        d->m_Port = dev->port();
        d->m_WebPort = dev->port();
        d->m_User = QStringLiteral("admin");
        d->m_Password = QString::fromLatin1(kPassword);
        d->m_ChannelNum = p.channels();
        d->m_EnableHttpCheck = false;
    }
    ~Recorder()
    {
        if (d)
            d->logout();
        d.reset();
        DeviceIteminfo::s_host = previous;
        // Facades freed late go through the event loop.
        clienttest::waitFor([] { return devBase::heldAfterDestroy() == 0; }, 60000);
    }
    bool login()
    {
        d->login(false, false, QString());
        return clienttest::waitFor([this] { return d->m_LoginStatus == 1 && d->facade(); }, 60000);
    }
    size_t paramMessages() const
    {
        size_t n = 0;
        for (const auto& m : dev->messages())
            n += m.type == 211 || m.type == 216 || m.type == 217 || m.type == 429;
        return n;
    }
};

// The three ways a device leaves under a waiting job.
enum class Leave { Logout, Edit, Delete };
const char* nameOf(Leave l)
{
    return l == Leave::Logout ? "logout" : l == Leave::Edit ? "edit" : "delete";
}
void leave(Recorder& r, Leave how)
{
    switch (how) {
    case Leave::Logout:
        r.d->logout();
        break;
    case Leave::Edit: // an edit logs out and in again with the new values
        r.d->logout();
        r.d->m_Name += QStringLiteral(" edited");
        r.d->login(false, false, QString());
        break;
    case Leave::Delete:
        r.d.reset();
        break;
    }
}

// A main-thread clock: counts while the event loop runs.
struct Ticks {
    int count = 0;
    QTimer timer;
    Ticks()
    {
        QObject::connect(&timer, &QTimer::timeout, [this] { ++count; });
        timer.start(10);
    }
};

QElapsedTimer started()
{
    QElapsedTimer t;
    t.start();
    return t;
}

const QByteArray kTimeQuery = R"({"data":"","message":524,"type":1000})";

// A device-time query as the tiles and the alarm table queue it.
int askTime(devBase* f)
{
    std::vector<char> buffer(1 << 20, 0);
    return qt_query_param(VendorType_ZT, f->deviceHandle(), kTimeQuery.constData(), buffer.data(), int(buffer.size()));
}

} // namespace

// A hold keeps the facade and its device handle usable through any of the
// three; the facade goes after the hold; later holds of the ticket are
// false for good, and its jobs end with kGone without reaching the device.
TEST(DeviceJobs, TicketsOutliveLogoutEditAndDelete)
{
    for (Leave how : {Leave::Logout, Leave::Edit, Leave::Delete}) {
        SCOPED_TRACE(nameOf(how));
        Recorder r(false);
        ASSERT_TRUE(r.login());
        const DeviceTicket ticket = DeviceTicket::of(r.d.get());
        ASSERT_FALSE(ticket.isNull());
        DeviceHold hold = ticket.hold();
        ASSERT_TRUE(hold);
        const QElapsedTimer clock = [] { QElapsedTimer t; t.start(); return t; }();
        leave(r, how);
        EXPECT_LT(clock.elapsed(), 2000) << "the way out waited for the held job";
        EXPECT_EQ(devBase::heldAfterDestroy(), 1);
        // Still the device's own facade and handle (ASan: nothing freed).
        int channels = 0, analog = 0;
        hold->getchNums(channels, analog);
        EXPECT_NE(hold.handle(), nullptr);
        EXPECT_FALSE(ticket.hold()) << "a new hold after the device left";
        hold.release();
        ASSERT_TRUE(clienttest::waitFor([] { return devBase::heldAfterDestroy() == 0; }, 20000));
        int calls = 0;
        EXPECT_EQ(ticket.run([&](devBase*) { return ++calls; }), DeviceTicket::kGone);
        EXPECT_EQ(calls, 0);
        if (how == Leave::Edit) {
            ASSERT_TRUE(clienttest::waitFor([&] { return r.d->m_LoginStatus == 1 && r.d->facade(); }, 60000));
            EXPECT_FALSE(ticket.hold()) << "the new login is another device to an old ticket";
            EXPECT_TRUE(DeviceTicket::of(r.d.get()).hold());
        }
    }
}

// The request worker on a recorder that never answers a parameter query:
// the logout returns at once while the main thread keeps answering; the
// running query ends with the SDK's failure, the queued ones with kGone;
// the facade goes after the running query returned.
TEST(DeviceJobs, RequestWorkerOnASilentRecorder)
{
    for (Leave how : {Leave::Logout, Leave::Edit, Leave::Delete}) {
        SCOPED_TRACE(nameOf(how));
        Recorder r(true);
        ASSERT_TRUE(r.login());
        Answers answers;
        devBase* facade = r.d->facade();
        const QString query = QStringLiteral(R"({"data":"","message":524,"type":1000})");
        const QString set = QStringLiteral(R"({"data":"","message":524,"type":2000})");
        const size_t before = r.paramMessages();
        facade->queryParam(query, 1, &answers);
        facade->queryParam(query, 2, &answers);
        facade->setParam(set, QStringLiteral("{}"), 3, &answers);
        ASSERT_TRUE(clienttest::waitFor([&] { return r.paramMessages() > before; }, 20000)) << "the first query runs";
        int ticks = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
        tick.start(10);
        const QElapsedTimer clock = [] { QElapsedTimer t; t.start(); return t; }();
        leave(r, how);
        EXPECT_LT(clock.elapsed(), 2000) << "the way out waited for the running query";
        // The main thread answers while the query still runs in the SDK.
        ASSERT_TRUE(clienttest::waitFor([&] { return ticks >= 20; }, 5000));
        EXPECT_EQ(answers.resultOf(1), 1) << "the running query is still waiting for the device";
        ASSERT_TRUE(clienttest::waitFor([&] { return answers.seen.size() == 3; }, 120000));
        EXPECT_NE(answers.resultOf(1), 0);
        EXPECT_NE(answers.resultOf(1), DeviceTicket::kGone) << "it ran on the device";
        EXPECT_EQ(answers.resultOf(2), DeviceTicket::kGone);
        EXPECT_EQ(answers.resultOf(3), DeviceTicket::kGone);
        ASSERT_TRUE(clienttest::waitFor([] { return devBase::heldAfterDestroy() == 0; }, 20000));
    }
}

// The parameter call runner of the ONVIF windows: a call that holds the
// facade when its device leaves runs on the device it was asked of and the
// facade goes after it; a call asked of the device before it left and run
// after ends with kGone.
TEST(DeviceJobs, ParamCallRunnerAcrossLogoutEditAndDelete)
{
    for (Leave how : {Leave::Logout, Leave::Edit, Leave::Delete}) {
        SCOPED_TRACE(nameOf(how));
        Recorder r(false);
        ASSERT_TRUE(r.login());
        ParamCallRunner runner;
        std::vector<int> results;
        const QByteArray query = R"({"data":"","message":524,"type":1000})";
        devBase* facade = r.d->facade();
        for (int i = 0; i < 2; ++i)
            runner.run(facade, ParamCallRunner::Services, query, 4096,
                       [&results](int rc, const QByteArray&) { results.push_back(rc); });
        const QElapsedTimer clock = [] { QElapsedTimer t; t.start(); return t; }();
        leave(r, how);
        EXPECT_LT(clock.elapsed(), 2000);
        ASSERT_TRUE(clienttest::waitFor([&] { return results.size() == 2; }, 60000));
        EXPECT_NE(results[0], DeviceTicket::kGone) << "it held the facade";
        EXPECT_EQ(results[1], DeviceTicket::kGone);
        EXPECT_FALSE(runner.busy());
        ASSERT_TRUE(clienttest::waitFor([] { return devBase::heldAfterDestroy() == 0; }, 20000));
    }
}

// A recorder that never answers holds no other device: while its query
// waits in the request worker and its device-time query in a tile's queue,
// another recorder's settings query, save and device-time query answer at
// once, and that recorder is deleted at once (its facade freed on the main
// thread, its parameter pages with it). Then the silent one leaves, also
// at once, the main thread answering throughout.
TEST(DeviceJobs, ASilentRecorderHoldsNoOtherDevice)
{
    for (Leave how : {Leave::Logout, Leave::Delete}) {
        SCOPED_TRACE(nameOf(how));
        Recorder silent(true, 77), other(false, 78);
        ASSERT_TRUE(silent.login());
        ASSERT_TRUE(other.login());
        const int threadsBefore = DeviceLanes::threads();
        Answers answers;
        PtzRequestQueue clock;
        std::vector<int> timeResults;
        const QString query = QString::fromLatin1(kTimeQuery);
        const size_t before = silent.paramMessages();
        silent.d->facade()->queryParam(query, 1, &answers);
        clock.post(DeviceTicket::of(silent.d.get()), askTime, &answers,
                   [&](int rc) { timeResults.push_back(rc); });
        // One waits for the silent recorder, the other behind it (the
        // device's requests take its page lock one at a time).
        ASSERT_TRUE(clienttest::waitFor([&] { return silent.paramMessages() > before; }, 20000));
        Ticks ticks;
        const QElapsedTimer clockOther = started();
        other.d->facade()->queryParam(query, 2, &answers);
        other.d->facade()->setParam(QStringLiteral(R"({"data":"","message":524,"type":2000})"), QStringLiteral("{}"),
                                    3, &answers);
        int otherTime = 1;
        clock.post(DeviceTicket::of(other.d.get()), askTime, &answers, [&](int rc) { otherTime = rc; });
        ASSERT_TRUE(clienttest::waitFor([&] { return answers.resultOf(2) != 1 && answers.resultOf(3) != 1 && otherTime != 1; },
                                        20000));
        EXPECT_LT(clockOther.elapsed(), 5000) << "the other recorder waited behind the silent one";
        EXPECT_EQ(answers.resultOf(2), 0);
        EXPECT_EQ(otherTime, 0);
        EXPECT_EQ(answers.resultOf(1), 1) << "the silent one still waits";
        EXPECT_TRUE(timeResults.empty());
        ASSERT_TRUE(clienttest::waitFor([&] { return answers.resultOf(1) != 1 && timeResults.size() == 1; }, 120000));
        EXPECT_NE(answers.resultOf(1), 0);
        EXPECT_NE(timeResults[0], DeviceTicket::kGone) << "it ran on the device";

        // Both wait again: the other is deleted and the silent one leaves,
        // each at once.
        const size_t again = silent.paramMessages();
        silent.d->facade()->queryParam(query, 4, &answers);
        clock.post(DeviceTicket::of(silent.d.get()), askTime, &answers,
                   [&](int rc) { timeResults.push_back(rc); });
        ASSERT_TRUE(clienttest::waitFor([&] { return silent.paramMessages() > again; }, 20000));
        QElapsedTimer away = started();
        other.d.reset();
        EXPECT_LT(away.elapsed(), 2000) << "deleting a device waited for another's request";
        away.restart();
        leave(silent, how);
        EXPECT_LT(away.elapsed(), 2000) << "the way out waited for the running query";
        const int ticksThen = ticks.count;
        ASSERT_TRUE(clienttest::waitFor([&] { return ticks.count >= ticksThen + 20; }, 5000));
        EXPECT_EQ(answers.resultOf(4), 1) << "the main thread answered only once the query ended";
        ASSERT_TRUE(clienttest::waitFor([&] { return answers.resultOf(4) != 1 && timeResults.size() == 2; }, 120000));
        EXPECT_NE(answers.resultOf(4), DeviceTicket::kGone) << "it held the facade";
        EXPECT_NE(timeResults[1], DeviceTicket::kGone);
        ASSERT_TRUE(clienttest::waitFor([] { return devBase::heldAfterDestroy() == 0; }, 20000));
        EXPECT_TRUE(clienttest::waitFor([&] { return DeviceLanes::threads() <= threadsBefore; }, 5000))
            << "lane threads left behind";
    }
}

// The PTZ and device-time queue of the live page, the tiles and the alarm
// table: a device that leaves (logged out, edited, deleted) while a PTZ
// command and a device-time query wait behind a query running on a silent
// recorder ends the waiting ones at once with kGone, the running one keeps
// its facade to its end, and no thread stays behind.
TEST(DeviceJobs, PtzQueueCallsEndAtOnceWhenTheDeviceLeaves)
{
    for (Leave how : {Leave::Logout, Leave::Edit, Leave::Delete}) {
        SCOPED_TRACE(nameOf(how));
        Recorder r(true);
        ASSERT_TRUE(r.login());
        const int threadsBefore = DeviceLanes::threads();
        auto queue = std::make_unique<PtzRequestQueue>();
        QObject receiver;
        std::vector<std::pair<int, int>> ended; // call, result
        const DeviceTicket ticket = DeviceTicket::of(r.d.get());
        const size_t before = r.paramMessages();
        auto ptzUp = [](devBase* f) {
            return f->ptzOperator(R"({"channel":0,"flag":"start","operation":"up","ptz type":"normal","speed":50})");
        };
        queue->post(ticket, askTime, &receiver, [&ended](int rc) { ended.emplace_back(0, rc); });
        queue->post(ticket, ptzUp, &receiver, [&ended](int rc) { ended.emplace_back(1, rc); }, "up", false);
        queue->post(ticket, askTime, &receiver, [&ended](int rc) { ended.emplace_back(2, rc); });
        ASSERT_TRUE(clienttest::waitFor([&] { return r.paramMessages() > before; }, 20000)) << "the first runs";
        EXPECT_EQ(queue->pending(), 3);
        EXPECT_EQ(DeviceLanes::threads(), threadsBefore + 1) << "one thread for the device's lane";
        const QElapsedTimer clock = started();
        leave(r, how);
        EXPECT_LT(clock.elapsed(), 2000);
        ASSERT_TRUE(clienttest::waitFor([&] { return ended.size() == 2; }, 3000)) << "the waiting calls ended at once";
        EXPECT_LT(clock.elapsed(), 3000);
        EXPECT_EQ(ended[0], std::make_pair(1, DeviceTicket::kGone));
        EXPECT_EQ(ended[1], std::make_pair(2, DeviceTicket::kGone));
        EXPECT_EQ(queue->pending(), 1);
        if (how == Leave::Edit) {
            // The new login is another device: a call posted under the old
            // ticket ends at once too.
            ASSERT_TRUE(clienttest::waitFor([&] { return r.d->m_LoginStatus == 1 && r.d->facade(); }, 60000));
            queue->post(ticket, askTime, &receiver, [&ended](int rc) { ended.emplace_back(3, rc); });
            ASSERT_TRUE(clienttest::waitFor([&] { return ended.size() == 3; }, 3000));
            EXPECT_EQ(ended[2], std::make_pair(3, DeviceTicket::kGone));
        }
        ASSERT_TRUE(clienttest::waitFor([&] { return queue->pending() == 0; }, 120000));
        auto first = [&ended] {
            return std::find_if(ended.begin(), ended.end(), [](const std::pair<int, int>& e) { return e.first == 0; });
        };
        ASSERT_TRUE(clienttest::waitFor([&] { return first() != ended.end(); }, 5000));
        EXPECT_NE(first()->second, DeviceTicket::kGone) << "it held the facade";
        ASSERT_TRUE(clienttest::waitFor([] { return devBase::heldAfterDestroy() == 0; }, 20000));
        queue.reset();
        EXPECT_TRUE(clienttest::waitFor([&] { return DeviceLanes::threads() <= threadsBefore; }, 5000));
    }
}
