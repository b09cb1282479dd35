// Parameter dispatch with a recording mapper factory: which mapper class,
// service address, profile and media2 flag each parameter type gets, what
// reaches no mapper at all, and the page records.
#include "ZTOnvif.h"
#include "onvif_sim.h"
#include "params/CZTParamBase.h"

#include <gtest/gtest.h>

#include <mutex>

namespace {

// What one mapper went through: the factory fills kind and size, init the address, token and flag,
// and the query or set method the call name. A field left empty means that step never happened.
struct Made {
    std::string kind, url, profileToken, call;
    int width = 0, height = 0;
    bool media2 = false;
};

// Guards g_made, since a mapper may be destroyed on another thread than the one that runs the
// test.
std::mutex g_mutex;
std::vector<Made> g_made;

// Takes the place of the real mappers. It notes what it was given and answers with success,
// without asking the camera anything.
class RecordingParam : public CZTParamBase {
public:
    explicit RecordingParam(Made m) : m_made(std::move(m)) {}
    // The record is handed over here, when init and the call are behind it. A mapper that is still
    // alive is therefore not yet visible to take().
    ~RecordingParam() override
    {
        std::lock_guard<std::mutex> l(g_mutex);
        g_made.push_back(m_made);
    }
    // Notes the arguments, then lets the base class do its own setup and passes on its result, so
    // the caller sees the usual outcome.
    bool init(const std::string& url, const std::string& address, int port, const std::string& user,
              const std::string& password, const Profile_info_s& profile, bool media2) override
    {
        m_made.url = url;
        m_made.profileToken = profile.token;
        m_made.media2 = media2;
        return CZTParamBase::init(url, address, port, user, password, profile, media2);
    }
    bool QueryParam(const ZTNetQueryParamParam*) override { return called("QueryParam"); }
    bool QueryParamEx(const ZTNetQueryParamParamEx*) override { return called("QueryParamEx"); }
    bool SetParam(const ZTNetSetParamParam*) override { return called("SetParam"); }
    bool RemoteTest(const ZTNetRemoteTestParam*) override { return called("RemoteTest"); }

private:
    // Returning true is what makes the public call answer 1 in the tests below. A second call on
    // the same mapper would overwrite the first name.
    bool called(const char* name)
    {
        m_made.call = name;
        return true;
    }
    Made m_made;
};

// Swaps the list out under the lock, so a record is returned once and the next call starts from an
// empty list. The tests call it after each request to see only that request's mapper.
std::vector<Made> take()
{
    std::lock_guard<std::mutex> l(g_mutex);
    std::vector<Made> out;
    out.swap(g_made);
    return out;
}

// The login's own mappers (the users probe) can still be made just after the
// online status on a loaded machine: drop them once none has come for a while.
void settle()
{
    // Counts quiet periods of 100 ms in a row; a mapper that turns up sets the count back to 0. It
    // takes at least 300 ms, and what was collected on the way is thrown away.
    for (int quiet = 0; quiet < 3;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        quiet = take().empty() ? quiet + 1 : 0;
    }
}

// Keeps the status codes of one connection in the order they came. The status callback gets its
// address, so it must outlive the connection.
struct Conn {
    std::mutex m;
    std::vector<uint32_t> statuses;
    static void on_status(uint32_t s, void* u)
    {
        auto* c = static_cast<Conn*>(u);
        std::lock_guard<std::mutex> l(c->m);
        c->statuses.push_back(s);
    }
    // Looks only at the latest status: 101 followed by another code counts as offline again. An
    // empty list is checked first, as back() on it is undefined.
    bool online()
    {
        std::lock_guard<std::mutex> l(m);
        return !statuses.empty() && statuses.back() == 101;
    }
};

// Starts a connection to the simulator and waits up to 1500 * 10 ms = 15 s for the online status.
// The handle is returned even if that never comes, so callers assert c.online() themselves and
// stop the handle when done.
void* login(OnvifSim& sim, Conn& c)
{
    ZTNetConnectionParam p{};
    p.address = "127.0.0.1";
    p.port = sim.port();
    p.user = "admin";
    p.password = "123456";
    p.user_data = &c;
    p.status_callback_old = &Conn::on_status;
    void* h = ZTOnvifConnectionStart(&p);
    for (int i = 0; i < 1500 && !c.online(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return h;
}

class Dispatch : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Put before ZTOnvifInit because changing the environment while other threads read it is
        // not safe. The last argument replaces a value already set outside.
        setenv("ZT_TIME_SCALE", "20", 1);
        ZTOnvifInit();
        // From here on the mappers the library asks for are recording ones, those of the login
        // included, which is why the tests call settle() before they count.
        set_param_factory([](ParamKind kind, int w, int h) {
            Made m;
            m.kind = param_kind_name(kind);
            m.width = w;
            m.height = h;
            return std::unique_ptr<CZTParamBase>(new RecordingParam(m));
        });
    }
    static void TearDownTestSuite()
    {
        set_param_factory(nullptr);
        ZTOnvifRelease();
    }
};

// Chooses the public function to call. In a failure trace it shows as its number, so "2/505" is a
// set of type 505.
enum Call { Query, QueryEx, Set, Remote };

} // namespace

