// The system pages through the bridge against the simulator's records: date
// and time with an older device's shorter record, device information with its
// extended record, the disks and automatic maintenance, records per device.
#include "ztbackend_util.h"

#include "param_page_registry.h"
#include "zt_sdk_wrapper.h"

#include "ZTNet.h"
#include "ZTPlay.h"

#include "zt_devsim/devsim.h"
#include "zt_devsim/features.h"
#include "zt_devsim/param_records.h"
#include "zt_devsim/profiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

namespace {

// The type selects what the page does: in these tests 1000 asks for current values, 1200 for
// defaults, 900 for the device information and 2000 saves. Page 510 also takes a channel number
// here, which then means the tours of that channel.
std::string request(int page, int type)
{
    return R"({"message":)" + std::to_string(page) + R"(,"type":)" + std::to_string(type) + R"(,"data":""})";
}

// Reads n bytes, lowest first, into 32 bits, so n may be at most 4. The bytes 0x77 0x11 give
// 0x1177, which is 4471. Access goes through at(), so a record shorter than expected throws and
// fails the test instead of reading past its end.
uint32_t rd(const Bytes& b, size_t at, int n)
{
    uint32_t v = 0;
    for (int k = 0; k < n; ++k)
        v |= uint32_t(b.at(at + size_t(k))) << (8 * k);
    return v;
}

// Lists the offsets at which two records differ. Offsets that only the longer one has count as
// different too, so an empty result proves equal length as well as equal bytes.
std::vector<size_t> diff(const Bytes& a, const Bytes& b)
{
    std::vector<size_t> out;
    for (size_t k = 0; k < a.size() || k < b.size(); ++k)
        if (k >= a.size() || k >= b.size() || a[k] != b[k])
            out.push_back(k);
    return out;
}

// Stops at the first zero byte or at the full width, so a text that fills its field without a
// terminator comes back whole. The at() in the loop condition checks the bound for the unchecked
// access in the body.
std::string text_at(const Bytes& b, size_t at, size_t width)
{
    std::string s;
    for (size_t k = 0; k < width && b.at(at + k); ++k)
        s.push_back(char(b[at + k]));
    return s;
}

// A simulated recorder with its system records, logged in; `modern` false:
// the older firmware (short general record, no extended information).
struct SysSim {
    // Declared first and therefore destroyed last: the destructor body closes the client handle,
    // then the recorder goes, and the simulator only after both.
    std::unique_ptr<zt_devsim::Device> dev;
    void* device = nullptr;
    // The login gets this object's address for its callbacks, so it has to outlive the client
    // handle. The destructor body keeps to that, because it runs before members are destroyed.
    zttest::Recorder rec;
    // An analog count above 0 brings channels under the PTZ address check of page 510. A negative
    // uiType leaves the profile's own value in place.
    explicit SysSim(bool modern = true, int analog = 0, int uiType = -1)
    {
        // A function-local static is initialised once per process, so the many simulators built by
        // these tests, several at a time in some, share one initialisation of the network and play
        // libraries.
        static const bool once = [] {
            ZTNetInit();
            ZTPlayInitPlayLib(4, 0, nullptr);
            return true;
        }();
        (void)once;
        // The profile has to be complete before the device starts from it. The channel count is
        // set both in the configuration and in the numbers table, and the two must agree.
        zt_devsim::Profile p = zt_devsim::make_profile("nvr");
        p.config.channels = 4;
        p.numbers["ChannelNum"] = 4;
        p.numbers["AnalogChNum"] = uint64_t(analog);
        if (uiType >= 0)
            p.numbers["UiType"] = uint64_t(uiType);
        dev = zt_devsim::start_profile_device(p);
        // The records are seeded before the login below, so the client cannot query a page before
        // its record exists.
        zt_devsim::add_system_records(store(), modern, "Lobby");
        store().enable(true);
        device = zt_create_device();
        // The port is asked from the running device, so several simulators can live side by side
        // in one test, each reached through its own port.
        const std::string req = R"({"ip or id": "127.0.0.1", "media port": )" + std::to_string(dev->port()) +
                                R"(, "user": ")" + dev->config().user + R"(", "password": ")" +
                                dev->config().password + "\"}";
        // A return of 0 is not yet a login: the outcome arrives through the status callback, and
        // the next line waits up to 30 seconds for it. Both checks are EXPECT because the ASSERT
        // macros return from the function and cannot be used in a constructor.
        EXPECT_EQ(zt_device_login(device, req.c_str(), &zttest::Recorder::on_status, &zttest::Recorder::on_report, &rec), 0);
        EXPECT_TRUE(rec.wait_status("success", 30s));
    }
    ~SysSim() { zt_destroy_device(device); }
    zt_devsim::ParamRecords& store() { return dev->features().records(); }
    Bytes record(uint32_t type) { return store().record(type, 0); }
    // Returns the SDK's own code, so tests can check refusals such as -18. On any code but 0 the
    // answer is emptied, and whatever the call left in the buffer is not looked at.
    int query(int page, int type, std::string& answer, const std::string& data = "")
    {
        std::vector<char> b(1 << 20);
        std::string req = request(page, type);
        // The data is itself JSON text with quotes, such as {"bQuerySecondParam": true}. Setting
        // it through a JSON value escapes those quotes; pasting it into the request would break
        // the outer object.
        if (!data.empty()) {
            Json::Value r = zttest::parse(req);
            r["data"] = data;
            req = zttest::compact(r);
        }
        // The buffer starts as 1 MiB of zeros, and the answer is taken up to the first zero byte.
        const int r = zt_query_param(device, req.c_str(), b.data(), int(b.size()));
        answer = r == 0 ? std::string(b.data()) : std::string();
        return r;
    }
    // Reports a failed query but carries on with the parse of an empty text, so a caller sees the
    // page and type in the failure message before its own checks fail on missing members.
    Json::Value get(int page, int type = 1000, const std::string& data = "")
    {
        std::string a;
        EXPECT_EQ(query(page, type, a, data), 0) << page << " " << type;
        return zttest::parse(a);
    }
    int save(int page, const Json::Value& v) { return save_text(page, zttest::compact(v)); }
    // Takes raw text so that tests can send what no JSON value would produce, such as "{x". A save
    // in the tests below rests on an earlier query of the same page by the same device; page 521
    // is the exception, since it has no query.
    int save_text(int page, const std::string& t) { return zt_set_param(device, request(page, 2000).c_str(), t.c_str()); }
    Bytes record(uint32_t type, int channel) { return store().record(type, channel); }
    // The sets received (sub type and payload), in order.
    std::vector<zt_devsim::Message> sets()
    {
        // Gives a copy of the messages of type 216 received so far. Tests take its size before a
        // save and compare it afterwards: a return of -1 alone would not show that nothing reached
        // the device.
        std::vector<zt_devsim::Message> out;
        for (const auto& m : dev->messages())
            if (m.type == 216)
                out.push_back(m);
        return out;
    }
};

// Registers the parameter pages before each test. The simulators are not shared through the
// fixture: each test builds its own, so refusals and changed records do not leak from one test to
// the next.
class SystemPages : public ::testing::Test {
protected:
    void SetUp() override { ztbackend::add_landed_param_pages(); }
};

// Starts from an array value so that an empty list gives [] and not null. The elements go in as
// int because jsoncpp compares the kind of a number before its value, and small parsed numbers are
// signed integers.
Json::Value arr(std::initializer_list<int> v)
{
    Json::Value a(Json::arrayValue);
    for (int x : v)
        a.append(x);
    return a;
}

} // namespace

// Follows one record through unchanged, edited, partial and malformed saves. The order matters:
// the defaults query replaces the record that a save builds on, so the current values are read
// again before the first save.
TEST_F(SystemPages, DateAndTime)
{
    SysSim sim;
    Json::Value v = sim.get(524);
    EXPECT_EQ(v["DSTSet"]["Year"].asInt(), 26);
    EXPECT_EQ(v["DSTSet"]["StartDate"], arr({26, 3, 29}));
    EXPECT_EQ(v["NtpSet"]["TimeZone"].asInt(), 27);
    EXPECT_EQ(v["NtpServAddr"].asString(), "ntp.example.net");
    // The top bit is set, so the value does not fit a signed 32-bit integer and has to come out as
    // an unsigned number.
    EXPECT_EQ(v["LanguageMask"].asUInt(), 0x80000003u);
    EXPECT_EQ(v["SiteNumber"].asUInt(), 4471u);
    EXPECT_EQ(v["NtpSet"]["NtpIPAddr"].asInt(), -1); // one byte shown signed
    EXPECT_EQ(sim.get(524, 1200)["DSTSet"]["Year"].asInt(), 20);
    // A save applies to the record of the last query: the current one again.
    v = sim.get(524);
    const Bytes before = sim.record(524);
    // Saved back unchanged: the record stays as the device keeps it, the masks too.
    ASSERT_EQ(sim.save(524, v), 0);
    EXPECT_EQ(diff(before, sim.record(524)), std::vector<size_t>{});
    // The stored bytes are the three at offsets 32 to 34: year, month and day, one byte each.
    struct Case {
        Json::Value start;
        Bytes stored;
    } dates[] = {
        {arr({2024, 3, 10}), {24, 3, 10}},
        {arr({24, 3, 10}), {24, 3, 10}},
        {arr({2300, 300, 10}), {44, 92, 10}},
        {arr({7}), {7, 0, 0}},
    };
    // Large elements lose 2000 before being cut to a byte, whichever place they hold. For {2300,
    // 300, 10}: 2300 - 2000 = 300, low byte 44; 300 - 2000 = -1700, low byte 92; 10 stays.
    // Elements that are not sent are stored as 0. Each case edits a fresh copy of the answer, so
    // none inherits the date of the one before.
    for (const Case& c : dates) {
        Json::Value s = v;
        s["DSTSet"]["StartDate"] = c.start;
        ASSERT_EQ(sim.save(524, s), 0);
        const Bytes r = sim.record(524);
        EXPECT_EQ(Bytes(r.begin() + 32, r.begin() + 35), c.stored) << zttest::compact(c.start);
    }
    // Without "SiteNumber" the service address stays; the recorder pair writes
    // zeros into the camera pair; a wide zone keeps its low 16 bits.
    Json::Value s = v;
    s.removeMember("SiteNumber");
    s["ServiceUrl"] = "https://other.example";
    s["DateMode"] = 2;
    s["TimeMode"] = 1;
    s["DSTSet"].removeMember("DateMode");
    s["DSTSet"].removeMember("TimeMode");
    // 70000 - 65536 = 4464, the value expected in the two bytes at offset 152.
    s["TimeZone_EX"] = 70000;
    s["LanguageMask"] = 4294967295u;
    ASSERT_EQ(sim.save(524, s), 0);
    Bytes r = sim.record(524);
    EXPECT_EQ(text_at(r, 164, 128), "https://service.example.net/site");
    EXPECT_EQ(rd(r, 160, 4), 4471u);
    // The recorder pair sits at 76 and 77, the camera pair at 16 and 17. The camera pair becomes 0
    // because its keys were removed from DSTSet, not because the recorder pair was changed.
    EXPECT_EQ(r[76], 2);
    EXPECT_EQ(r[77], 1);
    EXPECT_EQ(r[16], 0);
    EXPECT_EQ(r[17], 0);
    EXPECT_EQ(rd(r, 152, 2), 4464u);
    EXPECT_EQ(rd(r, 68, 4), 0xFFFFFFFFu);
    // The words at 4 and 48 are not part of the answer that was edited; they have to come through
    // a save unchanged.
    EXPECT_EQ(rd(r, 4, 4), 44u);
    EXPECT_EQ(rd(r, 48, 4), 20u);
    // The address text is still the new one from the save before. Only now, with the number
    // present, is it written, so the two keys take effect together.
    s["SiteNumber"] = 12;
    ASSERT_EQ(sim.save(524, s), 0);
    r = sim.record(524);
    EXPECT_EQ(text_at(r, 164, 128), "https://other.example");
    EXPECT_EQ(rd(r, 160, 4), 12u);
    // Wrong kinds fail unsent.
    const size_t n = sim.sets().size();
    // The bad member sits at different depths: the whole text, a nested object, an array inside it
    // and a plain string. A page that wrote members as it went and sent the record anyway would
    // show up in the count of sets below.
    for (const char* bad : {"null", "[1]", R"({"DSTSet": 3})", R"({"DSTSet": {"StartDate": "x"}})", R"({"NtpServAddr": 5})"})
        EXPECT_EQ(sim.save_text(524, bad), -1) << bad;
    EXPECT_EQ(sim.sets().size(), n);
}

