// The network pages through the bridge against the simulator's records:
// the record conventions, the network base page with its IPv6 and RTSP
// records, DDNS, RTSP, both e-mail layouts, the address filters, HTTPS and
// certificate uploads, 802.1X, SNMP, Wi-Fi and the PoE switch, records kept
// per device, and secrets kept out of every output.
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

#include <cstdio>
#include <cstring>
#include <iterator>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>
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

// The offsets where two records differ (cmp -l).
std::vector<size_t> diff(const Bytes& a, const Bytes& b)
{
    std::vector<size_t> out;
    for (size_t k = 0; k < a.size() || k < b.size(); ++k)
        if (k >= a.size() || k >= b.size() || a[k] != b[k])
            out.push_back(k);
    return out;
}

bool only_within(const std::vector<size_t>& d, size_t from, size_t to)
{
    for (size_t k : d)
        if (k < from || k >= to)
            return false;
    return true;
}

std::string text_at(const Bytes& b, size_t at, size_t width)
{
    std::string s;
    for (size_t k = 0; k < width && b.at(at + k); ++k)
        s.push_back(char(b[at + k]));
    return s;
}

// A simulated recorder with its network records, logged in.
struct NetSim {
    std::unique_ptr<zt_devsim::Device> dev;
    void* device = nullptr;
    zttest::Recorder rec;
    explicit NetSim(bool modern = true)
    {
        static const bool once = [] {
            ZTNetInit();
            ZTPlayInitPlayLib(4, 0, nullptr);
            return true;
        }();
        (void)once;
        zt_devsim::Profile p = zt_devsim::make_profile("nvr");
        p.config.channels = 4;
        p.numbers["ChannelNum"] = 4;
        dev = zt_devsim::start_profile_device(p);
        zt_devsim::add_network_records(store(), modern);
        store().enable(true);
        device = zt_create_device();
        const std::string req = R"({"ip or id": "127.0.0.1", "media port": )" + std::to_string(dev->port()) +
                                R"(, "user": ")" + dev->config().user + R"(", "password": ")" +
                                dev->config().password + "\"}";
        EXPECT_EQ(zt_device_login(device, req.c_str(), &zttest::Recorder::on_status, &zttest::Recorder::on_report, &rec), 0);
        EXPECT_TRUE(rec.wait_status("success", 30s));
    }
    ~NetSim() { zt_destroy_device(device); }
    zt_devsim::ParamRecords& store() { return dev->features().records(); }
    Bytes record(uint32_t type) { return store().record(type, 0); }
    int query(int page, int type, std::string& answer, const std::string& data = "")
    {
        std::vector<char> b(1 << 20);
        std::string req = request(page, type);
        if (!data.empty()) {
            Json::Value r = zttest::parse(req);
            r["data"] = data;
            req = zttest::compact(r);
        }
        const int r = zt_query_param(device, req.c_str(), b.data(), int(b.size()));
        answer = r == 0 ? std::string(b.data()) : std::string();
        return r;
    }
    Json::Value get(int page, int type = 1000, const std::string& data = "")
    {
        std::string a;
        EXPECT_EQ(query(page, type, a, data), 0) << page << " " << type;
        return zttest::parse(a);
    }
    int save(int page, const Json::Value& v) { return save_text(page, zttest::compact(v)); }
    int save_text(int page, const std::string& t) { return zt_set_param(device, request(page, 2000).c_str(), t.c_str()); }
    // The sub types of the sets received, in order.
    std::vector<int> sets()
    {
        std::vector<int> out;
        for (const auto& m : dev->messages())
            if (m.type == 216)
                out.push_back(m.sub);
        return out;
    }
};

class NetworkPages : public ::testing::Test {
protected:
    void SetUp() override { ztbackend::add_landed_param_pages(); }
};

std::string temp_dir()
{
    char tmpl[] = "/tmp/zt_netpages_XXXXXX";
    const char* d = ::mkdtemp(tmpl);
    return d ? d : "/tmp";
}

std::string make_file(const std::string& dir, const std::string& name, size_t size, uint8_t seed)
{
    const std::string path = dir + "/" + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (size_t k = 0; k < size; ++k)
        out.put(char(uint8_t(seed + k * 13)));
    return path;
}

} // namespace

