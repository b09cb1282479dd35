// Events to alarm reports: the notification reader and event times on
// their own, then both roads of the subscription against the simulated
// camera (pull point; Subscribe with Notify to a loopback consumer).
#include "comm/onvif_util.h"
#include "comm/xmlTojson.h"
#include "comm/xml_reader.h"
#include "device/CZTOnvifDevice.h"
#include "event/ZTAlarm.h"
#include "event_support.h"
#include "fuzz_support.h"
#include "search/SearchDev.h"
#include "soap/onvif_wrap.h"
#include "soapDeviceBindingProxy.h"
#include "soapEventBindingProxy.h"

#include <gtest/gtest.h>

#include <ctime>

#include <cstdlib>

namespace {

class Events : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        setenv("ZT_TIME_SCALE", "20", 1); // passes every 1.1 s, SOAP exchanges 1.5 s, pulls held 3 s
        ZTOnvifInit();
    }
    static void TearDownTestSuite() { ZTOnvifRelease(); }
    void TearDown() override { ZTAlarm::set_host_lookup(nullptr); }
};

std::shared_ptr<ZTAlarm> pull_alarm(Reports& r)
{
    auto a = ZTAlarm::start_alarm();
    Events_capa_s capa{};
    std::strcpy(capa.xaddr, "http://10.0.0.9/onvif/events");
    capa.ws_pull_point = 1;
    a->init("127.0.0.1", 8000, "admin", "x", &Reports::on_report, &r, capa);
    return a;
}

std::string motion_msg(const char* topic, const char* name, const char* value, const char* utc = "2024-03-01T10:20:30Z")
{
    return std::string("<wsnt:NotificationMessage><wsnt:Topic Dialect=\"d\">") + topic +
           "</wsnt:Topic><wsnt:Message><tt:Message UtcTime=\"" + utc +
           "\"><tt:Source><tt:SimpleItem Name=\"Rule\" Value=\"r\"/></tt:Source><tt:Data><tt:SimpleItem Name=\"" + name +
           "\" Value=\"" + value + "\"/></tt:Data></tt:Message></wsnt:Message></wsnt:NotificationMessage>";
}

void deliver(ZTAlarm& a, const std::string& body, bool decl = true)
{
    std::string text = "POST /onvif_notify_server HTTP/1.1\r\nContent-Length: 10\r\n\r\n" +
                       std::string(decl ? "<?xml version=\"1.0\"?>" : "") +
                       "<s:Envelope xmlns:s=\"x\"><s:Body><wsnt:Notify>" + body +
                       "</wsnt:Notify></s:Body></s:Envelope>";
    std::vector<char> buf(text.begin(), text.end());
    buf.push_back('\0');
    a.listen_alaram(buf.data(), static_cast<int32_t>(text.size()));
}

const char* kMotion = "tns1:RuleEngine/CellMotionDetector/Motion";

} // namespace

TEST_F(Events, EventTimes)
{
    Reports r;
    auto a = pull_alarm(r);
    struct Case {
        const char* zone;
        const char* utc;
        bool ok;
        int y, mo, d, h, mi, s;
    } cases[] = {
        {"", "2024-03-01T10:20:30Z", true, 2024, 3, 1, 10, 20, 30},
        {"CST-8", "2024-03-01T10:20:30Z", true, 2024, 3, 1, 18, 20, 30},
        {"CST-08:00:00", "2024-02-29T20:00:00Z", true, 2024, 3, 1, 4, 0, 0},
        {"EST5", "2024-03-01T02:00:00Z", true, 2024, 2, 29, 21, 0, 0},
        {"IST-5:30", "2024-03-01T10:00:00Z", true, 2024, 3, 1, 15, 30, 0},
        {"NST+3:30", "2024-03-01T10:00:00Z", true, 2024, 3, 1, 6, 30, 0},
        // Daylight saving: 2024-07-01 in CET/CEST is UTC+2.
        {"CET-1CEST,M3.5.0,M10.5.0/3", "2024-07-01T10:00:00Z", true, 2024, 7, 1, 12, 0, 0},
        {"CET-1CEST,M3.5.0,M10.5.0/3", "2024-01-01T10:00:00Z", true, 2024, 1, 1, 11, 0, 0},
        {"CST-8", "2024-02-30T10:00:00Z", false, 0, 0, 0, 0, 0, 0},
        {"CST-8", "1300-01-01T10:00:00Z", false, 0, 0, 0, 0, 0, 0},
        {"", "2024-02-30T10:00:00Z", true, 2024, 2, 30, 10, 0, 0}, // no zone: as read
        {"", "2024-03-01", true, 2024, 3, 1, 0, 0, 0},
        {"not a zone!", "2024-03-01T10:20:30Z", true, 2024, 3, 1, 10, 20, 30},
    };
    for (const Case& c : cases) {
        a->setTimeZone(c.zone);
        uint16_t year = 0;
        uint8_t t[5];
        bool ok = a->timeFilled(c.utc, year, t);
        EXPECT_EQ(ok, c.ok) << c.zone << " " << c.utc;
        if (!ok || !c.ok)
            continue;
        EXPECT_EQ(year, c.y) << c.zone << " " << c.utc;
        EXPECT_EQ(std::vector<int>(t, t + 5), (std::vector<int>{c.mo, c.d, c.h, c.mi, c.s})) << c.zone << " " << c.utc;
    }
}