// The older record is 200 bytes long. The service address starts at 164, which leaves it 36 bytes;
// the seeded text has 32 characters, so it survives the cut with zeros behind it.
TEST_F(SystemPages, DateAndTimeOfAnOlderDevice)
{
    SysSim sim(false);
    Json::Value v = sim.get(524);
    EXPECT_EQ(v["DSTSet"]["Year"].asInt(), 26);
    EXPECT_EQ(v["ClientAutoLogoutTime"].asUInt(), 300u); // offset 156, inside 200
    EXPECT_EQ(v["ServiceUrl"].asString(), "https://service.example.net/site"); // cut at 200, zeros after
    EXPECT_EQ(v["SiteNumber"].asUInt(), 4471u);
    v["DSTSet"]["Hour"] = 11;
    ASSERT_EQ(sim.save(524, v), 0);
    const auto sets = sim.sets();
    ASSERT_FALSE(sets.empty());
    EXPECT_EQ(sets.back().sub, 524);
    // Four bytes go ahead of the record in the payload. A client that sent back its own longer
    // structure would give a larger size here, and the device would be handed bytes it has no room
    // for.
    EXPECT_EQ(sets.back().payload.size(), 4u + 200u); // the device's own length
    EXPECT_EQ(sim.record(524)[12], 11);
    EXPECT_EQ(sim.record(524).size(), 200u);
}

// Page 502 answers query type 900 with JSON data only, and may cover two records: 502 with name
// and number, and 803 with the extended id and the P2P switch. The test moves from reading one
// record to reading both, because what a save sends depends on which were read.
TEST_F(SystemPages, DeviceInformation)
{
    SysSim sim;
    std::string a;
    EXPECT_NE(sim.query(502, 1000, a), 0);
    EXPECT_NE(sim.query(502, 1200, a), 0);
    EXPECT_NE(sim.query(502, 900, a, "{not json"), 0);
    Json::Value v = sim.get(502, 900, "{}");
    EXPECT_EQ(v["DeviceName"].asString(), "Lobby");
    // 3000000000 is above 2147483647, so a signed conversion would turn the number negative or be
    // refused.
    EXPECT_EQ(v["DeviceID"].asUInt(), 3000000000u);
    EXPECT_EQ(v["GateWay"].asString(), "010.000.000.001");
    EXPECT_TRUE(v["IsZIPDDNS"].asBool());
    // The member carries the character code, so the comparison is with '1', which is 49, and not
    // with the number 1.
    EXPECT_EQ(v["DdnsHostStatusFirst"].asInt(), '1');
    EXPECT_EQ(v["P2pUID"].asString(), "ZT8812-45AC-7FD3");
    EXPECT_EQ(v["StructSize"].asUInt(), 700u);
    EXPECT_FALSE(v.isMember("DeviceIDEx"));
    // The switch alone after a query without the extended record: stored, nothing sent.
    size_t n = sim.sets().size();
    // The switch lives in record 803, which has not been read yet. The save still returns 0, so
    // the caller gets no error for a switch that went nowhere; only the unchanged count of sets
    // shows it.
    EXPECT_EQ(sim.save_text(502, R"({"P2PSwitch": 0})"), 0);
    EXPECT_EQ(sim.save_text(502, "{}"), 0);
    EXPECT_EQ(sim.sets().size(), n);
    // Saved back as answered: only the name and number are written, the number by its low 32 bits.
    const Bytes main = sim.record(502);
    ASSERT_EQ(sim.save(502, v), 0);
    ASSERT_EQ(sim.sets().size(), n + 1);
    EXPECT_EQ(sim.sets().back().sub, 502);
    EXPECT_EQ(sim.record(502), main);
    // Asking for the second record here is what allows the following save to send two sets, 502
    // first and 803 after it.
    Json::Value x = sim.get(502, 900, R"({"bQuerySecondParam": true})");
    EXPECT_EQ(x["DeviceIDEx"].asString(), "ZT-EX-0000-0042");
    EXPECT_EQ(x["P2PSwitch"].asInt(), 1);
    n = sim.sets().size();
    EXPECT_EQ(sim.save_text(502, R"({"DeviceName": "Gate", "P2PSwitch": 0})"), 0);
    auto sets = sim.sets();
    ASSERT_EQ(sets.size(), n + 2);
    EXPECT_EQ(sets[n].sub, 502);
    EXPECT_EQ(sets[n + 1].sub, 803);
    EXPECT_EQ(text_at(sim.record(502), 4, 36), "Gate");
    EXPECT_EQ(sim.record(803)[56], 0);
    // The name starts at offset 4. Against "Lobby" the four letters of "Gate" differ at 4 to 7,
    // and the terminating zero replaces the "y" at 8. Anything behind it must stay as it was.
    EXPECT_EQ(diff(main, sim.record(502)), std::vector<size_t>({4, 5, 6, 7, 8})); // "Lobby" became "Gate"
    // No right on the first set: the second is not tried.
    sim.store().refuse(502, true, 50);
    n = sim.sets().size();
    // The device's refusal code 50 reaches the caller as -18. The refused set still counts as
    // received, hence one more message and not zero, and the switch byte stays 0 although the text
    // asked for 1.
    EXPECT_EQ(sim.save_text(502, R"({"DeviceName": "x", "P2PSwitch": 1})"), -18);
    EXPECT_EQ(sim.sets().size(), n + 1);
    EXPECT_EQ(sim.record(803)[56], 0);
}

// A rename sends the P2P id back as the device gave it, whatever characters it holds.
TEST_F(SystemPages, ARenameKeepsTheP2pId)
{
    // The older record holds an id of another form than the modern one, with a lower-case letter
    // and an underscore. A save that rebuilt the id from parsed groups would damage it.
    SysSim sim(false);
    const Bytes before = sim.record(502);
    Json::Value v = sim.get(502, 900, R"({"bQuerySecondParam": true})");
    EXPECT_EQ(v["P2pUID"].asString(), "AB-12_x");
    EXPECT_FALSE(v.isMember("DeviceIDEx")); // this firmware has no extended record
    ASSERT_EQ(sim.save_text(502, R"({"DeviceName": "Yard"})"), 0);
    const Bytes r = sim.record(502);
    EXPECT_EQ(text_at(r, 4, 36), "Yard");
    // All 40 bytes of the field are compared, not just the text, so bytes behind the terminator
    // have to survive too.
    EXPECT_EQ(Bytes(r.begin() + 340, r.begin() + 380), Bytes(before.begin() + 340, before.begin() + 380));
    EXPECT_EQ(text_at(r, 340, 40), "AB-12_x");
}

// A read the device refuses shows the refusal, keeps nothing and lets no save
// send the zeros it started from, on every page of one buffer record.
TEST_F(SystemPages, ARefusedReadShowsAndSendsNoZeros)
{
    // One device supplies texts that are known to save, the other has not had a successful read. A
    // -1 from the second therefore comes from the missing read and not from the text.
    SysSim good, sim;
    for (int page : {502, 504, 524, 525, 529, 556, 558, 563, 564, 722, 810}) {
        const int type = page == 502 ? 900 : 1000;
        const std::string data = page == 502 ? "{}" : "";
        const std::string text = zttest::compact(good.get(page, type, data));
        ASSERT_EQ(good.save_text(page, text), 0) << page << " saves when read";
        sim.store().refuse(uint32_t(page), false, 50);
        std::string a;
        EXPECT_EQ(sim.query(page, type, a, data), -18) << page;
        // Page 502 is left out because it rejects type 1200 in any case. For the others the
        // defaults must fail as well once the current read was refused, and with an empty answer.
        if (page != 502) {
            EXPECT_NE(sim.query(page, 1200, a), 0) << page << " defaults";
            EXPECT_TRUE(a.empty()) << page << " " << a;
        }
        const size_t n = sim.sets().size();
        EXPECT_EQ(sim.save_text(page, text), -1) << page;
        EXPECT_EQ(sim.sets().size(), n) << page << " nothing sent";
    }
    // The extended record refused: a switch change writes the main record only.
    SysSim ext;
    // Only the extended record is refused. The main query still succeeds, without DeviceIDEx, and
    // a later save that holds a name and a switch writes the name, skips the switch and returns 0.
    ext.store().refuse(803, false, 50);
    const Json::Value v = ext.get(502, 900, R"({"bQuerySecondParam": true})");
    EXPECT_FALSE(v.isMember("DeviceIDEx"));
    const Bytes second = ext.record(803);
    const size_t n = ext.sets().size();
    EXPECT_EQ(ext.save_text(502, R"({"DeviceName": "Gate", "P2PSwitch": 0})"), 0);
    ASSERT_EQ(ext.sets().size(), n + 1);
    EXPECT_EQ(ext.sets().back().sub, 502);
    EXPECT_EQ(ext.record(803), second);
}

