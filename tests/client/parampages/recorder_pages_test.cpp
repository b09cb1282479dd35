// The recorder pages through the bridge against the simulator's records: the
// IP channel list, its redisplay and the camera search with its filter; the
// add, change, removal and camera network change as the records the
// simulator receives; refusals; passwords kept out of every output.
#include "ztbackend_util.h"

#include "param_page_registry.h"
#include "zt_sdk_wrapper.h"
#include "ztparamforms.h"

#include "ZTNet.h"
#include "ZTPlay.h"

#include "zt_devsim/devsim.h"
#include "zt_devsim/features.h"
#include "zt_devsim/param_records.h"
#include "zt_devsim/profiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

namespace {

std::string request(int page, int type)
{
    return R"({"message":)" + std::to_string(page) + R"(,"type":)" + std::to_string(type) + R"(,"data":""})";
}

uint32_t rd(const Bytes& b, size_t at, int n)
{
    uint32_t v = 0;
    for (int k = 0; k < n; ++k)
        v |= uint32_t(b.at(at + size_t(k))) << (8 * k);
    return v;
}

std::string text_at(const Bytes& b, size_t at, size_t width)
{
    std::string s;
    for (size_t k = 0; k < width && b.at(at + k); ++k)
        s.push_back(char(b[at + k]));
    return s;
}

// A simulated recorder with its IP channels, logged in.
struct RecSim {
    std::unique_ptr<zt_devsim::Device> dev;
    void* device = nullptr;
    zttest::Recorder rec;
    explicit RecSim(int channels = 4)
    {
        static const bool once = [] {
            ZTNetInit();
            ZTPlayInitPlayLib(4, 0, nullptr);
            return true;
        }();
        (void)once;
        zt_devsim::Profile p = zt_devsim::make_profile("nvr");
        p.config.channels = channels;
        p.numbers["ChannelNum"] = channels;
        dev = zt_devsim::start_profile_device(p);
        zt_devsim::add_recorder_records(store());
        store().enable(true);
        device = zt_create_device();
        const std::string req = R"({"ip or id": "127.0.0.1", "media port": )" + std::to_string(dev->port()) +
                                R"(, "user": ")" + dev->config().user + R"(", "password": ")" +
                                dev->config().password + "\"}";
        EXPECT_EQ(zt_device_login(device, req.c_str(), &zttest::Recorder::on_status, &zttest::Recorder::on_report, &rec), 0);
        EXPECT_TRUE(rec.wait_status("success", 30s));
    }
    ~RecSim() { zt_destroy_device(device); }
    zt_devsim::ParamRecords& store() { return dev->features().records(); }
    Bytes channel(int c) { return store().record(530, c); }
    int query(int page, int type, std::string& answer)
    {
        std::vector<char> b(1 << 20);
        const int r = zt_query_param(device, request(page, type).c_str(), b.data(), int(b.size()));
        answer = r == 0 ? std::string(b.data()) : std::string();
        return r;
    }
    Json::Value get(int page, int type = 1000)
    {
        std::string a;
        EXPECT_EQ(query(page, type, a), 0) << page << " " << type;
        return zttest::parse(a);
    }
    int save(int page, const Json::Value& v) { return save_text(page, zttest::compact(v)); }
    int save_text(int page, const std::string& t) { return zt_set_param(device, request(page, 2000).c_str(), t.c_str()); }
    int op(int type, const Json::Value& data)
    {
        Json::Value v;
        v["type"] = type;
        v["data"] = data;
        return save(530, v);
    }
    size_t mark() { return dev->messages().size(); }
    // The list items of the sets of `sub` received since `from`, in order.
    std::vector<Bytes> items(size_t from, int sub)
    {
        std::vector<Bytes> out;
        const auto msgs = dev->messages();
        for (size_t k = from; k < msgs.size(); ++k) {
            if (msgs[k].type != 216 || msgs[k].sub != sub)
                continue;
            const Bytes& p = msgs[k].payload;
            size_t pos = 4 + rd(p, 4, 4) + 4;
            while (pos + 4 <= p.size()) {
                const uint32_t n = rd(p, pos, 4);
                out.emplace_back(p.begin() + long(pos + 4), p.begin() + long(pos + 4 + n));
                pos += 4 + n;
            }
        }
        return out;
    }
};

std::vector<std::string> addresses(const Json::Value& found)
{
    std::vector<std::string> out;
    for (const Json::Value& o : found)
        out.push_back(o["IPAddr"].asString() + ":" + std::to_string(o["port"].asUInt()));
    return out;
}

Json::Value arrayOf(const Json::Value& e)
{
    Json::Value a(Json::arrayValue);
    a.append(e);
    return a;
}

Bytes search_record(const std::string& cls, uint8_t a, uint8_t b, uint8_t c, uint8_t d, uint32_t port)
{
    Bytes r(408, 0);
    r[0] = 0x98;
    r[1] = 0x01;
    r[4] = a, r[5] = b, r[6] = c, r[7] = d;
    for (int k = 0; k < 4; ++k)
        r[24 + size_t(k)] = uint8_t(port >> (8 * k));
    std::memcpy(&r[32], cls.data(), cls.size() < 8 ? cls.size() : 8);
    return r;
}

// The add of the third found camera (the ONVIF one) to channel 3, as the form builds it.
Json::Value addOfThird(const Json::Value& found)
{
    Json::Value e;
    e["boundchannel"] = 3;
    e["ip"] = found[2]["IPAddr"];
    e["port"] = found[2]["port"];
    e["username"] = found[2]["UserName"];
    e["password"] = found[2]["UserPW"];
    Json::Value v;
    v["type"] = 0;
    v["data"].append(e);
    return v;
}