TEST_F(Events, NotificationRequests)
{
    Reports r;
    auto a = pull_alarm(r);
    a->setTimeZone("CST-8");
    // The first message of the motion topic decides, whatever follows.
    deliver(*a, motion_msg("tns1:Other/Topic", "IsMotion", "false") + motion_msg(kMotion, "IsMotion", "true") +
                    motion_msg(kMotion, "IsMotion", "false"));
    ASSERT_EQ(r.size(), 1u);
    auto rep = r.copy()[0];
    EXPECT_EQ(rep.kind, 191);
    EXPECT_EQ(rep.length, 552u);
    EXPECT_EQ(rep.motion.state_bits, 1u);
    EXPECT_EQ(rep.motion.alarm_type, 191u);
    EXPECT_EQ(rep.motion.channel_mask, 0u);
    EXPECT_EQ(rep.motion.year, 2024);
    EXPECT_EQ(rep.motion.hour, 18);
    EXPECT_EQ(rep.motion.minute, 20);
    // Repeated "true", a value "1", another item, no XML declaration, a
    // message without time, malformed XML: nothing.
    deliver(*a, motion_msg(kMotion, "IsMotion", "true"));
    deliver(*a, motion_msg(kMotion, "IsMotion", "1"));
    deliver(*a, motion_msg(kMotion, "State", "false"));
    deliver(*a, motion_msg(kMotion, "IsMotion", "false"), false);
    deliver(*a, "<wsnt:NotificationMessage><wsnt:Topic>x</wsnt:Topic><broken");
    deliver(*a, motion_msg(kMotion, "IsMotion", "false", "2024-02-31T00:00:00Z"));
    // Any host can post a Notify: 140 000 levels deep is refused unread.
    std::string deep;
    for (int i = 0; i < 140000; ++i)
        deep += "<x>";
    deliver(*a, deep + motion_msg(kMotion, "IsMotion", "false"));
    EXPECT_NE(zt_onvif::log_last_line().find("parese  errno"), std::string::npos);
    EXPECT_EQ(r.size(), 1u);
    deliver(*a, motion_msg(kMotion, "IsMotion", "false"));
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r.copy()[1].motion.state_bits, 0u);
    // Once stopped, nothing.
    a->stop();
    deliver(*a, motion_msg(kMotion, "IsMotion", "true"));
    EXPECT_EQ(r.size(), 2u);
}

