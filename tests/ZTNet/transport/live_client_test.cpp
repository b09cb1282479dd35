// Live streams against the fake device on loopback.
#include "fake_device.h"
#include "zt_net_log.h"
#include "preview_sink.h"

#include "HttpAPI/Net/src/zt_net_log.h"
#include "util/net_log.h"
#include "zt_test_env.h"

#include <fstream>
#include <regex>
#include <sstream>

using namespace std::chrono_literals;


namespace {

} // namespace

// The open request names the channel and stream and carries the device's ids.
TEST(LiveClient, OpenRequestFields)
{
    // Guards open and stored, which the device's handler writes and the test body reads.
    std::mutex m;
    std::condition_variable cv;
    bool stored = false;
    fake::packet open;
    fake::device dev(kTestKey, false, [&](fake::connection& conn, int) {
        conn.handshake();
        {
            // The lock must end with this block: answer_heartbeats keeps the handler busy
            // afterwards, and holding the mutex through it would keep the test from reading the
            // request.
            std::lock_guard<std::mutex> l(m);
            open = conn.open_request;
            stored = true;
        }
        cv.notify_all();
        conn.answer_heartbeats();
    });
    sink s;
    auto req = s.request(preview_json(dev.port()));
    void* w = zt_net_start_preview(&req);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(s.wait_status("open stream success"));
    zt_net_stop_preview(w);
    // The device keeps the request only after its reply has gone out.
    std::unique_lock<std::mutex> l(m);
    // The predicate covers a notify that came before this wait began, and the limit turns a
    // request that never arrives into a failure instead of a hang.
    ASSERT_TRUE(cv.wait_for(l, std::chrono::seconds(5), [&] { return stored; }));
    EXPECT_EQ(open.head["msg_type"].asInt(), 1);
    EXPECT_EQ(open.head["session_id"].asString(), "sess-1");
    EXPECT_EQ(open.body["check_id"].asString(), "chk-1");
    EXPECT_EQ(open.body["channel"].asInt(), 3);
    EXPECT_EQ(open.body["stream_mode"].asString(), "Substream");
}

// One row of bad device input: what the device sends once the hello is done, and what the client
// must report and log for it.
struct FailureCase {
    const char* name;
    // What the device does after the hello exchange.
    std::function<void(fake::connection&)> act;
    // The complete list in order, without the session index; a missing, extra or repeated status
    // fails the case.
    std::vector<std::string> statuses;
    const char* log_text; // expected in the log, or null
};

// GoogleTest finds this by argument lookup and prints the case's name instead of the raw bytes of
// the struct.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class LiveFailure : public ::testing::TestWithParam<FailureCase> {};

// Bad device input ends the connection with a status, never the process.
TEST_P(LiveFailure, EndsConnection)
{
    const FailureCase& c = GetParam();
    // Each case gets a log named after itself, so the search for log_text cannot match a line that
    // another case left behind.
    FailureLog log(std::string("transport_failure_") + c.name);

    fake::device dev(kTestKey, false, [&](fake::connection& conn, int) {
        conn.read_packet();
        // The hello must succeed with valid ids, or the client would never send the open request
        // that the next read takes and act answers.
        conn.send("{\"msg_type\":10}", "{\"check_id\":\"chk-1\",\"session_id\":\"sess-1\"}");
        conn.read_packet();
        c.act(conn);
        conn.drain();
    });
    sink s;
    // With reconnecting off there is one connection, so its statuses appear once in the exact
    // comparison below.
    auto req = s.request(preview_json(dev.port(), ",\"auto connect\":0"));
    zt_test::capture_net_log();
    void* w = zt_net_start_preview(&req);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(s.wait_status("network closed"));
    // Leaves time for a late or repeated status to arrive, which the comparison with the whole
    // list would then catch.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(zt_net_stop_preview(w), 0);
    // Ends the capture begun before the start; the returned text is dropped because the check
    // reads the case's own log.
    zt_test::captured_net_log();
    log.close();
    std::vector<std::string> want;
    for (const auto& t : c.statuses)
        want.push_back(status(t, 7));
    EXPECT_EQ(s.snapshot(), want);
    // Holds also for the cases that reach "open stream success": a bad media packet must not hand
    // a partial frame to the sink.
    EXPECT_TRUE(s.frames.empty());
    // Null marks the cases where the device refuses with a well-formed reply, for which no log
    // text is required.
    if (c.log_text) {
        EXPECT_NE(log.text().find(c.log_text), std::string::npos) << log.text();
    }
}