// Buffer form (DDNS) and callback form (802.1X): the save's conversions.
TEST_F(NetworkPages, SaveConventions)
{
    NetSim sim;
    for (int page : {512, 819}) {
        const Json::Value before = sim.get(page);
        const Bytes stored = sim.record(uint32_t(page));
        const size_t sets = sim.sets().size();
        struct Case {
            std::string text;
            int result;
        } cases[] = {
            {"null", -1},
            {"{not json", -1},
            {page == 512 ? R"({"UserName": {"a": 1}})" : R"({"EapId": [1]})", -1},
            {page == 512 ? R"({"ServerAddr": "two"})" : R"({"EapolVersion": "two"})", -1},
        };
        for (const Case& c : cases) {
            EXPECT_EQ(sim.save_text(page, c.text), c.result) << page << " " << c.text;
            EXPECT_EQ(sim.sets().size(), sets) << c.text;
            EXPECT_EQ(sim.record(uint32_t(page)), stored) << c.text;
        }
        // An empty object: every keyed number 0, every keyed text empty; the rest as read.
        ASSERT_EQ(sim.save_text(page, "{}"), 0) << page;
        const Bytes empty = sim.record(uint32_t(page));
        if (page == 512) {
            EXPECT_EQ(text_at(empty, 4, 36), "");
            EXPECT_EQ(text_at(empty, 76, 36), "");
            EXPECT_EQ(empty[117], 0);
            EXPECT_EQ(rd(empty, 112, 4), rd(stored, 112, 4)); // read only
            EXPECT_EQ(text_at(empty, 176, 128), text_at(stored, 176, 128)); // when present
            EXPECT_EQ(empty[118], stored[118]);                               // reserved
        } else {
            EXPECT_EQ(empty[4], 0);
            EXPECT_EQ(rd(empty, 36, 4), 0u);
            EXPECT_EQ(text_at(empty, 72, 32), "");
            EXPECT_EQ(std::vector<uint8_t>(empty.begin() + 5, empty.begin() + 36),
                      std::vector<uint8_t>(stored.begin() + 5, stored.begin() + 36));
        }
        (void)before;
    }
    // Texts as wide as their field and one byte wider; a number too large for its byte.
    sim.get(512);
    Json::Value v = sim.get(512);
    v["DDNSID"] = "ABCDEFGHIJKL";
    v["ServerAddr"] = 300;
    ASSERT_EQ(sim.save(512, v), 0);
    Bytes r = sim.record(512);
    EXPECT_EQ(std::string(r.begin() + 120, r.begin() + 132), "ABCDEFGHIJKL");
    EXPECT_EQ(r[132], 'P'); // the next field, no terminating zero written
    EXPECT_EQ(r[116], 44);
    v["DDNSID"] = "ABCDEFGHIJKLM";
    ASSERT_EQ(sim.save(512, v), 0);
    r = sim.record(512);
    EXPECT_EQ(std::string(r.begin() + 120, r.begin() + 132), "ABCDEFGHIJKL");
    EXPECT_EQ(sim.get(512)["DDNSID"].asString(), "ABCDEFGHIJKL");
    // Two saves of the same text send the same bytes.
    const size_t n = sim.dev->messages().size();
    ASSERT_EQ(sim.save(512, v), 0);
    ASSERT_EQ(sim.save(512, v), 0);
    std::vector<Bytes> payloads;
    const auto msgs = sim.dev->messages();
    for (size_t k = n; k < msgs.size(); ++k)
        if (msgs[k].type == 216)
            payloads.push_back(msgs[k].payload);
    ASSERT_EQ(payloads.size(), 2u);
    EXPECT_EQ(payloads[0], payloads[1]);
}

TEST_F(NetworkPages, RefusalsAndNoConnection)
{
    NetSim sim;
    // No right: "no_right" in the buffer form as in the callback form.
    sim.store().refuse(512, false, 50);
    std::string a;
    EXPECT_EQ(sim.query(512, 1000, a), -18);
    sim.store().refuse(819, false, 50);
    EXPECT_EQ(sim.query(819, 1000, a), -18);
    sim.store().refuse(512, false, 0);
    sim.store().refuse(819, false, 0);
    sim.get(512);
    sim.store().refuse(512, true, 50);
    EXPECT_EQ(sim.save(512, sim.get(512)), -18);
    sim.store().refuse(512, true, 1);
    EXPECT_EQ(sim.save(512, sim.get(512)), -1);
    // A device object with no connection.
    void* offline = zt_create_device();
    for (int page : {511, 512, 547, 713, 819, 825, 863}) {
        std::vector<char> b(1 << 16);
        EXPECT_EQ(zt_query_param(offline, request(page, 1000).c_str(), b.data(), int(b.size())), -1) << page;
        EXPECT_EQ(zt_set_param(offline, request(page, 2000).c_str(), "{}"), -1) << page;
    }
    zt_destroy_device(offline);
}