// One deep payload through every XML reader of the SDK: the converter (as
// events, notifications and capabilities use it), the discovery answer, the
// Notify request and the SOAP runtime's reply reader. Starts that a scan
// before the parse would read differently from the reader (an unknown "<!"
// node with a bracket, a quote in an element name) lead some of them. Each
// reader refuses the deep text and takes the same text eight levels deep;
// the SOAP runtime passes over an unknown element without descending, so a
// deep one there costs nothing and the answer's own fields arrive.
TEST_F(Events, DeepXmlThroughEveryReader)
{
    auto payload = [](const std::string& lead, int levels) {
        std::string s = lead;
        for (int i = 0; i < levels; ++i)
            s += "<a>";
        for (int i = 0; i < levels; ++i)
            s += "</a>";
        return s;
    };
    zt_fuzz::Peer peer;
    const std::string url = "http://127.0.0.1:" + std::to_string(peer.port()) + "/onvif/device_service";
    auto answer = [&](const std::string& envelope) {
        peer.set_handler([envelope](zt_fuzz::PeerConn& c) {
            std::string head, body;
            c.read_request(head, body, 5000);
            c.write("HTTP/1.1 200 OK\r\nContent-Type: application/soap+xml\r\nContent-Length: " +
                    std::to_string(envelope.size()) + "\r\nConnection: close\r\n\r\n" + envelope);
        });
    };
    const std::string env = "<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\" "
                            "xmlns:tds=\"http://www.onvif.org/ver10/device/wsdl\" "
                            "xmlns:tev=\"http://www.onvif.org/ver10/events/wsdl\" "
                            "xmlns:wsnt=\"http://docs.oasis-open.org/wsn/b-2\" "
                            "xmlns:tt=\"http://www.onvif.org/ver10/schema\"><s:Body>";
    Reports r;
    auto alarm = pull_alarm(r);
    using Reader = std::function<bool(const std::string&)>; // true: read, false: refused
    const struct Row {
        const char* name;
        Reader read;
        bool skips_deep = false; // the plain deep text is passed over, not refused
    } readers[] = {
        {"converter", [](const std::string& x) {
             try {
                 return !zt_onvif::xml_to_json(x).empty();
             } catch (const rapidxml::parse_error&) {
                 return false;
             }
         }},
        {"converter in place", [](const std::string& x) {
             std::vector<char> text(x.begin(), x.end());
             text.push_back('\0');
             try {
                 return !zt_onvif::xml_to_json(text.data()).empty();
             } catch (const rapidxml::parse_error&) {
                 return false;
             }
         }},
        {"discovery answer", [](const std::string& x) {
             SearchDevRsp rsp;
             return SearchDev::parse_match("<s:Envelope><s:Body><d:ProbeMatches><d:ProbeMatch>"
                                           "<d:XAddrs>http://10.1.2.3/onvif/device_service</d:XAddrs>" +
                                               x + "</d:ProbeMatch></d:ProbeMatches></s:Body></s:Envelope>",
                                           rsp) &&
                    std::string(rsp.ip) == "10.1.2.3";
         }},
        {"Notify request", [&](const std::string& x) {
             static bool on = false;
             const size_t before = r.size();
             on = !on;
             deliver(*alarm, x + motion_msg(kMotion, "IsMotion", on ? "true" : "false"));
             if (r.size() == before)
                 on = !on;
             return r.size() == before + 1;
         }},
        {"SOAP reply", [&](const std::string& x) {
             answer(env + "<tds:GetDeviceInformationResponse><tds:Manufacturer>m</tds:Manufacturer>" + x +
                    "<tds:Model>o</tds:Model><tds:FirmwareVersion>f</tds:FirmwareVersion><tds:SerialNumber>s"
                    "</tds:SerialNumber><tds:HardwareId>h</tds:HardwareId></tds:GetDeviceInformationResponse>"
                    "</s:Body></s:Envelope>");
             onvif_wrap<DeviceBindingProxy> w(new DeviceBindingProxy);
             _tds__GetDeviceInformation q;
             _tds__GetDeviceInformationResponse a;
             const int rc = w->GetDeviceInformation(url.c_str(), nullptr, &q, a);
             peer.wait_idle(5000);
             return rc == SOAP_OK && a.Model == "o";
         }, true},
        {"pulled event message", [&](const std::string& x) {
             answer(env + "<tev:PullMessagesResponse><tev:CurrentTime>2024-03-01T10:20:30Z</tev:CurrentTime>"
                          "<tev:TerminationTime>2024-03-01T10:30:30Z</tev:TerminationTime><wsnt:NotificationMessage>"
                          "<wsnt:Topic Dialect=\"d\">tns1:RuleEngine/CellMotionDetector/Motion</wsnt:Topic><wsnt:Message>"
                          "<tt:Message UtcTime=\"2024-03-01T10:20:30Z\">" + x +
                    "<tt:Data><tt:SimpleItem Name=\"IsMotion\" Value=\"true\"/></tt:Data></tt:Message></wsnt:Message>"
                    "</wsnt:NotificationMessage></tev:PullMessagesResponse></s:Body></s:Envelope>");
             onvif_wrap<EventBindingProxy> w(new EventBindingProxy);
             _tev__PullMessages q;
             _tev__PullMessagesResponse a;
             const int rc = w->PullMessages(url.c_str(), nullptr, &q, a);
             peer.wait_idle(5000);
             if (rc != SOAP_OK)
                 return false;
             // The message as the pull pass reads it: through the converter.
             for (const auto* m : a.wsnt__NotificationMessage)
                 if (m && m->wsnt__Message.__any)
                     try {
                         zt_onvif::xml_to_json(std::string(m->wsnt__Message.__any));
                         return true;
                     } catch (const rapidxml::parse_error&) {
                     }
             return false;
         }},
    };
    // 100 000 levels: far past the stack of any reader that recursed per level.
    const struct Deep {
        const char* name;
        std::string text;
    } deep[] = {
        {"plain", payload("", 100000)},
        {"after an unknown <! node", payload("<!x[>", 100000)},
        {"after a quote in a name", payload("<x'>", 100000)},
        {"after a double quote in a name", payload("<x\">", 100000)},
    };
    const std::string shallow = payload("", 8);
    for (const Row& row : readers) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(row.read(shallow)) << "eight levels are read";
        for (const Deep& d : deep) {
            SCOPED_TRACE(d.name);
            const bool read = row.read(d.text);
            if (!row.skips_deep)
                EXPECT_FALSE(read);
            else if (&d == &deep[0]) {
                EXPECT_TRUE(read);
            }
        }
        EXPECT_TRUE(row.read(shallow)) << "the reader goes on after a deep text";
    }
    alarm->stop();
}