// The answer is an array with one element per disk, while the settings that can be saved live in
// the head of the record. Each element shows them, but a save takes them from element 0 alone.
TEST_F(SystemPages, Disks)
{
    SysSim sim;
    Json::Value v = sim.get(503);
    ASSERT_TRUE(v.isArray());
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[0]["HddTotalSize"].asUInt(), 4194304u); // 4 TiB in MiB
    EXPECT_EQ(v[0]["HddFreeSize"].asUInt(), 1048576u);
    EXPECT_EQ(v[0]["HddState"].asUInt(), 2u);
    EXPECT_EQ(v[1]["HddFreeRecord_Min"].asUInt(), 37u);
    EXPECT_EQ(v[1]["HddNo"].asInt(), 1);
    EXPECT_EQ(v[1]["OverWrite"].asInt(), 1);
    EXPECT_EQ(v[0]["OverWriteList"][2].asString(), "1 Hour");
    EXPECT_EQ(v[0]["OverWriteList"].size(), 24u);
    const Bytes head = sim.record(503);
    // Only the first element's settings are saved; the rest of the head as read.
    v[1]["OverWrite"] = 5;
    v[0]["ESataRecEnable"] = 1;
    ASSERT_EQ(sim.save(503, v), 0);
    Bytes r = sim.record(503);
    // Only offset 7 differs, which is ESataRecEnable from element 0. The OverWrite given to
    // element 1 would have shown as offset 4.
    EXPECT_EQ(diff(head, r), std::vector<size_t>({7}));
    EXPECT_EQ(sim.sets().back().payload.size(), 4u + 912u);
    // An empty array is a valid save: the settings are missing, so bytes 4 and 7 are written as 0.
    // That differs from null or {}, which are refused below.
    ASSERT_EQ(sim.save_text(503, "[]"), 0);
    r = sim.record(503);
    EXPECT_EQ(r[4], 0);
    EXPECT_EQ(r[7], 0);
    const size_t n = sim.sets().size();
    for (const char* bad : {"null", "{}", "[3]", R"([{"OverWrite": "x"}])"})
        EXPECT_EQ(sim.save_text(503, bad), -1) << bad;
    EXPECT_EQ(sim.sets().size(), n);
    // A capacity above 32 bits in MiB is cut; no disks answer an empty array.
    std::vector<zt_devsim::RecordBytes> disks = sim.store().entries(503);
    // The total size is a 64-bit count of KiB at offset 16 of the entry, lowest byte first. Byte 6
    // set to 1 is 2^48, and byte 1 set to 4 adds 1024. Divided by 1024 this is 2^38 + 1 MiB, whose
    // low 32 bits are 1.
    for (int k = 0; k < 8; ++k)
        disks[0][size_t(16 + k)] = k == 6 ? 0x01 : 0; // 2^48 KiB
    disks[0][16 + 1] = 0x04;                             // + 1024 KiB
    sim.store().add_entry_page(503, head, {disks[0]});
    v = sim.get(503);
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0]["HddTotalSize"].asUInt(), 1u); // 2^38 + 1 MiB cut to 32 bits
    sim.store().add_entry_page(503, head, {});
    std::string a;
    ASSERT_EQ(sim.query(503, 1000, a), 0);
    // The raw text is compared, so the newline that the writer puts at the end is part of the
    // expectation.
    EXPECT_EQ(a, "[]\n");
    sim.store().refuse(503, false, 50);
    EXPECT_EQ(sim.query(503, 1000, a), -18);
}

// Shows which parts of a save are written from the text and which stay as read: switches and times
// follow the text, with missing keys as 0, while the user names are left alone.
TEST_F(SystemPages, Maintenance)
{
    SysSim sim;
    Json::Value v = sim.get(525);
    EXPECT_EQ(v["UserName_1"].asString(), "operator1");
    EXPECT_EQ(v["automaintain"].asInt(), 1);
    EXPECT_EQ(v["time_0"].asInt(), 3);
    EXPECT_EQ(sim.get(525, 1200)["automaintain"].asInt(), 0);
    // The defaults query just before left the defaults as the basis for a save. Without this
    // second read the save would build on them, and the comparison with the device's record would
    // fail.
    sim.get(525);
    const Bytes before = sim.record(525);
    ASSERT_EQ(sim.save_text(525, R"({"automaintain": 1, "maintainperiod2": 31, "UserName_0": "x", "EnabledUserList": 0})"), 0);
    const Bytes r = sim.record(525);
    EXPECT_EQ(r[8], 1);
    EXPECT_EQ(r[10], 31);
    // These bytes belong to keys that were left out or sent as 0. The name at 16 still reads
    // "admin" although the text offered another one.
    for (size_t k : {4u, 5u, 6u, 9u, 11u, 272u})
        EXPECT_EQ(r[k], 0) << k;
    EXPECT_EQ(text_at(r, 16, 32), "admin");
    EXPECT_EQ(r[12], before[12]);
    EXPECT_EQ(rd(r, 0, 4), 400u);
    // Bytes 6 and 8 are missing from the list on purpose: 8 was 1 before and is sent as 1, and 6
    // was already 0, so neither may show up as a change.
    for (size_t k : diff(before, r))
        EXPECT_TRUE(k == 4 || k == 5 || k == 9 || k == 10 || k == 11 || k == 272) << k;
}

// The second device is read after the first, and only then is the first one saved. If the client
// kept one record per page instead of one per device and page, the save would carry the other
// device's bytes.
TEST_F(SystemPages, DevicesKeepTheirOwnRecords)
{
    SysSim a, b, never;
    const Json::Value va = a.get(524);
    Bytes other = b.record(524);
    // The copied text has 17 characters and a terminator, 18 bytes in all. It makes the time
    // server in the two records differ, so that a mix-up becomes visible.
    std::memcpy(&other[88], "ntp.other.example\0", 18);
    b.store().set_record(524, 0, other);
    const Json::Value ha = a.get(503);
    b.get(524);
    b.get(503);
    b.get(502, 900, "{}");
    const Bytes before = a.record(524);
    ASSERT_EQ(a.save(524, va), 0);
    EXPECT_EQ(a.record(524), before);
    // The PTZ links of one device never go to another.
    const Json::Value pa = a.get(510);
    b.get(510);
    b.get(510, 1);
    ASSERT_EQ(a.save(510, pa), 0);
    EXPECT_EQ(a.record(510, 1), b.record(510, 1)); // both as seeded
    // The device that was never read gets texts that another device produced. It has nothing to
    // build on, so each save has to fail without a message.
    for (int page : {524, 525, 510}) {
        const size_t n = never.sets().size();
        EXPECT_EQ(never.save(page, va), -1) << page;
        EXPECT_EQ(never.sets().size(), n) << page;
    }
    const size_t n = never.sets().size();
    EXPECT_EQ(never.save(503, ha), -1);
    EXPECT_EQ(never.save_text(502, R"({"DeviceName": "x"})"), -1);
    EXPECT_EQ(zt_set_param(never.device, request(510, 1).c_str(), R"({"Tour": []})"), -1);
    EXPECT_EQ(never.sets().size(), n);
}

// The page joins one large record with a list of small entries. The answer takes its ReqTypeMask
// from the last entry, and a save sends back that single entry behind the record.
TEST_F(SystemPages, FtpUpload)
{
    SysSim sim;
    Json::Value v = sim.get(549);
    EXPECT_EQ(v["FtpIpAddr"].asString(), "192.168.1.20");
    EXPECT_EQ(v["FtpPort"].asUInt(), 21u);
    EXPECT_EQ(v["ReqTypeMask"].asInt(), 6); // the last of three entries
    EXPECT_EQ(v["NormalVideoSwitch"].size(), 32u);
    // The 32 bitmap bytes are shown signed, so the byte 0x80 appears as -128.
    EXPECT_EQ(v["NormalVideoSwitch"][1].asInt(), -128);
    EXPECT_EQ(v["FileName"].asString(), "snapshot.jpg");
    EXPECT_EQ(sim.get(549, 1200)["FtpLoginName"].asString(), "uploader"); // no defaults apart
    const Bytes before = sim.record(549);
    const auto entries = sim.store().entries(549);
    // Saved unchanged: the record as kept, one entry sent.
    ASSERT_EQ(sim.save(549, v), 0);
    EXPECT_EQ(diff(before, sim.record(549)), std::vector<size_t>{});
    const Bytes sent = sim.sets().back().payload;
    ASSERT_EQ(sent.size(), 4u + 8800u + 4u + 4u + 12u);
    // The record takes 8800 bytes behind the first 4. The word that follows holds 16, which is 4 +
    // 12; the 12 bytes of the entry then start at 8812 and run to the end of the payload.
    EXPECT_EQ(rd(sent, 8804, 4), 16u);
    EXPECT_EQ(Bytes(sent.begin() + 8812, sent.end()), entries[2]);
    // Texts cut at their widths; keys written only when present; a short bitmap clears the rest.
    Json::Value s = v;
    // Each text is made longer than its field or exactly as long. The path keeps 96 of 100
    // characters, the certificate 4096 of 5000, and the 16 characters of the address fill bytes 4
    // to 19 and leave no room for a terminating zero.
    s["FilePath"] = std::string(100, 'p');
    const std::string sixteen = "123.123.123.123x";
    s["FtpIpAddr"] = sixteen;
    s["CertPem"] = std::string(5000, 'c');
    s.removeMember("FileName");
    s.removeMember("FileMode");
    s.removeMember("PhotoSize");
    // Only 8 of 32 elements are given. The field starts at 8742, so the eighth, -1, lands at 8749
    // as 0xFF, and 8750 to 8773 have to be cleared.
    s["NormalVideoSwitch"] = arr({1, 2, 3, 4, 5, 6, 7, -1});
    s["ReqTypeMask"] = 2;
    s.removeMember("FtpIpAddr2");
    ASSERT_EQ(sim.save(549, s), 0);
    const Bytes r = sim.record(549);
    EXPECT_EQ(Bytes(r.begin() + 160, r.begin() + 256), Bytes(96, 'p'));
    EXPECT_EQ(Bytes(r.begin() + 256, r.begin() + 288), Bytes(before.begin() + 256, before.begin() + 288));
    EXPECT_EQ(Bytes(r.begin() + 4, r.begin() + 20), Bytes(sixteen.begin(), sixteen.end()));
    EXPECT_EQ(Bytes(r.begin() + 416, r.begin() + 4512), Bytes(4096, 'c'));
    EXPECT_EQ(text_at(r, 8776, 16), "snapshot.jpg");
    EXPECT_EQ(r[8775], 1);
    EXPECT_EQ(r[8792], 1);
    EXPECT_EQ(r[8749], 0xFF);
    for (size_t k = 8750; k < 8774; ++k)
        EXPECT_EQ(r[k], 0) << k;
    EXPECT_EQ(text_at(r, 352, 64), "");
    // The mask was read from the third entry, but a save sends just one, so the device now has it
    // as entry 0.
    EXPECT_EQ(sim.store().entries(549)[0][9], 2);
    // No right: "no_right" for the query; the default query answers zeros.
    sim.store().refuse(549, false, 50);
    std::string a;
    EXPECT_EQ(sim.query(549, 1000, a), -18);
}

