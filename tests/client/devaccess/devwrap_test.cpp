// The parameter request worker: order per device and devices beside each
// other, unregistered receivers and forgotten devices, simple commands.
#include "devaccess_util.h"

#include "recording_backend.h"
#include "qt_sdk_wrapper.h"
#include "ztdevbase.h"
#include "ztdevicejob.h"
#include "ztdevwrap.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <cstring>

namespace rb = recording_backend;
using devtest::Receiver;
using devtest::waitFor;

namespace {

void* const kDevA = reinterpret_cast<void*>(0xa0);
void* const kDevB = reinterpret_cast<void*>(0xb0);

// Holds a backend call until the test opens it.
struct Gate {
    std::mutex lock;
    std::condition_variable cv;
    bool entered = false;
    bool open = false;

    void pass()
    {
        std::unique_lock<std::mutex> l(lock);
        entered = true;
        cv.notify_all();
        cv.wait(l, [this] { return open; });
    }
    bool waitEntered()
    {
        std::unique_lock<std::mutex> l(lock);
        return cv.wait_for(l, std::chrono::seconds(10), [this] { return entered; });
    }
    void release()
    {
        std::lock_guard<std::mutex> l(lock);
        open = true;
        cv.notify_all();
    }
};

class DevWrapTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        rb::reset();
        wrap = ztDevWrap::getDevWrap();
        ASSERT_NE(wrap, nullptr);
    }
    void TearDown() override
    {
        EXPECT_TRUE(waitFor([&] { return !wrap->existDevId(kDevA) && !wrap->existDevId(kDevB); }));
        wrap->RemoveWebRemoteMap(&receiver);
        rb::reset();
    }

    ztDevWrap* wrap = nullptr;
    Receiver receiver;
};

} // namespace

// A device's requests run in the order posted, one at a time, off the
// caller's thread; another device's run beside them: A's first query waits
// until B's has answered, which a single worker would never do.
TEST_F(DevWrapTest, QueriesRunInOrderPerDeviceAndDevicesBesideEachOther)
{
    struct Run {
        void* device;
        std::string request;
        std::thread::id thread;
        std::chrono::steady_clock::time_point begin, end;
    };
    std::mutex lock;
    std::vector<Run> runs;
    Gate bDone;
    bool waitedForB = false;
    rb::script("zt_query_param", 1);
    rb::onCall("zt_query_param", [&](const rb::Call& c, void*) {
        Run run{reinterpret_cast<void*>(c.raw[0]), c.args[1], std::this_thread::get_id(),
                std::chrono::steady_clock::now(), {}};
        EXPECT_EQ(c.args[3], std::to_string(4 * 1024 * 1024));
        // A query that writes nothing reads as an empty text: the buffer is clear.
        EXPECT_EQ(reinterpret_cast<char*>(c.raw[2])[0], 0);
        if (run.device == kDevA && c.args[1] == R"({"message":502})") {
            std::unique_lock<std::mutex> l(bDone.lock);
            waitedForB = bDone.cv.wait_for(l, std::chrono::seconds(10), [&] { return bDone.open; });
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::strcpy(reinterpret_cast<char*>(c.raw[2]), (std::string("reply to ") + c.args[1]).c_str());
        run.end = std::chrono::steady_clock::now();
        {
            std::lock_guard<std::mutex> l(lock);
            runs.push_back(run);
        }
        if (run.device == kDevB)
            bDone.release();
    });
    wrap->postQueryMsgToDev(0, kDevA, 1, QStringLiteral(R"({"message":502})"), &receiver);
    wrap->postQueryMsgToDev(0, kDevB, 2, QStringLiteral(R"({"message":503})"), &receiver);
    wrap->postQueryMsgToDev(0, kDevA, 3, QStringLiteral(R"({"message":"é"})"), &receiver);
    ASSERT_TRUE(waitFor([&] { return receiver.count() == 3; }));

    std::lock_guard<std::mutex> l(lock);
    EXPECT_TRUE(waitedForB) << "B's query waited behind A's";
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].device, kDevB);
    EXPECT_EQ(runs[1].request, R"({"message":502})");
    EXPECT_EQ(runs[2].request, R"({"message":"é"})");
    EXPECT_GE(runs[2].begin, runs[1].end) << "one device's requests one at a time";
    for (const auto& run : runs)
        EXPECT_NE(run.thread, std::this_thread::get_id());
    const auto seen = receiver.events(DevEvent_QueryParam);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].first, 2);
    EXPECT_EQ(seen[1].first, 1);
    EXPECT_EQ(seen[2].first, 3);
    for (const auto& e : seen) {
        EXPECT_EQ(e.second, 1);
        EXPECT_EQ(e.user, nullptr);
    }
    EXPECT_EQ(seen[2].data, "reply to {\"message\":\"é\"}");
}