TEST_F(Events, PullPointRoad)
{
    OnvifSim sim(R"({})");
    Reports r;
    void* h = start_session(sim, r);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(wait_until([&] { return count_ops(sim, "PullMessages") >= 1; }));
    // Empty pulls renew.
    ASSERT_TRUE(wait_until([&] { return count_ops(sim, "Renew") >= 1; }));
    sim_control(sim, R"({"motion": true, "utc": "2024-03-01T10:20:30Z"})");
    ASSERT_TRUE(wait_until([&] { return r.size() == 1; }));
    sim_control(sim, R"({"motion": true})");
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    EXPECT_EQ(r.size(), 1u) << "a second 'true' was reported";
    sim_control(sim, R"({"motion": false, "utc": "2024-03-01T10:21:00Z"})");
    ASSERT_TRUE(wait_until([&] { return r.size() == 2; }));
    // "true" and "false" in one reply: on, then off.
    sim_control(sim, R"({"messages": [{"topic": "tns1:RuleEngine/CellMotionDetector/Motion", "name": "IsMotion", "value": "true"},
                                      {"topic": "tns1:RuleEngine/CellMotionDetector/Motion", "name": "IsMotion", "value": "false"}]})");
    ASSERT_TRUE(wait_until([&] { return r.size() == 4; }));
    // Disks; other topics and values ignored.
    sim_control(sim, R"({"messages": [{"topic": "tns1:VideoSource/MotionAlarm", "name": "State", "value": "true"},
                                      {"topic": "tns1:RuleEngine/CellMotionDetector/Motion", "name": "IsMotion", "value": "yes"}]})");
    sim_control(sim, R"({"disk": "full", "serial": "0123456789012345678901234567890123456789", "utc": "2024-03-01T10:22:00Z"})");
    ASSERT_TRUE(wait_until([&] { return r.size() == 5; }));
    sim_control(sim, R"({"disk": "error", "serial": "S2"})");
    ASSERT_TRUE(wait_until([&] { return r.size() == 6; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    auto reps = r.copy();
    ASSERT_EQ(reps.size(), 6u);
    EXPECT_EQ(reps[0].kind, 191);
    EXPECT_EQ(reps[0].motion.state_bits, 1u);
    // A session lists event times at this computer's local time.
    const auto local = [](std::time_t utc) {
        std::tm t{};
        localtime_r(&utc, &t);
        return t;
    };
    const std::tm on = local(1709288430), off = local(1709288460), disk = local(1709288520);
    EXPECT_EQ(reps[0].motion.hour, on.tm_hour) << "2024-03-01T10:20:30Z here";
    EXPECT_EQ(reps[0].motion.day, on.tm_mday);
    EXPECT_EQ(reps[0].motion.minute, on.tm_min);
    EXPECT_EQ(reps[0].motion.second, 30);
    EXPECT_EQ(reps[1].motion.state_bits, 0u);
    EXPECT_EQ(reps[1].motion.minute, off.tm_min);
    EXPECT_EQ(reps[2].motion.state_bits, 1u);
    EXPECT_EQ(reps[3].motion.state_bits, 0u);
    EXPECT_EQ(reps[4].kind, 213);
    EXPECT_EQ(reps[4].length, 44u);
    EXPECT_EQ(reps[4].disk.status, 4);
    EXPECT_EQ(std::string(reps[4].disk.serial), "0123456789012345678901234567890");
    EXPECT_EQ(reps[4].disk.minute, disk.tm_min);
    EXPECT_EQ(reps[4].disk.hour, disk.tm_hour);
    EXPECT_EQ(reps[5].disk.status, 3);
    EXPECT_EQ(std::string(reps[5].disk.serial), "S2");

    // A failed Renew: the next pass makes a new pull point.
    int created = count_ops(sim, "CreatePullPointSubscription");
    sim_control(sim, R"({"renew_fail": 1})");
    ASSERT_TRUE(wait_until([&] { return count_ops(sim, "CreatePullPointSubscription") == created + 1; }));
    EXPECT_EQ(ZTOnvifAlarmSubscribe(h, 0), 1);
    int pulls = count_ops(sim, "PullMessages");
    ASSERT_TRUE(wait_until([&] { return count_ops(sim, "PullMessages") > pulls + 1; })) << "switching off stopped it";
    ZTOnvifConnectionStop(&h);
    ASSERT_TRUE(wait_until([&] { return count_ops(sim, "Unsubscribe") == 1; }));
    size_t before = r.size();
    sim_control(sim, R"({"motion": true})");
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_EQ(r.size(), before) << "a report after the stop";
}

// A camera may hold a pull for the whole Timeout the client asked for: the
// client waits longer than that, pulls again at once after an answer, and
// renews between pulls, so no event is lost whenever it comes.
TEST_F(Events, HeldPullsKeepEveryEvent)
{
    struct Case {
        const char* name;
        const char* config;
    } cases[] = {
        {"held for the Timeout", R"({})"},
        {"every answer late, within the wait", R"({"pull_delay": 3})"},
        {"answers early", R"({"pull_hold": 0.2})"},
    };
    const std::string timeout = "<tev:Timeout>PT" + std::to_string(ZTAlarm::pull_timeout_s()) + "S</tev:Timeout>";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OnvifSim sim(c.config);
        Reports r;
        void* h = start_session(sim, r);
        ASSERT_NE(h, nullptr);
        ASSERT_TRUE(wait_until([&] { return count_ops(sim, "PullMessages") >= 1; }));
        // Events at moments that fall in held pulls, just after them and
        // around the renewals.
        const int gaps_ms[] = {700, 1300, 3100, 400};
        bool on = true;
        for (int gap : gaps_ms) {
            std::this_thread::sleep_for(std::chrono::milliseconds(gap));
            sim_control(sim, std::string(R"({"motion": )") + (on ? "true" : "false") + "}");
            on = !on;
        }
        EXPECT_TRUE(wait_until([&] { return r.size() == 4; }, 20000)) << r.size() << " of 4 reports";
        auto reps = r.copy();
        for (size_t i = 0; i < reps.size(); ++i)
            EXPECT_EQ(reps[i].motion.state_bits, i % 2 == 0 ? 1u : 0u) << i;
        EXPECT_GE(count_ops(sim, "Renew"), 1);
        // Every pull asked for the Timeout, none was given up on.
        std::vector<double> starts;
        for (const auto& q : sim.requests())
            if (q["op"].asString() == "PullMessages") {
                EXPECT_NE(sim.file(q["file"].asString()).find(timeout), std::string::npos);
                starts.push_back(q["t"].asDouble());
            }
        if (std::string(c.name) == "answers early") {
            // Pulled again at once after each answer (paced to one a second
            // at most for empty answers, scaled here).
            double span = starts.back() - starts.front();
            EXPECT_GT(static_cast<double>(starts.size()) / span, 1.5) << starts.size() << " pulls in " << span << " s";
        }
        ZTOnvifConnectionStop(&h);
        EXPECT_TRUE(wait_until([&] { return count_ops(sim, "Unsubscribe") == 1; }, 5000));
    }
}

TEST_F(Events, NotificationRoad)
{
    ZTAlarm::set_host_lookup([] { return std::vector<std::string>{"203.0.113.5", "8.8.8.8"}; });
    OnvifSim sim(R"({"pull_point": false})");
    Reports r;
    void* h = start_session(sim, r);
    ASSERT_NE(h, nullptr);
    auto alarm = static_cast<CZTOnvifDevice*>(h)->alarm();
    // Listening from the login on, before any pass.
    EXPECT_GE(alarm->receiver_port(), 10000);
    ASSERT_TRUE(wait_until([&] { return count_ops(sim, "SetSynchronizationPoint") == 1; }));
    ASSERT_TRUE(wait_until([&] { return alarm->subscribed(); }));
    std::string consumer;
    for (const auto& q : sim.requests())
        if (q["op"].asString() == "Subscribe")
            consumer = sim.file(q["file"].asString());
    EXPECT_NE(consumer.find("http://127.0.0.1:" + std::to_string(alarm->receiver_port()) + "/onvif_notify_server"),
              std::string::npos)
        << consumer;

    // In segments, behind other messages, with the length header in lower case.
    auto reply = sim_control(sim, R"({"motion": true, "utc": "2024-03-01T10:20:30Z",
                                      "notify": {"segments": 4, "extra": 2, "header": "content-length", "keep_open": true}})");
    EXPECT_NE(reply.find("\"sent\": 1"), std::string::npos) << reply;
    ASSERT_TRUE(wait_until([&] { return r.size() == 1; }));
    EXPECT_EQ(r.copy()[0].motion.state_bits, 1u);
    // Without "<?xml", or from another address: dropped.
    sim_control(sim, R"({"motion": false, "notify": {"no_xml_decl": true}})");
    sim_control(sim, R"({"motion": false, "notify": {"source": "127.0.0.3"}})");
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    EXPECT_EQ(r.size(), 1u);
    bool closed = false;
    for (const auto& q : sim.requests())
        if (q["op"].asString() == "NotifyClosed")
            closed = q["reply"].asString().empty();
    EXPECT_TRUE(closed) << "the receiver answered a Notify";

    // Motion on, then the subscription is lost: the renewed one reports it off.
    int probes = count_ops(sim, "Subscribe");
    sim_control(sim, R"({"renew_fail": 1})");
    ASSERT_TRUE(wait_until([&] { return count_ops(sim, "Subscribe") == probes + 1; }));
    ASSERT_TRUE(wait_until([&] { return r.size() == 2; }));
    EXPECT_EQ(r.copy()[1].motion.state_bits, 0u);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_EQ(r.size(), 2u);
    sim_control(sim, R"({"motion": true})");
    ASSERT_TRUE(wait_until([&] { return r.size() == 3; }));
    EXPECT_EQ(ZTOnvifAlarmSubscribe(h, 0), 1);
    int renews = count_ops(sim, "Renew");
    ASSERT_TRUE(wait_until([&] { return count_ops(sim, "Renew") > renews; }));
    ZTOnvifConnectionStop(&h);
    ASSERT_TRUE(wait_until([&] { return count_ops(sim, "Unsubscribe") == 1; }));
}