class RecorderPages : public ::testing::Test {
protected:
    void SetUp() override { ztbackend::add_landed_param_pages(); }
};

} // namespace

TEST_F(RecorderPages, ChannelListAndRedisplay)
{
    RecSim sim;
    const Json::Value list = sim.get(530);
    ASSERT_EQ(list.size(), 4u);
    const Json::Value& c2 = list[2];
    EXPECT_EQ(c2["ch"].asInt(), 2);
    EXPECT_EQ(c2["Enable"].asInt(), 1);
    EXPECT_EQ(c2["IPChnStatus"].asInt(), 2);
    EXPECT_EQ(c2["IP0"].asInt(), 192);
    EXPECT_EQ(c2["IP3"].asInt(), 20);
    EXPECT_EQ(c2["Port"].asUInt(), 9000u);
    EXPECT_EQ(c2["sIPAddr"].asString(), "192.168.1.20");
    EXPECT_EQ(c2["mask"].asString(), "255.255.255.0");
    EXPECT_EQ(c2["GateWay"], zttest::parse("[192,168,1,1]"));
    EXPECT_EQ(c2["IEport"].asUInt(), 80u);
    EXPECT_EQ(c2["DevType2"].asString(), "ZT-IPC-D4");
    // A device-type half with bit 31 set lists as a negative number.
    EXPECT_EQ(c2["u64devType_Low"].asInt(), -2147483647);
    EXPECT_EQ(c2["u64devType_High"].asInt(), 4);
    EXPECT_EQ(list[1]["Enable"].asInt(), 0);
    EXPECT_EQ(list[0]["switchmode"].asInt(), 0);
    // The redisplay and a request for the factory defaults answer the same list.
    std::string first, again, defaults;
    ASSERT_EQ(sim.query(530, 1000, first), 0);
    ASSERT_EQ(sim.query(530, 1300, again), 0);
    ASSERT_EQ(sim.query(530, 1200, defaults), 0);
    EXPECT_EQ(first, again);
    EXPECT_EQ(first, defaults);
    // A device that lists no channel answers the empty array; refusals answer no right.
    sim.store().refuse(530, false, 50);
    std::string a;
    EXPECT_EQ(sim.query(530, 1000, a), -18);
    sim.store().refuse(530, false, 1);
    EXPECT_EQ(sim.query(530, 1000, a), -1);
}

TEST_F(RecorderPages, SearchFilter)
{
    RecSim sim;
    struct Case {
        const char* name;
        std::vector<Bytes> found; // empty: the simulator's own cameras
        std::vector<std::string> answered;
    } cases[] = {
        {"own cameras", {}, {"192.168.1.20:9001", "10.1.1.11:6036", "192.168.1.31:80"}},
        {"bound address, other port, recorders",
         {search_record("IPC", 192, 168, 1, 20, 9000), search_record("IPC", 192, 168, 1, 20, 9001),
          search_record("NVR", 10, 0, 0, 1, 6036), search_record("NVR16-X", 10, 0, 0, 2, 6036),
          search_record("IPC", 10, 0, 0, 3, 6036), search_record("DVRNVR", 10, 0, 0, 4, 6036)},
         {"192.168.1.20:9001", "10.0.0.3:6036", "10.0.0.4:6036"}},
        {"nothing found", {search_record("", 0, 0, 0, 0, 0)}, {}},
        {"several zero addresses", {search_record("IPC", 0, 0, 0, 0, 0), search_record("IPC", 0, 0, 0, 0, 1)},
         {"0.0.0.0:0", "0.0.0.0:1"}},
    };
    sim.get(530);
    const std::vector<Bytes> own = sim.store().camera_search();
    for (const Case& c : cases) {
        sim.store().set_camera_search(c.found.empty() ? own : c.found);
        const Json::Value found = sim.get(530, 1100);
        EXPECT_EQ(addresses(found), c.answered) << c.name;
    }
    sim.store().set_camera_search(own);
    // The search's own keys; a device-type half with bit 31 set as a negative number.
    const Json::Value found = sim.get(530, 1100);
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0]["DevTypeULLlo"].asInt(), -2147483646);
    EXPECT_EQ(found[0]["Netmask"], zttest::parse("[255,255,255,0]"));
    EXPECT_EQ(found[0]["GateWay_3"].asInt(), 1);
    EXPECT_EQ(found[0]["WebPort"].asUInt(), 8081u);
    EXPECT_FALSE(found[0].isMember("ch"));
    EXPECT_EQ(found[1]["switchflag"].asInt(), 1);
    EXPECT_EQ(found[1]["portnum"].asInt(), 1);
    EXPECT_EQ(found[2]["Protocol"].asInt(), 4);
    // A refused search is no empty network.
    sim.store().refuse(310, false, 50);
    std::string a;
    EXPECT_EQ(sim.query(530, 1100, a), -18);
    sim.store().refuse(310, false, 1);
    EXPECT_EQ(sim.query(530, 1100, a), -1);
    sim.store().refuse(310, false, 0);
    // The bound set is this device's: another recorder that listed nothing filters nothing.
    RecSim other;
    EXPECT_EQ(other.get(530, 1100).size(), 5u);
}