TEST_F(DevWrapTest, SetsAndSimpleCommands)
{
    rb::script("zt_set_param", 2);
    rb::script("zt_send_simple_command", 0);
    std::mutex lock;
    std::vector<simple_command_param> commands;
    rb::onCall("zt_send_simple_command", [&](const rb::Call& c, void*) {
        std::lock_guard<std::mutex> l(lock);
        commands.push_back(*reinterpret_cast<const simple_command_param*>(c.raw[1]));
    });
    char payload[] = {'o', 'k', 0, 'x'};
    wrap->postSetMsgToDev(0, kDevA, 9, QStringLiteral(R"({"message":502})"), QStringLiteral(R"({"a":1})"), &receiver);
    wrap->postSimpleMsgToDev(0, kDevA, 0, 610, &receiver);
    wrap->postSetSimpleMsgToDev(0, kDevA, 0, 611, payload, 4, &receiver); // one device: in order
    ASSERT_TRUE(waitFor([&] { return receiver.count() == 3; }));

    const auto set = rb::calls("zt_set_param").at(0);
    EXPECT_EQ(set.args[1], R"({"message":502})");
    EXPECT_EQ(set.args[2], R"({"a":1})");
    const auto events = receiver.events();
    EXPECT_EQ(events[0].type, DevEvent_SetParam);
    EXPECT_EQ(events[0].first, 9);
    EXPECT_EQ(events[0].second, 2);
    EXPECT_FALSE(events[0].hasData);

    std::lock_guard<std::mutex> l(lock);
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0].main_type, 890u); // type 0 is sent as 890
    EXPECT_EQ(commands[0].sub_type, 610u);
    EXPECT_EQ(commands[1].main_type, 0u);   // but not with a payload
    EXPECT_EQ(commands[1].data, payload);
    EXPECT_EQ(commands[1].length, 4);
    EXPECT_EQ(events[1].type, DevEvent_SimpleCommand);
    EXPECT_EQ(events[1].first, 610); // the sub type, not the type
    EXPECT_FALSE(events[1].hasData);
    EXPECT_EQ(events[2].first, 611);
    EXPECT_EQ(events[2].data, "ok"); // up to the first zero byte
}

TEST_F(DevWrapTest, ReceiverThatUnregisteredWhileItsQueryRuns)
{
    Gate gate;
    rb::onCall("zt_query_param", [&](const rb::Call&, void*) { gate.pass(); });
    wrap->postQueryMsgToDev(0, kDevA, 1, QStringLiteral("{}"), &receiver);
    ASSERT_TRUE(gate.waitEntered());
    EXPECT_TRUE(wrap->isExecutingTask(kDevA));
    wrap->RemoveWebRemoteMap(&receiver);
    gate.release();
    ASSERT_TRUE(waitFor([&] { return !wrap->existDevId(kDevA); })); // the query still completed
    devtest::settle();
    EXPECT_EQ(receiver.count(), 0u);
    EXPECT_FALSE(wrap->isExecutingTask(kDevA));
}

// A new object at a freed one's address registers anew: the old object's
// pending result is not its.
TEST_F(DevWrapTest, OldResultNeverReachesANewObjectAtTheSameAddress)
{
    Gate gate;
    rb::onCall("zt_query_param", [&](const rb::Call& c, void*) {
        if (c.args[1] == "old")
            gate.pass();
    });
    wrap->postQueryMsgToDev(0, kDevA, 1, QStringLiteral("old"), &receiver);
    ASSERT_TRUE(gate.waitEntered());
    wrap->RemoveWebRemoteMap(&receiver); // the old object goes
    wrap->postQueryMsgToDev(0, kDevA, 2, QStringLiteral("new"), &receiver); // a new one, same address
    gate.release();
    ASSERT_TRUE(waitFor([&] { return receiver.count() == 1 && !wrap->existDevId(kDevA); }));
    devtest::settle();
    ASSERT_EQ(receiver.count(), 1u);
    EXPECT_EQ(receiver.events()[0].first, 2);
}