// The same type can be known to one call and unknown to another: 505 has a mapper for QueryEx and
// Set but none for Query, and 502 has one for Query but none for QueryEx. Type 571 is the one that
// goes to the second profile.
TEST_F(Dispatch, TypesReachTheirMappers)
{
    // Media2 with a metadata configuration; services on mixed-case paths, kept as the camera named them.
    OnvifSim sim(R"({"profiles": 2, "media2": true, "media2_metadata": true, "path_case": "mixed"})");
    Conn c;
    void* h = login(sim, c);
    ASSERT_TRUE(c.online());
    // Without this a late mapper of the login could land in the first row and break its count of
    // one.
    settle();
    std::string base = "http://127.0.0.1:" + std::to_string(sim.port()) + "/onvif/";
    struct Case {
        Call call;
        uint32_t type;
        const char* kind; // nullptr: no mapper, result 0
        const char* service;
        const char* profile;
        // True in the rows of both query calls that have a mapper, false for Set and Remote, even
        // where the address is the Media2 one, as with Set 570.
        bool media2;
    } cases[] = {
        {Query, 331, "CZTFirmwareUpgrade", "Device_Service", "profile_1", true},
        {Query, 502, "CZTParamInfo", "Device_Service", "profile_1", true},
        {Query, 508, "CZTParamColor", "Imaging", "profile_1", true},
        {Query, 570, "CZTParamMainStream", "Media2", "profile_1", true},
        {Query, 571, "CZTParamSubStream", "Media2", "profile_2", true},
        {Query, 573, "CZTParamLive", "Media2", "profile_1", true},
        {Query, 587, "CZTParamImageControl", "Imaging", "profile_1", true},
        {Query, 505, nullptr, nullptr, nullptr, false},
        {Query, 1, nullptr, nullptr, nullptr, false},
        {QueryEx, 505, "CZTParamUser", "Device_Service", "profile_1", true},
        {QueryEx, 511, "CZTParamNetInfo", "Device_Service", "profile_1", true},
        {QueryEx, 516, "CZTParamMotion", "Analytics", "profile_1", true},
        {QueryEx, 524, "CZTParamSystemTime", "Device_Service", "profile_1", true},
        {QueryEx, 502, nullptr, nullptr, nullptr, false},
        {Set, 303, "CZTParamMaintain", "Device_Service", "profile_1", false},
        {Set, 505, "CZTParamUser", "Device_Service", "profile_1", false},
        {Set, 508, "CZTParamColor", "Imaging", "profile_1", false},
        {Set, 511, "CZTParamNetInfo", "Device_Service", "profile_1", false},
        {Set, 516, "CZTParamMotion", "Analytics", "profile_1", false},
        {Set, 521, "CZTParamLoadDefault", "Device_Service", "profile_1", false},
        {Set, 524, "CZTParamSystemTime", "Device_Service", "profile_1", false},
        {Set, 570, "CZTParamMainStream", "Media2", "profile_1", false},
        {Set, 571, "CZTParamSubStream", "Media2", "profile_2", false},
        {Set, 573, "CZTParamLive", "Media2", "profile_1", false},
        {Set, 331, "CZTFirmwareUpgrade", "Device_Service", "profile_1", false}, // only a set starts an upgrade
        {Remote, 303, "CZTParamMaintain", "Device_Service", "profile_1", false},
        {Remote, 304, nullptr, nullptr, nullptr, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.call) + "/" + std::to_string(k.type));
        int result = 0;
        // The request records are zeroed and carry nothing but the type, which is enough because
        // the recording mapper does not read them.
        switch (k.call) {
        case Query: {
            ZTNetQueryParamParam q{};
            q.type = k.type;
            result = ZTOnvifQueryParam(h, &q);
            break;
        }
        case QueryEx: {
            ZTNetQueryParamParamEx q{};
            q.type = k.type;
            result = ZTOnvifQueryParamEx(h, &q);
            break;
        }
        case Set: {
            ZTNetSetParamParam s{};
            s.type = k.type;
            result = ZTOnvifSetParam(h, &s);
            break;
        }
        case Remote: {
            ZTNetRemoteTestParam t{};
            t.type = k.type;
            result = ZTOnvifRemoteTest(h, &t);
            break;
        }
        }
        // Taken straight after the call, which relies on the mapper being finished and destroyed
        // by the time the call returns.
        auto made = take();
        // An unknown type gives 0 and makes no mapper. That differs from the -1 for a known type
        // whose service the camera lacks, tested further down.
        if (!k.kind) {
            EXPECT_EQ(result, 0);
            EXPECT_TRUE(made.empty());
            continue;
        }
        EXPECT_EQ(result, 1);
        // ASSERT, not EXPECT: the lines below index made[0], which must exist.
        ASSERT_EQ(made.size(), 1u);
        EXPECT_EQ(made[0].kind, k.kind);
        EXPECT_EQ(made[0].url, base + k.service);
        EXPECT_EQ(made[0].profileToken, k.profile);
        EXPECT_EQ(made[0].media2, k.media2);
        EXPECT_EQ(made[0].call, k.call == Query ? "QueryParam" : k.call == QueryEx ? "QueryParamEx"
                                : k.call == Set ? "SetParam" : "RemoteTest");
        // The live mapper is made with a fixed size of 704 x 576. For the other kinds the size is
        // recorded but not compared.
        if (std::string(k.kind) == "CZTParamLive") {
            EXPECT_EQ(made[0].width, 704);
            EXPECT_EQ(made[0].height, 576);
        }
    }
    // A null record reaches nothing.
    EXPECT_EQ(ZTOnvifQueryParam(h, nullptr), 0);
    // The type sits in the record, so with null there is nothing to choose a mapper by; the call
    // answers 0, like an unknown type.
    EXPECT_EQ(ZTOnvifSetParam(h, nullptr), 0);
    EXPECT_TRUE(take().empty());
    ZTOnvifConnectionStop(&h);
}