// A read the device refuses shows the refusal, keeps nothing and lets no save
// send the zeros it started from, on every page of one buffer record.
TEST_F(NetworkPages, ARefusedReadShowsAndSendsNoZeros)
{
    NetSim good, sim;
    for (int page : {511, 512, 514, 548, 717, 809, 813, 863}) {
        Json::Value v = good.get(page);
        if (page == 511)
            v["curPage"] = 0;
        const std::string text = zttest::compact(v);
        ASSERT_EQ(good.save_text(page, text), 0) << page << " saves when read";
        sim.store().refuse(uint32_t(page), false, 50);
        std::string a;
        EXPECT_EQ(sim.query(page, 1000, a), -18) << page;
        EXPECT_EQ(sim.query(page, 1200, a), -18) << page << " defaults";
        const size_t n = sim.sets().size();
        EXPECT_EQ(sim.save_text(page, text), -1) << page;
        EXPECT_EQ(sim.sets().size(), n) << page << " nothing sent";
    }
    // The base answered, its IPv6 and RTSP records refused: the save sends the base alone.
    NetSim part;
    part.store().refuse(600, false, 50);
    part.store().refuse(548, false, 50);
    const Bytes ipv6 = part.record(600), rtsp = part.record(548);
    Json::Value v = part.get(511);
    EXPECT_FALSE(v.isMember("RtspPort"));
    v["curPage"] = 0;
    const size_t n = part.sets().size();
    ASSERT_EQ(part.save(511, v), 0);
    const std::vector<int> sent = part.sets();
    EXPECT_EQ(std::vector<int>(sent.begin() + long(n), sent.end()), std::vector<int>{511});
    EXPECT_EQ(part.record(600), ipv6);
    EXPECT_EQ(part.record(548), rtsp);
}

TEST_F(NetworkPages, NetBaseKeysByDevice)
{
    NetSim modern(true), plain(false);
    const Json::Value m = modern.get(511), p = plain.get(511);
    for (const char* k : {"Local_ipv6_addr", "Global_ipv6_addr", "ipv6_dns_addr", "prefixlen", "RtspPort",
                          "RtspExtPort", "IpEyeEnable"}) {
        EXPECT_TRUE(m.isMember(k)) << k;
        EXPECT_FALSE(p.isMember(k)) << k;
    }
    EXPECT_EQ(m["Global_ipv6_addr"].asString(), "2001:db8:10::64");
    EXPECT_EQ(m["RtspExtPort"].asUInt(), 10554u);
    EXPECT_EQ(m["IPAddr"][3]["item"].asInt(), 64);
    EXPECT_EQ(m["PPPOEuser"].asString(), "home-dsl@isp.example");
    EXPECT_EQ(m["ExternIP"].asString(), "203.0.113.45");
    EXPECT_EQ(p["WebPort"].asUInt(), 8080u);
    // The defaults of the basic record only; IPv6 and RTSP stay current.
    const Json::Value d = modern.get(511, 1200);
    EXPECT_EQ(d["WebPort"].asUInt(), 80u);
    EXPECT_EQ(d["PPPOEuser"].asString(), "");
    EXPECT_EQ(d["Global_ipv6_addr"].asString(), "2001:db8:10::64");
    EXPECT_EQ(d["RtspExtPort"].asUInt(), 10554u);
    // A device without IPv6 and RTSP gets the basic set alone.
    const size_t before = plain.sets().size();
    ASSERT_EQ(plain.save(511, p), 0);
    const std::vector<int> sets = plain.sets();
    EXPECT_EQ(std::vector<int>(sets.begin() + long(before), sets.end()), std::vector<int>({511}));
}

TEST_F(NetworkPages, NetBaseWebPortSaveOrder)
{
    NetSim sim;
    Json::Value v = sim.get(511);
    const Bytes before = sim.record(511);
    const size_t n = sim.sets().size();
    v["WebPort"] = 8181;
    v["ExternIP"] = "198.51.100.1"; // read only
    v["PPPoEState"] = 9;
    v["UseIPV6"] = 0;
    v["TransmissionMode"][0] = 7;
    ASSERT_EQ(sim.save(511, v), 0);
    const std::vector<size_t> d = diff(before, sim.record(511));
    EXPECT_FALSE(d.empty());
    EXPECT_TRUE(only_within(d, 20, 22)) << d.size();
    EXPECT_EQ(rd(sim.record(511), 20, 4), 8181u);
    const std::vector<int> sets = sim.sets();
    EXPECT_EQ(std::vector<int>(sets.begin() + long(n), sets.end()), std::vector<int>({548, 511, 600}));
    EXPECT_EQ(sim.get(511)["WebPort"].asUInt(), 8181u);
}