TEST_F(RecorderPages, AddSendsTheEditedRecords)
{
    RecSim sim;
    sim.get(530);
    const Json::Value found = sim.get(530, 1100);
    const Bytes before3 = sim.channel(3), before1 = sim.channel(1);
    // A found camera as the built-in web client sends it: the search object with its channel.
    Json::Value cam = found[2];
    cam["boundchannel"] = 3;
    cam["ip"] = cam["IPAddr"];
    cam["username"] = cam["UserName"];
    cam["password"] = "NewCamPass-1";
    cam["protocol"] = cam["Protocol"];
    cam["mac"] = cam["MacAddr"];
    for (int k = 0; k < 4; ++k)
        cam["mask_" + std::to_string(k)] = cam["Netmask_" + std::to_string(k)];
    size_t m = sim.mark();
    ASSERT_EQ(sim.op(0, arrayOf(cam)), 0);
    std::vector<Bytes> sent = sim.items(m, 530);
    ASSERT_EQ(sent.size(), 1u);
    const Bytes r = sent[0];
    // The device resolved the address text of the bound channel and connected it.
    const Bytes stored = sim.channel(3);
    EXPECT_EQ(rd(stored, 8, 4), rd(Bytes{192, 168, 1, 31}, 0, 4));
    EXPECT_EQ(stored[92], 2);
    EXPECT_EQ(std::vector<uint8_t>(stored.begin() + 93, stored.end()), std::vector<uint8_t>(r.begin() + 93, r.end()));
    EXPECT_EQ(rd(r, 0, 4), 528u);
    EXPECT_EQ(rd(r, 4, 4), 8u);
    EXPECT_EQ(r[90], 1);
    EXPECT_EQ(text_at(r, 328, 64), "192.168.1.31");
    EXPECT_EQ(rd(r, 12, 4), 80u);
    EXPECT_EQ(r[89], 4);
    EXPECT_EQ(text_at(r, 16, 36), "onvif");
    EXPECT_EQ(text_at(r, 52, 36), "NewCamPass-1");
    EXPECT_EQ(rd(r, 284, 4), rd(Bytes{255, 255, 255, 0}, 0, 4));
    EXPECT_EQ(rd(r, 392, 4), rd(Bytes{192, 168, 1, 1}, 0, 4));
    EXPECT_EQ(rd(r, 404, 4), 80u);
    // Fields the add does not write travel back as the device had them.
    for (size_t k : {size_t(8), size_t(95), size_t(140), size_t(288), size_t(410), size_t(443), size_t(521)})
        EXPECT_EQ(r[k], before3[k]) << k;

    // Element rules as a table: what record `channel` holds afterwards.
    struct Case {
        const char* name;
        const char* elements;
        int channel;
        std::vector<std::pair<size_t, std::string>> texts;
        std::vector<std::pair<size_t, uint32_t>> bytes; // offset, byte
        std::vector<std::pair<size_t, uint32_t>> words;
        size_t items;
    } cases[] = {
        {"Enable 0 writes but leaves the channel free",
         R"([{"boundchannel":1,"ip":"10.9.9.9","port":6036,"Enable":0}])", 1, {{328, "10.9.9.9"}}, {{90, 0}}, {{12, 6036}}, 1},
        {"the same channel twice: both sent, the second over the first",
         R"([{"boundchannel":1,"ip":"10.9.9.1","port":1,"username":"u1"},{"boundchannel":1,"ip":"10.9.9.2","port":2}])", 1,
         {{328, "10.9.9.2"}, {16, ""}}, {{90, 1}}, {{12, 2}}, 2},
        {"Netmask_0 without mask_0: a zero mask",
         R"([{"boundchannel":1,"ip":"a","Netmask_0":255}])", 1, {}, {{284, 0}, {287, 0}}, {}, 1},
        {"mask_0 without Netmask_0: the mask stays",
         R"([{"boundchannel":1,"ip":"a","Netmask_0":255,"mask_0":255,"mask_1":255,"mask_2":0,"mask_3":0},
             {"boundchannel":1,"ip":"a","mask_0":1,"mask_1":1,"mask_2":1,"mask_3":1}])", 1, {}, {{284, 255}, {285, 255}, {286, 0}}, {}, 2},
        {"cut texts",
         R"([{"boundchannel":1,"ip":"0123456789012345678901234567890123456789012345678901234567890123456789",
              "username":"ABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDEFGHIJ"}])", 1,
         {{328, "0123456789012345678901234567890123456789012345678901234567890123"}, {16, "ABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDEF"}},
         {}, {}, 1},
        {"device type halves given negative, dns families, channel description",
         R"([{"boundchannel":1,"ip":"a","DevTypeULLhi":-1,"DevTypeULLlo":-2147483647,"Dns1_0":9,"Dns1_1":9,"Dns1_2":9,"Dns1_3":300,
              "MulChannel":[1,2],"switchflag":1,"portnum":1}])", 1, {},
         {{399, 44}, {448, 1}, {449, 2}, {450, 0}, {408, 1}, {409, 1}}, {{96, 0x80000001u}, {100, 0xFFFFFFFFu}}, 1},
    };
    for (const Case& c : cases) {
        m = sim.mark();
        EXPECT_EQ(sim.save_text(530, std::string(R"({"type":0,"data":)") + c.elements + "}"), 0) << c.name;
        sent = sim.items(m, 530);
        EXPECT_EQ(sent.size(), c.items) << c.name;
        const Bytes got = sim.channel(c.channel);
        for (const auto& t : c.texts)
            EXPECT_EQ(text_at(got, t.first, t.first == 328 ? 64 : 36), t.second) << c.name << " " << t.first;
        for (const auto& b : c.bytes)
            EXPECT_EQ(got[b.first], b.second) << c.name << " " << b.first;
        for (const auto& w : c.words)
            EXPECT_EQ(rd(got, w.first, 4), w.second) << c.name << " " << w.first;
        // Each record sent as that element left it: the first with its own values.
        if (c.items == 2 && std::string(c.name).rfind("the same", 0) == 0) {
            EXPECT_EQ(text_at(sent[0], 328, 64), "10.9.9.1");
            EXPECT_EQ(text_at(sent[0], 16, 36), "u1");
            EXPECT_EQ(text_at(sent[1], 328, 64), "10.9.9.2");
            EXPECT_EQ(text_at(sent[1], 16, 36), "");
        }
    }
    EXPECT_EQ(before1.size(), 528u);

    // Saves that send nothing: no element, more elements than channels, an
    // element outside the cache (the whole save), not JSON, another operation.
    const char* const unsent[] = {
        R"({"type":0,"data":[]})",
        R"({"type":0,"data":[{"boundchannel":0},{"boundchannel":1},{"boundchannel":2},{"boundchannel":3},{"boundchannel":3}]})",
        R"({"type":0,"data":[{"boundchannel":1,"ip":"x"},{"boundchannel":4,"ip":"y"}]})",
        R"({"type":0,"data":[{"boundchannel":-1}]})",
        R"({"type":0,"data":[{"boundchannel":1,"port":"eighty"}]})",
        "null",
        "{oops",
        R"({"type":4,"data":{}})",
    };
    for (const char* t : unsent) {
        const Bytes keep = sim.channel(1);
        m = sim.mark();
        EXPECT_EQ(sim.save_text(530, t), -1) << t;
        EXPECT_TRUE(sim.items(m, 530).empty()) << t;
        EXPECT_EQ(sim.channel(1), keep) << t;
    }
    // The edits stay in the page's cache whatever the device answers.
    sim.store().refuse(530, true, 50);
    EXPECT_EQ(sim.save_text(530, R"({"type":0,"data":[{"boundchannel":1,"ip":"refused.example"}]})"), -18);
    EXPECT_EQ(sim.get(530, 1300)[1]["sIPAddr"].asString(), "refused.example");
    EXPECT_NE(text_at(sim.channel(1), 328, 64), "refused.example");
    EXPECT_NE(sim.get(530)[1]["sIPAddr"].asString(), "refused.example");
}

