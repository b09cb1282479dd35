// The parameter request bridge with stand-in pages in the page registry,
// and the ability and right questions against simulated devices whose login
// profiles set every field the questions read.
#include "ztbackend_util.h"

#include "cparambase.h"
#include "param_page_registry.h"
#include "qt_sdk_wrapper.h"
#include "zt_device.h"
#include "zt_sdk_wrapper.h"

#include "ZTNet.h"
#include "ZTPlay.h"

#include "zt_devsim/devsim.h"
#include "zt_devsim/profiles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using zttest::Recorder;

namespace {

// A page that answers what the test sets and remembers its last call.
struct StandInPage : CParamBase {
    std::string answer = "[]";
    int save_result = 1;
    std::string last_call;
    std::atomic<bool>* gone = nullptr;
    ~StandInPage() override
    {
        if (gone)
            *gone = true;
    }
    std::string q(const std::string& call)
    {
        last_call = call;
        return answer;
    }
    int s(const std::string& call)
    {
        last_call = call;
        return save_result;
    }
    std::string QueryAll(bool d) override { return q(d ? "QueryAll(true)" : "QueryAll(false)"); }
    std::string QueryAll(std::string data) override { return q("QueryAll(" + data + ")"); }
    std::string GetAll() override { return q("GetAll"); }
    std::string QueryOne(int c) override { return q("QueryOne(" + std::to_string(c) + ")"); }
    std::string QueryByType(int t) override { return q("QueryByType(" + std::to_string(t) + ")"); }
    std::string QueryAll2() override { return q("QueryAll2"); }
    int SaveAll(std::string d) override { return s("SaveAll(" + d + ")"); }
    int SaveOne(int c, std::string d) override { return s("SaveOne(" + std::to_string(c) + "," + d + ")"); }
    int ModifyPassword(std::string d) override { return s("ModifyPassword(" + d + ")"); }
    int SaveAll2(std::string d) override { return s("SaveAll2(" + d + ")"); }
};

std::string request(int page, int type, const std::string& data = "")
{
    Json::Value r(Json::objectValue);
    r["message"] = page;
    r["type"] = type;
    r["data"] = data;
    return zttest::compact(r);
}

// Every case starts from an empty registry.
class ZtBackendParam : public ::testing::Test {
protected:
    void SetUp() override { zt_sdk_wrapper_uninit(nullptr); }
    void TearDown() override { zt_sdk_wrapper_uninit(nullptr); }
    // The stand-in page of the fixture's device (each device has its own).
    StandInPage* add(int id)
    {
        EXPECT_TRUE(ztbackend::add_param_page(id, [] { return new StandInPage; }));
        return static_cast<StandInPage*>(pageOf(device, id));
    }
    static CParamBase* pageOf(void* d, int id)
    {
        ztbackend::ParamPageSet& pages = CZTDevice::get_device(d)->param_pages();
        std::unique_lock<std::mutex> lock = pages.lock();
        return pages.page(id);
    }
    void* device = zt_create_device();
    ~ZtBackendParam() override { zt_destroy_device(device); }
};

} // namespace