// Every page queried and saved unchanged: no secret in any output, each sent back.
TEST_F(SystemPages, SecretsStayOutOfOutput)
{
    SysSim sim;
    // Capturing starts after the login, so only what the page queries and saves print is searched.
    // Both captures are fetched before the checks, because a failing check writes to standard
    // output itself and prints the text it looked for.
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    for (int page : {524, 503, 525, 549}) {
        std::string a;
        EXPECT_EQ(sim.query(page, 1000, a), 0) << page;
        EXPECT_EQ(sim.save_text(page, a), 0) << page;
    }
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string out = testing::internal::GetCapturedStdout();
    for (const std::string& secret : zt_devsim::system_secrets()) {
        EXPECT_EQ(err.find(secret), std::string::npos) << secret;
        EXPECT_EQ(out.find(secret), std::string::npos) << secret;
    }
    // The secrets are still in the record after the save. This rules out the easy way to keep them
    // out of the output, which would be to drop them and overwrite the device's copy.
    EXPECT_EQ(text_at(sim.record(549), 84, 64), "FtpPass-Wq52");
    EXPECT_EQ(text_at(sim.record(549), 8672, 64), "FtpKeyPw-Ub63");
}

// The page holds one record per channel and answers them as one array. All four channels are
// analog here, so all four take part in the check that two cruising channels do not share an
// address.
TEST_F(SystemPages, PtzLinksOfAllChannels)
{
    SysSim sim(true, 4);
    const Json::Value v = sim.get(510);
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v[1]["SignalType"].asInt(), 1);
    EXPECT_EQ(v[2]["FocusMode"].asInt(), 1);
    EXPECT_EQ(v[2]["EnablePtzCruise"].asInt(), 1);
    EXPECT_EQ(v[3]["Number"].asUInt(), 4u);
    EXPECT_EQ(v[3]["StructSize"].asUInt(), 1300u);
    EXPECT_EQ(v[3]["ch"].asInt(), 3);
    EXPECT_EQ(sim.get(510, 1200)[0]["EnablePtzCruise"].asInt(), 0);
    // The defaults' read left the defaults held: read the current links again.
    sim.get(510);
    std::vector<Bytes> before;
    for (int c = 0; c < 4; ++c)
        before.push_back(sim.record(510, c));
    ASSERT_EQ(sim.save(510, v), 0);
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(diff(before[size_t(c)], sim.record(510, c)), std::vector<size_t>{}) << c;

    // Cruise and address per channel; channels 0 and 2 cruise with addresses 1 and 3.
    struct Case {
        const char* name;
        std::vector<std::pair<int, uint32_t>> numbers; // channel, address
        std::vector<std::pair<int, int>> cruise;        // channel, switch
        bool sent;
    } cases[] = {
        {"channels 0 and 2 share an address", {{2, 1}}, {}, false},
        {"one of them not cruising", {{2, 1}}, {{2, 0}}, true},
        {"three share one", {{1, 1}, {2, 1}}, {{1, 1}}, false},
        {"two pairs", {{0, 3}, {1, 7}, {3, 7}}, {{1, 1}, {3, 1}}, false},
        {"equal but cruise off", {{1, 1}}, {}, true},
    };
    // A save is refused when two cruising channels have equal addresses. Setting channel 2 to
    // address 1 clashes with channel 0, unless channel 2 stops cruising. In "two pairs" channels 0
    // and 2 share 3 while 1 and 3 share 7. A refusal has to come before any message.
    for (const Case& c : cases) {
        Json::Value s = v;
        for (const auto& n : c.numbers)
            s[n.first]["Number"] = n.second;
        for (const auto& k : c.cruise)
            s[k.first]["EnablePtzCruise"] = k.second;
        const size_t n = sim.sets().size();
        EXPECT_EQ(sim.save(510, s), c.sent ? 0 : -1) << c.name;
        EXPECT_EQ(sim.sets().size(), n + (c.sent ? 1 : 0)) << c.name;
        // Puts the seeded links back, so each case starts from the same device state, and shows
        // that a refused save does not block the next good one.
        ASSERT_EQ(sim.save(510, v), 0);
    }

    // Only the low two bits of the signal type, the low bit of the focus
    // mode; bits 0 to 4 as the device sent them. Addresses keep their low
    // 32 bits; surplus elements are ignored.
    Json::Value s = v;
    s[0]["SignalType"] = 3;
    s[0]["FocusMode"] = 1;
    s[1]["SignalType"] = 4;
    s[3]["Number"] = 4294967295u;
    s[3]["Protocol"] = 4;
    s.append(v[0]);
    ASSERT_EQ(sim.save(510, s), 0);
    // Byte 15 packs both values above five bits kept from the device, here 0x0B. Signal type 3 and
    // focus mode 1 set the upper three bits: 0x0B + 0xE0 = 0xEB. On channel 1 the signal type 4
    // has its low two bits clear, so 0x0B remains.
    EXPECT_EQ(sim.record(510, 0)[15], 0xEB);
    EXPECT_EQ(sim.record(510, 1)[15], 0x0B);
    EXPECT_EQ(rd(sim.record(510, 3), 16, 4), 0xFFFFFFFFu);
    EXPECT_EQ(sim.record(510, 3)[8], 4);
    EXPECT_EQ(sim.get(510)[3]["Number"].asUInt(), 0xFFFFFFFFu);
    // Offset 8 is the protocol. The address goes from 4 to 0xFFFFFFFF, which changes all four of
    // its bytes, 16 to 19.
    EXPECT_EQ(diff(before[3], sim.record(510, 3)), (std::vector<size_t>{8, 16, 17, 18, 19}));

    const size_t n = sim.sets().size();
    for (const char* bad : {"null", "{}", "[1]", R"([{"Number": "x"}])", R"([{"SignalType": [1]}])"})
        EXPECT_EQ(sim.save_text(510, bad), -1) << bad;
    EXPECT_EQ(sim.sets().size(), n);
}

TEST_F(SystemPages, PtzAddressesSharedOnADeviceWhoseInterfaceAllowsIt)
{
    // Channels 0 and 2 both cruise and now share address 1, which is refused on the default
    // interface. With these two UiType values the same save has to go through and be stored.
    for (int ui : {50, 52}) {
        SysSim sim(true, 4, ui);
        Json::Value v = sim.get(510);
        v[2]["Number"] = 1;
        EXPECT_EQ(sim.save(510, v), 0) << ui;
        EXPECT_EQ(rd(sim.record(510, 2), 16, 4), 1u) << ui;
    }
    // Channels past the analog ones are not checked.
    SysSim sim(true, 2);
    Json::Value v = sim.get(510);
    v[2]["Number"] = 1;
    EXPECT_EQ(sim.save(510, v), 0);
}