// Address and flag are decided separately. With media2 but no metadata, 570 keeps the media2
// address with the flag off, 571 gets both, and 573 falls back to the media service.
TEST_F(Dispatch, ServicesDecideTheAddressAndTheFlag)
{
    struct Case {
        const char* name;
        const char* device;
        uint32_t type;
        const char* service;
        bool media2;
    } cases[] = {
        // 571 with media2: the media2 address and flag 1, the metadata flag aside.
        {"sub stream with media2", R"({"media2": true})", 571, "media2", true},
        {"sub stream, media only", R"({})", 571, "media", false},
        // 573 takes media2 only when a media2 profile had metadata.
        {"live text, media2 without metadata", R"({"media2": true})", 573, "media", false},
        {"main stream, media2 without metadata", R"({"media2": true})", 570, "media2", false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // A simulator and a login of its own for each row, since the service list under test
        // belongs to the camera. No path_case is set here, so the expected paths are in lower
        // case.
        OnvifSim sim(k.device);
        Conn c;
        void* h = login(sim, c);
        ASSERT_TRUE(c.online());
        settle();
        ZTNetQueryParamParam q{};
        q.type = k.type;
        EXPECT_EQ(ZTOnvifQueryParam(h, &q), 1);
        auto made = take();
        // Exactly one mapper: a request must not try media2 and then media as two attempts.
        ASSERT_EQ(made.size(), 1u);
        EXPECT_EQ(made[0].url, "http://127.0.0.1:" + std::to_string(sim.port()) + "/onvif/" + k.service);
        EXPECT_EQ(made[0].media2, k.media2);
        ZTOnvifConnectionStop(&h);
    }
}

// Each page needs only its own service: without analytics only motion (516)
// fails, device information, network, imaging and the remote test go through.
TEST_F(Dispatch, WithoutAnalyticsOnlyMotionFails)
{
    OnvifSim sim(R"({"analytics": false})");
    Conn c;
    void* h = login(sim, c);
    ASSERT_TRUE(c.online());
    settle();
    struct Case {
        Call call;
        uint32_t type;
        const char* made; // null: refused (-1) without a mapper
    } cases[] = {
        {Query, 502, "CZTParamInfo"},      {QueryEx, 511, "CZTParamNetInfo"}, {Set, 508, "CZTParamColor"},
        {QueryEx, 524, "CZTParamSystemTime"}, {QueryEx, 516, nullptr},      {Set, 516, nullptr},
        {Remote, 303, "CZTParamMaintain"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.call) + "/" + std::to_string(k.type));
        int result = 0;
        ZTNetQueryParamParam q{};
        ZTNetQueryParamParamEx qx{};
        ZTNetSetParamParam s{};
        ZTNetRemoteTestParam t{};
        // The four records get the same type, and the switch then passes on only the one that fits
        // the call.
        q.type = qx.type = s.type = t.type = k.type;
        switch (k.call) {
        case Query: result = ZTOnvifQueryParam(h, &q); break;
        case QueryEx: result = ZTOnvifQueryParamEx(h, &qx); break;
        case Set: result = ZTOnvifSetParam(h, &s); break;
        case Remote: result = ZTOnvifRemoteTest(h, &t); break;
        }
        // Also taken for the refused rows, to prove that the refusal came before a mapper was
        // made.
        auto made = take();
        if (!k.made) {
            EXPECT_EQ(result, -1) << "the camera lists no such service: a refusal";
            EXPECT_TRUE(made.empty());
            continue;
        }
        EXPECT_EQ(result, 1);
        ASSERT_EQ(made.size(), 1u);
        EXPECT_EQ(made[0].kind, k.made);
    }
    ZTOnvifConnectionStop(&h);
}