TEST_F(ZtBackendParam, QueriesByPageAndType)
{
    StandInPage* page = add(9991);
    struct Case {
        const char* name;
        std::string req;
        std::string answer; // what the page answers
        int buffer;         // the caller's buffer size
        int result;
        const char* call;   // the page operation called, "" for none
    } cases[] = {
        {"all", request(9991, 1000), R"([{"ch":0}])", 64, 0, "QueryAll(false)"},
        {"defaults", request(9991, 1200), R"([{"ch":1}])", 64, 0, "QueryAll(true)"},
        {"text", request(9991, 900, R"({"k":1})"), R"({"k":2})", 64, 0, R"(QueryAll({"k":1}))"},
        {"second form", request(9991, 1100), "{}", 64, 0, "QueryAll2"},
        {"get all", request(9991, 1300), "{}", 64, 0, "GetAll"},
        {"channel 0", request(9991, 0), "{}", 64, 0, "QueryOne(0)"},
        {"channel 254", request(9991, 254), "{}", 64, 0, "QueryOne(254)"},
        {"by type", request(9991, 300), "{}", 64, 0, "QueryByType(300)"},
        {"type 255", request(9991, 255), "{}", 64, -1, ""},
        {"negative type", request(9991, -1), "{}", 64, -1, ""},
        {"set type", request(9991, 2000), "{}", 64, -1, ""},
        {"page failure", request(9991, 1000), "err", 64, -1, "QueryAll(false)"},
        {"no right", request(9991, 1000), "no_right", 64, -18, "QueryAll(false)"},
        {"empty answer", request(9991, 1000), "", 64, -6, "QueryAll(false)"},
        {"exactly the buffer", request(9991, 1000), std::string(64, 'x'), 64, -6, "QueryAll(false)"},
        {"one byte shorter", request(9991, 1000), std::string(63, 'x'), 64, 0, "QueryAll(false)"},
        {"unknown page", request(9, 1000), "{}", 64, -11, ""},
        {"not JSON", "{message", "{}", 64, -3, ""},
        // A page or type that is no integer is no request: "not JSON", not a missing page or type.
        {"message as text", R"({"message":"9991","type":1000})", "{}", 64, -3, ""},
        {"type as text", R"({"message":9991,"type":"1000"})", "{}", 64, -3, ""},
        {"type a fraction", R"({"message":9991,"type":1000.5})", "{}", 64, -3, ""},
        {"message past int", R"({"message":4294967296,"type":1000})", "{}", 64, -3, ""},
        {"type an object", R"({"message":9991,"type":{}})", "{}", 64, -3, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        page->answer = c.answer;
        page->last_call.clear();
        std::vector<char> buffer(size_t(c.buffer), '#');
        EXPECT_EQ(zt_query_param(device, c.req.c_str(), buffer.data(), c.buffer), c.result);
        EXPECT_EQ(page->last_call, c.call);
        if (c.result == 0)
            EXPECT_EQ(std::string(buffer.data()), c.answer);
        else // never cut, never touched
            EXPECT_EQ(std::string(buffer.begin(), buffer.end()), std::string(size_t(c.buffer), '#'));
        if (c.call[0]) {
            EXPECT_EQ(page->m_pDevice, device);
        }
    }
    char b[8];
    EXPECT_EQ(zt_query_param(nullptr, request(9991, 1000).c_str(), b, sizeof b), -4);
    // Through the dispatch as the request worker calls it.
    page->answer = R"({"via":"dispatch"})";
    std::vector<char> big(4 * 1024 * 1024);
    EXPECT_EQ(qt_query_param(VendorType_ZT, device, request(9991, 3).c_str(), big.data(), int(big.size())), 0);
    EXPECT_EQ(zttest::parse(big.data()), zttest::parse(page->answer));
}

TEST_F(ZtBackendParam, SetsByPageTypeAndResult)
{
    StandInPage* page = add(726);
    struct Case {
        const char* name;
        std::string req;
        int page_result;
        int result;
        const char* call;
    } cases[] = {
        // The data argument is written, never the request's "data".
        {"save all", request(726, 2000, "ignored"), 1, 0, "SaveAll(payload)"},
        {"save channel", request(726, 7), 1, 0, "SaveOne(7,payload)"},
        {"password", request(726, 800), 1, 0, "ModifyPassword(payload)"},
        {"second save", request(726, 801), 1, 0, "SaveAll2(payload)"},
        {"no right", request(726, 2000), 2, -18, "SaveAll(payload)"},
        {"failure", request(726, 2000), 0, -1, "SaveAll(payload)"},
        {"other failure", request(726, 2000), 7, -1, "SaveAll(payload)"},
        {"query type", request(726, 1000), 1, -1, ""},
        {"type 255", request(726, 255), 1, -1, ""},
        {"unknown page", request(727, 2000), 1, -11, ""},
        {"not JSON", "[", 1, -3, ""},
        {"message as text", R"({"message":"726","type":2000})", 1, -3, ""},
        {"type as text", R"({"message":726,"type":"2000"})", 1, -3, ""},
        {"type an array", R"({"message":726,"type":[2000]})", 1, -3, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        page->save_result = c.page_result;
        page->last_call.clear();
        EXPECT_EQ(zt_set_param(device, c.req.c_str(), "payload"), c.result);
        EXPECT_EQ(page->last_call, c.call);
    }
    EXPECT_EQ(zt_set_param(nullptr, request(726, 2000).c_str(), "x"), -4);
    EXPECT_EQ(qt_set_param(VendorType_ZT, device, request(726, 2000).c_str(), "via dispatch"), 0);
    EXPECT_EQ(page->last_call, "SaveAll(via dispatch)");
}

TEST_F(ZtBackendParam, EmptyRegistryAndUninit)
{
    char b[16];
    EXPECT_EQ(zt_query_param(device, request(9991, 1000).c_str(), b, sizeof b), -11);
    EXPECT_EQ(zt_set_param(device, request(9991, 2000).c_str(), "x"), -11);
    std::atomic<bool> gone{false};
    StandInPage* page = add(9991);
    page->gone = &gone;
    // An id keeps its first maker, and the device its page.
    EXPECT_FALSE(ztbackend::add_param_page(9991, [] { return new StandInPage; }));
    EXPECT_EQ(pageOf(device, 9991), page);
    EXPECT_EQ(zt_sdk_wrapper_uninit("ignored"), 0);
    // The device's page goes with the registry's maker, at the next request.
    EXPECT_EQ(zt_query_param(device, request(9991, 1000).c_str(), b, sizeof b), -11);
    EXPECT_TRUE(gone);
}

// Requests of several devices at once, from whichever thread: each page
// sees only its own device while it runs.
TEST_F(ZtBackendParam, ConcurrentRequestsKeepTheirDevice)
{
    struct SlowPage : CParamBase {
        std::atomic<int>* mixed = nullptr;
        std::string QueryOne(int) override
        {
            CZTDevice* mine = m_pDevice;
            std::this_thread::sleep_for(1ms);
            if (m_pDevice != mine)
                ++*mixed;
            return R"({"ok":1})";
        }
    };
    std::atomic<int> mixed{0};
    ASSERT_TRUE(ztbackend::add_param_page(702, [&mixed] {
        auto* p = new SlowPage;
        p->mixed = &mixed;
        return p;
    }));
    std::vector<void*> devices;
    for (int i = 0; i < 4; ++i)
        devices.push_back(zt_create_device());
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (void* d : devices)
        for (int k = 0; k < 2; ++k)
            threads.emplace_back([&, d] {
                for (int i = 0; i < 25; ++i) {
                    init_global_param_page();
                    char b[32];
                    if (zt_query_param(d, request(702, 2).c_str(), b, sizeof b) != 0)
                        ++failures;
                }
            });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(mixed.load(), 0);
    EXPECT_EQ(failures.load(), 0);
    std::set<CParamBase*> pages;
    for (void* d : devices)
        pages.insert(pageOf(d, 702));
    EXPECT_EQ(pages.size(), devices.size()) << "a page of its own per device";
    for (void* d : devices)
        zt_destroy_device(d);
}

// A device whose page waits for it (a camera search, a recorder that never
// answers) holds only its own requests: another device's request answers,
// and a third device is destroyed at once, while it waits.
TEST_F(ZtBackendParam, AWaitingDeviceHoldsNoOtherDevice)
{
    struct Gate {
        std::mutex lock;
        std::condition_variable cv;
        bool entered = false, open = false;
    } gate;
    struct WaitingPage : CParamBase {
        Gate* gate = nullptr;
        void* waiting = nullptr; // the device whose queries wait
        std::string QueryOne(int) override
        {
            if (m_pDevice == waiting) {
                std::unique_lock<std::mutex> l(gate->lock);
                gate->entered = true;
                gate->cv.notify_all();
                gate->cv.wait(l, [this] { return gate->open; });
            }
            return R"({"ok":1})";
        }
    };
    void* silent = zt_create_device();
    void* other = zt_create_device();
    void* leaving = zt_create_device();
    ASSERT_TRUE(ztbackend::add_param_page(702, [&gate, silent] {
        auto* p = new WaitingPage;
        p->gate = &gate;
        p->waiting = silent;
        return p;
    }));
    char b[32];
    ASSERT_EQ(zt_query_param(leaving, request(702, 1).c_str(), b, sizeof b), 0) << "the leaving device has its page";
    std::thread waiter([&] {
        char w[32];
        EXPECT_EQ(zt_query_param(silent, request(702, 1).c_str(), w, sizeof w), 0);
    });
    {
        std::unique_lock<std::mutex> l(gate.lock);
        ASSERT_TRUE(gate.cv.wait_for(l, 10s, [&] { return gate.entered; }));
    }
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_EQ(zt_query_param(other, request(702, 1).c_str(), b, sizeof b), 0);
    EXPECT_EQ(zt_set_param(other, request(702, 2000).c_str(), "{}"), 0);
    zt_destroy_device(leaving);
    EXPECT_LT(std::chrono::steady_clock::now() - begin, 2s) << "held by the waiting device";
    {
        std::lock_guard<std::mutex> l(gate.lock);
        gate.open = true;
    }
    gate.cv.notify_all();
    waiter.join();
    zt_destroy_device(other);
    zt_destroy_device(silent);
}