TEST_F(RecorderPages, ChannelWordsOnBothSidesOfTheMask)
{
    RecSim sim(41);
    ASSERT_EQ(sim.get(530).size(), 41u);
    for (int c : {0, 5, 31, 32, 40}) {
        const size_t m = sim.mark();
        Json::Value e;
        e["boundchannel"] = c;
        e["ip"] = "10.2.0." + std::to_string(c);
        ASSERT_EQ(sim.op(0, arrayOf(e)), 0) << c;
        const std::vector<Bytes> sent = sim.items(m, 530);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(rd(sent[0], 4, 4), c < 32 ? 1u << c : 0xFFFF0000u + uint32_t(c)) << c;
        // The device stored it in that channel.
        EXPECT_EQ(text_at(sim.channel(c), 328, 64), "10.2.0." + std::to_string(c));
    }
}

TEST_F(RecorderPages, ChangeAndRemoval)
{
    RecSim sim;
    sim.get(530);
    const Bytes before = sim.channel(2);
    Json::Value ch;
    ch["boundchannel"] = 2;
    ch["devalias"] = "Hall";
    ch["aliaspos"] = 3;
    ch["ip"] = "192.168.1.20";
    ch["port"] = 9000;
    ch["username"] = "admin";
    ch["password"] = "HallCam-Wq83";
    ch["netmask_0"] = 255;
    ch["netmask_1"] = 255;
    ch["netmask_2"] = 0;
    ch["netmask_3"] = 0;
    size_t m = sim.mark();
    ASSERT_EQ(sim.op(1, ch), 0);
    ASSERT_EQ(sim.items(m, 530).size(), 1u);
    Bytes r = sim.channel(2);
    EXPECT_EQ(text_at(r, 288, 36), "Hall");
    EXPECT_EQ(r[324], 3);
    EXPECT_EQ(r[90], 1); // Enable as cached
    EXPECT_EQ(rd(r, 284, 4), rd(Bytes{255, 255, 0, 0}, 0, 4));
    EXPECT_EQ(rd(r, 392, 4), rd(before, 392, 4)); // no GateWay_0: the gateway stays
    EXPECT_EQ(r[104], before[104]);               // no mac: stays
    for (int bad : {-1, 4}) {
        ch["boundchannel"] = bad;
        m = sim.mark();
        EXPECT_EQ(sim.op(1, ch), -1) << bad;
        EXPECT_TRUE(sim.items(m, 530).empty());
    }
    // Removal of channel 2: listed free, and its camera shows in the search again.
    EXPECT_EQ(addresses(sim.get(530, 1100)).size(), 3u);
    m = sim.mark();
    ASSERT_EQ(sim.op(2, zttest::parse(R"([{"deleteindex":2}])")), 0);
    std::vector<Bytes> sent = sim.items(m, 530);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(rd(sent[0], 4, 4), 4u);
    EXPECT_EQ(sim.channel(2)[90], 0);
    EXPECT_EQ(sim.get(530, 1300)[2]["Enable"].asInt(), 0);
    const std::vector<std::string> found = addresses(sim.get(530, 1100));
    EXPECT_NE(std::find(found.begin(), found.end(), "192.168.1.20:9000"), found.end());
    // A removal array longer than the cache is taken for as many records as there are.
    m = sim.mark();
    ASSERT_EQ(sim.op(2, zttest::parse(R"([{"deleteindex":0},{"deleteindex":0},{"deleteindex":1},{"deleteindex":3},{"deleteindex":9}])")), 0);
    EXPECT_EQ(sim.items(m, 530).size(), 4u);
    // Removals that send nothing.
    for (const char* t : {"[]", R"([{"deleteindex":4}])", R"([{"deleteindex":-1}])"}) {
        m = sim.mark();
        EXPECT_EQ(sim.op(2, zttest::parse(t)), -1) << t;
        EXPECT_TRUE(sim.items(m, 530).empty()) << t;
    }
}