TEST_F(Events, LoopbackConsumerCorrected)
{
    // A host address sharing the device address's beginning replaces 127.0.0.1.
    ZTAlarm::set_host_lookup([] { return std::vector<std::string>{"10.1.1.1", "127.0.0.2", "127.0.9.1"}; });
    OnvifSim sim(R"({"pull_point": false})");
    Reports r;
    void* h = start_session(sim, r);
    ASSERT_NE(h, nullptr);
    auto alarm = static_cast<CZTOnvifDevice*>(h)->alarm();
    ASSERT_TRUE(wait_until([&] { return alarm->subscribed(); }));
    EXPECT_EQ(alarm->local_address(), "127.0.0.2");
    sim_control(sim, R"({"motion": true})");
    EXPECT_TRUE(wait_until([&] { return r.size() == 1; }));
    ZTOnvifConnectionStop(&h);
}

TEST_F(Events, NoUsableEventAddress)
{
    for (const char* xaddr : {"onvif/events", "http://127.0.0.1", "ftp://x/onvif/events"}) {
        std::string cfg = std::string(R"({"event_xaddr": ")") + xaddr + "\"}";
        OnvifSim sim(cfg);
        Reports r;
        void* h = start_session(sim, r);
        ASSERT_NE(h, nullptr);
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
        EXPECT_EQ(count_ops(sim, "CreatePullPointSubscription"), 0) << xaddr;
        EXPECT_EQ(static_cast<CZTOnvifDevice*>(h)->alarm()->event_url(), "") << xaddr;
        ZTOnvifConnectionStop(&h);
    }
}