namespace {
// Kept as one string because the sealed case needs the same bytes twice, as the packet's head and
// as the text its encryption is bound to.
const std::string kHead8 = "{\"msg_type\":8}";
// Builds the 16 bytes in front of a packet: the magic, then head length, body length and their
// total. A correct one for a 14-byte head and 20-byte body is (14, 20, 34). Nothing is checked
// here, so cases can pass lengths that disagree: a total of 0xFFFFFFF8 plus these 16 bytes would
// wrap to 8 in 32 bits.
std::string prefix_only(uint32_t h, uint32_t b, uint32_t t, const char* magic = "MPTg")
{
    std::string p = magic;
    fake::le32(p, h);
    fake::le32(p, b);
    fake::le32(p, t);
    return p;
}
} // namespace

INSTANTIATE_TEST_SUITE_P(
    DeviceInput, LiveFailure,
    ::testing::Values(
        // "decrypt faild" is the device's word (result 405), never a local failure.
        FailureCase{"result_405", [](fake::connection& c) { c.send("{\"msg_type\":1}", "{\"result\":405}"); },
                    {"start open stream", "open stream failed", "decrypt faild", "network closed"}, nullptr},
        FailureCase{"result_407", [](fake::connection& c) { c.send("{\"msg_type\":1}", "{\"result\":407}"); },
                    {"start open stream", "open stream failed", "network closed"}, nullptr},
        // A total near 2^32 must not wrap around the size limit.
        FailureCase{"oversize_prefix", [](fake::connection& c) { c.write(prefix_only(20, 40, 0xFFFFFFF8u)); },
                    {"start open stream", "network closed"}, "head_size_too_big"},
        FailureCase{"bad_magic",
                    [](fake::connection& c) {
                        // Starts from a valid packet and spoils only the first magic byte, so no
                        // other fault can explain the refusal.
                        std::string p = c.build("{\"msg_type\":1}", "{\"result\":200}");
                        p[0] = 'X';
                        c.write(p);
                    },
                    {"start open stream", "network closed"}, "frame_tag_error_or_size_too_big"},
        FailureCase{"zero_head", [](fake::connection& c) { c.write(prefix_only(0, 40, 40) + std::string(40, 'x')); },
                    {"start open stream", "network closed"}, "frame_head_size_incorrect"},
        // A JSON accessor throws on this value; only the connection ends.
        FailureCase{"result_not_a_number",
                    [](fake::connection& c) { c.send("{\"msg_type\":1}", "{\"result\":\"fine\"}"); },
                    {"start open stream", "network closed"}, "parse_json_body_error"},
        FailureCase{"msg_type_text",
                    [](fake::connection& c) { c.send("{\"msg_type\":\"one\"}", "{\"result\":200}"); },
                    {"start open stream", "network closed"}, "parse_json_body_error"},
        FailureCase{"result_out_of_range",
                    [](fake::connection& c) { c.send("{\"msg_type\":1}", "{\"result\":1e20}"); },
                    {"start open stream", "network closed"}, "parse_json_body_error"},
        FailureCase{"encrypt_length_negative",
                    [](fake::connection& c) {
                        // The stream has to open properly first; only then is the next packet read
                        // as media, and "open stream success" joins the expected statuses.
                        c.send("{\"msg_type\":1}", "{\"result\":200}");
                        c.send(kHead8, "{\"encrypt_length\":-1}", fake::make_frame('I', 1, 1, 100, 1));
                    },
                    {"start open stream", "open stream success", "network closed"}, "parse_json_body_error"},
        FailureCase{"session_id_object",
                    [](fake::connection& c) { c.send("{\"msg_type\":10}", "{\"check_id\":\"x\",\"session_id\":{}}"); },
                    {"start open stream", "network closed"}, "parse_json_body_error"},
        FailureCase{"encrypt_length_past_payload",
                    [](fake::connection& c) {
                        c.send("{\"msg_type\":1}", "{\"result\":200}");
                        std::string frame = fake::make_frame('I', 1, 1, 100, 1);
                        // The sealing itself is right, with the matching key and head; only the
                        // stated 5000 is wrong, far beyond a frame with a 100-byte payload.
                        c.send(kHead8, "{\"encrypt_length\":5000}", fake::seal(fake::key_bytes(kTestKey), frame, kHead8));
                    },
                    {"start open stream", "open stream success", "network closed"}, "decript_error"},
        FailureCase{"frame_head_only",
                    [](fake::connection& c) {
                        c.send("{\"msg_type\":1}", "{\"result\":200}");
                        // A payload size of 0 leaves a frame head with nothing after it, and an
                        // encrypt_length of 0 lets it go out unsealed, so the refusal comes from
                        // the frame check and not from decryption.
                        c.send(kHead8, "{\"encrypt_length\":0}", fake::make_frame('I', 1, 1, 0, 1));
                    },
                    {"start open stream", "open stream success", "network closed"}, "frame_body_size_error"},
        FailureCase{"short_body",
                    [](fake::connection& c) { c.write(prefix_only(14, 20, 34) + "{\"msg_type\":1}" + std::string(20, 'b')); },
                    {"start open stream", "network closed"}, "decript_error"}),
    [](const auto& info) { return std::string(info.param.name); });