TEST_F(NetworkPages, NetBaseTextGroups)
{
    struct Case {
        int mode, page; // page -1: no curPage
        std::vector<size_t> texts;
    } cases[] = {
        {0, -1, {}},
        {1, -1, {36, 72}},
        // The mode's group and the edited one: a device in PPPoE mode takes its Wi-Fi and mobile texts.
        {1, 2, {36, 72, 108, 144, 180, 216, 280, 316}},
        {1, 3, {36, 72, 180, 216}},
        {3, 1, {36, 72, 108, 144, 180, 216, 280, 316}},
        {4, 3, {180, 216}},
        {3, -1, {108, 144, 180, 216, 280, 316}},
        {0, 2, {108, 144, 180, 216, 280, 316}},
        {4, -1, {180, 216}},
        {0, 3, {180, 216}},
        {2, 1, {36, 72}},
    };
    NetSim sim;
    const char* keys[] = {"PPPOEuser", "Password", "APN", "DialCode", "WirelessUser", "WirelessPwd", "User3G", "Pwd3G"};
    const size_t at[] = {36, 72, 108, 144, 180, 216, 280, 316};
    for (const Case& c : cases) {
        Json::Value v = sim.get(511);
        const Bytes before = sim.record(511);
        v["NetworkMode"] = c.mode;
        if (c.page >= 0)
            v["curPage"] = c.page;
        for (int k = 0; k < 8; ++k)
            v[keys[k]] = std::string("new-") + keys[k];
        ASSERT_EQ(sim.save(511, v), 0);
        const Bytes after = sim.record(511);
        for (int k = 0; k < 8; ++k) {
            const bool written = std::find(c.texts.begin(), c.texts.end(), at[k]) != c.texts.end();
            EXPECT_EQ(text_at(after, at[k], 36), written ? std::string("new-") + keys[k] : text_at(before, at[k], 36))
                << c.mode << "/" << c.page << " " << keys[k];
        }
        for (size_t k : diff(before, after))
            EXPECT_TRUE(k == 24 || (k >= 36 && k < 252) || (k >= 280 && k < 352)) << k;
    }
}

TEST_F(NetworkPages, NetBaseSetRefusals)
{
    struct Case {
        uint32_t type;
        uint16_t ack;
        int result;
        std::vector<int> sent;
    } cases[] = {
        {548, 50, -18, {548}},
        {548, 1, -1, {548, 511, 600}}, // a failed set is never reported as done
        {511, 50, -18, {548, 511, 600}}, // no right is never reported as done
        {511, 1, -1, {548, 511, 600}},
        {600, 50, -18, {548, 511, 600}},
        {600, 1, -1, {548, 511, 600}},
    };
    for (const Case& c : cases) {
        NetSim sim;
        const Json::Value v = sim.get(511);
        sim.store().refuse(c.type, true, c.ack);
        const size_t n = sim.sets().size();
        EXPECT_EQ(sim.save(511, v), c.result) << c.type << " " << c.ack;
        const std::vector<int> s = sim.sets();
        EXPECT_EQ(std::vector<int>(s.begin() + long(n), s.end()), c.sent) << c.type << " " << c.ack;
    }
    // A device with IPv6 off gets no IPv6 set, whatever the text holds.
    NetSim sim;
    Bytes base = sim.record(511);
    base[265] = 0;
    sim.store().set_record(511, 0, base);
    Json::Value v = sim.get(511);
    v["Global_ipv6_addr"] = "2001:db8::99";
    const Bytes six = sim.record(600);
    const size_t n = sim.sets().size();
    ASSERT_EQ(sim.save(511, v), 0);
    const std::vector<int> s = sim.sets();
    EXPECT_EQ(std::vector<int>(s.begin() + long(n), s.end()), std::vector<int>({548, 511}));
    EXPECT_EQ(sim.record(600), six);
}

TEST_F(NetworkPages, DdnsAndRtsp)
{
    NetSim sim;
    Json::Value v = sim.get(512);
    const std::string url = v["UserUrl"].asString();
    ASSERT_FALSE(url.empty());
    v.removeMember("UserUrl");
    v.removeMember("IpType");
    Bytes before = sim.record(512);
    ASSERT_EQ(sim.save(512, v), 0);
    EXPECT_EQ(text_at(sim.record(512), 176, 128), url);
    EXPECT_EQ(sim.record(512)[172], before[172]);
    v["UserUrl"] = "";
    v["IpType"] = 2;
    ASSERT_EQ(sim.save(512, v), 0);
    EXPECT_EQ(text_at(sim.record(512), 176, 128), "");
    EXPECT_EQ(sim.record(512)[172], 2);
    // The RTSP page keeps the external port the network page wrote.
    Json::Value net = sim.get(511);
    net["RtspExtPort"] = 20554;
    ASSERT_EQ(sim.save(511, net), 0);
    Json::Value r = sim.get(548);
    EXPECT_FALSE(r.isMember("RtspExtPort"));
    r["RtspPort"] = 8554;
    r["RtspPassword"] = "0123456789abcdef0123456789abcdefXYZ";
    ASSERT_EQ(sim.save(548, r), 0);
    const Bytes rt = sim.record(548);
    EXPECT_EQ(rd(rt, 84, 4), 20554u);
    EXPECT_EQ(rd(rt, 4, 4), 8554u);
    EXPECT_EQ(std::string(rt.begin() + 48, rt.begin() + 80), "0123456789abcdef0123456789abcdef");
}