// Covers what a client may show for a camera: the page flags, which need a live login, and the
// service flags, which do not.
TEST_F(Dispatch, PageRecords)
{
    struct Case {
        const char* name;
        const char* device;
        // By position: two profiles switch on the first and third flag, three profiles also the
        // second and fourth. The fifth stays 0 even with media2, and the last is 1 in the three
        // rows.
        ONVIF_PAGE_S want;
        // Firmware upgrade first, then osd. The first row configures no service_caps and expects
        // both as 1.
        Onvif_ser_s services; // from the capabilities in GetServices
    } cases[] = {
        // The users probe (the recording mapper's query) worked: admin login.
        {"one profile, no audio", R"({"profiles": 1})", {0, 0, 0, 0, 0, 1}, {1, 1}},
        {"two profiles with audio",
         R"({"profiles": 2, "audio": true, "service_caps": {"firmware_upgrade": false, "osd": true}})",
         {1, 0, 1, 0, 0, 1}, {0, 1}},
        {"three profiles with audio", R"({"profiles": 3, "audio": true, "media2": true,
          "service_caps": {"firmware_upgrade": true, "osd": false}})", {1, 1, 1, 1, 0, 1}, {1, 0}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        OnvifSim sim(k.device);
        Conn c;
        // No settle() here: this test never looks at the recorded mappers, and the others clear
        // leftovers before they count.
        void* h = login(sim, c);
        ASSERT_TRUE(c.online());
        ONVIF_PAGE_S pages;
        // Filled with a pattern that is neither 0 nor 1, so a flag the call leaves unwritten shows
        // up as a difference instead of passing as 0.
        std::memset(&pages, 0x5A, sizeof pages);
        ASSERT_EQ(ZTOnvifGetDevPages(h, &pages), 1);
        // Compares the whole record byte by byte; on a mismatch the flags are printed as ints, one
        // digit each when they are 0 or 1.
        EXPECT_EQ(std::memcmp(&pages, &k.want, sizeof pages), 0)
            << int(pages.sub_stream) << int(pages.mobile_stream) << int(pages.sub_stream_page)
            << int(pages.mobile_stream_page) << int(pages.live_page) << int(pages.admin_login);
        Onvif_ser_s ser;
        std::memset(&ser, 0x5A, sizeof ser);
        EXPECT_EQ(ZTOnvifGetServices(h, &ser), 1);
        EXPECT_EQ(ser.firmware_upgrade, k.services.firmware_upgrade);
        EXPECT_EQ(ser.osd, k.services.osd);
        ZTOnvifConnectionStop(&h);
    }
    // Offline: no pages, but the service record of the last login.
    OnvifSim sim(R"({})");
    Conn c;
    ZTNetConnectionParam p{};
    p.address = "127.0.0.1";
    p.port = 1; // nothing listens
    p.user = "admin";
    p.password = "x";
    p.user_data = &c;
    p.status_callback_old = &Conn::on_status;
    // No wait for a status: the checks below hold for a connection that has not come online.
    void* h = ZTOnvifConnectionStart(&p);
    ONVIF_PAGE_S pages;
    std::memset(&pages, 0x5A, sizeof pages);
    EXPECT_EQ(ZTOnvifGetDevPages(h, &pages), 0);
    // On a result of 0 the caller's buffer is left alone, so the fill pattern is still there.
    EXPECT_EQ(pages.sub_stream, 0x5A);
    Onvif_ser_s ser;
    std::memset(&ser, 0x5A, sizeof ser);
    // Answers 1 although this connection never logged in, because the record comes from the login
    // before it.
    EXPECT_EQ(ZTOnvifGetServices(h, &ser), 1);
    // The last row of the table has osd false, hence 0. The check depends on the order of the
    // rows: if a row with osd true came last, 1 would be right here.
    EXPECT_EQ(ser.osd, 0);
    ZTOnvifConnectionStop(&h);
}