TEST_F(RecorderPages, CameraNetworkChange)
{
    RecSim sim;
    sim.get(530);
    const Json::Value found = sim.get(530, 1100);
    Json::Value n;
    n["ChannelMask"] = 999;
    n["DevTypeULL_High"] = found[0]["DevTypeULLhi"];
    n["DevTypeULL_Low"] = found[0]["DevTypeULLlo"]; // negative: its 32-bit pattern
    n["httpPort"] = 8081;
    n["mediaPort"] = 9001;
    n["Protocol"] = 0;
    n["netMode"] = 2;
    n["DevType"] = "ZT-IPC-D4";
    n["macaddr"] = "00:1a:2b:00:01:21";
    n["UserName"] = "admin";
    n["Password"] = "SideCam-Ub26";
    n["oldIPAddr"] = zttest::parse("[192,168,1,20]");
    n["ipaddr"] = zttest::parse("[192,168,1,30]");
    n["submask"] = zttest::parse("[255,255,255,0]");
    n["gateway"] = zttest::parse("[192,168,1,1]");
    const size_t m = sim.mark();
    ASSERT_EQ(sim.op(3, n), 0);
    const std::vector<Bytes> sent = sim.items(m, 848);
    ASSERT_EQ(sent.size(), 1u);
    const Bytes& r = sent[0];
    ASSERT_EQ(r.size(), 832u);
    EXPECT_EQ(rd(r, 0, 4), 832u);
    EXPECT_EQ(rd(r, 4, 4), 999u);
    EXPECT_EQ(rd(r, 8, 4), 0x80000002u);
    EXPECT_EQ(rd(r, 12, 4), 4u);
    EXPECT_EQ(rd(r, 316, 4), rd(Bytes{192, 168, 1, 30}, 0, 4));
    for (size_t k = 320; k < 380; ++k)
        EXPECT_EQ(r[k], 0) << k;
    EXPECT_EQ(text_at(r, 732, 32), "SideCam-Ub26");
    EXPECT_EQ(std::vector<uint8_t>(r.begin() + 764, r.end()), std::vector<uint8_t>(68, 0)); // no Ipv6Addr
    ASSERT_EQ(sim.store().network_changes().size(), 1u);
    // The device applied it to both of that address's search entries.
    const std::vector<std::string> now = addresses(sim.get(530, 1100));
    EXPECT_NE(std::find(now.begin(), now.end(), "192.168.1.30:9001"), now.end());
    sim.store().refuse(848, true, 50);
    EXPECT_EQ(sim.op(3, n), -18);
    sim.store().refuse(848, true, 1);
    EXPECT_EQ(sim.op(3, n), -1);
}

// The answer saved unchanged leaves every stored record as it was.
TEST_F(RecorderPages, RoundTrips)
{
    RecSim sim;
    struct Page {
        int id;
        bool perChannel;
    } pages[] = {{519, true}, {807, false}, {601, false}, {804, false}, {872, false}};
    for (const Page& p : pages) {
        std::vector<Bytes> before;
        for (int c = 0; c < (p.perChannel ? 4 : 1); ++c)
            before.push_back(sim.store().record(uint32_t(p.id), c));
        const Bytes head = sim.store().head(uint32_t(p.id));
        const Json::Value answer = sim.get(p.id);
        ASSERT_EQ(sim.save(p.id, answer), 0) << p.id;
        for (int c = 0; c < int(before.size()); ++c)
            EXPECT_EQ(sim.store().record(uint32_t(p.id), c), before[size_t(c)]) << p.id << " channel " << c;
        EXPECT_EQ(sim.store().head(uint32_t(p.id)), head) << p.id;
        // A request for the factory defaults of a device-wide page reads the current values.
        if (!p.perChannel) {
            EXPECT_EQ(sim.get(p.id, 1200), answer) << p.id;
        }
    }
    const Json::Value rec = sim.get(519);
    ASSERT_EQ(rec.size(), 4u);
    EXPECT_EQ(rec[0]["PackTime"].asInt(), 1);
    EXPECT_EQ(rec[3]["PackTime"].asInt(), 1); // the device-wide values in every object
    ASSERT_EQ(rec[0]["ResolutionWidth"].size(), 8u); // all 8 entries, whatever "Num" says
    EXPECT_EQ(rec[0]["Num"].asInt(), 3);
    EXPECT_EQ(rec[0]["ResolutionWidth"][7]["item"].asInt(), 1);
    EXPECT_EQ(rec[0]["BitrateRange"][0]["item"].asUInt(), 8192u);
    const Json::Value defaults = sim.get(519, 1200);
    EXPECT_EQ(defaults[0]["PackTime"].asInt(), 3);
    const Json::Value out = sim.get(807);
    ASSERT_EQ(out["VideoIndex"].size(), 4u);
    for (const Json::Value& o : out["VideoIndex"])
        EXPECT_EQ(o.size(), 256u);
    EXPECT_EQ(out["OutputDevFlag"].asUInt(), 3u);
    EXPECT_EQ(sim.get(601)["ChnName"].asString(), "Zero Channel");
}