TEST_F(NetworkPages, EmailLayouts)
{
    NetSim sim;
    const std::string server(40, 's');
    for (int page : {514, 813}) {
        Json::Value v = sim.get(page);
        v["SMTP"] = server;
        v.removeMember("EnReceivePasswd");
        v.removeMember("SendEmailPW");
        ASSERT_EQ(sim.save(page, v), 0);
        const Bytes r = sim.record(uint32_t(page));
        if (page == 514) {
            EXPECT_EQ(std::string(r.begin() + 4, r.begin() + 40), server.substr(0, 36));
            EXPECT_EQ(text_at(r, 76, 36), "");
        } else {
            EXPECT_EQ(text_at(r, 8, 128), server);
            EXPECT_EQ(r[4] | r[5] | r[6], 0);
            EXPECT_EQ(text_at(r, 264, 128), "");
        }
    }
    // The device without the newer layout answers it with an error.
    NetSim plain(false);
    std::string a;
    EXPECT_EQ(plain.query(813, 1000, a), -1);
    EXPECT_EQ(plain.get(514)["SMTP"].asString(), "smtp.mail.example");
}

TEST_F(NetworkPages, IpFilterMasksAndGaps)
{
    NetSim sim;
    // The channel mask by the request's "ch", as the device received it.
    for (int ch : {0, 3}) {
        sim.get(547, 900, R"({"ch":)" + std::to_string(ch) + "}");
        const auto inputs = sim.store().query_inputs();
        ASSERT_FALSE(inputs.empty());
        const Bytes& in = inputs.back().second;
        ASSERT_EQ(in.size(), 40u);
        EXPECT_EQ(rd(in, 4, 4), 36u);
        EXPECT_EQ(rd(in, 8, 4), ch == 0 ? 0xFFFFu : 0xFFFFFFFFu) << ch;
        EXPECT_EQ(rd(in, 12, 4), ch == 0 ? 0u : 0xFFFFFFFFu) << ch;
    }
    const Json::Value v = sim.get(547);
    EXPECT_EQ(v["Count"].asInt(), 2);
    ASSERT_EQ(v["IpInfo"].size(), 2u);
    EXPECT_EQ(v["IpInfo"][1]["IPAddr_3"].asInt(), 12);
    const std::vector<Bytes> before = sim.store().entries(547);
    ASSERT_EQ(before.size(), 8u);
    // An unchanged save keeps the entries behind the gap.
    ASSERT_EQ(sim.save(547, v), 0);
    EXPECT_EQ(sim.store().entries(547), before);
    // One element fewer empties that shown entry only.
    Json::Value fewer = v;
    fewer["IpInfo"].resize(1);
    ASSERT_EQ(sim.save(547, fewer), 0);
    const std::vector<Bytes> after = sim.store().entries(547);
    EXPECT_EQ(after[1][8], 0);
    for (size_t k = 0; k < 8; ++k) {
        EXPECT_EQ(rd(after[k], 0, 4), 16u);
        if (k != 1) {
            EXPECT_EQ(after[k], before[k]) << k;
        }
    }
    // The list grows into the empty entries only: the two in use behind
    // the gap keep their bytes, and an element beyond the room is ignored.
    const Json::Value again = sim.get(547);
    EXPECT_EQ(again["Count"].asInt(), 1);
    EXPECT_EQ(again["MaxCount"].asInt(), 6); // entries 0, 1, 2, 5, 6 and 7
    Json::Value grown = again;
    for (int k = 1; k < 7; ++k) {
        Json::Value e(Json::objectValue);
        e["IPAddr_0"] = 192;
        e["IPAddr_1"] = 168;
        e["IPAddr_2"] = 1;
        e["IPAddr_3"] = 100 + k;
        e["Enable"] = 1;
        grown["IpInfo"].append(e);
    }
    ASSERT_EQ(sim.save(547, grown), 0);
    const std::vector<Bytes> grew = sim.store().entries(547);
    ASSERT_EQ(grew.size(), 8u);
    EXPECT_EQ(grew[0], before[0]);
    EXPECT_EQ(grew[3], before[3]);
    EXPECT_EQ(grew[4], before[4]);
    const size_t slot[] = {1, 2, 5, 6, 7};
    for (size_t k = 0; k < 5; ++k) {
        EXPECT_EQ(rd(grew[slot[k]], 8, 4), 0x0001A8C0u + ((101u + uint32_t(k)) << 24)) << slot[k];
        EXPECT_EQ(grew[slot[k]][12], 1) << slot[k];
        EXPECT_EQ(rd(grew[slot[k]], 0, 4), 16u);
    }
    // Read back, every entry is in use and shown, in the device's order.
    const Json::Value full8 = sim.get(547);
    EXPECT_EQ(full8["Count"].asInt(), 8);
    EXPECT_EQ(full8["MaxCount"].asInt(), 8);
    EXPECT_EQ(full8["IpInfo"][3]["IPAddr_3"].asInt(), 14);
    // All entries in use answer all of them.
    std::vector<Bytes> full = before;
    for (size_t k = 0; k < full.size(); ++k)
        full[k][8] = uint8_t(20 + k);
    Bytes head = sim.record(547);
    sim.store().add_entry_page(547, head, full);
    const Json::Value all = sim.get(547);
    EXPECT_EQ(all["Count"].asInt(), 8);
    EXPECT_EQ(all["IpInfo"][7]["IPAddr_0"].asInt(), 27);
}

