// The LAN search front: own results per search, nothing after the stop, and
// backends that report from inside their start or join a reporting thread in
// their stop.
#include "devaccess_util.h"

#include "recording_backend.h"
#include "ztdevbase.h"
#include "ztdevsearch.h"

namespace rb = recording_backend;
using devtest::Receiver;
using devtest::waitFor;

namespace {

void* const kUserA = reinterpret_cast<void*>(0xa);
void* const kUserB = reinterpret_cast<void*>(0xb);

void* start(qint64 vendor, Receiver* r, void* user)
{
    _Search_Params_ p;
    p.vendor = vendor;
    p.receiver = r;
    p.user = user;
    p.json = R"({"oem type":""})";
    return devBase::searchDev(&p);
}

size_t running()
{
    std::lock_guard<std::mutex> l(searchBase::s_searchMutex);
    return searchBase::s_searchMaps.size();
}

class SearchTest : public ::testing::Test
{
protected:
    void SetUp() override { rb::reset(); }
    void TearDown() override
    {
        EXPECT_EQ(running(), 0u);
        rb::reset();
    }
};

} // namespace

TEST_F(SearchTest, TwoSearchesGetOnlyTheirOwnResults)
{
    Receiver a, b;
    void* first = start(0, &a, kUserA);
    void* second = start(0, &b, kUserB);
    ASSERT_EQ(rb::count("zt_search_device"), 2u);
    EXPECT_EQ(rb::calls("zt_search_device")[0].args[0], R"({"oem type":""})");
    ASSERT_TRUE(rb::fireSearch(0, R"({"ip":"10.0.0.1"})"));
    ASSERT_TRUE(rb::fireSearch(1, R"({"ip":"10.0.0.2"})"));
    ASSERT_TRUE(rb::fireSearch(0, nullptr)); // the end of the maker's search
    ASSERT_TRUE(waitFor([&] { return a.count() == 2 && b.count() == 1; }));
    EXPECT_EQ(a.events()[0].data, R"({"ip":"10.0.0.1"})");
    EXPECT_EQ(a.events()[0].user, kUserA);
    EXPECT_FALSE(a.events()[1].hasData);
    EXPECT_EQ(b.events()[0].data, R"({"ip":"10.0.0.2"})");
    EXPECT_EQ(b.events()[0].user, kUserB);

    // The maker's search stop reaches only its own backend.
    devBase::searchDevStop(&first);
    devBase::searchDevStop(&second);
    EXPECT_EQ(first, nullptr);
    EXPECT_TRUE(rb::calls("onvif_search_device_stop").empty());
}

TEST_F(SearchTest, ResultsAfterTheStopAreDropped)
{
    Receiver a, b;
    void* first = start(0, &a, kUserA);
    devBase::searchDevStop(&first);
    ASSERT_TRUE(rb::fireSearch(0, R"({"ip":"late"})"));
    // A new search, possibly at the old one's address, is not the old one.
    void* second = start(0, &b, kUserB);
    ASSERT_TRUE(rb::fireSearch(0, R"({"ip":"late again"})"));
    ASSERT_TRUE(rb::fireSearch(1, R"({"ip":"own"})"));
    ASSERT_TRUE(waitFor([&] { return b.count() == 1; }));
    devtest::settle();
    EXPECT_EQ(a.count(), 0u);
    EXPECT_EQ(b.count(), 1u);
    EXPECT_EQ(b.events()[0].data, R"({"ip":"own"})");
    devBase::searchDevStop(&second);

    void* none = nullptr;
    devBase::searchDevStop(&none);
    devBase::searchDevStop(nullptr);
}

TEST_F(SearchTest, ModifyOnARunningAndAStoppedSearch)
{
    Receiver a;
    rb::script("zt_modify_device", 5);
    void* s = start(0, &a, kUserA);
    EXPECT_EQ(devBase::modifyDev(s, R"({"ip":"10.0.0.9"})"), 5);
    EXPECT_EQ(rb::last().args[0], R"({"ip":"10.0.0.9"})");
    void* stopped = s;
    devBase::searchDevStop(&s);
    rb::reset();
    EXPECT_EQ(devBase::modifyDev(stopped, "{}"), -1);
    EXPECT_TRUE(rb::calls().empty());
}

TEST_F(SearchTest, NullReceiverRunsAndPostsNothing)
{
    void* s = start(3, nullptr, kUserA);
    EXPECT_EQ(running(), 1u);
    EXPECT_TRUE(rb::fireSearch(0, "{}"));
    devBase::searchDevStop(&s);
    EXPECT_EQ(rb::count("onvif_search_device_stop"), 1u);
}

// A backend that reports from inside its start, and one whose stop waits for
// a reporting thread: both return, the first result is delivered, the late
// one is not.
TEST_F(SearchTest, BackendsThatReportInsideStartAndStop)
{
    Receiver a;
    rb::onCall("onvif_search_device_start", [](const rb::Call&, void*) { rb::fireSearch(0, R"({"ip":"at once"})"); });
    rb::onCall("onvif_search_device_stop", [](const rb::Call&, void*) { rb::fireSearch(0, R"({"ip":"in the stop"})"); });
    void* s = nullptr;
    {
        devtest::Watchdog watchdog("search start and stop", 20);
        s = start(3, &a, kUserA);
        devBase::searchDevStop(&s);
    }
    ASSERT_TRUE(waitFor([&] { return a.count() == 1; }));
    devtest::settle();
    ASSERT_EQ(a.count(), 1u);
    EXPECT_EQ(a.events()[0].data, R"({"ip":"at once"})");
}