TEST_F(RecorderPages, RecordConfigDeviceWideValuesFromCurCh)
{
    RecSim sim;
    const Json::Value answer = sim.get(519);
    struct Case {
        Json::Value curCh; // null: none
        int from;          // element whose values the header takes, -1 zeros
    } cases[] = {{Json::Value(), 0}, {2, 2}, {3, 3}, {9, -1}};
    for (const Case& c : cases) {
        Json::Value v = answer;
        for (Json::ArrayIndex j = 0; j < v.size(); ++j) {
            v[j]["RecordMode"] = 1;
            v[j]["PackTime"] = int(j);
            v[j]["PreRecordTime"] = int(j) % 2;
            v[j]["RedundanceRec"] = 10 + int(j);
            if (!c.curCh.isNull())
                v[j]["curCh"] = c.curCh;
        }
        ASSERT_EQ(sim.save(519, v), 0);
        const Bytes head = sim.store().head(519);
        const std::string name = c.curCh.isNull() ? "none" : c.curCh.toStyledString();
        EXPECT_EQ(rd(head, 0, 4), 8u) << name;
        EXPECT_EQ(head[4], c.from < 0 ? 0 : 1) << name;
        EXPECT_EQ(head[5], c.from < 0 ? 0 : c.from) << name;
        EXPECT_EQ(head[6], c.from < 0 ? 0 : c.from % 2) << name;
        EXPECT_EQ(head[7], c.from < 0 ? 0 : 10 + c.from) << name;
    }
    // Without "EncTypeVal" the cached value stays; without "ResolutionIndex" 0 is written.
    const Bytes before = sim.store().record(519, 1);
    Json::Value v = sim.get(519);
    v[1].removeMember("EncTypeVal");
    v[1].removeMember("ResolutionIndex");
    v[1]["ChnCloseOrOpen"] = 0;
    ASSERT_EQ(sim.save(519, v), 0);
    const Bytes after = sim.store().record(519, 1);
    EXPECT_EQ(after[114], before[114]);
    EXPECT_EQ(after[109], 0);
    EXPECT_EQ(after[8], 0);
    EXPECT_EQ(after[110], before[110]);
    // Saves that send nothing: more elements than channels, not JSON, "null".
    Json::Value five = sim.get(519);
    five.append(five[0]);
    for (const std::string& t : {zttest::compact(five), std::string("{x"), std::string("null")})
        EXPECT_EQ(sim.save_text(519, t), -1) << t;
    sim.store().refuse(519, true, 50);
    EXPECT_EQ(sim.save(519, sim.get(519)), -18);
    sim.store().refuse(519, false, 50);
    std::string a;
    EXPECT_EQ(sim.query(519, 1000, a), -18);
}

TEST_F(RecorderPages, RecordStatus)
{
    RecSim sim;
    const Json::Value s = sim.get(702);
    ASSERT_EQ(s.size(), 4u);
    EXPECT_EQ(s[2], zttest::parse(R"({"ch":2})")); // a channel without status
    EXPECT_EQ(s[0]["Resolution"].asString(), "1920 x 1080");
    EXPECT_EQ(s[1]["RecStreamMode"].asInt(), 2);
    EXPECT_EQ(s[1]["Bitrate"].asUInt(), 4096u);
    EXPECT_EQ(s[0]["ChnNo"].asInt(), 0);
    EXPECT_EQ(sim.get(702, 1200), s);
    sim.store().refuse(702, false, 50);
    std::string a;
    EXPECT_EQ(sim.query(702, 1000, a), -18);
}

TEST_F(RecorderPages, VideoOutputAndZeroChannelSaves)
{
    RecSim sim;
    Json::Value v = sim.get(807);
    const Bytes before = sim.store().record(807, 0);
    v.removeMember("HideNCD");
    v.removeMember("IsSpot");
    v.removeMember("SpotPollFlag");
    v["transparency"][0] = 300;
    v["VideoIndex"][1][3] = 7;
    v["SpotOutSplitModeMask"][1] = 4;
    v["UseMask"][0] = 0; // read only
    ASSERT_EQ(sim.save(807, v), 0);
    Bytes r = sim.store().record(807, 0);
    EXPECT_EQ(r[85], before[85]);
    EXPECT_EQ(r[1160], before[1160]);
    for (size_t k = 96; k < 128; ++k)
        EXPECT_EQ(r[k], 0) << k;
    EXPECT_EQ(r[80], 44);
    EXPECT_EQ(r[128 + 256 + 3], 7);
    EXPECT_EQ(rd(r, 1156, 4), 4u);
    EXPECT_EQ(rd(r, 4, 4), rd(before, 4, 4));
    EXPECT_EQ(std::vector<uint8_t>(r.begin() + 1161, r.end()), std::vector<uint8_t>(before.begin() + 1161, before.end()));
    // What the built-in web client sends of the zero channel: the rest is written 0.
    sim.get(601);
    ASSERT_EQ(sim.save_text(601, R"({"zeroChnSwitch":1,"bitrate":20,"fps":10,"SplitMode":4,"DwellTime":2,"ChnList":[3,2,1]})"), 0);
    r = sim.store().record(601, 0);
    EXPECT_EQ(text_at(r, 4, 64), "");
    EXPECT_EQ(r[68], 0);
    EXPECT_EQ(r[70], 0);
    EXPECT_EQ(r[72], 20);
    EXPECT_EQ(r[80], 3);
    EXPECT_EQ(r[83], 0); // a missing position is channel 0, not none
    EXPECT_EQ(r[75], 0x70 + 75);
    ASSERT_EQ(sim.save_text(601, R"({"ChnName":")" + std::string(64, 'Z') + R"("})"), 0);
    r = sim.store().record(601, 0);
    EXPECT_EQ(r[67], 'Z');
    EXPECT_EQ(r[68], 0);
    for (int page : {807, 601}) {
        EXPECT_EQ(sim.save_text(page, "null"), -1);
        sim.store().refuse(uint32_t(page), false, 50);
        std::string a;
        EXPECT_EQ(sim.query(page, 1000, a), -18) << page;
    }
}