TEST_F(NetworkPages, NetFilterRowsBounded)
{
    NetSim sim;
    Json::Value v = sim.get(809);
    ASSERT_EQ(v["RowsData"].size(), 2u);
    EXPECT_EQ(v["RowsData"][1]["Type"].asInt(), 1);
    EXPECT_EQ(v["RowsData"][1]["AddressArr"][5].asInt(), 0x5E);
    // Three rows: rows 3 to 15 keep their bytes.
    Bytes before = sim.record(809);
    Json::Value row(Json::objectValue);
    row["Type"] = 0;
    row["AddressArr"] = Json::Value(Json::arrayValue);
    for (int k = 0; k < 4; ++k)
        row["AddressArr"].append(10 + k);
    v["RowsData"].append(row);
    ASSERT_EQ(sim.save(809, v), 0);
    Bytes after = sim.record(809);
    EXPECT_EQ(rd(after, 4, 4), 3u);
    EXPECT_EQ(after[40], 10);
    for (size_t k : diff(before, after))
        EXPECT_TRUE((k >= 4 && k < 56) || (k >= 264 && k < 267)) << k;
    // A count of 40 from the device answers the 16 rows; a save of 20 writes 16.
    after[4] = 40;
    sim.store().set_record(809, 0, after);
    v = sim.get(809);
    EXPECT_EQ(v["RowNum"].asInt(), 40);
    EXPECT_EQ(v["RowsData"].size(), 16u);
    while (v["RowsData"].size() < 20)
        v["RowsData"].append(row);
    ASSERT_EQ(sim.save(809, v), 0);
    EXPECT_EQ(rd(sim.record(809), 4, 4), 16u);
    for (size_t k : diff(after, sim.record(809)))
        EXPECT_TRUE(k >= 4 && k < 280) << k;
}

TEST_F(NetworkPages, IpFilterListCountsAndFamilies)
{
    NetSim sim;
    Json::Value v = sim.get(863);
    EXPECT_EQ(v["Blacklist"].size(), 64u);
    EXPECT_EQ(v["WhitelistCount"].asUInt(), 2u);
    EXPECT_EQ(v["Whitelist"][1]["IPType"].asInt(), 1);
    EXPECT_EQ(v["Whitelist"][1]["EndIPAddress"][15].asInt(), 0xff);
    EXPECT_EQ(v["Blacklist"][0]["StartIPAddress"][0].asInt(), 10);
    // Counts from their own keys; ten black entries leave zeros behind them.
    v["Blacklist"].resize(10);
    v["BlacklistCount"] = 7;
    v["WhitelistCount"] = 0;
    ASSERT_EQ(sim.save(863, v), 0);
    const Bytes r = sim.record(863);
    EXPECT_EQ(rd(r, 8, 4), 7u);
    EXPECT_EQ(rd(r, 12, 4), 0u);
    EXPECT_EQ(r[16], 10);
    for (size_t k = 16 + 40 * 10; k < 2576; ++k)
        ASSERT_EQ(r[k], 0) << k;
    EXPECT_EQ(r[2576 + 40 + 72 - 40], 1); // the IPv6 white entry kept
}