// Requests of a forgotten device still queued (behind its running one)
// never run; a new device at the freed one's address runs its own.
TEST_F(DevWrapTest, ForgottenDeviceRequestsNeverRun)
{
    Gate gate;
    rb::onCall("zt_query_param", [&](const rb::Call& c, void*) {
        if (c.args[1] == "running")
            gate.pass();
    });
    wrap->postQueryMsgToDev(0, kDevA, 1, QStringLiteral("running"), &receiver);
    ASSERT_TRUE(gate.waitEntered());
    wrap->postQueryMsgToDev(0, kDevA, 2, QStringLiteral("old"), &receiver);
    wrap->postSetMsgToDev(0, kDevA, 3, QStringLiteral("old"), QStringLiteral("{}"), &receiver);
    EXPECT_TRUE(wrap->existDevId(kDevA));
    EXPECT_TRUE(wrap->isExecutingTask(kDevA));
    std::thread opener([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        gate.release();
    });
    wrap->RemoveDevIdMap(kDevA);
    opener.join();
    wrap->postQueryMsgToDev(0, kDevA, 4, QStringLiteral("new"), &receiver);
    ASSERT_TRUE(waitFor([&] { return receiver.count() == 2; }));
    devtest::settle();
    ASSERT_EQ(receiver.count(), 2u);
    EXPECT_EQ(receiver.events()[0].first, 1);
    EXPECT_EQ(receiver.events()[1].first, 4);
    for (const rb::Call& c : rb::calls())
        EXPECT_NE(c.args.size() > 1 ? c.args[1] : std::string(), "old") << c.fn;
}

// The device goes right after it is forgotten: a request of it that is
// already running must have ended by then, and the queued ones never run.
TEST_F(DevWrapTest, ForgettingADeviceWaitsForItsRunningRequest)
{
    Gate gate;
    std::atomic<bool> inCall{false};
    rb::onCall("zt_query_param", [&](const rb::Call& c, void*) {
        if (c.args[1] != "running")
            return;
        inCall = true;
        gate.pass();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        inCall = false;
    });
    wrap->postQueryMsgToDev(0, kDevA, 1, QStringLiteral("running"), &receiver);
    wrap->postQueryMsgToDev(0, kDevA, 2, QStringLiteral("queued"), &receiver);
    ASSERT_TRUE(gate.waitEntered());
    std::thread opener([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        gate.release();
    });
    wrap->RemoveDevIdMap(kDevA);
    EXPECT_FALSE(inCall.load()) << "returned while the device's request still ran";
    EXPECT_FALSE(wrap->existDevId(kDevA));
    opener.join();
    devtest::settle();
    for (const rb::Call& c : rb::calls())
        EXPECT_NE(c.args[1], "queued");
}

// A request of a facade holds it: the facade's destruction neither waits for
// the running request nor frees the device under it; it goes once the
// request returned, and the device's queued requests end with kGone at their
// turn without reaching the backend.
TEST_F(DevWrapTest, AFacadesRequestHoldsItAcrossItsDestruction)
{
    devBase* dev = devBase::createDev(VendorType_ZT);
    void* handle = dev->deviceHandle();
    ASSERT_NE(handle, nullptr);
    Gate gate;
    std::atomic<bool> inCall{false};
    rb::onCall("zt_query_param", [&](const rb::Call& c, void*) {
        if (c.args[1] != "running")
            return;
        inCall = true;
        gate.pass();
        inCall = false;
    });
    wrap->postQueryMsgToDev(0, handle, 1, QStringLiteral("running"), &receiver);
    wrap->postQueryMsgToDev(0, handle, 2, QStringLiteral("queued"), &receiver);
    wrap->postSetMsgToDev(0, handle, 3, QStringLiteral("queued"), QStringLiteral("{}"), &receiver);
    wrap->postSimpleMsgToDev(0, handle, 0, 610, &receiver);
    ASSERT_TRUE(gate.waitEntered());
    devBase::destroyDev(&dev);
    EXPECT_TRUE(inCall.load()) << "the destruction waited for the running request";
    EXPECT_EQ(devBase::heldAfterDestroy(), 1);
    EXPECT_EQ(rb::count("zt_device_logout"), 0u) << "logged out under its running request";
    // The queued ones end at once, not behind the running one.
    ASSERT_TRUE(waitFor([&] { return receiver.count() == 3; }));
    for (const auto& e : receiver.events())
        EXPECT_EQ(e.second, DeviceTicket::kGone) << e.first;
    gate.release();
    ASSERT_TRUE(waitFor([&] { return receiver.count() == 4; }));
    ASSERT_TRUE(waitFor([] { return devBase::heldAfterDestroy() == 0; }));
    EXPECT_EQ(rb::count("zt_device_logout"), 1u);
    const auto events = receiver.events();
    EXPECT_EQ(events[3].first, 1);
    EXPECT_NE(events[3].second, DeviceTicket::kGone);
    for (const rb::Call& c : rb::calls())
        EXPECT_NE(c.args.size() > 1 ? c.args[1] : std::string(), "queued") << c.fn;
    EXPECT_EQ(rb::count("zt_send_simple_command"), 0u);
    EXPECT_FALSE(wrap->existDevId(handle));
}