TEST_F(RecorderPages, HttpPushAndVpn)
{
    RecSim sim;
    Json::Value h = sim.get(804);
    EXPECT_EQ(h["data"].size(), 9u);
    EXPECT_EQ(h["data"][8]["AlarmEnable"].asInt(), -1); // a stored 255
    EXPECT_EQ(h["Password"].asString(), "HttpPush-Lr62");
    const Bytes before = sim.store().record(804, 0);
    h["c2URL"] = std::string(130, 'u');
    h["data"] = zttest::parse(R"([{"AlarmType":0,"AlarmEnable":1,"MessageInfo":")" + std::string(80, 'm') +
                              R"("},{"AlarmType":1},{"AlarmType":2,"PostAlarmTime":300}])");
    ASSERT_EQ(sim.save(804, h), 0);
    Bytes r = sim.store().record(804, 0);
    EXPECT_EQ(std::string(r.begin() + 44, r.begin() + 172), std::string(128, 'u'));
    EXPECT_EQ(sim.get(804)["c2URL"].asString(), std::string(128, 'u'));
    EXPECT_EQ(std::string(r.begin() + 236 + 8, r.begin() + 236 + 88), std::string(80, 'm'));
    EXPECT_EQ(r[236 + 2 * 88 + 1], 44);
    for (int t = 3; t < 9; ++t) {
        const size_t e = 236 + 88 * size_t(t);
        EXPECT_EQ(r[e + 3], 0) << t;
        EXPECT_EQ(text_at(r, e + 8, 80), "") << t;
        EXPECT_EQ(r[e + 4], before[e + 4]) << t; // not used: as the device had it
    }
    EXPECT_EQ(std::vector<uint8_t>(r.begin() + 6, r.begin() + 12), std::vector<uint8_t>(before.begin() + 6, before.begin() + 12));
    // A refused query answers no right, never the zeros it started from.
    sim.store().refuse(804, false, 50);
    std::string a;
    EXPECT_EQ(sim.query(804, 1000, a), -18);
    sim.store().refuse(804, false, 0);

    Json::Value v = sim.get(872);
    EXPECT_EQ(v["VpnPort"].asUInt(), 1194u);
    EXPECT_EQ(v["VpnCipher"].asString(), "AES-256-CBC");
    v["VpnCipher"] = "ABCDEFGHIJKLMNOPQRST";
    v["VpnAddOptions"] = std::string(255, 'o');
    ASSERT_EQ(sim.save(872, v), 0);
    r = sim.store().record(872, 0);
    EXPECT_EQ(std::string(r.begin() + 112, r.begin() + 128), "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(sim.get(872)["VpnCipher"].asString(), "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(r[128 + 255], 0);
    EXPECT_EQ(sim.get(872, 1200), sim.get(872));
    sim.store().refuse(872, false, 50);
    EXPECT_EQ(sim.query(872, 1000, a), -18);
}

// A save without the password member keeps the device's password; an empty
// text clears it. Read from the device's own dump files.
TEST_F(RecorderPages, PasswordsAbsentKeepEmptyClears)
{
    RecSim sim;
    struct Case {
        int page;
        const char* key;
        size_t at;
        std::string stored;
    } cases[] = {{804, "Password", 204, "HttpPush-Lr62"}, {872, "VpnPassword", 80, "VpnPass-Qm94"}};
    for (const Case& c : cases) {
        auto dumped = [&] {
            std::ifstream in(sim.store().dump_file(uint32_t(c.page), 0), std::ios::binary);
            return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        };
        Json::Value v = sim.get(c.page);
        v.removeMember(c.key);
        ASSERT_EQ(sim.save(c.page, v), 0) << c.page;
        Bytes d = dumped();
        ASSERT_GE(d.size(), c.at + 32) << c.page;
        EXPECT_EQ(text_at(d, c.at, 32), c.stored) << c.page;
        v[c.key] = "";
        ASSERT_EQ(sim.save(c.page, v), 0) << c.page;
        d = dumped();
        EXPECT_EQ(Bytes(d.begin() + long(c.at), d.begin() + long(c.at + 32)), Bytes(32, 0)) << c.page;
        EXPECT_EQ(sim.get(c.page)[c.key].asString(), "") << c.page;
    }
}