TEST_F(NetworkPages, CertificateFiles)
{
    NetSim sim;
    const std::string dir = temp_dir();
    sim.get(827);
    const Json::Value https = sim.get(827);
    EXPECT_EQ(https["Filebuff"].asString(), "CN=recorder-64");
    EXPECT_EQ(https["FileSize"].asString(), "1024");
    const std::string cert = make_file(dir, "cert.pem", 6000, 1), key = make_file(dir, "key.pem", 4240, 2),
                      big = make_file(dir, "key2.pem", 4241, 3);
    const std::string fifo = dir + "/pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    auto text = [](const std::string& c, const std::string& k) {
        Json::Value v(Json::objectValue);
        v["HttpsEnable"] = 1;
        v["FileType"] = 1;
        if (!c.empty())
            v["CerFile"] = c;
        if (!k.empty())
            v["KeyFile"] = k;
        return v;
    };
    struct Case {
        std::string cert, key;
        int result;
    } refused[] = {
        {cert, big, -1}, {cert, dir + "/missing", -1}, {dir, key, -1}, {cert, fifo, -1}, {"/dev/zero", key, -1},
        {cert, "", -1}, {"", key, -1}, // one of the two: nothing sent, never "saved" without the upload
    };
    for (const Case& c : refused) {
        const size_t n = sim.sets().size();
        EXPECT_EQ(sim.save(827, text(c.cert, c.key)), c.result) << c.cert << " " << c.key;
        EXPECT_EQ(sim.sets().size(), n) << c.key;
    }
    ASSERT_EQ(sim.save(827, text(cert, key)), 0);
    Bytes r = sim.record(827);
    EXPECT_EQ(rd(r, 16, 4), 6000u);
    EXPECT_EQ(rd(r, 20, 4), 4240u);
    EXPECT_EQ(r[56], 1);
    EXPECT_EQ(r[56 + 6000], 2);
    EXPECT_EQ(r[56 + 10239], uint8_t(2 + 4239 * 13));
    ASSERT_EQ(sim.save(827, text("", "")), 0);
    r = sim.record(827);
    EXPECT_EQ(rd(r, 16, 4), 0u);
    EXPECT_EQ(r[4], 1);
    EXPECT_EQ(r[5], 1);
    EXPECT_EQ(r[56], 0);
    // The single certificate upload.
    auto upload = [](const std::string& path, bool install) {
        Json::Value v(Json::objectValue);
        v["CerType"] = 3;
        v["bInstall"] = install;
        v["filePath"] = path;
        return v;
    };
    const std::string whole = make_file(dir, "c5120.pem", 5120, 4), over = make_file(dir, "c5121.pem", 5121, 5),
                      first = make_file(dir, "c3000.pem", 3000, 6), second = make_file(dir, "c1000.pem", 1000, 7);
    ASSERT_EQ(sim.save(823, upload(whole, true)), 0);
    EXPECT_EQ(rd(sim.record(823), 5128, 4), 5120u);
    EXPECT_EQ(sim.record(823)[8 + 5119], uint8_t(4 + 5119 * 13));
    for (const std::string& bad : {over, dir + "/none", dir, fifo}) {
        const size_t n = sim.sets().size();
        EXPECT_EQ(sim.save(823, upload(bad, true)), -1) << bad;
        EXPECT_EQ(sim.sets().size(), n) << bad;
    }
    ASSERT_EQ(sim.save(823, upload(first, true)), 0);
    ASSERT_EQ(sim.save(823, upload(second, true)), 0);
    r = sim.record(823);
    EXPECT_EQ(rd(r, 5128, 4), 1000u);
    EXPECT_EQ(rd(r, 4, 4), 3u);
    for (size_t k = 8 + 1000; k < 8 + 5120; ++k)
        ASSERT_EQ(r[k], 0) << k;
    ASSERT_EQ(sim.save(823, upload("", false)), 0);
    r = sim.record(823);
    EXPECT_EQ(rd(r, 5128, 4), 0u);
    EXPECT_EQ(r[8], 0);
}