// Uses the channel number as the type of the request, for queries and saves alike. A tour save
// must name the channel that was read last, since the rest of that channel's record is sent back
// with it.
TEST_F(SystemPages, PtzToursOneChannelAtATime)
{
    SysSim sim;
    const Json::Value t = sim.get(510, 0);
    ASSERT_EQ(t["Tour"].size(), 8u);
    ASSERT_EQ(t["Tour"][0].size(), 32u);
    EXPECT_EQ(t["Tour"][0][2]["preset"].asUInt(), 3u);
    EXPECT_EQ(t["Tour"][1][1]["delay"].asUInt(), 10u);
    EXPECT_EQ(t["Tour"][0][0]["reservel"].asUInt(), 0xA5u);
    EXPECT_EQ(t["Tour"][2][0]["preset"].asUInt(), 0u);
    ASSERT_EQ(t["ChnCruiseTime"].size(), 256u);
    EXPECT_EQ(t["ChnCruiseTime"][17].asInt(), 2);

    // The query selects its one channel: word 1 bit 1 for channel 33.
    sim.get(510, 33);
    const auto inputs = sim.store().query_inputs();
    ASSERT_FALSE(inputs.empty());
    const Bytes in = inputs.back().second;
    ASSERT_GE(in.size(), 40u);
    // The channel mask has 8 words of 32 bits and starts at offset 8 of the query input. Channel
    // 33 = 32 * 1 + 1, so word 1 holds 1 << 1 = 2 and the others are 0.
    for (int w = 0; w < 8; ++w)
        EXPECT_EQ(rd(in, 8 + 4 * size_t(w), 4), w == 1 ? 2u : 0u) << w;

    // A channel's tours written; its link settings go back as read.
    const Bytes before = sim.record(510, 1);
    Json::Value one = sim.get(510, 1);
    one["Tour"][3][5]["preset"] = 9;
    one["Tour"][3][5]["speed"] = 8;
    one["Tour"][3][5]["delay"] = 300; // one byte
    one["Tour"][3][5]["reservel"] = 1;
    ASSERT_EQ(zt_set_param(sim.device, request(510, 1).c_str(), zttest::compact(one).c_str()), 0);
    const Bytes after = sim.record(510, 1);
    // The tours start at 276, with 32 points of 4 bytes, 128 bytes, per tour. Tour 3, point 5 is
    // therefore at 276 + 3 * 128 + 5 * 4 = 680. The delay 300 is cut to one byte: 300 - 256 = 44.
    EXPECT_EQ(diff(before, after), (std::vector<size_t>{680, 681, 682, 683}));
    EXPECT_EQ(Bytes(after.begin() + 680, after.begin() + 684), (Bytes{9, 8, 44, 1}));
    EXPECT_EQ(rd(after, 4, 4), 2u);

    // Another channel than the one read, or texts of the wrong kind, send nothing.
    size_t n = sim.sets().size();
    // The text is valid, but channel 1 was the one read. Sending it as channel 2 would put the
    // link settings of one channel on another.
    EXPECT_EQ(zt_set_param(sim.device, request(510, 2).c_str(), zttest::compact(one).c_str()), -1);
    for (const char* bad : {"null", "[]", R"({"Tour": 1})", R"({"Tour": [[{"preset": "x"}]]})", R"({"Tour": [3]})"})
        EXPECT_EQ(zt_set_param(sim.device, request(510, 1).c_str(), bad), -1) << bad;
    EXPECT_EQ(sim.sets().size(), n);

    // Channels from 32 on are named 0xFFFF0000 plus the channel.
    sim.get(510, 40);
    n = sim.sets().size();
    // The result is not checked here; the point is the message that leaves. The text came from
    // channel 1 and is reused, because only the channel name and one tour point are looked at.
    zt_set_param(sim.device, request(510, 40).c_str(), zttest::compact(one).c_str());
    ASSERT_EQ(sim.sets().size(), n + 1);
    const Bytes payload = sim.sets().back().payload;
    // Finds the channel record in the payload: 4 bytes, then a head whose length is the word at 4,
    // then 8 more bytes. The offsets inside the item are the same as in the stored record, so the
    // preset is again at 680 from its start.
    const size_t item = 4 + rd(payload, 4, 4) + 8;
    ASSERT_GE(payload.size(), item + 1300);
    EXPECT_EQ(rd(payload, item + 4, 4), 0xFFFF0028u);
    EXPECT_EQ(payload[item + 276 + 128 * 3 + 20], 9);
}