TEST_F(RecorderPages, PushRegistrationAndSubscription)
{
    RecSim sim;
    // Texts of the full width and more, without a terminator; the time-out from the text.
    Json::Value reg;
    reg["msg type"] = 2;
    reg["device type"] = -3;
    reg["push type"] = 7;
    reg["time out"] = 9000;
    reg["device token"] = std::string(300, 't');
    reg["channel id"] = "chan-1";
    reg["api key"] = "key";
    reg["secret key"] = "PushSecret-Ba37";
    reg["deviece name"] = std::string(256, 'n');
    ASSERT_EQ(sim.save(596, reg), 0);
    Bytes r = sim.store().record(596, 0);
    ASSERT_EQ(r.size(), 1824u);
    EXPECT_EQ(rd(r, 4, 4), 2u);
    EXPECT_EQ(rd(r, 8, 4), uint32_t(-3));
    EXPECT_EQ(rd(r, 20, 4), 0u); // no "status"
    EXPECT_EQ(std::string(r.begin() + 32, r.begin() + 288), std::string(256, 't'));
    EXPECT_EQ(text_at(r, 288, 256), "chan-1");
    EXPECT_EQ(Bytes(r.begin() + 294, r.begin() + 544), Bytes(250, 0));
    EXPECT_EQ(std::string(r.begin() + 1056, r.begin() + 1312), std::string(256, 'n'));
    EXPECT_EQ(text_at(r, 1312, 256), "");
    std::string a;
    EXPECT_EQ(sim.query(596, 1000, a), -1);
    // A number where a text belongs fails unsent.
    Json::Value bad = reg;
    bad["phone name"] = 5;
    const size_t m = sim.mark();
    EXPECT_EQ(sim.save(596, bad), -1);
    EXPECT_EQ(sim.mark(), m);
    sim.store().refuse(596, true, 50);
    EXPECT_EQ(sim.save(596, reg), -18); // a refused registration is no registration
    // The subscription: its keys, a record built afresh, refusals as refusals.
    const Json::Value s = sim.get(728);
    EXPECT_EQ(s["hddPushSub"].asUInt(), 0x80000003u);
    EXPECT_EQ(s["ioAlarm"][1].asInt(), -1);
    EXPECT_EQ(s["motionAlarm"].size(), 8u);
    ASSERT_EQ(sim.save_text(728, R"({"motionAlarm":[1]})"), 0);
    r = sim.store().record(728, 0);
    Bytes expect(620, 0);
    expect[0] = 0x6C;
    expect[1] = 0x02;
    expect[76] = 1;
    EXPECT_EQ(r, expect);
    EXPECT_EQ(sim.save_text(728, "null"), -1);
    sim.store().refuse(728, true, 50);
    EXPECT_EQ(sim.save(728, s), -18);
    sim.store().refuse(728, false, 50);
    EXPECT_EQ(sim.query(728, 1000, a), -18);
    EXPECT_EQ(sim.query(728, 1200, a), -18);
}

// Every recorder page queried and saved, the channels changed, a camera's
// network changed: no password or key in the debug output or the SDK's log.
TEST_F(RecorderPages, SecretsStayOutOfOutput)
{
    RecSim sim;
    char dir[] = "/tmp/zt_recpages_XXXXXX";
    const std::string log = std::string(::mkdtemp(dir) ? dir : "/tmp") + "/ztnet.log";
    ZTNetLogParam lp{};
    std::snprintf(lp.log_file, sizeof lp.log_file, "%s", log.c_str());
    std::memset(lp.switches, 1, sizeof lp.switches);
    ZTNetInitLog(&lp);
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    for (int page : {530, 519, 702, 807, 601, 804, 872, 728}) {
        std::string a;
        EXPECT_EQ(sim.query(page, 1000, a), 0) << page;
        if (page != 530 && page != 702) {
            EXPECT_EQ(sim.save_text(page, a), 0) << page;
        }
    }
    const Json::Value found = sim.get(530, 1100);
    Json::Value add = addOfThird(found);
    EXPECT_EQ(sim.save(530, add), 0);
    Json::Value net;
    net["type"] = 3;
    net["data"]["oldIPAddr"] = zttest::parse("[192,168,1,31]");
    net["data"]["ipaddr"] = zttest::parse("[192,168,1,32]");
    net["data"]["Password"] = found[2]["UserPW"];
    EXPECT_EQ(sim.save(530, net), 0);
    Json::Value reg;
    reg["secret key"] = "PushSecret-Ba37";
    EXPECT_EQ(sim.save(596, reg), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string out = testing::internal::GetCapturedStdout();
    std::ifstream in(log);
    const std::string logged((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(err.find("camera network 192.168.1.31 -> 192.168.1.32"), std::string::npos);
    for (const std::string& secret : zt_devsim::recorder_secrets()) {
        EXPECT_EQ(err.find(secret), std::string::npos) << secret;
        EXPECT_EQ(out.find(secret), std::string::npos) << secret;
        EXPECT_EQ(logged.find(secret), std::string::npos) << secret;
    }
    EXPECT_EQ(text_at(sim.channel(3), 52, 36), "OnvifCam-Hx19");
}

// The zero channel positions a device's channels use in each layout: whole
// mosaic pages (the forms show only these).
TEST(RecorderForms, ZeroChannelPositionsFillWholePages)
{
    struct Case {
        int channels, splitMode, positions;
    } cases[] = {
        {4, 1, 4},     // four windows a page
        {4, 2, 6},     // six: one whole page
        {4, 5, 16},    // sixteen
        {20, 1, 20},   // five pages of four
        {20, 5, 32},   // two pages of sixteen
        {20, 4, 27},   // three pages of nine
        {300, 0, 256}, // more channels than the record holds
        {0, 1, 256},   // not known: every position of the record
        {8, 99, 16},   // a layout code the table lacks: sixteen a page
    };
    for (const Case& c : cases)
        EXPECT_EQ(paramform::zeroChannelPositions(c.channels, c.splitMode), c.positions) << c.channels << " " << c.splitMode;
}