// An owned payload is the worker's: the command gets its bytes after the
// poster wiped its own, and it is wiped and freed once the command ran or
// its request was dropped.
TEST_F(DevWrapTest, OwnedPayloadsGoWithTheirCommand)
{
    rb::script("zt_send_simple_command", 0);
    std::mutex lock;
    std::vector<std::string> seen;
    rb::onCall("zt_send_simple_command", [&](const rb::Call& c, void*) {
        const auto* cmd = reinterpret_cast<const simple_command_param*>(c.raw[1]);
        std::lock_guard<std::mutex> l(lock);
        seen.emplace_back(static_cast<const char*>(cmd->data), size_t(cmd->length));
    });
    QByteArray secret("private key bytes", 17);
    wrap->postOwnedSimpleMsgToDev(0, kDevA, 216, 824, secret, &receiver);
    EXPECT_EQ(secret, QByteArray("private key bytes", 17)) << "the poster's bytes are its own";
    ASSERT_TRUE(waitFor([&] { return receiver.count() == 1; }));
    EXPECT_EQ(wrap->ownedPayloads(), 0);
    {
        std::lock_guard<std::mutex> l(lock);
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0], "private key bytes");
    }
    // Dropped unrun with its forgotten device (queued behind its running query).
    Gate gate;
    rb::onCall("zt_query_param", [&](const rb::Call&, void*) { gate.pass(); });
    wrap->postQueryMsgToDev(0, kDevA, 1, QStringLiteral("{}"), &receiver);
    ASSERT_TRUE(gate.waitEntered());
    wrap->postOwnedSimpleMsgToDev(0, kDevA, 216, 824, QByteArray("second", 6), &receiver);
    EXPECT_EQ(wrap->ownedPayloads(), 1);
    std::thread opener([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        gate.release();
    });
    wrap->RemoveDevIdMap(kDevA);
    EXPECT_EQ(wrap->ownedPayloads(), 0);
    opener.join();
    ASSERT_TRUE(waitFor([&] { return receiver.count() == 2; }));
    devtest::settle();
    std::lock_guard<std::mutex> l(lock);
    EXPECT_EQ(seen.size(), 1u);
}

// Devices each get a lane, but a thousand devices asked at once do not get a
// thousand threads: lanes beyond the bound wait for a thread in turn, and
// every request still runs and answers.
TEST_F(DevWrapTest, ManyDevicesShareABoundedNumberOfThreads)
{
    std::mutex lock;
    std::condition_variable cv;
    int inside = 0, most = 0;
    bool open = false;
    rb::script("zt_query_param", 1);
    rb::onCall("zt_query_param", [&](const rb::Call&, void*) {
        std::unique_lock<std::mutex> l(lock);
        most = std::max(most, ++inside);
        cv.notify_all();
        cv.wait_for(l, std::chrono::seconds(20), [&] { return open; });
        --inside;
    });
    const int before = DeviceLanes::threads();
    constexpr int kDevices = 40;
    for (int i = 0; i < kDevices; ++i)
        wrap->postQueryMsgToDev(0, reinterpret_cast<void*>(quintptr(0x1000 + i)), i, QStringLiteral("{}"), &receiver);
    {
        std::unique_lock<std::mutex> l(lock);
        EXPECT_TRUE(cv.wait_for(l, std::chrono::seconds(10), [&] { return inside >= 32; }));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_LE(DeviceLanes::threads() - before, 32);
    {
        std::lock_guard<std::mutex> l(lock);
        EXPECT_EQ(inside, 32) << "the lanes beyond the bound wait";
        open = true;
    }
    cv.notify_all();
    ASSERT_TRUE(waitFor([&] { return receiver.count() == size_t(kDevices); }));
    EXPECT_TRUE(waitFor([&] { return DeviceLanes::threads() <= before; }));
    for (int i = 0; i < kDevices; ++i)
        EXPECT_FALSE(wrap->existDevId(reinterpret_cast<void*>(quintptr(0x1000 + i))));
}
