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
#include "ZTNet.h"
#include "ZTPlay.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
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

    explicit Recorder(bool silent)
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
        d->m_ID = 77;
        d->m_Name = QStringLiteral("devjobs");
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
        r.d->m_Name = QStringLiteral("devjobs edited");
        r.d->login(false, false, QString());
        break;
    case Leave::Delete:
        r.d.reset();
        break;
    }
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