// A small record of 12 bytes: seven settings at 4 to 10 and one reserved byte at 11. The current
// values are read again after the defaults, since the save below has to build on them.
TEST_F(SystemPages, SerialPort)
{
    SysSim sim;
    const Json::Value v = sim.get(504);
    EXPECT_EQ(v["Protocol"].asInt(), 1);
    EXPECT_EQ(v["Baudrate"].asInt(), 3);
    EXPECT_EQ(v["Check"].asInt(), 2);
    EXPECT_EQ(v["KbSwitch"].asInt(), 1);
    EXPECT_EQ(v["FlowCtrl"].asInt(), 0);
    EXPECT_EQ(sim.get(504, 1200)["Protocol"].asInt(), 0);
    sim.get(504);
    const Bytes before = sim.record(504);
    ASSERT_EQ(sim.save(504, v), 0);
    EXPECT_EQ(sim.record(504), before);
    // Every key is written: the missing ones as 0; the reserved byte kept.
    ASSERT_EQ(sim.save_text(504, R"({"Protocol": 1})"), 0);
    const Bytes r = sim.record(504);
    EXPECT_EQ(Bytes(r.begin() + 4, r.begin() + 11), (Bytes{1, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(r[11], before[11]);
    EXPECT_EQ(rd(r, 0, 4), 12u);
    EXPECT_EQ(sim.save_text(504, R"({"Protocol": "x"})"), -1);
}

TEST_F(SystemPages, UpgradeRestoreAndSystemId)
{
    SysSim sim;
    Json::Value u = sim.get(556);
    EXPECT_EQ(u["AutoUpgradeEnable"].asInt(), 1);
    EXPECT_EQ(u["DeviceType"].asString(), "NVR-3216");
    EXPECT_EQ(sim.get(556, 1200)["AutoUpgradePrompt"].asInt(), 1);
    sim.get(556);
    const Bytes before = sim.record(556);
    u["AutoUpgradePrompt"] = 1;
    u["DeviceType"] = "other";
    ASSERT_EQ(sim.save(556, u), 0);
    // Only the prompt flag at offset 5 changes. DeviceType is shown in the answer but a save does
    // not write it, so the other text has no effect.
    EXPECT_EQ(diff(before, sim.record(556)), std::vector<size_t>{5});

    // A restore carries nothing of earlier exchanges: only its own flags.
    std::string a;
    // Page 521 can only be saved, so its record is built from zeros and not from an earlier read.
    EXPECT_NE(sim.query(521, 1000, a), 0);
    struct Case {
        const char* text;
        Bytes flags; // bytes 4 to 12
    } restores[] = {
        {"{}", Bytes(9, 0)},
        {R"({"NetworkSet_flag": 2})", {0, 0, 2, 0, 0, 0, 0, 0, 0}},
        {R"({"DisplaySet_flag": 1, "Pairing_flag": 1, "AdvanceSet_flag": 257})", {1, 0, 0, 0, 0, 0, 1, 0, 1}},
    };
    // The order of the cases is part of the test: the second sets byte 6 to 2, and the third,
    // which does not name that flag, must find it 0 again. AdvanceSet_flag 257 is cut to one byte,
    // 257 - 256 = 1.
    for (const Case& c : restores) {
        ASSERT_EQ(sim.save_text(521, c.text), 0) << c.text;
        const Bytes r = sim.record(521);
        EXPECT_EQ(Bytes(r.begin() + 4, r.begin() + 13), c.flags) << c.text;
        EXPECT_EQ(Bytes(r.begin() + 13, r.end()), Bytes(11, 0)) << c.text;
    }
    const size_t n = sim.sets().size();
    for (const char* bad : {"null", "[]", R"({"AlarmSet_flag": "x"})"})
        EXPECT_EQ(sim.save_text(521, bad), -1) << bad;
    EXPECT_EQ(sim.sets().size(), n);

    // The system id: current values even when the defaults are asked for.
    EXPECT_EQ(sim.get(558)["systemID"].asUInt(), 117u);
    // Unlike the upgrade page, this one has no separate defaults, so the query does not replace
    // the held record and the save below needs no new read.
    EXPECT_EQ(sim.get(558, 1200)["systemID"].asUInt(), 117u);
    ASSERT_EQ(sim.save_text(558, R"({"systemID": 42})"), 0);
    EXPECT_EQ(rd(sim.record(558), 4, 4), 42u);
    EXPECT_EQ(sim.save_text(558, R"({"systemID": "x"})"), -1);
    // The sign is not an error here: -1 is stored as 0xFFFFFFFF, while a text in the same place is
    // refused.
    EXPECT_EQ(sim.save_text(558, R"({"systemID": -1})"), 0) << "a negative id keeps its low 32 bits";
    EXPECT_EQ(rd(sim.record(558), 4, 4), 0xFFFFFFFFu);
}

// The maker's platform and the centre report have no defaults apart: asked
// for them, both answer the current values.
TEST_F(SystemPages, PlatformAccessAndCentreReportAnswerCurrentValues)
{
    SysSim sim;
    const Json::Value p = sim.get(529);
    EXPECT_EQ(p["PlatPuid"].asString(), "ZT-PU-0042-7781");
    EXPECT_EQ(p["PlatAddr"].asString(), "platform.example.net");
    EXPECT_EQ(p["PlatPort"].asUInt(), 7660u);
    EXPECT_EQ(p["PlatProtocol"].asInt(), 1);
    const Json::Value r = sim.get(810);
    EXPECT_EQ(r["ReportIpAddr2"].asString(), "10.0.0.9");
    EXPECT_EQ(r["ReportTypeMask"].asUInt(), 0x800003FFu);
    EXPECT_EQ(r["ReportType"].asUInt(), 0x80000015u);
    EXPECT_EQ(r["ReportPeriod"].asUInt(), 3u);
    EXPECT_EQ(r["EnableReport"].asInt(), -1) << "the byte 255 read signed";
    for (int page : {529, 810}) {
        // Compares the whole answers, so a single member taken from a defaults record would be
        // noticed.
        EXPECT_EQ(sim.get(page, 1200), sim.get(page)) << page;
        const Bytes before = sim.record(uint32_t(page));
        ASSERT_EQ(sim.save(page, sim.get(page)), 0) << page;
        EXPECT_EQ(diff(before, sim.record(uint32_t(page))), std::vector<size_t>{}) << page;
    }

    // The platform: texts cut at their widths (no terminating zero), the reserved bytes kept.
    Json::Value s = p;
    // The address field runs from 40 to 75, so 36 of the 40 characters are stored and fill it. The
    // switch value 300 is stored as 300 - 256 = 44, and the port -1 as 0xFFFFFFFF.
    s["PlatAddr"] = std::string(40, 'a');
    s["PlatPuid"] = "short";
    s["PlatPort"] = -1;
    s["PlatEnable"] = 300;
    const Bytes plat = sim.record(529);
    ASSERT_EQ(sim.save(529, s), 0);
    Bytes b = sim.record(529);
    EXPECT_EQ(Bytes(b.begin() + 40, b.begin() + 76), Bytes(36, 'a'));
    EXPECT_EQ(text_at(b, 4, 36), "short");
    EXPECT_EQ(rd(b, 76, 4), 0xFFFFFFFFu);
    EXPECT_EQ(b[81], 44);
    EXPECT_EQ(Bytes(b.begin() + 83, b.end()), Bytes(plat.begin() + 83, plat.end()));
    EXPECT_EQ(rd(b, 0, 4), 88u);

    // The report: the offered types stay the device's whatever is sent.
    struct Case {
        const char* text;
        uint32_t type, port1;
        uint8_t period, enable;
    } saves[] = {
        {R"({"ReportTypeMask": 0, "ReportType": 4294967295, "Port1": 7001, "ReportPeriod": 12, "EnableReport": 1})",
         0xFFFFFFFFu, 7001, 12, 1},
        {R"({"ReportType": 2147483648, "Port1": -1, "ReportPeriod": 256, "EnableReport": -1})", 0x80000000u,
         0xFFFFFFFFu, 0, 255},
        {"{}", 0, 0, 0, 0},
    };
    // The first case sends a type mask of 0 and the device's own still has to come back. Period
    // 256 becomes 0 and enable -1 becomes 255, one byte each. "{}" writes 0 for every key of the
    // table, so nothing carries over from the case before.
    for (const Case& c : saves) {
        ASSERT_EQ(sim.save_text(810, c.text), 0) << c.text;
        b = sim.record(810);
        EXPECT_EQ(rd(b, 140, 4), 0x800003FFu) << c.text;
        EXPECT_EQ(rd(b, 144, 4), c.type) << c.text;
        EXPECT_EQ(rd(b, 132, 4), c.port1) << c.text;
        EXPECT_EQ(b[148], c.period) << c.text;
        EXPECT_EQ(b[149], c.enable) << c.text;
        EXPECT_EQ(sim.get(810)["ReportTypeMask"].asUInt(), 0x800003FFu) << c.text;
    }
    // Wrong kinds fail in order: nothing sent.
    const size_t n = sim.sets().size();
    // Each object holds a wrong member for either page, so one list serves both.
    for (int page : {529, 810})
        for (const char* bad : {"null", "[]", "{x", R"({"PlatAddr": 5, "ReportIpAddr1": 5})",
                                R"({"PlatPort": "7660", "Port1": "7001"})", R"({"PlatEnable": {}, "ReportType": [1]})"})
            EXPECT_EQ(sim.save_text(page, bad), -1) << page << " " << bad;
    EXPECT_EQ(sim.sets().size(), n);
    // No right: the refusal, never the zeroed record.
    sim.store().refuse(810, false, 50);
    std::string refused;
    EXPECT_EQ(sim.query(810, 1000, refused), -18);
}

TEST_F(SystemPages, PowerGridPlatform)
{
    SysSim sim;
    Json::Value v = sim.get(709);
    EXPECT_EQ(v["device_name"].asString(), "Lobby grid camera");
    ASSERT_EQ(v["platform_ip"].size(), 4u);
    EXPECT_EQ(v["platform_ip"][3]["item"].asUInt(), 240u);
    EXPECT_EQ(v["rtsp_port"].asInt(), -1);
    // The port is shown as a signed 16-bit number: 40000 - 65536 = -25536. A save with 65535
    // stores both bytes as 0xFF.
    EXPECT_EQ(v["remotePort"].asInt(), -25536);
    EXPECT_EQ(v["expire"].asUInt(), 200u);
    EXPECT_EQ(v["channel_id"].asString(), "34020000001310000001");
    const Json::Value d = sim.get(709, 1200);
    EXPECT_EQ(d["device_name"].asString(), "");
    EXPECT_EQ(d["rtsp_port"].asInt(), 554);
    // The query carried the all-channels mask.
    const auto inputs = sim.store().query_inputs();
    ASSERT_FALSE(inputs.empty());
    EXPECT_EQ(inputs.back().first, 709u);
    const Bytes& in = inputs.back().second;
    ASSERT_EQ(in.size(), 40u); // as received: its length first
    // The inner length 36 covers itself and the 32 mask bytes. With every bit set, the mask
    // selects 32 * 8 = 256 channels.
    EXPECT_EQ(rd(in, 4, 4), 36u);
    EXPECT_EQ(Bytes(in.begin() + 8, in.end()), Bytes(32, 0xFF));

    // Reads the current values again, since the defaults query above would otherwise be what the
    // next save builds on.
    v = sim.get(709);
    const Bytes before = sim.record(709);
    ASSERT_EQ(sim.save(709, v), 0);
    EXPECT_EQ(diff(before, sim.record(709)), std::vector<size_t>{});
    // Two address elements write 0 into bytes 2 and 3; the reserved bytes behind the name stay.
    Json::Value s = v;
    Json::Value ip(Json::arrayValue);
    for (int x : {172, 16}) {
        Json::Value o(Json::objectValue);
        o["item"] = x;
        ip.append(o);
    }
    s["platform_ip"] = ip;
    // 130 characters are cut to the field's 128 and fill it up to offset 131. The 32 bytes from
    // 132 on would be the first to suffer from a copy that ran too long.
    s["device_name"] = std::string(130, 'n');
    s["remotePort"] = 65535;
    s["sip_port"] = Json::UInt(4294967295u); // 2^31 or more keeps its low 32 bits
    ASSERT_EQ(sim.save(709, s), 0);
    Bytes r = sim.record(709);
    EXPECT_EQ(Bytes(r.begin() + 2308, r.begin() + 2312), (Bytes{172, 16, 0, 0}));
    EXPECT_EQ(Bytes(r.begin() + 4, r.begin() + 132), Bytes(128, 'n'));
    EXPECT_EQ(Bytes(r.begin() + 132, r.begin() + 164), Bytes(before.begin() + 132, before.begin() + 164));
    EXPECT_EQ(Bytes(r.begin() + 2312, r.begin() + 2324), Bytes(before.begin() + 2312, before.begin() + 2324));
    EXPECT_EQ(rd(r, 2398, 2), 0xFFFFu);
    EXPECT_EQ(rd(r, 2388, 4), 0xFFFFFFFFu);
    EXPECT_EQ(rd(r, 0, 4), 2400u);
    const size_t n = sim.sets().size();
    for (const char* bad : {R"({"platform_ip": 3})", R"({"platform_ip": [7]})", R"({"passwd": 1})",
                            R"({"platform_ip": [{"item": "x"}]})"})
        EXPECT_EQ(sim.save_text(709, bad), -1) << bad;
    EXPECT_EQ(sim.sets().size(), n);

    // No right on the current values; a save after it sends the last record read.
    const Bytes kept = sim.record(709);
    sim.store().refuse(709, false, 50);
    std::string a;
    EXPECT_EQ(sim.query(709, 1000, a), -18);
    // Without the right to the defaults no record comes: the last one read answers and stays.
    EXPECT_EQ(sim.get(709, 1200)["device_name"].asString(), std::string(128, 'n'));
    // A refusal code of 0 lifts the refusal. No query follows before the save, so what is written
    // rests on the record read before the refusals.
    sim.store().refuse(709, false, 0);
    ASSERT_EQ(sim.save_text(709, R"({"device_name": "after"})"), 0);
    r = sim.record(709);
    EXPECT_EQ(text_at(r, 4, 128), "after");
    EXPECT_EQ(Bytes(r.begin() + 132, r.begin() + 164), Bytes(kept.begin() + 132, kept.begin() + 164));
    // Of the last four bytes only 2397 stays as read. The others belong to numbers the text left
    // out, among them the two bytes of remotePort at 2398, and turn 0.
    EXPECT_EQ(Bytes(r.begin() + 2396, r.end()), (Bytes{0, kept[2397], 0, 0})) << "missing numbers write 0";

    // A device never read: the refused defaults answer the refusal, and a save goes nowhere.
    SysSim fresh;
    // The refused defaults fall back on the last record read, and this device has none, so the
    // refusal has to reach the caller here.
    fresh.store().refuse(709, false, 50);
    std::string refused;
    EXPECT_EQ(fresh.query(709, 1200, refused), -18);
    const size_t sent = fresh.sets().size();
    EXPECT_EQ(fresh.save(709, v), -1);
    EXPECT_EQ(fresh.sets().size(), sent);
}

// Checks a record with a fixed array of 64 ids, 64 bytes each, starting at offset 168. All of them
// are answered, the empty ones included, so that the position in the array is the channel.
TEST_F(SystemPages, Gb28181ChannelIds)
{
    SysSim sim;
    Json::Value v = sim.get(722);
    ASSERT_EQ(v["channel_nvr_id"].size(), 64u) << "every channel, with an id or not";
    EXPECT_EQ(v["channel_nvr_id"][0].asString(), "34020000001310000010");
    EXPECT_EQ(v["channel_nvr_id"][2].asString(), "34020000001310000012");
    EXPECT_EQ(v["channel_nvr_id"][3].asString(), "");
    EXPECT_EQ(v["server_port"].asUInt(), 15060u);
    EXPECT_EQ(v["enableflag"].asInt(), 1);
    EXPECT_EQ(sim.get(722, 1200)["server_port"].asUInt(), 5060u);
    // A device with every id: a save of 16 elements empties channels 16 to 63.
    Bytes all = sim.record(722);
    // Gives each slot its own text, so that a shifted or swapped id would be noticed. The slot is
    // cleared first, because a shorter new id would leave the end of the old one behind its
    // terminator. The last slot ends at 168 + 64 * 64 = 4264.
    for (int n = 0; n < 64; ++n) {
        const std::string id = "ID-" + std::to_string(n);
        std::memset(&all[size_t(168 + 64 * n)], 0, 64);
        std::memcpy(&all[size_t(168 + 64 * n)], id.c_str(), id.size() + 1);
    }
    sim.store().set_record(722, 0, all);
    v = sim.get(722);
    ASSERT_EQ(v["channel_nvr_id"][63].asString(), "ID-63");
    const Bytes before = sim.record(722);
    ASSERT_EQ(sim.save(722, v), 0);
    EXPECT_EQ(diff(before, sim.record(722)), std::vector<size_t>{});
    Json::Value s = v;
    // Elements that are not sent count as empty ids, so shortening the array erases channels 16 to
    // 63 on the device and does not leave them alone.
    s["channel_nvr_id"].resize(16);
    s["channel_nvr_id"][1] = std::string(70, 'c');
    ASSERT_EQ(sim.save(722, s), 0);
    Bytes r = sim.record(722);
    EXPECT_EQ(text_at(r, 168, 64), "ID-0");
    // Slot 1 starts at 168 + 64 = 232. Its 70 characters are cut to 64, so the neighbour at 296 is
    // not touched.
    EXPECT_EQ(Bytes(r.begin() + 232, r.begin() + 296), Bytes(64, 'c'));
    EXPECT_EQ(text_at(r, 168 + 64 * 15, 64), "ID-15");
    for (int n = 16; n < 64; ++n)
        ASSERT_EQ(Bytes(r.begin() + 168 + 64 * n, r.begin() + 232 + 64 * n), Bytes(64, 0)) << n;
    EXPECT_EQ(Bytes(r.begin() + 4330, r.begin() + 4332), Bytes(before.begin() + 4330, before.begin() + 4332));
    EXPECT_EQ(Bytes(r.begin() + 4336, r.end()), Bytes(before.begin() + 4336, before.end()));
    EXPECT_EQ(rd(r, 0, 4), 4348u);
    // Ids of the wrong kind fail unsent, the array or an element.
    const size_t n = sim.sets().size();
    for (const char* bad : {R"({"channel_nvr_id": "x"})", R"({"channel_nvr_id": ["a", 2]})", R"({"pwd": []})",
                            R"({"server_port": "5060"})"})
        EXPECT_EQ(sim.save_text(722, bad), -1) << bad;
    EXPECT_EQ(sim.sets().size(), n);
}

// Interleaved devices: each page saves to a device only what that device sent.
TEST_F(SystemPages, PlatformPagesKeepEachDevicesRecords)
{
    SysSim a, b, never;
    Bytes other = b.record(709);
    std::memcpy(&other[164], "OtherGrid-Zx11\0", 15);
    b.store().set_record(709, 0, other);
    // The answers are kept until both devices have read all four pages. Each save of the first
    // device then happens after the second one's read of the same page.
    std::map<int, Json::Value> answers;
    for (int page : {529, 709, 722, 810}) {
        answers[page] = a.get(page);
        b.get(page);
    }
    for (int page : {529, 709, 722, 810}) {
        const Bytes before = a.record(uint32_t(page));
        ASSERT_EQ(a.save(page, answers[page]), 0) << page;
        EXPECT_EQ(a.record(uint32_t(page)), before) << page;
        const size_t n = never.sets().size();
        EXPECT_EQ(never.save(page, answers[page]), -1) << page;
        EXPECT_EQ(never.sets().size(), n) << page;
    }
    // The passwords are compared as well because the two records were made to differ there, and an
    // exchange of records would show in it.
    EXPECT_EQ(text_at(a.record(709), 164, 64), "GridPass-Tq83");
    EXPECT_EQ(text_at(b.record(709), 164, 64), "OtherGrid-Zx11");
}

TEST_F(SystemPages, PlatformSecretsStayOutOfOutput)
{
    SysSim sim;
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    for (int page : {529, 709, 722, 810}) {
        std::string a;
        EXPECT_EQ(sim.query(page, 1000, a), 0) << page;
        EXPECT_EQ(sim.save_text(page, a), 0) << page;
    }
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string out = testing::internal::GetCapturedStdout();
    for (const std::string& secret : zt_devsim::platform_secrets()) {
        EXPECT_EQ(err.find(secret), std::string::npos) << secret;
        EXPECT_EQ(out.find(secret), std::string::npos) << secret;
    }
    EXPECT_EQ(text_at(sim.record(709), 164, 64), "GridPass-Tq83");
    EXPECT_EQ(text_at(sim.record(722), 4264, 32), "SipPass-Lm26");
}

// The page is a pure list: four entries with no head of their own. A save matches elements to
// entries by position and writes them over the bytes last read, so reserved bytes survive.
TEST_F(SystemPages, CustomStreamProtocols)
{
    SysSim sim;
    const auto seeded = sim.store().entries(589);
    ASSERT_EQ(seeded.size(), 4u);
    Json::Value v = sim.get(589);
    ASSERT_EQ(v.size(), 4u);
    for (Json::ArrayIndex i = 0; i < 4; ++i)
        EXPECT_EQ(v[i]["ch"].asInt(), int(i));
    EXPECT_EQ(v[2]["ProtocolName"].asString(), "Custom 3");
    EXPECT_EQ(v[2]["ProtocolMask"].asUInt(), 0x80000002u); // the top bit read unsigned
    EXPECT_EQ(v[1]["MainSourcePath"].asString(), "/live/main/1");
    EXPECT_EQ(v[1]["SubPort"].asUInt(), 8554u);
    EXPECT_EQ(sim.get(589, 1200)[0]["ProtocolName"].asString(), ""); // the defaults apart

    // Saved unchanged: every entry as the device keeps it, reserved bytes included.
    sim.get(589);
    ASSERT_EQ(sim.save(589, v), 0);
    EXPECT_EQ(sim.store().entries(589), seeded);
    const Bytes sent = sim.sets().back().payload;
    // 4 + 4 + 4 + 4 * (4 + 284) = 1164 bytes. Each entry of 284 bytes has a 4-byte word in front
    // of it, and the whole list goes in one message.
    EXPECT_EQ(sent.size(), 4u + 4u + 4u + 4u * (4u + 284u)) << "the list behind the empty struct";

    // Elements by position (their "ch" unread), surplus ignored, texts cut at their widths.
    struct Case {
        const char* name;
        Json::Value save;
        std::vector<std::pair<int, std::vector<size_t>>> changed; // entry, offsets
    };
    Json::Value two(Json::arrayValue);
    two.append(v[0]);
    two.append(v[1]);
    // A misleading channel on the first element: the change to its port still has to land in entry
    // 0, as the expected offsets 28 and 29 show.
    two[0]["ch"] = 3;
    two[0]["MainPort"] = 1554;
    two[1]["SubTransmisson"] = 2;
    Json::Value six = v;
    six.append(v[0]);
    six.append(v[0]);
    six[3]["EnableSubStream"] = 0;
    six[4]["ProtocolName"] = "never";
    Json::Value cut = v;
    // The name keeps 16 of its 20 characters and the path 120 of 130. The case lists no offsets;
    // its bytes are checked after the loop.
    cut[0]["ProtocolName"] = std::string(20, 'n');
    cut[0]["MainSourcePath"] = std::string(130, 'm');
    const Case cases[] = {
        {"two elements", two, {{0, {28, 29}}, {1, {161}}}},
        {"surplus elements", six, {{3, {8}}}},
        {"texts cut", cut, {{0, {}}}},
    };
    for (const Case& c : cases) {
        // Puts the seeded list back and reads it again, because the saves of the case before
        // changed both the device and what the client holds.
        sim.store().add_entry_page(589, {}, seeded);
        sim.get(589);
        const size_t n = sim.sets().size();
        ASSERT_EQ(sim.save(589, c.save), 0) << c.name;
        ASSERT_EQ(sim.sets().size(), n + 1) << c.name;
        const auto after = sim.store().entries(589);
        ASSERT_EQ(after.size(), 4u);
        for (const auto& e : c.changed)
            if (!e.second.empty()) {
                EXPECT_EQ(diff(seeded[size_t(e.first)], after[size_t(e.first)]), e.second) << c.name;
            }
        // An entry that no case line names must be equal to the seeded one. An entry named with an
        // empty offset list is skipped by both checks.
        for (int k = 0; k < 4; ++k)
            if (std::none_of(c.changed.begin(), c.changed.end(), [k](const auto& e) { return e.first == k; })) {
                EXPECT_EQ(after[size_t(k)], seeded[size_t(k)]) << c.name << " " << k;
            }
    }
    // Depends on the texts case being the last one: the store still holds what that save wrote.
    const Bytes e0 = sim.store().entries(589)[0];
    EXPECT_EQ(Bytes(e0.begin() + 12, e0.begin() + 28), Bytes(16, 'n'));
    EXPECT_EQ(Bytes(e0.begin() + 36, e0.begin() + 156), Bytes(120, 'm'));

    // Texts of the wrong kind send nothing; nor does a save after a failed query.
    size_t n = sim.sets().size();
    for (const char* bad : {"null", "{}", R"([{"MainPort": "x"}])", R"([1])"})
        EXPECT_EQ(sim.save_text(589, bad), -1) << bad;
    sim.store().refuse(589, false, 7);
    std::string a;
    EXPECT_NE(sim.query(589, 1000, a), 0);
    // The same text saved before. The failed query dropped the list that was read earlier, so the
    // save has nothing to build on, unlike page 709, which keeps its last record through a
    // refusal.
    EXPECT_EQ(sim.save(589, v), -1);
    EXPECT_EQ(sim.sets().size(), n);
}

TEST_F(SystemPages, CloudDriveAndItsMail)
{
    SysSim sim;
    const Bytes seeded = sim.record(563);
    Json::Value v = sim.get(563);
    EXPECT_EQ(v["CloudType"].asInt(), 1);
    EXPECT_EQ(v["Channel"].asUInt(), 0x80000005u);
    ASSERT_EQ(v["Channel_EX"].size(), 8u);
    EXPECT_EQ(v["Channel_EX"][1].asUInt(), 0x02020202u);
    EXPECT_EQ(v["FTPPATH"].asString(), "/zentor/uploads");
    // Current values only: the defaults query answers them too.
    EXPECT_EQ(sim.get(563, 1200), v);
    ASSERT_EQ(sim.save(563, v), 0);
    EXPECT_EQ(sim.record(563), seeded);

    // Each case lays a few members over the answer; a null member means that the key is left out.
    // The words are then read from the stored record at the given offsets.
    struct Case {
        const char* name;
        const char* change; // members over the answer
        std::vector<std::pair<size_t, uint32_t>> words; // offset, value read back
    };
    // Channel_EX has 8 words from 464 to 495, and those not sent become 0. The number 2147483648.7
    // loses its fraction and gives 0x80000000. The drive name holds 32 bytes from 392: its last
    // word at 420 is "cdef", read lowest byte first as 0x66656463, and "XYZ" is cut.
    const Case cases[] = {
        {"all bits", R"({"Channel": 4294967295})", {{424, 0xFFFFFFFFu}}},
        {"minus one", R"({"Channel": -1})", {{424, 0xFFFFFFFFu}}},
        {"a double", R"({"Channel": 2147483648.7})", {{424, 0x80000000u}}},
        {"three words", R"({"Channel_EX": [7, 8, 9]})", {{464, 7}, {472, 9}, {476, 0}, {492, 0}}},
        {"a negative word", R"({"Channel_EX": [-1]})", {{464, 0xFFFFFFFFu}, {468, 0}}},
        {"one service", R"({"key1": null, "secret1": null})", {{68, 0}, {260, 0}, {4, 0x756F6C43u}}},
        {"a long name", R"({"DriveName": "0123456789abcdef0123456789abcdefXYZ"})", {{392, 0x33323130u}, {420, 0x66656463u}}},
    };
    for (const Case& c : cases) {
        Json::Value s = v;
        const Json::Value change = zttest::parse(c.change);
        for (const auto& k : change.getMemberNames()) {
            if (change[k].isNull())
                s.removeMember(k); // a key left out
            else
                s[k] = change[k];
        }
        ASSERT_EQ(sim.save(563, s), 0) << c.name;
        const Bytes r = sim.record(563);
        for (const auto& w : c.words)
            EXPECT_EQ(rd(r, w.first, 4), w.second) << c.name << " " << w.first;
        EXPECT_EQ(Bytes(r.begin() + 132, r.begin() + 196), Bytes(seeded.begin() + 132, seeded.begin() + 196)) << c.name;
    }
    // The seeded channel word is 0x80000005, whose low byte is 5. The earlier cases had
    // overwritten it, so this also shows that each save starts from the complete answer.
    EXPECT_EQ(sim.record(563)[424], 0x05) << "the last case left the channels as read";
    const size_t n = sim.sets().size();
    for (const char* bad : {"null", "[]", R"({"Channel": "x"})", R"({"Channel_EX": 3})", R"({"key0": 5})"})
        EXPECT_EQ(sim.save_text(563, bad), -1) << bad;
    EXPECT_EQ(sim.sets().size(), n);

    // The mail account: current values for the defaults too, saved back as read.
    const Bytes mail = sim.record(564);
    Json::Value m = sim.get(564);
    EXPECT_EQ(m["Port"].asUInt(), 465u);
    EXPECT_EQ(m["SMTP"].asString(), "smtp.example.net");
    EXPECT_EQ(sim.get(564, 1200), m);
    ASSERT_EQ(sim.save(564, m), 0);
    EXPECT_EQ(sim.record(564), mail);
    m["SSLSwitch"] = 0;
    m["Port"] = 587;
    ASSERT_EQ(sim.save(564, m), 0);
    // Port 465 is 0x01D1 and 587 is 0x024B, so both of its low bytes change, at 220 and 221. The
    // switch is the byte at 224.
    EXPECT_EQ(diff(mail, sim.record(564)), (std::vector<size_t>{220, 221, 224}));

    // No right: the refusal, never the zeroed record.
    sim.store().refuse(563, false, 50);
    std::string refused;
    EXPECT_EQ(sim.query(563, 1000, refused), -18);
}

// Here the data is split in two: a head for the account and one list entry per channel. The head
// is written from the element that curCh names, the entries by position, so the cases check head
// and list separately.
TEST_F(SystemPages, EditionCloudByPositionAndCurrentChannel)
{
    SysSim sim(false);
    std::string a;
    EXPECT_NE(sim.query(563, 1000, a), 0) << "the edition has no drive upload page";
    const Bytes head = sim.store().record(805, 0);
    const auto entries = sim.store().entries(805);
    ASSERT_EQ(entries.size(), 4u);
    Json::Value v = sim.get(805);
    ASSERT_EQ(v.size(), 4u);
    for (Json::ArrayIndex i = 0; i < 4; ++i) {
        EXPECT_EQ(v[i]["ch"].asInt(), int(i));
        EXPECT_EQ(v[i]["cloudEnable"].asInt(), 1);
        EXPECT_EQ(v[i]["ChnRecordEnable"][0].asUInt(), 0x80000003u);
        EXPECT_EQ(v[i]["DriveName"].asString(), "Camera " + std::to_string(i + 1));
    }
    EXPECT_EQ(v[2]["ChannelMask"][0].asUInt(), 4u);
    EXPECT_EQ(v[0]["SupportVideo"].asInt(), 2);
    EXPECT_EQ(sim.get(805, 1200)[0]["CloudOverwrite"].asInt(), 1); // the defaults apart
    // The defaults were read last; reading the current values again gives the saves below the
    // right record to build on.
    sim.get(805);
    ASSERT_EQ(sim.save(805, v), 0);
    EXPECT_EQ(sim.store().record(805, 0), head);
    EXPECT_EQ(sim.store().entries(805), entries);

    struct Case {
        const char* name;
        std::function<void(Json::Value&)> edit;
        std::function<void(const Bytes&, const std::vector<Bytes>&)> check;
    };
    const Case cases[] = {
        {"curCh names the element",
         [](Json::Value& s) {
             for (auto& e : s)
                 e["curCh"] = 2;
             s[2]["cloudEnable"] = 0;
             s[0]["CloudOverwrite"] = 7;
         },
         [&](const Bytes& h, const std::vector<Bytes>&) {
             // curCh is 2, so the switch of element 2 reaches the head at offset 133, while the
             // CloudOverwrite of element 0 is not used.
             EXPECT_EQ(diff(head, h), std::vector<size_t>{133});
         }},
        {"curCh outside the array",
         [](Json::Value& s) {
             s.resize(2);
             s[0]["curCh"] = 3;
             s[1]["HttpsEnable"] = 0;
         },
         [&](const Bytes& h, const std::vector<Bytes>& l) {
             // With two elements left, curCh 3 names none of them. The members that would have
             // come from that element are written as 0, including the 128 bytes from 5, while the
             // ranges 134 to 136 and 141 to 163 stay as read.
             EXPECT_EQ(h[4], 0);
             EXPECT_EQ(Bytes(h.begin() + 5, h.begin() + 133), Bytes(128, 0));
             EXPECT_EQ(Bytes(h.begin() + 133, h.begin() + 134), Bytes{0});
             EXPECT_EQ(Bytes(h.begin() + 134, h.begin() + 137), Bytes(head.begin() + 134, head.begin() + 137));
             EXPECT_EQ(Bytes(h.begin() + 137, h.begin() + 141), Bytes(4, 0));
             EXPECT_EQ(Bytes(h.begin() + 141, h.begin() + 164), Bytes(head.begin() + 141, head.begin() + 164));
             EXPECT_EQ(Bytes(h.begin() + 164, h.end()), Bytes(32, 0));
             EXPECT_EQ(l, entries) << "two elements as read, the others kept";
         }},
        {"surplus elements and a full mask",
         [](Json::Value& s) {
             s.append(s[0]);
             s[4]["DriveName"] = "never";
             s[3]["StreamType"] = 0;
             // The eight record words start at 164 in the head, so index 1 is at 168 to 171. The
             // value is given as a double and still has to arrive as all 32 bits set.
             s[0]["ChnRecordEnable"][1] = 4294967295.0;
             s[1]["ChannelMask"] = Json::Value(Json::arrayValue);
         },
         [&](const Bytes& h, const std::vector<Bytes>& l) {
             EXPECT_EQ(diff(head, h), (std::vector<size_t>{168, 169, 170, 171}));
             EXPECT_EQ(diff(entries[3], l[3]), std::vector<size_t>{102});
             EXPECT_EQ(diff(entries[1], l[1]), std::vector<size_t>{4}) << "a short mask clears the rest";
         }},
    };
    // Seeds and reads anew for each case, since the checks compare with the seeded head and
    // entries and not with the result of the case before.
    for (const Case& c : cases) {
        sim.store().add_entry_page(805, head, entries);
        Json::Value s = sim.get(805);
        c.edit(s);
        ASSERT_EQ(sim.save(805, s), 0) << c.name;
        c.check(sim.store().record(805, 0), sim.store().entries(805));
    }
    const size_t n = sim.sets().size();
    for (const char* bad : {"null", "{}", R"([{"curCh": -1}])", R"([{"curCh": "x"}])", R"([{"ChannelMask": [-1.5]}])",
                            R"([{"Dropboxtoken": 1}])"})
        EXPECT_EQ(sim.save_text(805, bad), -1) << bad;
    // After a failed query nothing goes: no zeroed record over the device's token.
    sim.store().refuse(805, false, 7);
    std::string failed;
    EXPECT_NE(sim.query(805, 1000, failed), 0);
    EXPECT_EQ(sim.save(805, v), -1);
    EXPECT_EQ(sim.sets().size(), n);
}

// Each device saves its own entries, whichever was read last; a device never read saves nothing.
TEST_F(SystemPages, CloudAndProtocolListsStayWithTheirDevice)
{
    SysSim a(false), b(false), never(false);
    for (int page : {589, 805}) {
        auto other = b.store().entries(page);
        // One byte in the first entry makes the second device's list differ. The first device's
        // save would otherwise look right even with the wrong list.
        other[0][40] = 'Z';
        b.store().add_entry_page(page, b.store().record(page, 0), other);
        const Json::Value va = a.get(page);
        b.get(page);
        const auto before = a.store().entries(page);
        ASSERT_EQ(a.save(page, va), 0) << page;
        EXPECT_EQ(a.store().entries(page), before) << page;
        const size_t n = never.sets().size();
        EXPECT_EQ(never.save(page, va), -1) << page;
        EXPECT_EQ(never.sets().size(), n) << page;
    }
}

// The cloud pages queried and saved unchanged: no key, secret, token or password in any output.
TEST_F(SystemPages, CloudSecretsStayOutOfOutput)
{
    // Two firmwares are needed: the drive page 563 does not exist on the older one, where page 805
    // holds the cloud account. Each device is asked only for the pages it is tested with here.
    SysSim drive, edition(false);
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    for (SysSim* s : {&drive, &edition})
        for (int page : s == &drive ? std::vector<int>{563, 564, 589} : std::vector<int>{805}) {
            std::string a;
            EXPECT_EQ(s->query(page, 1000, a), 0) << page;
            EXPECT_EQ(s->save_text(page, a), 0) << page;
        }
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string out = testing::internal::GetCapturedStdout();
    for (const std::string& secret : zt_devsim::cloud_secrets()) {
        EXPECT_EQ(err.find(secret), std::string::npos) << secret;
        EXPECT_EQ(out.find(secret), std::string::npos) << secret;
    }
    // One secret from each device is looked up in its record, to show that the save sent it back
    // unchanged although no output mentions it.
    EXPECT_EQ(text_at(drive.record(563), 196, 64), "CloudSecret0-Xo44");
    EXPECT_EQ(text_at(edition.store().record(805, 0), 5, 128), "DropboxToken-Rt66");
}