TEST_F(NetworkPages, SmallPages)
{
    NetSim sim;
    // 802.1X has no defaults: the current values answer.
    EXPECT_EQ(sim.get(819, 1200)["EapId"].asString(), "recorder-64");
    // SNMP: a signed code byte, the switch kept when missing, a missing user emptied.
    Json::Value s = sim.get(825);
    EXPECT_EQ(s["UserR"]["EncryptedType"].asInt(), -1);
    EXPECT_EQ(s["Mac"][5].asInt(), 0x64);
    EXPECT_EQ(sim.get(825, 1200)["SnmpEnable"].asInt(), 0);
    s = sim.get(825);
    s.removeMember("SnmpEnable");
    s.removeMember("UserRW");
    s["UserR"]["EncryptedType"] = -1;
    ASSERT_EQ(sim.save(825, s), 0);
    Bytes r = sim.record(825);
    EXPECT_EQ(r[12], 1);
    EXPECT_EQ(r[185], 0xFF);
    EXPECT_EQ(r[240], 0);
    EXPECT_EQ(r[241], 0);
    EXPECT_EQ(text_at(r, 248, 16), "");
    EXPECT_EQ(text_at(r, 264, 16), "");
    // Wi-Fi: the module version and the reserved bytes stay.
    const Bytes wifi = sim.record(717);
    Json::Value w = sim.get(717);
    EXPECT_EQ(w["wifiVersion"].asString(), "QW-8812 v2.4.1");
    EXPECT_EQ(sim.get(717, 1200)["channel"].asUInt(), 1u);
    w = sim.get(717);
    w["channel"] = 11;
    w["wifiVersion"] = "changed";
    ASSERT_EQ(sim.save(717, w), 0);
    const std::vector<size_t> d = diff(wifi, sim.record(717));
    EXPECT_EQ(d, std::vector<size_t>({4}));
    // PoE switch: the query's input is the zeroed record; addresses at their offsets.
    Json::Value p = sim.get(713, 1200);
    const auto inputs = sim.store().query_inputs();
    ASSERT_FALSE(inputs.empty());
    Bytes zeroed(52, 0);
    zeroed[0] = 48;
    zeroed[4] = 48;
    EXPECT_EQ(inputs.back().first, 713u);
    EXPECT_EQ(inputs.back().second, zeroed);
    EXPECT_EQ(p["TransmissionMode"][1].asInt(), 1);
    const Bytes poe = sim.record(713);
    for (int k = 0; k < 4; ++k) {
        const int ip[] = {192, 168, 254, 1}, mask[] = {255, 255, 255, 0};
        p["IPAddr"][k] = ip[k];
        p["NetMask"][k] = mask[k];
    }
    p["TransmissionMode"][0] = 9;
    ASSERT_EQ(sim.save(713, p), 0);
    r = sim.record(713);
    EXPECT_EQ(Bytes(r.begin() + 4, r.begin() + 12), Bytes({192, 168, 254, 1, 255, 255, 255, 0}));
    EXPECT_TRUE(only_within(diff(poe, r), 4, 12));
}

TEST_F(NetworkPages, DevicesKeepTheirOwnRecords)
{
    NetSim a, b, never;
    const Json::Value va = a.get(511);
    Bytes bBase = b.record(511);
    bBase[20] = 0x91; // another web port, and another PPPoE password
    std::memcpy(&bBase[72], "OtherSecret-Zz11\0", 17);
    b.store().set_record(511, 0, bBase);
    b.get(511);
    const Bytes aBefore = a.record(511);
    // A save for a after b was read sends a's own bytes.
    ASSERT_EQ(a.save(511, va), 0);
    EXPECT_EQ(a.record(511), aBefore);
    EXPECT_EQ(text_at(a.record(511), 72, 36), "PppoePass-Qx71");
    for (int page : {511, 512, 547, 809, 813, 819, 825, 863, 717, 713, 822, 827}) {
        const size_t n = never.sets().size();
        EXPECT_EQ(never.save(page, va), -1) << page;
        EXPECT_EQ(never.sets().size(), n) << page;
    }
}

// Every page queried and saved unchanged: no secret in the debug output.
TEST_F(NetworkPages, SecretsStayOutOfOutput)
{
    NetSim sim;
    // The network SDK's log with every switch on (once a log is open it stays).
    const std::string log = temp_dir() + "/ztnet.log";
    ZTNetLogParam lp{};
    std::snprintf(lp.log_file, sizeof lp.log_file, "%s", log.c_str());
    std::memset(lp.switches, 1, sizeof lp.switches);
    ZTNetInitLog(&lp);
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    for (int page : {511, 512, 548, 514, 813, 809, 547, 863, 822, 827, 819, 825, 717, 713}) {
        std::string a;
        const int r = sim.query(page, 1000, a);
        EXPECT_EQ(r, 0) << page;
        EXPECT_EQ(sim.save_text(page, a), 0) << page;
    }
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string out = testing::internal::GetCapturedStdout();
    std::ifstream in(log);
    const std::string logged((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(err.find("param set 511"), std::string::npos);
    for (const std::string& secret : zt_devsim::network_secrets()) {
        EXPECT_EQ(err.find(secret), std::string::npos) << secret;
        EXPECT_EQ(out.find(secret), std::string::npos) << secret;
        EXPECT_EQ(logged.find(secret), std::string::npos) << secret;
    }
    // The saves sent each secret back unchanged.
    EXPECT_EQ(text_at(sim.record(511), 72, 36), "PppoePass-Qx71");
    EXPECT_EQ(text_at(sim.record(825), 264, 16), "SnmpAuthW-Ni58");
}
