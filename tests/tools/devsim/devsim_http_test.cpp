// The simulated device's HTTP API checked with curl, a client that shares no
// code with ours: Digest MD5 and SHA-256, TLS on the device port, the
// session, GET with a body, the stream key service, the long poll and the
// snapshot.
#include <gtest/gtest.h>

#include "zt_command.h"
#include "zt_devsim/ai_alarm.h"
#include "zt_devsim/answer_form.h"
#include "zt_devsim/devsim.h"
#include "zt_devsim/face_api.h"
#include "zt_devsim/face_library.h"
#include "zt_devsim/face_snapped.h"
#include "zt_devsim/face_visitors.h"
#include "zt_devsim/features.h"

#include <json/json.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;
using zt_devsim::Device;
using zt_devsim::DeviceConfig;
using zt_devsim::DigestAlgorithm;

namespace {

// Result of one curl run. The code is 0 when curl saw no HTTP status, since it then prints 000.
// With --digest the headers hold the dump of both exchanges, the 401 challenge and the final
// reply, one after the other.
struct Reply {
    int code = 0;
    std::string headers, body;
    // Finds a header by comparing the start of each dumped line without regard to case and returns
    // the first match. An absent header gives an empty string, which callers test with empty() or
    // an ASSERT.
    std::string header(const std::string& name) const
    {
        std::istringstream in(headers);
        std::string line;
        // The colon belongs to the compared text, so asking for "Set-Cookie" does not match a
        // longer name that merely begins the same way.
        std::string want = name + ":";
        while (std::getline(in, line)) {
            if (strncasecmp(line.c_str(), want.c_str(), want.size()) == 0) {
                std::string v = line.substr(want.size());
                // getline splits at the line feed, so the carriage return of the HTTP line ending
                // is still at the end of the value. Left there, it would end up inside the Cookie
                // and X-csrftoken headers that the tests build from it.
                while (!v.empty() && (v.back() == '\r' || v.back() == ' '))
                    v.pop_back();
                return v.substr(v.find_first_not_of(' '));
            }
        }
        return {};
    }
};

// Runs the curl program once per request and hands its output over through two files in a folder
// of its own. No connection, cookie or token lives on between two runs, so a test passes the
// session headers itself. The files are overwritten by later runs, so one object serves one
// request at a time.
class Curl {
public:
    Curl()
    {
        // mkdtemp writes the chosen name into its argument, so the template has to be a writable
        // array and not a string literal.
        char tmpl[] = "/tmp/devsim_http_XXXXXX";
        dir_ = mkdtemp(tmpl);
    }
    // The folder goes with the object, so replies have to be read before that; run() has copied
    // them into strings by then.
    ~Curl() { std::system(("rm -rf '" + dir_ + "'").c_str()); }

    // args are trusted test text; every value we pass is ours.
    Reply run(const std::string& args)
    {
        // The body goes to a file, which leaves the status from -w as the only text on standard
        // output. -k accepts the device's certificate without verification. The caller's arguments
        // come last because curl takes the last value of a repeated option: a "--max-time 0.2" in
        // args replaces the 10 seconds given here.
        std::string cmd = "curl -s -k --max-time 10 -D '" + dir_ + "/h' -o '" + dir_ + "/b' -w '%{http_code}' " + args;
        Reply r;
        r.code = std::atoi(zt_test::command_output(cmd).c_str());
        r.headers = slurp(dir_ + "/h");
        r.body = slurp(dir_ + "/b");
        return r;
    }

private:
    // Reads a whole file. One that cannot be opened gives an empty string instead of an error.
    static std::string slurp(const std::string& path)
    {
        std::ifstream f(path, std::ios::binary);
        std::ostringstream s;
        s << f.rdbuf();
        return s.str();
    }
    std::string dir_;
};

// Reads JSON text leniently: the parser's verdict is dropped and the caller gets whatever value
// came out. A null value yields null for any member, and converts to 0, false or an empty string,
// so a reply that is no JSON shows up in the expectations on its members. A test that must know
// whether the text was JSON runs a reader of its own.
Json::Value parse(const std::string& text)
{
    Json::Value v;
    Json::CharReaderBuilder b;
    std::unique_ptr<Json::CharReader> r(b.newCharReader());
    std::string errs;
    r->parse(text.data(), text.data() + text.size(), &v, &errs);
    return v;
}

// Writes a value as one line without spaces or a line end. The tests paste the result into request
// bodies, some inside a quoted shell argument, and compare it byte for byte with what the device
// logged.
std::string zt_devsim_test_json(const Json::Value& v)
{
    Json::StreamWriterBuilder b;
    // An empty indentation is what makes jsoncpp leave out line breaks.
    b["indentation"] = "";
    return Json::writeString(b, v);
}

// Collects six bits per character and gives out a byte whenever eight are there. "/9j/" stands for
// 63, 61, 35, 63, which is 24 bits and comes out as FF D8 FF, the start of a JPEG.
std::string base64_decode(const std::string& in)
{
    std::string out;
    int bits = 0;
    uint32_t acc = 0;
    for (char c : in) {
        const char* a = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        // strchr also finds the terminating zero of the alphabet, so a zero byte in the input
        // would count as digit 64 without this test. Characters outside the alphabet, the "="
        // padding among them, are passed over.
        const char* p = c ? std::strchr(a, c) : nullptr;
        if (!p)
            continue;
        acc = acc << 6 | uint32_t(p - a);
        bits += 6;
        if (bits >= 8) {
            // The bits already given out stay in acc above the remaining ones; the mask below
            // hides them and the unsigned shift lets them fall off the top. Two or four bits left
            // over at the end of padded text are dropped.
            bits -= 8;
            out += char((acc >> bits) & 0xFF);
        }
    }
    return out;
}

// The same port number serves both schemes, so a test switches between plain HTTP and TLS by the
// URL alone.
std::string base(const Device& d, bool tls) { return std::string(tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(d.port()); }

// Walks one client through the API for both Digest algorithms, each over HTTP and HTTPS: open
// page, refused login, login, session requests, stream key. The device's request log is then read
// to confirm which algorithm and transport were really used, something the replies alone do not
// show.
TEST(DevsimHttp, DigestLoginSessionAndKeysOverHttpAndHttps)
{
    for (DigestAlgorithm alg : {DigestAlgorithm::Md5, DigestAlgorithm::Sha256}) {
        for (bool tls : {false, true}) {
            SCOPED_TRACE(std::string(alg == DigestAlgorithm::Md5 ? "MD5" : "SHA-256") + (tls ? " https" : " http"));
            DeviceConfig cfg;
            cfg.http_digest = alg;
            Device dev(cfg);
            Curl curl;
            const std::string url = base(dev, tls);

            // Asked without an account or a session, since a client needs this page before it can
            // log in.
            Reply range = curl.run("-X POST '" + url + "/API/Login/Range'");
            EXPECT_EQ(range.code, 200);
            EXPECT_EQ(parse(range.body)["data"]["default_username"], "admin");

            // curl sends once without the account, gets the challenge and answers it with the
            // wrong password; the code is that of the second reply.
            Reply wrong = curl.run("--digest -u admin:wrong -X POST '" + url + "/API/Web/Login'");
            EXPECT_EQ(wrong.code, 401);

            Reply login = curl.run("--digest -u admin:123456 -X POST '" + url + "/API/Web/Login'");
            ASSERT_EQ(login.code, 200) << login.headers;
            // The session is two values from the login reply, the cookie and the CSRF token. Later
            // requests have to carry both.
            std::string cookie = login.header("Set-Cookie");
            // Attributes may follow the pair in Set-Cookie, and a client sends back the pair
            // alone: "name=value; Path=/" becomes "name=value". Without a semicolon find gives
            // npos and the text stays whole.
            cookie = cookie.substr(0, cookie.find(';'));
            std::string token = login.header("X-csrftoken");
            // Checked before use, since an empty cookie or token would make the later 200 replies
            // fail without saying why.
            ASSERT_FALSE(cookie.empty());
            ASSERT_FALSE(token.empty());

            // Inside the session only, and GET with a body is as good as POST.
            Reply none = curl.run("-X POST '" + url + "/API/Login/ChannelInfo/Get'");
            EXPECT_EQ(none.code, 401);
            // Ends in a space so that further curl arguments can be appended directly.
            const std::string session = "-H 'Cookie: " + cookie + "' -H 'X-csrftoken: " + token + "' ";
            Reply ch = curl.run(session + "-X POST '" + url + "/API/Login/ChannelInfo/Get'");
            EXPECT_EQ(ch.code, 200);
            EXPECT_EQ(parse(ch.body)["data"]["channel_param"]["items"].size(), Json::ArrayIndex(cfg.channels));
            // --data alone would turn the request into a POST; -X GET puts the method back while
            // the body stays.
            Reply key = curl.run(session + "-X GET -H 'Content-Type: application/json' --data '{\"number\":1}' '" + url +
                                 "/API/Web/Get_Private_Key'");
            ASSERT_EQ(key.code, 200);
            // One key was asked for by "number":1, so the first entry is the one to look at.
            Json::Value k = parse(key.body)["id_keys"][0];
            ASSERT_TRUE(k["id"].isString());
            EXPECT_EQ(k["key"].asString().size(), 64u);
            // The stream protocol now knows the key.
            EXPECT_EQ(dev.config().stream_keys.count(k["id"].asString()), 1u);

            auto log = dev.http_requests();
            // Six curl runs make eight exchanges, because the two --digest runs each send once
            // without the account and once more after the challenge. The check is a lower bound.
            ASSERT_GE(log.size(), 7u);
            bool saw_algorithm = false;
            for (auto& r : log) {
                EXPECT_EQ(r.tls, tls);
                // Assigned anew for each authorized request, so the last of them decides; with
                // none the flag stays false and the test fails.
                if (r.authorized)
                    saw_algorithm = r.digest_algorithm == (alg == DigestAlgorithm::Md5 ? "MD5" : "SHA-256");
            }
            EXPECT_TRUE(saw_algorithm);
            // The key request was the last one sent, so the end of the log shows that its method
            // and its body both arrived.
            EXPECT_EQ(log.back().method, "GET");
            EXPECT_EQ(log.back().body, "{\"number\":1}");
        }
    }
}

// The device's own page for a management program: logged in only with the
// three cookies of a current login, over HTTP and HTTPS.
TEST(DevsimHttp, OwnWebPageTakesTheSessionTokenAndLanguageCookies)
{
    // The same five cookie sets are tried over both transports, each time against a new device
    // with a login of its own.
    for (bool tls : {false, true}) {
        SCOPED_TRACE(tls ? "https" : "http");
        DeviceConfig cfg;
        Device dev(cfg);
        Curl curl;
        const std::string url = base(dev, tls);
        Reply login = curl.run("--digest -u admin:123456 -X POST '" + url + "/API/Web/Login'");
        ASSERT_EQ(login.code, 200);
        std::string cookie = login.header("Set-Cookie");
        cookie = cookie.substr(0, cookie.find(';'));
        // The page expects the bare session value under the name "session", so the name before "="
        // is cut off the login cookie here.
        const std::string session = cookie.substr(cookie.find('=') + 1);
        const std::string token = login.header("X-csrftoken");
        // One row has everything right; each following row spoils or drops a part of it, down to
        // no cookies at all. That shows that no two of the three are enough.
        const struct {
            std::string cookies;
            bool in;
        } cases[] = {
            {"session=" + session + "; token=" + token + "; lg=ENU", true},
            {"session=" + session + "; token=" + token, false},
            {"session=" + session + "; token=wrong; lg=ENU", false},
            {"session=other; token=" + token + "; lg=ENU", false},
            {"", false},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.cookies);
            // curl leaves out a header that has no value, so the last row's request carries no
            // Cookie header.
            Reply page = curl.run("-H 'Cookie: " + c.cookies + "' '" + url + "/?vms=1'");
            // The status is 200 with or without a login. Only the text of the page tells the two
            // apart, which is why the body is searched below.
            EXPECT_EQ(page.code, 200);
            EXPECT_NE(page.header("Content-Type").find("text/html"), std::string::npos);
            EXPECT_EQ(page.body.find("Logged in") != std::string::npos, c.in) << page.body;
        }
    }
}

// The long poll in its two outcomes: nothing happens and the reply comes after the hold with an
// empty list, or an event arrives during the hold and comes back in the reply. The first poll also
// supplies the sequence number that the second has to exceed.
TEST(DevsimHttp, EventCheckIsHeldUntilAnEventComes)
{
    DeviceConfig cfg;
    // Long enough to measure and well below curl's 10 seconds; a hold beyond that would end in
    // code 0 instead of an empty answer.
    cfg.http_event_hold_ms = 1500;
    Device dev(cfg);
    Curl curl;
    const std::string url = base(dev, false);
    Reply login = curl.run("--digest -u admin:123456 -X POST '" + url + "/API/Web/Login'");
    ASSERT_EQ(login.code, 200);
    std::string cookie = login.header("Set-Cookie");
    cookie = cookie.substr(0, cookie.find(';'));
    const std::string session = "-H 'Cookie: " + cookie + "' -H 'X-csrftoken: " + login.header("X-csrftoken") + "' ";
    const std::string poll = session + "--data '{\"version\":\"1.0\",\"data\":{}}' '" + url + "/API/Event/Check'";

    auto t0 = std::chrono::steady_clock::now();
    Reply quiet = curl.run(poll);
    auto held = std::chrono::steady_clock::now() - t0;
    ASSERT_EQ(quiet.code, 200);
    // Allows 100 ms below the configured 1500 for clock differences. The measured span includes
    // starting curl, which can only lengthen it.
    EXPECT_GE(held, 1400ms);
    Json::Value q = parse(quiet.body)["data"];
    // The position fields are present in a reply without events too.
    EXPECT_TRUE(q.isMember("reader_id"));
    EXPECT_TRUE(q.isMember("sequence"));
    EXPECT_TRUE(q.isMember("lap_number"));
    EXPECT_EQ(q["alarm_list"].size(), 0u);

    // Pushes from a second thread because curl.run blocks this one. The 200 ms give the poll time
    // to reach the device first, so that the event normally meets a request that is already held.
    std::thread pusher([&] {
        std::this_thread::sleep_for(200ms);
        dev.push_http_event("{\"alarm_type\":\"motion\"}");
    });
    Reply busy = curl.run(poll);
    // Joined before the first ASSERT. A failing ASSERT returns from the test, and destroying a
    // thread that is still joinable ends the program.
    pusher.join();
    ASSERT_EQ(busy.code, 200);
    Json::Value b = parse(busy.body)["data"];
    ASSERT_EQ(b["alarm_list"].size(), 1u);
    EXPECT_EQ(b["alarm_list"][0]["alarm_type"], "motion");
    // The number grows with the event, compared with the quiet poll before it.
    EXPECT_GT(b["sequence"].asUInt64(), q["sequence"].asUInt64());
}

} // namespace

namespace {

// The client's half of the first-password transfer, by Python's
// cryptography package: X25519 with the device's transfer key, HKDF-Expand
// (SHA-256, "expand key"), AES-256-GCM; prints the cipher and our key as
// typed texts ("0" + Base64).
const char* const kEncryptPy = R"PY(
import base64, json, os, sys
from cryptography.hazmat.primitives.asymmetric.x25519 import X25519PrivateKey, X25519PublicKey
from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.kdf.hkdf import HKDFExpand
from cryptography.hazmat.primitives.ciphers.aead import AESGCM
device_key, password = sys.argv[1], sys.argv[2]
if device_key == "other":
    peer = X25519PrivateKey.generate().public_key()
else:
    peer = X25519PublicKey.from_public_bytes(base64.b64decode(device_key[1:]))
own = X25519PrivateKey.generate()
secret = own.exchange(peer)
key = HKDFExpand(hashes.SHA256(), 32, b"expand key").derive(secret[:32])
iv = os.urandom(12)
sealed = AESGCM(key).encrypt(iv, password.encode(), None)
cipher = sealed[:-16] + iv + sealed[-16:]
pub = own.public_key().public_bytes(serialization.Encoding.Raw, serialization.PublicFormat.Raw)
print(json.dumps({"cipher": "0" + base64.b64encode(cipher).decode(), "peer_key": "0" + base64.b64encode(pub).decode()}))
)PY";

} // namespace

// A device that waits for its first password: rules and transfer key, then
// the password arrives encrypted and becomes the account's; a replayed
// sequence, a cipher under another key and a second set are refused.
TEST(DevsimHttp, FirstLoginPasswordIsSetEncrypted)
{
    // Plays the client's side of the transfer: fetch a key with its sequence number, encrypt the
    // password for it with the Python script, send the cipher. The refused attempts come first,
    // while the device still waits for its password, so that each fails for its own reason and not
    // because a password is already there.
    DeviceConfig cfg;
    Device dev(cfg);
    zt_devsim::HttpFaults f;
    f.first_login = true;
    // The waiting state is switched on after construction and before the first request.
    dev.set_http_faults(f);
    Curl curl;
    const std::string url = base(dev, false);
    const std::string script = ::testing::TempDir() + "first_login_encrypt.py";
    // The temporary stream is closed at the end of the statement, so the script is complete on
    // disk before Python opens it.
    std::ofstream(script) << kEncryptPy;

    // The flag tells a client which way to go: true until the password is set, and checked again
    // as false further down.
    EXPECT_TRUE(parse(curl.run("-X POST '" + url + "/API/Login/Range'").body)["data"]["first_login_flag"].asBool());
    Reply rules = curl.run("-X POST '" + url + "/API/AccountRules/Get'");
    EXPECT_EQ(rules.code, 200);
    EXPECT_EQ(parse(rules.body)["data"]["password"]["min_length"].asInt(), 8);

    // Gives the first entry of the key list, which holds "key" and "seq". The two belong together,
    // and asking again makes the earlier sequence number stale.
    auto transfer_key = [&] {
        Reply k = curl.run("-X POST --data '{\"version\":\"1.0\",\"data\":{\"type\":\"base_x_public\"}}' '" + url +
                           "/API/Login/TransKey/Get'");
        EXPECT_EQ(k.code, 200);
        return parse(k.body)["data"]["Key_lists"][0];
    };
    // Encrypts a password for a key and sends it with a sequence number chosen by the caller, so
    // that a number and a key from different replies can be combined. Returns the HTTP status. The
    // password is placed between single quotes in a shell command and must not contain one.
    auto set = [&](const Json::Value& key, int seq, const std::string& password, bool other_key = false) {
        std::string device_key = key["key"].asString();
        // The word "other" makes the script encrypt for a key pair it has just made, so the device
        // cannot derive the same secret.
        if (other_key)
            device_key = "other";
        Json::Value enc = parse(zt_test::command_output("/usr/bin/python3 '" + script + "' '" + device_key + "' '" + password + "'"));
        Json::Value body;
        body["version"] = "1.0";
        body["data"]["base_enc_password"]["cipher"] = enc["cipher"];
        body["data"]["base_enc_password"]["seq"] = seq;
        body["data"]["base_enc_password"]["peer_key"] = enc["peer_key"];
        Json::StreamWriterBuilder w;
        w["indentation"] = "";
        // The body goes through a file, which keeps its double quotes and the Base64 text out of
        // the shell command.
        const std::string path = ::testing::TempDir() + "first_login_body.json";
        std::ofstream(path) << Json::writeString(w, body);
        return curl.run("-X POST --data @'" + path + "' '" + url + "/API/FirstLogin/Password/Set'").code;
    };

    const Json::Value k1 = transfer_key();
    // A 32-byte X25519 key takes 44 Base64 characters, and the leading type character "0" makes
    // 45.
    ASSERT_EQ(k1["key"].asString().size(), 45u);
    const Json::Value k2 = transfer_key();
    // The cipher is right for the current key k2 and only the number comes from k1, so the refusal
    // must be due to the sequence.
    EXPECT_EQ(set(k2, k1["seq"].asInt(), "Passw0rd!"), 400) << "an old sequence";
    // The reverse case: the current number with a cipher the device cannot open.
    EXPECT_EQ(set(k2, k2["seq"].asInt(), "Passw0rd!", true), 400) << "sealed for another key";
    // Neither refused attempt has stored anything; the device has no password on record yet.
    EXPECT_FALSE(dev.first_login_password());
    // The same k2 still works after two refusals, so a failed attempt does not use up the key.
    EXPECT_EQ(set(k2, k2["seq"].asInt(), "Passw0rd!"), 200);
    EXPECT_EQ(dev.first_login_password().value_or(""), "Passw0rd!");
    EXPECT_FALSE(parse(curl.run("-X POST '" + url + "/API/Login/Range'").body)["data"]["first_login_flag"].asBool());
    // The new password is now the account's, and the earlier one, tried next, no longer logs in.
    EXPECT_EQ(curl.run("--digest -u admin:Passw0rd! -X POST '" + url + "/API/Web/Login'").code, 200);
    EXPECT_EQ(curl.run("--digest -u admin:123456 -X POST '" + url + "/API/Web/Login'").code, 401);
    const Json::Value k3 = transfer_key();
    // Key and sequence number are fresh here, so nothing but the password already set can cause
    // the refusal.
    EXPECT_EQ(set(k3, k3["seq"].asInt(), "An0ther!pw"), 400) << "only the first password";
}

// The identity pages: the base information inside the session over HTTP and
// for the account by Digest over HTTPS, the media-port page without a login,
// and the device and channel information as configured.
TEST(DevsimHttp, IdentityPages)
{
    // Two devices that differ in transport and in whether "dev_type" is a number or a text. The
    // transport also decides which proof of identity the base information takes.
    struct Case {
        const char* name;
        bool tls;
        bool devTypeText;
    } cases[] = {{"http, numeric dev_type", false, false}, {"https, text dev_type", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeviceConfig cfg;
        cfg.channels = 2;
        cfg.device_kind = 3;
        cfg.http_first_modify_pwd = true;
        cfg.http_dev_type_text = c.devTypeText;
        // One state and one ability list for two channels, so that the second channel shows what
        // is answered beyond the end of the lists.
        cfg.http_connect_states = {"Sleep"};
        cfg.http_abilities = {{"Fisheye", "TalkHalf"}};
        cfg.http_custom = 12;
        Device dev(cfg);
        Curl curl;
        const std::string url = base(dev, c.tls);

        // Sent before any login and without an account.
        Reply page = curl.run("'" + url + "/new-cgi-bin/mediaport.cgi'");
        EXPECT_EQ(page.code, 200);
        EXPECT_NE(page.body.find("<custom>12</custom>"), std::string::npos) << page.body;

        // The query carries a date and time with an encoded space, and it is looked up in the
        // request log at the end exactly as written here.
        Reply anonymous = curl.run("-X POST '" + url + "/API/SystemInfo/Base/Get?2026-01-02%2003:04:05'");
        EXPECT_EQ(anonymous.code, 401);
        // Logging in works the same way over both transports; what differs is whether the session
        // is then accepted for the base information.
        Reply login = curl.run("--digest -u admin:123456 -X POST '" + url + "/API/Web/Login'");
        ASSERT_EQ(login.code, 200);
        std::string cookie = login.header("Set-Cookie");
        cookie = cookie.substr(0, cookie.find(';'));
        const std::string session = "-H 'Cookie: " + cookie + "' -H 'X-csrftoken: " + login.header("X-csrftoken") + "' ";
        // Both proofs are tried on the same device, so each run sees one accepted and one refused.
        Reply withSession = curl.run(session + "-X POST '" + url + "/API/SystemInfo/Base/Get?2026-01-02%2003:04:05'");
        Reply withAccount =
            curl.run("--digest -u admin:123456 -X POST '" + url + "/API/SystemInfo/Base/Get?2026-01-02%2003:04:05'");
        // Over HTTP the session counts, over HTTPS the account.
        EXPECT_EQ(withSession.code, c.tls ? 401 : 200);
        EXPECT_EQ(withAccount.code, c.tls ? 200 : 401);
        // Picks the reply that was accepted, so that the checks of the content apply to either
        // transport.
        const Reply& ok = c.tls ? withAccount : withSession;
        EXPECT_EQ(parse(ok.body)["result"], "success");
        EXPECT_EQ(parse(ok.body)["data"]["p2p_id"], "ZTP2P" + cfg.serial);

        Reply info = curl.run(session + "-X POST '" + url + "/API/Login/DeviceInfo/Get'");
        ASSERT_EQ(info.code, 200);
        const Json::Value d = parse(info.body)["data"];
        EXPECT_EQ(d["first_modify_pwd"], true);
        // The kind sits in bits 40 to 43. The shift binds tighter than the mask, so the value is
        // moved down first and then cut to four bits: 3298534883328, which is 3 shifted up by 40,
        // gives 3. The text form is read as a decimal number first.
        const uint64_t kind = (c.devTypeText ? std::stoull(d["dev_type"].asString()) : d["dev_type"].asUInt64()) >> 40 & 0xF;
        // Guards the form itself, since the number alone would be the same in both cases.
        EXPECT_EQ(d["dev_type"].isString(), c.devTypeText);
        EXPECT_EQ(kind, 3u);
        Reply ch = curl.run(session + "-X POST '" + url + "/API/Login/ChannelInfo/Get'");
        ASSERT_EQ(ch.code, 200);
        const Json::Value items = parse(ch.body)["data"]["channel_param"]["items"];
        ASSERT_EQ(items.size(), 2u);
        EXPECT_EQ(items[0]["connect_status"], "Sleep");
        EXPECT_EQ(items[0]["ability"][1], "TalkHalf");
        // Beyond the configured list: online, no abilities.
        EXPECT_EQ(items[1]["connect_status"], "Online");
        EXPECT_FALSE(items[1].isMember("ability"));

        // Each request is in the device's log, its query included.
        bool logged = false;
        // The target is kept as it came over the wire, with the query and its %20.
        for (const auto& r : dev.http_requests())
            logged = logged || r.target == "/API/SystemInfo/Base/Get?2026-01-02%2003:04:05";
        EXPECT_TRUE(logged);
    }
}

// Compares a channel listed as PTZ with one that is not, then names that fit no channel. A channel
// without pan and tilt still answers "success" and leaves the direction part out, so a client has
// to look at the members and not at the result.
TEST(DevsimHttp, PtzRangeOfAChannel)
{
    DeviceConfig cfg;
    cfg.channels = 4;
    // The list counts from 0 while the requests name channels from 1: entry 1 is "CH2".
    cfg.http_ptz_channels = {1};
    Device dev(cfg);
    Curl curl;
    const std::string url = base(dev, false);
    Reply login = curl.run("--digest -u admin:123456 -X POST '" + url + "/API/Web/Login'");
    ASSERT_EQ(login.code, 200);
    std::string cookie = login.header("Set-Cookie");
    cookie = cookie.substr(0, cookie.find(';'));
    const std::string session = "-H 'Cookie: " + cookie + "' -H 'X-csrftoken: " + login.header("X-csrftoken") + "' ";
    // Returns the whole reply, since the first two calls look at the data and the last two at the
    // result.
    auto range = [&](const std::string& channel) {
        return curl.run(session + "-X POST --data '{\"version\":\"1.0\",\"data\":{\"channel\":\"" + channel + "\"}}' '" +
                        url + "/API/PreviewChannel/PTZ/Range'");
    };
    EXPECT_EQ(curl.run("-X POST '" + url + "/API/PreviewChannel/PTZ/Range'").code, 401) << "session only";

    const Json::Value dome = parse(range("CH2").body);
    EXPECT_EQ(dome["result"].asString(), "success");
    // The direction block marks a camera that can turn; the speed and preset limits are checked on
    // the same reply.
    EXPECT_TRUE(dome["data"]["ptz_direction_control"].isObject());
    EXPECT_EQ(dome["data"]["speed"]["max"].asInt(), 8);
    EXPECT_EQ(dome["data"]["preset_point"]["max"].asInt(), 255);

    const Json::Value lens = parse(range("CH1").body);
    EXPECT_EQ(lens["result"].asString(), "success");
    EXPECT_FALSE(lens["data"].isMember("ptz_direction_control")) << "a lens-only camera";
    EXPECT_TRUE(lens["data"]["zoom_minus_add"].isObject());

    // The device has four channels, so CH9 names none.
    EXPECT_EQ(parse(range("CH9").body)["result"].asString(), "failed");
    // A number that does not fit in 32 bits must be refused like any other unknown channel, and
    // not be cut down to one that exists.
    EXPECT_EQ(parse(range("CH99999999999999").body)["result"].asString(), "failed");
}

// The channel names belong to a logged-in session: over HTTP its cookie
// and CSRF token, over HTTPS (where a client sends neither) the session or
// the account by Digest. A refused set changes no name.
TEST(DevsimHttp, OnScreenNamesTakeTheSessionOrOverHttpsTheAccount)
{
    // One row per transport and way of identifying. Reading and writing the names have to give the
    // same status in each.
    struct Case {
        const char* name;
        bool tls;
        enum { Anonymous, Account, Session } as;
        int code;
        // Over HTTP the refusal names no Digest. curl waits for that challenge before it sends the
        // account, so the "http, the account" row stays at its first 401.
        bool challenged; // the refusal names Digest
    } cases[] = {
        {"http, anonymous", false, Case::Anonymous, 401, false},
        {"http, the account", false, Case::Account, 401, false},
        {"http, the session", false, Case::Session, 200, false},
        {"https, anonymous", true, Case::Anonymous, 401, true},
        {"https, the account", true, Case::Account, 200, false},
        {"https, the session", true, Case::Session, 200, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeviceConfig cfg;
        cfg.channels = 2;
        cfg.device_kind = 3;
        // The first name belongs to CH1 and the second to CH2; the test reads the one and changes
        // the other.
        cfg.http_osd_names = {"Gate", "Yard"};
        Device dev(cfg);
        Curl curl;
        const std::string url = base(dev, c.tls);
        // Curl arguments that identify the client. They stay empty for the anonymous rows.
        std::string as;
        if (c.as == Case::Account) {
            as = "--digest -u admin:123456 ";
        } else if (c.as == Case::Session) {
            // The login itself is by Digest over both transports; the request under test then
            // carries just the cookie and the token.
            Reply login = curl.run("--digest -u admin:123456 -X POST '" + url + "/API/Web/Login'");
            ASSERT_EQ(login.code, 200);
            std::string cookie = login.header("Set-Cookie");
            cookie = cookie.substr(0, cookie.find(';'));
            as = "-H 'Cookie: " + cookie + "' -H 'X-csrftoken: " + login.header("X-csrftoken") + "' ";
        }
        Reply get = curl.run(as + "-X POST '" + url + "/API/ChannelConfig/OSD/Get?2026-01-02%2003:04:05'");
        EXPECT_EQ(get.code, c.code);
        // Looked at for anonymous requests alone. With an account the header dump would also
        // contain the challenge that curl has already answered.
        if (c.as == Case::Anonymous) {
            EXPECT_EQ(get.header("WWW-Authenticate").rfind("Digest ", 0) == 0, c.challenged) << get.headers;
        }
        if (c.code == 200) {
            EXPECT_EQ(parse(get.body)["data"]["channel_info"]["CH2"]["name"]["text"], "Yard");
        }
        Reply set = curl.run(as + "-X POST -d '{\"data\":{\"channel_info\":{\"CH1\":{\"name\":{\"text\":\"Door\"}}}}}' '" +
                             url + "/API/ChannelConfig/OSD/Set?2026-01-02%2003:04:05'");
        EXPECT_EQ(set.code, c.code);
        // Asks the device and not the reply, so a write that was refused yet carried out would be
        // noticed: CH1 turns from "Gate" to "Door" with a 200 and stays "Gate" otherwise.
        EXPECT_EQ(dev.http_osd_names()["CH1"], c.code == 200 ? "Door" : "Gate");
    }
}

// The HTTP API's snapshot: the picture in base64, a refusal on request
// ("result" "failed", no picture), each request in the snapshot log.
TEST(DevsimHttp, SnapshotsRefusedOnRequestAndLogged)
{
    // Sends the same request twice, with the refusal switched on in between, and compares both
    // replies with the device's log.
    DeviceConfig cfg;
    cfg.channels = 2;
    Device dev(cfg);
    Curl curl;
    const std::string url = base(dev, false);
    Reply login = curl.run("--digest -u admin:123456 -X POST '" + url + "/API/Web/Login'");
    ASSERT_EQ(login.code, 200);
    std::string cookie = login.header("Set-Cookie");
    cookie = cookie.substr(0, cookie.find(';'));
    const std::string session = "-H 'Cookie: " + cookie + "' -H 'X-csrftoken: " + login.header("X-csrftoken") + "' ";
    // Kept in one string so that both requests are identical and only the device's state differs.
    const std::string ask = session + "-X POST -d '{\"version\":\"1.0\",\"data\":{\"channel\":\"CH2\"}}' '" + url +
                            "/API/screenshots/Get'";
    Reply shot = curl.run(ask);
    ASSERT_EQ(shot.code, 200);
    Json::Value v = parse(shot.body);
    EXPECT_EQ(v["result"], "success");
    // Base64 of a JPEG begins with its marker FF D8 FF.
    EXPECT_EQ(v["data"]["img_data"].asString().substr(0, 4), "/9j/");
    // The number given here comes back as the result in the second log entry.
    dev.features().refuse_snapshots(5);
    Reply refused = curl.run(ask);
    // A refusal is still HTTP 200; a client sees it by "result" and by the missing "data".
    ASSERT_EQ(refused.code, 200);
    v = parse(refused.body);
    EXPECT_EQ(v["result"], "failed");
    EXPECT_FALSE(v.isMember("data"));
    // The log counts channels from 0, so CH2 appears as ch=1. The refused request is logged as
    // well, with its code.
    EXPECT_EQ(dev.features().snapshot_log(),
              (std::vector<std::string>{"snapshot ch=1 http=1 result=0", "snapshot ch=1 http=1 result=5"}));
}

// A device acts on an authenticated request only. curl, as the client on a
// new HTTPS connection, sends first without the account, is challenged and
// sends again by Digest: the lens steps and the log is searched once. Over
// HTTP without a session nothing is done.
TEST(DevsimHttp, SessionPathsActOnlyOnceAuthenticated)
{
    // Expected outcome of one way to identify. The two requests below, a lens step and a log
    // search, have to agree with the same row.
    struct Case {
        const char* what;
        bool tls;
        const char* as; // curl's account arguments
        int code;
        // How many times the device acted, the same number for the lens command and for the log
        // search.
        size_t acted;
        // The lens starts at 50, and one step of 5 makes 55. A value of 60 would mean that the
        // unauthenticated first send was carried out too.
        int zoom;
    };
    const Case cases[] = {
        {"https, by Digest after the challenge", true, "--digest -u admin:123456 ", 200, 1, 55},
        {"https, a wrong password", true, "--digest -u admin:wrong ", 401, 0, 50},
        {"https, no account", true, "", 401, 0, 50},
        {"http, no session", false, "", 401, 0, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DeviceConfig cfg;
        cfg.channels = 2;
        Device dev(cfg);
        Curl curl;
        const std::string url = base(dev, c.tls);
        // State "Stop" is the one that moves the lens by the step; with "Start" the command would
        // be logged and the zoom would stay.
        Reply step = curl.run(std::string(c.as) +
                              "-X POST --data '{\"version\":\"1.0\",\"data\":{\"channel\":\"CH1\",\"cmd\":"
                              "\"Ptz_Cmd_ZoomAdd\",\"state\":\"Stop\",\"zoom_step\":5}}' '" +
                              url + "/API/PreviewChannel/PTZ/Control'");
        EXPECT_EQ(step.code, c.code);
        // In the Digest row curl has sent the body twice, but the device's command log must hold
        // it once.
        EXPECT_EQ(dev.features().http_ptz_commands().size(), c.acted);
        EXPECT_EQ(dev.features().lens("CH1").zoom, c.zoom);
        Reply log = curl.run(std::string(c.as) + "-X POST --data '{\"version\":\"1.0\",\"data\":{\"main_type\":\"All\",\"start_date\":\"01/01/2026\","
                             "\"start_time\":\"00:00:00\",\"end_date\":\"01/02/2026\",\"end_time\":\"00:00:00\"}}' '" +
                             url + "/API/Maintenance/Log/Search'");
        EXPECT_EQ(log.code, c.code);
        // The search changes nothing a client could see, so the device's own list of searches
        // shows how often it ran.
        EXPECT_EQ(dev.features().device_log_searches().size(), c.acted);
    }
}

// The lens moves on restore, positions and a step's stop, is busy for the
// device's movement time and tells so: progress without "isctl" and an
// empty read while it moves, the positions with "isctl" once it stands.
TEST(DevsimHttp, TheLensIsBusyUntilItsMoveEnds)
{
    // Drives the lens of CH2 through a series of commands in which each row starts where the one
    // before ended. After a command that moves it the test looks at the busy state first, then
    // waits for the lens to stand still and compares the positions.
    DeviceConfig cfg;
    cfg.channels = 2;
    Device dev(cfg);
    // Has to outlast the two or three curl runs between a command and the "still moving" checks. A
    // much shorter time would let the move end before they look.
    dev.features().set_lens_move_ms(400);
    Curl curl;
    const std::string url = base(dev, false);
    Reply login = curl.run("--digest -u admin:123456 -X POST '" + url + "/API/Web/Login'");
    ASSERT_EQ(login.code, 200);
    std::string cookie = login.header("Set-Cookie");
    cookie = cookie.substr(0, cookie.find(';'));
    const std::string session = "-H 'Cookie: " + cookie + "' -H 'X-csrftoken: " + login.header("X-csrftoken") + "' ";
    // Takes the data part as JSON text and returns the parsed reply. It stands between single
    // quotes in the shell command, so it must contain none.
    auto post = [&](const std::string& path, const std::string& data) {
        return parse(curl.run(session + "-X POST --data '{\"version\":\"1.0\",\"data\":" + data + "}' '" + url + path + "'").body);
    };
    auto control = [&](const std::string& fields) {
        return post("/API/PreviewChannel/PTZ/Control", "{\"channel\":\"CH2\"," + fields + "}");
    };
    auto progress = [&] { return post("/API/PreviewChannel/PTZ/Control/Progress", "[]"); };
    // Polls until "isctl" appears and returns that reply. It gives up after 100 rounds with 50 ms
    // of sleep each, about 5 seconds plus the requests, and then returns the last reply without
    // "isctl", on which the caller's check fails.
    auto waitIdle = [&] {
        Json::Value p;
        for (int i = 0; i < 100 && !(p = progress())["data"].isMember("isctl"); ++i)
            std::this_thread::sleep_for(50ms);
        return p;
    };

    // Standing still: the read and the poll answer the positions.
    Json::Value read = post("/API/PreviewChannel/PTZ/Get", "{\"channel\":\"CH2\"}");
    // The lens begins in the middle, at 50; the table's first row counts from there.
    EXPECT_EQ(read["data"]["zoom_slider"].asInt(), 50);
    EXPECT_TRUE(read["data"]["isctl"].asBool());

    struct Case {
        const char* fields;
        // Positions after the command, carried along from row to row: zoom goes 50, 70, 70, 75 and
        // focus 50 to 30 by a step of 20. A focus of 400 is held at 100, and the default command
        // returns both to 50.
        int zoom, focus;
    } cases[] = {
        {R"("cmd":"Ptz_Zoom_Position","state":"Stop","zoom_slider":70,"focus_slider":50)", 70, 50},
        {R"("cmd":"Ptz_Cmd_ZoomAdd","state":"Start","zoom_step":5)", 70, 50}, // a start only logs
        {R"("cmd":"Ptz_Cmd_ZoomAdd","state":"Stop","zoom_step":5)", 75, 50},
        {R"("cmd":"Ptz_Cmd_FocusMinus","state":"Stop","focus_step":20)", 75, 30},
        {R"("cmd":"Ptz_Focus_Position","state":"Stop","focus_slider":400)", 75, 100}, // clamped
        {R"("cmd":"Ptz_Btn_Default","state":"Start")", 50, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        // Matches just the row in which "Start" is followed by a zoom step. The default command
        // also has state "Start", but nothing follows it, so it counts as a move, which it is.
        const bool moves = std::string(c.fields).find("Start\",\"zoom_step") == std::string::npos;
        EXPECT_EQ(control(c.fields)["result"].asString(), "success");
        if (moves) {
            // Read directly from the device right after the command, before any further request
            // takes time.
            EXPECT_TRUE(dev.features().lens("CH2").busy);
            const Json::Value p = progress();
            EXPECT_FALSE(p["data"].isMember("isctl")) << "still moving";
            // A position read during the move succeeds with empty data, so a client must not take
            // the missing values for zero.
            EXPECT_TRUE(post("/API/PreviewChannel/PTZ/Get", "{\"channel\":\"CH2\"}")["data"].empty());
        }
        // Also keeps the rows apart: the next command is not sent until the lens stands still, so
        // the positions add up as the table says.
        const Json::Value idle = waitIdle();
        EXPECT_TRUE(idle["data"]["isctl"].asBool());
        EXPECT_EQ(idle["data"]["zoom_slider"].asInt(), c.zoom);
        EXPECT_EQ(idle["data"]["focus_slider"].asInt(), c.focus);
    }
    EXPECT_EQ(dev.features().lens("CH1").zoom, 50) << "the other channel's lens stood still";
    // The default command is accepted without a "state" too.
    EXPECT_EQ(control(R"("cmd":"Ptz_Btn_Default")")["result"].asString(), "success");
    // The device has two channels, so CH7 is refused.
    EXPECT_EQ(post("/API/PreviewChannel/PTZ/Control", R"({"channel":"CH7","cmd":"Ptz_Btn_Default"})")["result"].asString(),
              "failed");
    // Every command is in the device's PTZ log.
    const auto log = dev.features().http_ptz_commands();
    // Six rows and the default command without a state make seven. Entries 1 and 2 are the table's
    // second and third rows, the same command once with "Start" and once with "Stop".
    ASSERT_GE(log.size(), 7u);
    EXPECT_EQ(log[1].cmd, "Ptz_Cmd_ZoomAdd");
    EXPECT_EQ(log[1].state, "Start");
    EXPECT_EQ(log[2].state, "Stop");
}

// The flood light, siren and red-blue light changed on the device itself
// show in the HTTP API's state.
TEST(DevsimHttp, ALightChangedOnTheDeviceShowsInTheHttpState)
{
    // No request is sent here. The light is set through the device object, and the settings behind
    // the HTTP state are read back from it.
    DeviceConfig cfg;
    cfg.channels = 1;
    Device dev(cfg);
    Device::LightState s;
    // Channel 0 here is "CH1" in the map below.
    s.channel = 0;
    s.flood_light_mode = 1;
    s.flood_light_value = 80;
    s.siren = true;
    s.red_blue = true;
    dev.set_light(s);
    // The map holds JSON text per channel, which has to be parsed; at() throws if the channel is
    // missing instead of adding an empty entry.
    const Json::Value f = parse(dev.http_channel_settings().at("CH1"))["floodlight"];
    EXPECT_TRUE(f["floodlight_switch"].asBool());
    EXPECT_EQ(f["floodlight_value"].asInt(), 80);
    EXPECT_TRUE(f["audioAlarm_switch"].asBool());
    EXPECT_TRUE(f["redBlueLight_switch"].asBool());
}

// A face device's face API over the HTTP API: the groups, "MsgId" echoed from
// "data" or the top level, the request log (also as JSON lines), and the
// faults of a path: no answer, not JSON, "Result" 1. Its device information
// names the face functions.
TEST(DevsimHttp, FaceApiAnswersLogsAndFails)
{
    // Covers four things on one device: what the device information says about faces, where the
    // echoed "MsgId" comes from, the request log in memory and on disk, and three ways for a path
    // to fail. The log checks rely on the order of the requests above them.
    DeviceConfig cfg;
    cfg.face_api = true;
    cfg.ai_recorder = true;
    cfg.name = "facesim";
    Device dev(cfg);
    char tmpl[] = "/tmp/devsim_face_XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    const std::string log = dir + "/face.jsonl";
    // Set before the first face request, because the test later expects that request on the file's
    // first line.
    dev.face_api().set_log_file(log);
    dev.face_api().set_no_answer_ms(300);
    Curl curl;
    const std::string url = base(dev, false);
    Reply login = curl.run("--digest -u admin:123456 -X POST '" + url + "/API/Web/Login'");
    ASSERT_EQ(login.code, 200);
    std::string cookie = login.header("Set-Cookie");
    cookie = cookie.substr(0, cookie.find(';'));
    const std::string session = "-H 'Cookie: " + cookie + "' -H 'X-csrftoken: " + login.header("X-csrftoken") + "' ";
    // Appends a time as the query, as a client would. The log is expected to show the path without
    // it.
    auto post = [&](const std::string& path, const std::string& body) {
        return curl.run(session + "-X POST --data '" + body + "' '" + url + path + "?2026-01-02%2003:04:05'");
    };
    EXPECT_EQ(curl.run("-X POST '" + url + "/API/AI/FDGroup/Get'").code, 401) << "session only";
    // Asked through the session like the face requests, but not a face request itself: the face
    // log below begins with the group request that follows.
    const Json::Value info = parse(post("/API/Login/DeviceInfo/Get", "{\"version\":\"1.0\",\"data\":{}}").body);
    EXPECT_TRUE(info["data"]["support_face_config"].asBool());
    EXPECT_TRUE(info["data"]["support_face_attendance"].asBool());
    // The face function switched off on the device: later information names
    // no face operations, and names them again once it is back.
    dev.set_face_operations(false);
    // The member is absent when the function is off, not false, so its presence is what gets
    // tested.
    EXPECT_FALSE(parse(post("/API/Login/DeviceInfo/Get", "{\"version\":\"1.0\",\"data\":{}}").body)["data"].isMember("support_face_config"));
    dev.set_face_operations(true);
    EXPECT_TRUE(parse(post("/API/Login/DeviceInfo/Get", "{\"version\":\"1.0\",\"data\":{}}").body)["data"]["support_face_config"].asBool());

    // Here "MsgId" stands inside "data"; the request after this one has it at the top level. Both
    // must come back inside the reply's "data".
    const Json::Value groups =
        parse(post("/API/AI/FDGroup/Get", R"({"msgType":"AI_getGroupConfig","data":{"MsgId":"FDGroup_getGroupConfig_VMS","TypeFlags":1}})").body);
    EXPECT_EQ(groups["data"]["MsgId"].asString(), "FDGroup_getGroupConfig_VMS");
    EXPECT_EQ(groups["data"]["Result"].asInt(), 0);
    ASSERT_EQ(groups["data"]["Group"].size(), 5u);
    EXPECT_EQ(groups["data"]["Group"][0]["Name"].asString(), "Stranger");
    // The ids of the device's five groups count from 1, so entry 3 has id 4.
    EXPECT_EQ(groups["data"]["Group"][3]["Id"].asInt(), 4);
    const Json::Value top =
        parse(post("/API/AI/Faces/Add", R"({"msgType":"AI_addFaces","MsgId":"FaceItemInfo_addFaces_VMS","data":{"Name":"x"}})").body);
    EXPECT_EQ(top["data"]["MsgId"].asString(), "FaceItemInfo_addFaces_VMS") << "from the top level";

    // A fault can be registered under a path or under a message type. The third row uses the type
    // and is then triggered through its path.
    struct Fault {
        const char* path;
        zt_devsim::FaceFault fault;
        // Chooses which of the checks below apply to the reply.
        const char* want; // "empty", "text", "result"
    } faults[] = {{"/API/AI/SnapedFaces/Search", zt_devsim::FaceFault::NoAnswer, "empty"},
                  {"/API/AI/AddedFaces/GetById", zt_devsim::FaceFault::NotJson, "text"},
                  {"AI_deleteFaces", zt_devsim::FaceFault::ResultError, "result"}};
    // These two arrays and the fault table run in parallel: entry i of each describes the same
    // request.
    const char* paths[] = {"/API/AI/SnapedFaces/Search", "/API/AI/AddedFaces/GetById", "/API/AI/Faces/Remove"};
    const char* types[] = {"AI_searchSnapedFaces", "AI_getAddedFacesById", "AI_deleteFaces"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(faults[i].path);
        dev.face_api().set_fault(faults[i].path, faults[i].fault);
        const Reply r = post(paths[i], std::string(R"({"msgType":")") + types[i] + R"(","data":{"MsgId":"T_VMS"}})");
        const std::string want = faults[i].want;
        if (want == "empty") {
            EXPECT_TRUE(r.body.empty());
        }
        // Parsed here and not with parse(), since the question is whether the body is JSON at all.
        Json::Value v;
        Json::CharReaderBuilder b;
        std::unique_ptr<Json::CharReader> reader(b.newCharReader());
        std::string errors;
        const bool json = reader->parse(r.body.data(), r.body.data() + r.body.size(), &v, &errors);
        if (want == "text") {
            EXPECT_FALSE(json) << r.body;
        }
        if (want == "result") {
            ASSERT_TRUE(json);
            EXPECT_EQ(v["data"]["Result"].asInt(), 1);
            // Even a reply that reports an error carries the request's "MsgId", so a client can
            // tell what it answers.
            EXPECT_EQ(v["data"]["MsgId"].asString(), "T_VMS");
        }
    }
    const auto requests = dev.face_api().requests();
    // The groups, the added face and the three faulty requests make five. A request is logged even
    // when its answer is withheld or spoiled.
    ASSERT_GE(requests.size(), 5u);
    EXPECT_EQ(requests[0].transport, "http");
    EXPECT_EQ(requests[0].path, "/API/AI/FDGroup/Get") << "without the time";
    EXPECT_EQ(requests[0].device, "facesim");
    // The file is read while the device is still running, so its lines must be on disk as soon as
    // a request is answered.
    std::ifstream lines(log);
    std::string first;
    std::getline(lines, first);
    const Json::Value line = parse(first);
    EXPECT_EQ(line["path"].asString(), "/API/AI/FDGroup/Get");
    // "body" is a string that itself holds JSON, hence the second parse. Its "TypeFlags" shows
    // that this is the request made in the session; the refused one before it had no body and left
    // no entry.
    EXPECT_EQ(parse(line["body"].asString())["data"]["TypeFlags"].asInt(), 1);
    std::system(("rm -rf '" + dir + "'").c_str());
}

// Snapped faces and objects as a face device keeps them: the search by
// wall-clock period, channels, attribute arrays and object types; short
// records by index; full records by id with real JPEGs of a colour each;
// the stop request drops the search and is logged.
TEST(DevsimHttp, SnappedFacesAndObjectsSearchPageAndStop)
{
    // Follows the way a client reads snapshots: a search gives a count and leaves its result on
    // the device, reading by index pages through that result, and reading by id brings the
    // pictures. The order matters, because the index calls answer from the search before them.
    DeviceConfig cfg;
    cfg.face_api = true;
    cfg.name = "snapsim";
    cfg.channels = 4;
    Device dev(cfg);
    // 2026-01-02 10:00:00 wall clock, 40 records a minute apart over 4 channels.
    const int64_t ten = 1767348000;
    // Forty records in a period of 40 minutes are one per minute, and four channels get ten each.
    zt_devsim::set_snapped_faces(dev, zt_devsim::make_snapped_faces(4, 40, {{ten, ten + 40 * 60}}));
    zt_devsim::set_snapped_objects(dev, zt_devsim::make_snapped_objects(4, 12, {{ten, ten + 12 * 60}}));
    Curl curl;
    const std::string url = base(dev, false);
    Reply login = curl.run("--digest -u admin:123456 -X POST '" + url + "/API/Web/Login'");
    ASSERT_EQ(login.code, 200);
    std::string cookie = login.header("Set-Cookie");
    cookie = cookie.substr(0, cookie.find(';'));
    const std::string session = "-H 'Cookie: " + cookie + "' -H 'X-csrftoken: " + login.header("X-csrftoken") + "' ";
    // Builds the body around a "MsgId" that comes first in "data", so the data argument is either
    // empty or begins with a comma. The echo of the "MsgId" is checked on each call.
    auto post = [&](const std::string& path, const std::string& type, const std::string& data) {
        const std::string body = "{\"msgType\":\"" + type + "\",\"data\":{\"MsgId\":\"T_VMS\"" + data + "}}";
        const Json::Value v = parse(curl.run(session + "-X POST --data '" + body + "' '" + url + path + "'").body);
        EXPECT_EQ(v["data"]["MsgId"].asString(), "T_VMS") << path;
        return v["data"];
    };
    // The whole day, with the leading comma that post() needs.
    const std::string day = R"(,"StartTime":"2026-01-02 00:00:00","EndTime":"2026-01-02 23:59:59")";
    struct Case {
        const char* what;
        std::string data;
        // Records expected. Two of four channels hold 20 of the 40. The period from 10:00 to 10:09
        // holds 10 because both ends count; without the end it would be 9. The empty arrays in the
        // first row mean no restriction, not no match.
        unsigned count;
    } cases[] = {
        {"all", day + R"(,"Chn":[],"Gender":[],"fAttrAge":[])", 40},
        {"two channels", day + R"(,"Chn":[1,3])", 20},
        {"period inclusive", R"(,"StartTime":"2026-01-02 10:00:00","EndTime":"2026-01-02 10:09:00","Chn":[])", 10},
        {"women", day + R"(,"Gender":[1])", 20},
        {"age band 0 and 6", day + R"(,"fAttrAge":[0,6])", 11},
        {"smile, no glasses", day + R"(,"Expression":[1],"GlassesType":[0])", 7},
        {"other day", R"(,"StartTime":"2026-01-03 00:00:00","EndTime":"2026-01-03 23:59:59")", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Json::Value r = post("/API/AI/SnapedFaces/Search", "AI_searchSnapedFaces", c.data);
        EXPECT_EQ(r["Result"].asInt(), 0);
        EXPECT_EQ(r["Count"].asUInt(), c.count);
    }
    // A period that cannot be read gives "Result" 1 instead of a search over everything.
    EXPECT_EQ(post("/API/AI/SnapedFaces/Search", "AI_searchSnapedFaces", R"(,"StartTime":"yesterday","EndTime":"x")")["Result"].asInt(), 1)
        << "a malformed period is refused";

    // This search leaves the result that the index calls below read: channel 2 alone, ten records.
    ASSERT_EQ(post("/API/AI/SnapedFaces/Search", "AI_searchSnapedFaces", day + R"(,"Chn":[2])")["Count"].asInt(), 10);
    const Json::Value index =
        post("/API/AI/SnapedFaces/GetByIndex", "AI_getSnapedFaces", R"(,"StartIndex":0,"Count":10,"SimpleInfo":1)");
    ASSERT_EQ(index["SnapedFaceInfo"].size(), 10u);
    // Gathers the ids from the short records for the request by id.
    Json::Value ids(Json::arrayValue);
    int64_t last = 0;
    // Checks channel, absence of pictures and time order for each short record; equal times would
    // pass.
    for (const Json::Value& o : index["SnapedFaceInfo"]) {
        EXPECT_EQ(o["Chn"].asInt(), 2);
        EXPECT_FALSE(o.isMember("FaceImage")) << "short records carry no pictures";
        EXPECT_GE(o["StartTime"].asInt64(), last) << "time order";
        last = o["StartTime"].asInt64();
        ids.append(o["UUId"]);
    }
    // The channel's first record is the one of minute 2, so the channels take turns and each comes
    // back after four minutes.
    EXPECT_EQ(index["SnapedFaceInfo"][0]["StartTime"].asInt64(), ten + 2 * 60);
    // Thirty asked from index 8 of a result of ten gives the two that are left; a page beyond the
    // end is cut, not refused.
    EXPECT_EQ(post("/API/AI/SnapedFaces/GetByIndex", "AI_getSnapedFaces", R"(,"StartIndex":8,"Count":30,"SimpleInfo":1)")["SnapedFaceInfo"].size(), 2u);
    // An id the device does not have, to show that it is skipped without spoiling the other ten.
    ids.append("nobody");
    // "WithBackgroud" is spelled as the request key is used throughout these tests. The reply's
    // member is "Background".
    const Json::Value full = post("/API/AI/SnapedFaces/GetById", "AI_getSnapedFacesById",
                                  ",\"UUIds\":" + zt_devsim_test_json(ids) + R"(,"WithFaceImage":1,"WithBackgroud":1,"WithFeature":1)");
    ASSERT_EQ(full["SnapedFaceInfo"].size(), 10u) << "the unknown id left out";
    // A set keeps equal pictures once, so its size tells how many different ones came.
    std::set<std::string> pictures;
    for (const Json::Value& o : full["SnapedFaceInfo"]) {
        const std::string jpeg = base64_decode(o["FaceImage"].asString());
        // Stops the test before the bytes are indexed, should a picture be missing.
        ASSERT_GE(jpeg.size(), 4u);
        EXPECT_EQ(uint8_t(jpeg[0]), 0xFF);
        EXPECT_EQ(uint8_t(jpeg[1]), 0xD8);
        // A JPEG ends with FF D9, so this last byte shows that the picture was not cut off.
        EXPECT_EQ(uint8_t(jpeg[jpeg.size() - 1]), 0xD9);
        EXPECT_FALSE(o["Background"].asString().empty());
        EXPECT_FALSE(o["Feature"].asString().empty());
        EXPECT_TRUE(o.isMember("Gender") && o.isMember("fAttrAge") && o.isMember("Expression"));
        pictures.insert(o["FaceImage"].asString());
    }
    EXPECT_EQ(pictures.size(), 10u) << "a colour per record";

    // Objects have a search of their own with a filter by type; types 1 and 4 make up four of the
    // twelve.
    const Json::Value objects = post("/API/AI/SnapedObjects/Search", "AI_searchSnapedObjects", day + R"(,"Chn":[],"Type":[1,4],"Engine":0)");
    EXPECT_EQ(objects["Count"].asInt(), 4);
    const Json::Value oindex = post("/API/AI/SnapedObjects/GetByIndex", "AI_getSnapedObjects",
                                    R"(,"StartIndex":0,"Count":4,"SimpleInfo":1,"WithFaceImage":1)");
    ASSERT_EQ(oindex["SnapedObjInfo"].size(), 4u);
    for (const Json::Value& o : oindex["SnapedObjInfo"])
        EXPECT_TRUE(o["Type"].asInt() == 1 || o["Type"].asInt() == 4);
    Json::Value oids(Json::arrayValue);
    // The second record in the result, which the reply further down expects to be of type 4.
    oids.append(oindex["SnapedObjInfo"][1]["UUId"]);
    const Json::Value ofull = post("/API/AI/SnapedObjects/GetById", "AI_getSnapedObjectsById",
                                   ",\"UUIds\":" + zt_devsim_test_json(oids) + R"(,"WithObjectImage":1,"WithBackgroud":1)");
    ASSERT_EQ(ofull["SnapedObjInfo"].size(), 1u);
    EXPECT_EQ(ofull["SnapedObjInfo"][0]["Type"].asInt(), 4);
    EXPECT_FALSE(ofull["SnapedObjInfo"][0]["ObjectImage"].asString().empty());

    post("/API/AI/SnapedFaces/StopSearch", "AI_stopSearchSnapedFaces", R"(,"Engine":[0])");
    // After the stop the same index request that gave ten records gives none.
    EXPECT_EQ(post("/API/AI/SnapedFaces/GetByIndex", "AI_getSnapedFaces", R"(,"StartIndex":0,"Count":10,"SimpleInfo":1)")["SnapedFaceInfo"].size(), 0u)
        << "the stop drops the face search";
    // The object search is held separately and still answers in full.
    EXPECT_EQ(post("/API/AI/SnapedObjects/GetByIndex", "AI_getSnapedObjects", R"(,"StartIndex":0,"Count":4,"SimpleInfo":1)")["SnapedObjInfo"].size(), 4u)
        << "and only it";
    post("/API/AI/SnapedObjects/StopSearch", "AI_stopSearchSnapedObjects", R"(,"Engine":[0])");
    // Counts by path over the device's log, which covers the stop of the faces and that of the
    // objects.
    int stops = 0;
    for (const auto& r : dev.face_api().requests())
        stops += r.path.find("/StopSearch") != std::string::npos;
    EXPECT_EQ(stops, 2) << "the stop requests in the log";
}

// The face library as the face pages read and change it: groups, faces and
// extra pictures, with per-item results, over bodies with a msgType and the
// "version" bodies that only their path names.
TEST(DevsimHttp, FaceLibraryGroupsFacesAndExtraPictures)
{
    // One long course on a single library: later steps use ids and counts that earlier ones
    // produced, so a new step in the middle shifts the numbers after it. It runs from reading
    // through groups, faces and extra pictures to the removals.
    DeviceConfig cfg;
    cfg.face_api = true;
    cfg.name = "facelib";
    Device dev(cfg);
    char tmpl[] = "/tmp/devsim_facelib_XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    // Puts four faces into each of three groups and makes their pictures in this folder.
    zt_devsim::seed_face_library(dev.face_api(), 4, dir);
    Curl curl;
    const std::string url = base(dev, false);
    Reply login = curl.run("--digest -u admin:123456 -X POST '" + url + "/API/Web/Login'");
    ASSERT_EQ(login.code, 200);
    std::string cookie = login.header("Set-Cookie");
    cookie = cookie.substr(0, cookie.find(';'));
    const std::string session = "-H 'Cookie: " + cookie + "' -H 'X-csrftoken: " + login.header("X-csrftoken") + "' ";
    // Bodies go through a file because they carry Base64 pictures, one request even several, and
    // the system bounds the length of a single command argument.
    const std::string body_file = dir + "/body.json";
    // The data of the reply to {"msgType": type, "data": data} (type empty: a "version" body).
    auto ask = [&](const std::string& path, const std::string& type, Json::Value data) {
        Json::Value req(Json::objectValue);
        // The two body styles: with a type the request names itself and carries a "MsgId"; without
        // one it has just a "version", and the device must recognise it by its path.
        if (!type.empty()) {
            req["msgType"] = type;
            data["MsgId"] = "T_" + type + "_VMS";
        } else
            req["version"] = "1.0";
        req["data"] = data;
        // Each call overwrites the file, and the stream is closed at the end of the statement,
        // before curl reads it.
        std::ofstream(body_file) << Json::FastWriter().write(req);
        const Reply r = curl.run(session + "-X POST --data-binary @'" + body_file + "' '" + url + path + "?t'");
        EXPECT_EQ(r.code, 200) << path;
        return parse(r.body)["data"];
    };
    // Lets the steps below write request data and expected results as JSON text.
    auto obj = [](const std::string& json) { return parse(json); };
    // Stands in for a picture sent by a client. An empty string would mean that it could not be
    // made, and the add requests below would then fail for the wrong reason.
    const std::string jpeg = zt_devsim::colour_jpeg_base64(0x406080, 64, 64, dir);
    ASSERT_FALSE(jpeg.empty());
    // A different picture from the one above, so that a replaced picture can be told from the
    // original.
    const std::string png = "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==";

    // Seeded: four faces in each of groups 2, 3 and 5, with pictures.
    Json::Value ids = ask("/API/AI/AddedFaces/GetId", "AI_getAddedFacesId", obj(R"({"GrpId":[2,5]})"));
    // Two groups of four faces.
    ASSERT_EQ(ids["FaceIds"].size(), 8u);
    EXPECT_EQ(ids["Count"].asInt(), 8);
    // Asks for the last id, an unknown one and the first, in that order. A device that sorted its
    // reply or stopped at the unknown id would be noticed. The line break that toStyledString adds
    // is plain white space inside JSON.
    Json::Value recs = ask("/API/AI/AddedFaces/GetById", "AI_getAddedFacesById",
                           obj("{\"FacesId\":[" + ids["FaceIds"][7].toStyledString() + ",999999," +
                               ids["FaceIds"][0].toStyledString() + "],\"SimpleInfo\":0,\"WithImage\":1,\"WithFeature\":1}"));
    ASSERT_EQ(recs["Count"].asInt(), 2) << "unknown ids left out, the order asked kept";
    EXPECT_EQ(recs["FaceInfo"][0]["Id"], ids["FaceIds"][7]);
    EXPECT_EQ(recs["FaceInfo"][1]["Id"], ids["FaceIds"][0]);
    EXPECT_EQ(recs["FaceInfo"][1]["GrpId"].asInt(), 2);
    EXPECT_FALSE(recs["FaceInfo"][1]["Name"].asString().empty());
    EXPECT_EQ(recs["FaceInfo"][1]["Image1"].asString().rfind("/9j/", 0), 0u) << "a JPEG";
    EXPECT_TRUE(recs["FaceInfo"][1].isMember("Feature"));
    EXPECT_TRUE(recs["FaceInfo"][1].isMember("Phone"));

    // Search by group, then pages of it by index; a "version" body by its path.
    EXPECT_EQ(ask("/API/AI/AddedFaces/Search", "", obj(R"({"FaceInfo":[{"GrpId":3}]})"))["Count"].asInt(), 4);
    // Reads from the search just made for group 3: index 1 of four faces leaves three, although 30
    // are asked for.
    Json::Value page = ask("/API/AI/AddedFaces/GetByIndex", "",
                           obj(R"({"StartIndex":1,"Count":30,"SimpleInfo":1,"WithImage":0,"WithFeature":0})"));
    ASSERT_EQ(page["Count"].asInt(), 3);
    EXPECT_EQ(page["FaceInfo"][0]["GrpId"].asInt(), 3);
    EXPECT_FALSE(page["FaceInfo"][0].isMember("Image1"));
    EXPECT_FALSE(page["FaceInfo"][0].isMember("Phone")) << "simple records";

    // Groups: add (a new id), an empty name refused per item, modify, the
    // device's own groups stay, a removed group takes its faces.
    Json::Value added = ask("/API/AI/FDGroup/Add", "AI_addGroup",
                            obj(R"({"Group":[{"Name":"Guests","DetectType":0,"Id":-1},{"Name":"","DetectType":0,"Id":-1}]})"));
    // "Result" has an entry for each group sent, while "Group" lists just those that were added.
    // The two lists therefore cannot be matched by index after a refusal.
    ASSERT_EQ(added["Result"].size(), 2u);
    EXPECT_EQ(added["Result"][0].asInt(), 0);
    EXPECT_EQ(added["Result"][1].asInt(), zt_devsim::FaceItemBadParameter);
    ASSERT_EQ(added["Group"].size(), 1u);
    const int64_t guests = added["Group"][0]["Id"].asInt64();
    // The device has groups 1 to 5, so the first new one gets 6. The later steps use this number
    // literally.
    EXPECT_EQ(guests, 6);
    EXPECT_EQ(added["Group"][0]["Name"].asString(), "Guests");
    Json::Value mod = ask("/API/AI/FDGroup/Modify", "", obj(R"({"Group":[{"Id":6,"Name":"Visitors B","Policy":1},{"Id":77,"Name":"x"}]})"));
    // Group 6 is changed, and the unknown group 77 gets code 2. A failing item does not stop the
    // others.
    EXPECT_EQ(mod["Result"], obj("[0,2]"));
    Json::Value groups = ask("/API/AI/FDGroup/Get", "", obj(R"({"TypeFlags":1})"));
    ASSERT_EQ(groups["Group"].size(), 6u);
    EXPECT_EQ(groups["Group"][5]["Name"].asString(), "Visitors B");
    EXPECT_EQ(groups["Group"][5]["Policy"].asInt(), 1);
    // The added group can be deleted; the device's own groups refuse it further down.
    EXPECT_EQ(groups["Group"][5]["CanDel"].asInt(), 1);

    // Faces: add (one good, an unknown group, no name, not a picture), modify, move, remove.
    Json::Value faces = ask("/API/AI/Faces/Add", "AI_addFaces",
                            obj("{\"FaceInfo\":[{\"Name\":\"New One\",\"Age\":41,\"Sex\":1,\"GrpId\":6,\"Image1\":\"" + jpeg +
                                "\"},{\"Name\":\"N\",\"GrpId\":99,\"Image1\":\"" + jpeg + "\"},{\"Name\":\"\",\"GrpId\":6,\"Image1\":\"" +
                                jpeg + "\"},{\"Name\":\"P\",\"GrpId\":6,\"Image1\":\"aGVsbG8gd29ybGQgaGVsbG8=\"}]}"));
    // One code per face in the order sent: stored, unknown group, empty name, not a picture.
    EXPECT_EQ(faces["Result"], obj("[0,2,5,3]"));
    const int64_t fresh = faces["FaceInfo"][0]["Id"].asInt64();
    EXPECT_GT(fresh, 0);
    // Unlike the reply for groups, a refused face keeps its place in the list, with the id -1.
    EXPECT_EQ(faces["FaceInfo"][1]["Id"].asInt(), -1);
    EXPECT_EQ(ask("/API/AI/Faces/Modify", "AI_modifyFaces",
                  obj("{\"FaceInfo\":[{\"Id\":" + std::to_string(fresh) + ",\"Name\":\"Renamed\",\"Image1\":\"" + png + "\"}]}"))["Result"],
              obj("[0]"));
    // Reads the face back after the change: name and picture are new, the age that was not sent is
    // still 41.
    Json::Value one = ask("/API/AI/AddedFaces/GetById", "AI_getAddedFacesById",
                          obj("{\"FacesId\":[" + std::to_string(fresh) + "],\"SimpleInfo\":0,\"WithImage\":1}"));
    EXPECT_EQ(one["FaceInfo"][0]["Name"].asString(), "Renamed");
    EXPECT_EQ(one["FaceInfo"][0]["Age"].asInt(), 41) << "keys not sent stay";
    EXPECT_EQ(one["FaceInfo"][0]["Image1"].asString(), png);
    // Moves the face from group 6 to group 5. The target group stands once beside the list and
    // applies to the faces in it.
    EXPECT_EQ(ask("/API/AI/FDGroup/Change", "", obj("{\"FaceInfo\":[{\"Id\":" + std::to_string(fresh) + "}],\"Count\":1,\"Group\":5}"))["Result"],
              obj("[0]"));
    // The four seeded faces and the moved one.
    EXPECT_EQ(ask("/API/AI/AddedFaces/GetId", "AI_getAddedFacesId", obj(R"({"GrpId":[5]})"))["FaceIds"].size(), 5u);

    // Extra pictures: the seeded one, add with per-item results, the limit, remove.
    const int64_t first = ids["FaceIds"][0].asInt64();
    // The seeding gave this face one extra picture, which counts towards the limit below.
    Json::Value extra = ask("/API/AI/ExtraFaces/Get", "AI_getExtraFaces",
                            obj("{\"FaceId\":" + std::to_string(first) + ",\"WithImage\":1,\"WithFeature\":0}"));
    ASSERT_EQ(extra["Count"].asInt(), 1);
    EXPECT_EQ(extra["ExtFaceInfo"][0]["FaceId"].asInt64(), first);
    EXPECT_EQ(extra["ExtFaceInfo"][0]["Image"].asString().rfind("/9j/", 0), 0u);
    std::string items;
    // As many good pictures as a face may have. One place is already taken, so the last of them
    // goes over the limit.
    for (int i = 0; i < zt_devsim::kMaxExtraFaces; ++i)
        items += std::string(i ? "," : "") + "{\"Id\":-1,\"FaceId\":" + std::to_string(first) + ",\"Image\":\"" + jpeg + "\"}";
    // Two more items that fail for other reasons: a face that does not exist and an empty picture.
    items += ",{\"Id\":-1,\"FaceId\":424242,\"Image\":\"" + jpeg + "\"},{\"Id\":-1,\"FaceId\":" + std::to_string(first) + ",\"Image\":\"\"}";
    Json::Value add = ask("/API/AI/ExtraFaces/Add", "AI_addExtraFaces",
                          obj("{\"Count\":" + std::to_string(zt_devsim::kMaxExtraFaces + 2) + ",\"ExtFaceInfo\":[" + items + "]}"));
    ASSERT_EQ(add["Result"].size(), size_t(zt_devsim::kMaxExtraFaces + 2));
    EXPECT_EQ(add["Result"][0].asInt(), 0);
    // With a limit of N the first N-1 additions fit beside the seeded picture, and the one at
    // index N-1 is refused.
    EXPECT_EQ(add["Result"][zt_devsim::kMaxExtraFaces - 1].asInt(), zt_devsim::FaceItemLimit) << "one was there";
    EXPECT_EQ(add["Result"][zt_devsim::kMaxExtraFaces].asInt(), zt_devsim::FaceItemNotFound);
    EXPECT_EQ(add["Result"][zt_devsim::kMaxExtraFaces + 1].asInt(), zt_devsim::FaceItemBadPicture);
    // Filled exactly to the limit; the refused items have left nothing behind.
    EXPECT_EQ(zt_devsim::extra_faces(dev.face_api(), first).size(), size_t(zt_devsim::kMaxExtraFaces));
    const int64_t gone = add["ExtFaceInfo"][0]["Id"].asInt64();
    // The second item names a picture that does not exist and gets code 2 while the first is
    // removed.
    Json::Value del = ask("/API/AI/ExtraFaces/Remove", "AI_deleteExtraFaces",
                          obj("{\"ExtFaceInfo\":[{\"Id\":" + std::to_string(gone) + ",\"FaceId\":" + std::to_string(first) + "},{\"Id\":31337}]}"));
    EXPECT_EQ(del["Result"], obj("[0,2]"));
    EXPECT_EQ(zt_devsim::extra_faces(dev.face_api(), first).size(), size_t(zt_devsim::kMaxExtraFaces - 1));

    // Failures on request: every item refused with the code asked, nothing stored.
    zt_devsim::set_face_item_failure(dev.face_api(), "/API/AI/ExtraFaces/Add", 7);
    // A valid addition to a face that has no extra picture, so the code 7 can come from nothing
    // but the failure just set.
    Json::Value refused = ask("/API/AI/ExtraFaces/Add", "AI_addExtraFaces",
                              obj("{\"Count\":1,\"ExtFaceInfo\":[{\"Id\":-1,\"FaceId\":" + std::to_string(ids["FaceIds"][1].asInt64()) +
                                  ",\"Image\":\"" + jpeg + "\"}]}"));
    EXPECT_EQ(refused["Result"], obj("[7]"));
    EXPECT_TRUE(zt_devsim::extra_faces(dev.face_api(), ids["FaceIds"][1].asInt64()).empty());
    // Code 0 ends the failure. It is set by path above and cleared by message type here; both name
    // the same request.
    zt_devsim::set_face_item_failure(dev.face_api(), "AI_addExtraFaces", 0);

    // Removing faces takes their extra pictures; removing a group its faces; groups 1-5 stay.
    EXPECT_EQ(ask("/API/AI/Faces/Remove", "AI_deleteFaces", obj("{\"Count\":1,\"FaceInfo\":[{\"Id\":" + std::to_string(first) + "}]}"))["Result"],
              obj("[0]"));
    EXPECT_TRUE(zt_devsim::extra_faces(dev.face_api(), first).empty());
    // The settings form (no msgType) answers one code for the whole removal: the first refusal.
    EXPECT_EQ(ask("/API/AI/FDGroup/Remove", "", obj(R"({"Group":[{"Id":6},{"Id":2}]})"))["Result"], Json::Value(5));
    // Group 6 is gone although the same request was refused for group 2: the one code covers the
    // whole request, but the removals are still decided one by one.
    EXPECT_EQ(ask("/API/AI/FDGroup/Get", "AI_getGroupConfig", obj("{}"))["Group"].size(), 5u);
    // The moved face was created in group 6. Had the move left it there in any form, it would have
    // gone with the group and the count would be 4.
    size_t in_group_5 = 0;
    for (const auto& f : zt_devsim::library_faces(dev.face_api()))
        in_group_5 += f.group == 5 ? 1 : 0;
    EXPECT_EQ(in_group_5, 5u) << "the moved face stays in group 5";
    std::system(("rm -rf '" + dir + "'").c_str());
}

namespace {

// Opens a plain TCP connection to the device and returns its descriptor, which the caller closes,
// or -1 when the connection fails.
int connectTo(const Device& d)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(d.port()));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A read gives up after 10 seconds, so a reply that does not come fails the test instead of
    // hanging it.
    timeval tv{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Repeats send until all bytes are handed over, since the system may take a part of a large body
// at a time. True for empty text, false on the first error.
bool sendAll(int fd, const std::string& bytes)
{
    for (size_t off = 0; off < bytes.size();) {
        // Without MSG_NOSIGNAL, writing to a connection the device has closed would raise SIGPIPE
        // and end the test program.
        const ssize_t n = ::send(fd, bytes.data() + off, bytes.size() - off, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        off += size_t(n);
    }
    return true;
}

// One reply off the connection (its length announced); "" when it ended first.
std::string readReply(int fd, std::string& buf)
{
    // Looks in the buffer before it reads, because one read can bring two replies. Bytes after the
    // first stay in buf for the next call, so the same buffer belongs to one connection and has to
    // be cleared before it serves another.
    for (;;) {
        const size_t end = buf.find("\r\n\r\n");
        if (end != std::string::npos) {
            const size_t at = buf.find("Content-Length: ");
            // 16 is the length of "Content-Length: ". A match after the end of the head lies in
            // the body and does not count, and neither does npos; the length is then 0.
            const size_t length = at < end ? std::strtoul(buf.c_str() + at + 16, nullptr, 10) : 0;
            // Head, four bytes of blank line and the body must all be there. With the head ending
            // at 100 and a length of 50 that takes 154 bytes; with fewer the loop reads on.
            if (buf.size() >= end + 4 + length) {
                std::string body = buf.substr(end + 4, length);
                buf.erase(0, end + 4 + length);
                return body;
            }
        }
        char chunk[65536];
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        // Zero means that the device closed the connection, a negative value an error or the 10
        // seconds passed. What had arrived so far is not returned.
        if (n <= 0)
            return {};
        buf.append(chunk, size_t(n));
    }
}

} // namespace

// A large body that comes in many small pieces, with pauses between them, is
// read whole: the device answers it as it answers the same body sent at once,
// logs the very bytes sent, and reads a request sent right behind its last
// piece as a request of its own. A body cut short gets no answer.
TEST(DevsimHttp, ABodyInSmallPiecesIsReadWholeAsOneSentAtOnce)
{
    // Sends one large request first in one go as the yardstick, then in three patterns of pieces,
    // and compares replies and logged bodies. Raw sockets are used because curl decides for itself
    // how it cuts a body.
    DeviceConfig cfg;
    cfg.face_api = true;
    cfg.channels = 2;
    cfg.name = "piecesim";
    Device dev(cfg);
    const int64_t ten = 1767348000;
    // The 20000 snapshots are shared by 40 people, 500 for each. That gives a long list of ids for
    // the body and a known number of matches for the probe.
    const std::vector<zt_devsim::SnappedFace> faces =
        zt_devsim::make_visitor_faces(2, 20000, 40, {}, {{ten, ten + 20 * 3600}});
    zt_devsim::set_snapped_faces(dev, faces);
    Curl curl;
    Reply login = curl.run("--digest -u admin:123456 -X POST '" + base(dev, false) + "/API/Web/Login'");
    ASSERT_EQ(login.code, 200);
    std::string cookie = login.header("Set-Cookie");
    cookie = cookie.substr(0, cookie.find(';'));

    Json::Value ids(Json::arrayValue);
    for (const zt_devsim::SnappedFace& f : faces)
        ids.append(f.uuid);
    // Builds the filter request: from the given ids, find those of the person in the first
    // snapshot. The tag comes back as "MsgId" and tells the replies apart.
    auto filter = [&](const std::string& tag, const Json::Value& set) {
        Json::Value data(Json::objectValue);
        data["MsgId"] = tag;
        data["Engine"] = 0;
        data["MinInterval"] = 0;
        data["Similarity"] = 0;
        data["FtIdSet"]["UUIds"] = set;
        data["Filter"]["UUId"] = faces[0].uuid;
        Json::Value v(Json::objectValue);
        v["msgType"] = "AI_filterSnapedFaces";
        v["data"] = data;
        return zt_devsim_test_json(v);
    };
    // The head announces the length of the body in bytes. The device needs it to know where this
    // request ends and the next begins.
    auto head = [&](const std::string& body) {
        return "POST /API/AI/FilterSnapedFaces/Get?2026-01-02%2010:00:00 HTTP/1.1\r\nHost: 127.0.0.1\r\n"
               "Content-Type: application/json\r\nCookie: " + cookie + "\r\nX-csrftoken: " + login.header("X-csrftoken") +
               "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n";
    };
    // These two differ in the tag alone, so apart from the "MsgId" their replies have to be equal.
    const std::string whole = filter("Whole_VMS", ids);
    const std::string pieces = filter("Pieces_VMS", ids);
    Json::Value few(Json::arrayValue);
    // Eighty snapshots of 40 people in turn hold two of the probe's person. This small request is
    // the one sent right behind the large one.
    for (int i = 0; i < 80; ++i)
        few.append(faces[size_t(i)].uuid);
    const std::string behind = filter("Behind_VMS", few);
    // Makes sure that the body is larger than 64 KiB, so that it cannot arrive in one short read
    // and the piecewise reading is really put to use.
    ASSERT_GT(pieces.size(), 4u * 16384) << "many reads of the socket";

    std::string buf;
    const int a = connectTo(dev);
    ASSERT_GE(a, 0);
    ASSERT_TRUE(sendAll(a, head(whole) + whole));
    // Serves below as the expected answer for each of the patterns.
    const Json::Value once = parse(readReply(a, buf));
    ::close(a);
    ASSERT_EQ(once["data"]["MsgId"].asString(), "Whole_VMS");
    ASSERT_EQ(once["data"]["MatchedIds"].size(), 500u) << "every snapshot of the probe's person";

    // The head alone first, then the body in pieces while the device reads,
    // its last piece together with the next request whole.
    struct Pieces {
        const char* what;
        // Length of piece i and whether to pause after it. The lambdas capture nothing, which lets
        // them convert to these function pointers. The first pattern gives 700, 1677, 2654, 3631,
        // then 1308, and stays between 700 and 3999.
        size_t (*size)(size_t i);
        bool (*pause)(size_t i);
    } patterns[] = {
        {"uneven pieces, a pause after every second", [](size_t i) { return 700 + (i * 977) % 3300; },
         [](size_t i) { return i % 2 == 0; }},
        {"16 KiB pieces, a pause after each", [](size_t) { return size_t(16384); }, [](size_t) { return true; }},
        {"one piece, then the rest after a pause", [](size_t i) { return i == 0 ? size_t(30000) : size_t(1) << 30; },
         [](size_t) { return true; }},
    };
    for (const Pieces& pattern : patterns) {
        SCOPED_TRACE(pattern.what);
        const int b = connectTo(dev);
        ASSERT_GE(b, 0);
        ASSERT_TRUE(sendAll(b, head(pieces)));
        // Gives the device time to read the head while no byte of the body has come.
        std::this_thread::sleep_for(3ms);
        size_t off = 0;
        // Stops while a piece is still outstanding, so the last send has at least one byte of the
        // body in it. In the third pattern the second size is far beyond the body, so the loop
        // runs once and the rest goes out below.
        for (size_t i = 0; off + pattern.size(i) < pieces.size(); ++i) {
            ASSERT_TRUE(sendAll(b, pieces.substr(off, pattern.size(i))));
            off += pattern.size(i);
            if (pattern.pause(i))
                std::this_thread::sleep_for(3ms); // the device reads while the body still comes
        }
        // The end of one body and the whole next request in a single send. A device that read past
        // the announced length would swallow the second request.
        ASSERT_TRUE(sendAll(b, pieces.substr(off) + head(behind) + behind));
        buf.clear();
        const Json::Value first = parse(readReply(b, buf));
        // May be answered from bytes that the first call left in buf.
        const Json::Value second = parse(readReply(b, buf));
        ::close(b);
        EXPECT_EQ(first["data"]["MsgId"].asString(), "Pieces_VMS");
        // The same matches as for the body sent at once; a lost or doubled byte among the ids
        // would show here or in the log.
        EXPECT_EQ(first["data"]["MatchedIds"], once["data"]["MatchedIds"]);
        EXPECT_EQ(first["data"]["Counting"], once["data"]["Counting"]);
        EXPECT_EQ(second["data"]["MsgId"].asString(), "Behind_VMS");
        EXPECT_EQ(second["data"]["MatchedIds"].size(), 2u) << "the probe's person among the first 80";
    }

    // Half a body, then the sender stops sending: no answer, and the device
    // still answers the next connection.
    const int c = connectTo(dev);
    ASSERT_GE(c, 0);
    // The head announces the full length, but half of the body follows. Only the sending side is
    // then shut down, so an answer could still be received.
    ASSERT_TRUE(sendAll(c, head(whole) + whole.substr(0, whole.size() / 2)));
    ::shutdown(c, SHUT_WR);
    buf.clear();
    // Empty because the device gave no reply; the request is also missing from the log below.
    EXPECT_EQ(readReply(c, buf), "");
    ::close(c);
    const int d = connectTo(dev);
    ASSERT_GE(d, 0);
    ASSERT_TRUE(sendAll(d, head(behind) + behind));
    buf.clear();
    // The cut request has not blocked the device for the next connection.
    EXPECT_EQ(parse(readReply(d, buf))["data"]["MsgId"].asString(), "Behind_VMS");
    ::close(d);

    std::vector<std::string> bodies;
    for (const zt_devsim::FaceRequest& r : dev.face_api().requests())
        bodies.push_back(r.body);
    // In order: the whole body, a large and a small one for each of the three patterns, and the
    // last small one, eight in all. Comparing the strings proves that the bytes are the same,
    // which the matching replies alone would not.
    EXPECT_EQ(bodies, (std::vector<std::string>{whole, pieces, behind, pieces, behind, pieces, behind, behind}))
        << "each body as sent, the cut one not answered";
}

namespace {

// Everything a raw connection gets for one request until the device closes it.
std::string raw_exchange(int port, const std::string& request, int* millis = nullptr)
{
    // Reads until the device closes, so a request needs "Connection: close"; on a connection kept
    // open the call would wait for the 15-second time-out. Unlike curl it returns everything as it
    // came, including a cut body or a second reply.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Far above the 600 ms that the held answer takes below.
    timeval tv{15, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    std::string got;
    // Runs from before the connection until the device has closed it, so the time includes an
    // answer that is held back.
    const auto start = std::chrono::steady_clock::now();
    // The request must go out in one send; if the system took just a part of it nothing is read
    // and the result is empty.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == ssize_t(request.size())) {
        char buf[65536];
        for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;)
            got.append(buf, size_t(n));
    }
    if (millis)
        *millis = int(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
    ::close(fd);
    return got;
}

} // namespace

// Each answer form on request, over the HTTP API and the face session: what
// the client gets, and what the device then holds. A refusal changes
// nothing (the array form of a write of two items carries out the first);
// a cut, held, doubled or grown answer follows a removal the device did.
TEST(DevsimHttp, AnswerFormsOnRequest)
{
    using zt_devsim::AnswerForm;
    // For each form a face is added, its removal is requested, and two things are compared: what
    // the client was told and whether the face is still there. The second part tells a refusal
    // from an answer that was merely damaged on its way. Later parts repeat this for two items,
    // for the face session and for pages whose success carries no "Result".
    DeviceConfig cfg;
    cfg.face_api = true;
    cfg.name = "formsim";
    Device dev(cfg);
    char tmpl[] = "/tmp/devsim_forms_XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    Curl curl;
    const std::string url = base(dev, false);
    Reply login = curl.run("--digest -u admin:123456 -X POST '" + url + "/API/Web/Login'");
    ASSERT_EQ(login.code, 200);
    std::string cookie = login.header("Set-Cookie");
    cookie = cookie.substr(0, cookie.find(';'));
    const std::string csrf = login.header("X-csrftoken");
    // The body that removes the given faces, used both over HTTP and for the face session.
    auto remove_request = [&](const std::vector<int64_t>& ids) {
        std::string items;
        for (int64_t id : ids)
            items += (items.empty() ? "" : ",") + std::string("{\"Id\":") + std::to_string(id) + "}";
        const std::string body = "{\"msgType\":\"AI_deleteFaces\",\"data\":{\"MsgId\":\"T_deleteFaces_VMS\",\"FaceInfo\":[" +
                                 items + "]}}";
        return body;
    };
    // "Connection: close" is what lets raw_exchange see the end of the reply.
    auto http = [&](const std::string& body) {
        return "POST /API/AI/Faces/Remove?t HTTP/1.1\r\nHost: 127.0.0.1\r\nCookie: " + cookie + "\r\nX-csrftoken: " + csrf +
               "\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " + std::to_string(body.size()) +
               "\r\n\r\n" + body;
    };
    // Looks in the device's library itself, since the answer under test may say something else.
    auto has_face = [&](int64_t id) {
        for (const auto& f : zt_devsim::library_faces(dev.face_api()))
            if (f.id == id)
                return true;
        return false;
    };
    // Cuts at the first blank line. Without one, as when no reply came, everything counts as head
    // and the body is empty.
    auto split = [](const std::string& raw, std::string& head, std::string& body) {
        const size_t end = raw.find("\r\n\r\n");
        head = end == std::string::npos ? raw : raw.substr(0, end);
        body = end == std::string::npos ? std::string() : raw.substr(end + 4);
    };
    // A fresh id for each face, so a face that an earlier row left behind cannot be mistaken for
    // the current one.
    int64_t next = 70000;
    auto add = [&] {
        zt_devsim::LibraryFace f;
        f.id = next++;
        f.name = "Form " + std::to_string(f.id);
        f.image = "x";
        return zt_devsim::add_library_face(dev.face_api(), f);
    };

    struct Row {
        AnswerForm form;
        // True for the forms that act first and then spoil, delay or repeat the answer, and for
        // the plain success.
        bool done; // the device carried the removal out
    } rows[] = {{AnswerForm::Success, true},       {AnswerForm::Failed, false},  {AnswerForm::ScalarResult, false},
                {AnswerForm::ArrayResult, false},  {AnswerForm::NoResult, false}, {AnswerForm::Http500, false},
                {AnswerForm::Cut, true},           {AnswerForm::Held, true},      {AnswerForm::Twice, true},
                {AnswerForm::Sized, true}};
    // A form added to the simulator without a row here fails at once instead of going untested.
    ASSERT_EQ(std::size(rows), zt_devsim::all_answer_forms().size()) << "a row per form";
    for (const Row& row : rows) {
        const std::string name = zt_devsim::answer_form_name(row.form);
        SCOPED_TRACE(name);
        // Set the way the command line would, once.
        std::string error;
        // One text for all forms. Each gets the hold time, size and reason, though just one form
        // makes use of each, and "times=1" limits the rule to a single request.
        const std::string spec = "path=/API/AI/Faces/Remove,form=" + name + ",times=1,ms=600,bytes=3000000,reason=busy";
        const auto rule = zt_devsim::parse_answer_form(spec, &error);
        ASSERT_TRUE(rule) << error;
        // The rule is set on the device object from the parsed text, so the command-line syntax is
        // tested along with its effect.
        dev.face_api().set_answer_form(rule->path_or_type, rule->spec);
        const int64_t id = add();
        int millis = 0;
        std::string head, body;
        split(raw_exchange(dev.port(), http(remove_request({id})), &millis), head, body);
        // Compared before the answer is looked at, and for each form.
        EXPECT_EQ(has_face(id), !row.done) << "what the device holds";
        const Json::Value v = parse(body);
        // Three forms need not give one JSON object: a plain text, half a body, and a reply with a
        // second one behind it.
        ASSERT_TRUE(v.isObject() || row.form == AnswerForm::Http500 || row.form == AnswerForm::Cut || row.form == AnswerForm::Twice)
            << head << "\n" << body.substr(0, 300);
        // jsoncpp throws when a number or string is indexed by a key, and the text of the 500
        // reply begins with a number, so "data" is taken from an object alone.
        const Json::Value data = v.isObject() ? v["data"] : Json::Value();
        switch (row.form) {
        case AnswerForm::Success:
            EXPECT_EQ(data["Result"], parse("[0]"));
            break;
        case AnswerForm::Failed:
            EXPECT_EQ(v["result"].asString(), "failed");
            EXPECT_EQ(data["reason"].asString(), "busy");
            EXPECT_FALSE(data.isMember("Result"));
            EXPECT_EQ(data["MsgId"].asString(), "T_deleteFaces_VMS");
            break;
        case AnswerForm::ScalarResult:
            EXPECT_EQ(v["result"].asString(), "success");
            // The plain number 1, not an array with 1 in it; jsoncpp treats the two as different,
            // and so must a client.
            EXPECT_EQ(data["Result"], Json::Value(1));
            break;
        case AnswerForm::ArrayResult:
            EXPECT_EQ(data["Result"], parse("[1]"));
            break;
        case AnswerForm::NoResult:
            // Says "success" although the face is still there; the missing "Result" is the only
            // sign of the refusal.
            EXPECT_EQ(v["result"].asString(), "success");
            EXPECT_FALSE(data.isMember("Result"));
            EXPECT_EQ(data["MsgId"].asString(), "T_deleteFaces_VMS");
            break;
        case AnswerForm::Http500:
            // Twelve characters cover "HTTP/1.1" and the status.
            EXPECT_EQ(head.substr(0, 12), "HTTP/1.1 500");
            EXPECT_EQ(body.rfind("500 Internal Server Error", 0), 0u) << "a text body: " << body;
            break;
        case AnswerForm::Cut: {
            const size_t at = head.find("Content-Length: ");
            ASSERT_NE(at, std::string::npos);
            const size_t announced = std::stoul(head.substr(at + 16));
            // The head announces the full length and half of it follows, rounded down: 101
            // announced would give 50.
            EXPECT_EQ(body.size(), announced / 2) << "half the body, then closed";
            break;
        }
        case AnswerForm::Held:
            // The 600 of "ms=600" in the text above; the answer itself is the ordinary one.
            EXPECT_GE(millis, 600);
            EXPECT_EQ(data["Result"], parse("[0]"));
            break;
        case AnswerForm::Twice: {
            // The first split took off the first head, so another status line in the rest marks
            // the start of the second reply.
            const size_t second = body.find("HTTP/1.1 200");
            ASSERT_NE(second, std::string::npos) << body;
            EXPECT_EQ(parse(body.substr(0, second))["data"]["Result"], parse("[0]"));
            std::string head2, body2;
            split(body.substr(second), head2, body2);
            // The second reply repeats the first to the byte, head and body.
            EXPECT_EQ(head2, head);
            EXPECT_EQ(body2, body.substr(0, second));
            break;
        }
        case AnswerForm::Sized:
            // Exactly the number of bytes asked for, and still JSON with the usual result in it.
            EXPECT_EQ(body.size(), 3000000u);
            EXPECT_EQ(data["Result"], parse("[0]")) << "valid JSON";
            break;
        }
        // Once: the next request gets the device's own answer.
        const int64_t again = add();
        split(raw_exchange(dev.port(), http(remove_request({again}))), head, body);
        EXPECT_EQ(parse(body)["data"]["Result"], parse("[0]"));
        EXPECT_FALSE(has_face(again));
    }

    // The array form of two items: the first removed, the last refused.
    dev.face_api().set_answer_form("AI_deleteFaces", {AnswerForm::ArrayResult});
    // With two items the array form is a partial success, code 0 for the first and 1 for the last,
    // and the library shows the same split.
    const int64_t a = add(), b = add();
    std::string head, body;
    split(raw_exchange(dev.port(), http(remove_request({a, b}))), head, body);
    EXPECT_EQ(parse(body)["data"]["Result"], parse("[0,1]"));
    EXPECT_FALSE(has_face(a));
    EXPECT_TRUE(has_face(b));

    // Over the face session: the same forms by message type; HTTP 500 is its text.
    dev.face_api().clear_answer_forms();
    // Set by message type, the name by which a request of the face session is known.
    dev.face_api().set_answer_form("AI_deleteFaces", {AnswerForm::ScalarResult});
    const int64_t c = add();
    // Called directly, without a socket; the answer is the bare JSON text.
    Json::Value s = parse(zt_devsim::face_session_answer(dev.face_api(), "formsim", remove_request({c})));
    EXPECT_EQ(s["data"]["Result"], Json::Value(1));
    EXPECT_TRUE(has_face(c));
    dev.face_api().set_answer_form("AI_deleteFaces", {AnswerForm::Http500});
    // There is no HTTP status in the face session, so the failure is a text that begins with "500
    // ".
    EXPECT_EQ(zt_devsim::face_session_answer(dev.face_api(), "formsim", remove_request({c})).rfind("500 ", 0), 0u);
    EXPECT_TRUE(has_face(c));
    // A settings page's read refused scalar: the rows it would have answered stay out.
    dev.face_api().set_answer_form("/API/AI/Model/Get", {AnswerForm::ScalarResult});
    // Content-Length is counted by hand: the body has 27 characters, and a change to it needs a
    // new number.
    split(raw_exchange(dev.port(), "POST /API/AI/Model/Get HTTP/1.1\r\nHost: x\r\nCookie: " + cookie + "\r\nX-csrftoken: " + csrf +
                                       "\r\nConnection: close\r\nContent-Length: 27\r\n\r\n{\"version\":\"1.0\",\"data\":{}}"),
          head, body);
    EXPECT_EQ(parse(body)["result"].asString(), "success");
    EXPECT_EQ(parse(body)["data"]["Result"], Json::Value(1));

    // Without "Result" on pages whose success has none it is that success,
    // carried out; where the success has one it stays a refusal.
    auto post = [&](const std::string& path, const std::string& json) {
        // Sends JSON to any path with the current session and returns the body alone.
        std::string h, b;
        split(raw_exchange(dev.port(), "POST " + path + "?t HTTP/1.1\r\nHost: x\r\nCookie: " + cookie +
                                           "\r\nX-csrftoken: " + csrf + "\r\nConnection: close\r\nContent-Length: " +
                                           std::to_string(json.size()) + "\r\n\r\n" + json),
              h, b);
        return b;
    };
    const int64_t kept = add();
    // Requests answered without "Result". Two are settings pages whose normal success has none
    // either, so the write takes place; the removal normally has one, so its absence means
    // refused.
    const struct {
        const char* path;
        std::string body;
        // Gives the part of the device's state that the request would change, as text, so it can
        // be compared before and after.
        std::function<std::string()> held;
        bool done;
    } missing[] = {
        {"/API/AI/Setup/PVD/Set",
         "{\"version\":\"1.0\",\"data\":{\"page_type\":\"AlarmConfig\",\"channel_info\":{\"CH1\":{\"buzzer\":\"77\"}}}}",
         [&] { return dev.face_api().alarm_linkage().stored("PVD", "AlarmConfig", 1); }, true},
        {"/API/AI/Setup/PVD/Set",
         "{\"version\":\"1.0\",\"data\":{\"page_type\":\"ChannelConfig\",\"channel_info\":{\"CH1\":{\"switch\":false}}}}",
         [&] { return dev.face_api().ai_setup().stored("PVD", 1); }, true},
        {"/API/AI/Faces/Remove", remove_request({kept}), [&] { return std::string(has_face(kept) ? "kept" : "gone"); },
         false},
    };
    for (const auto& m : missing) {
        SCOPED_TRACE(m.path + std::string(" ") + m.body.substr(0, 60));
        dev.face_api().clear_answer_forms();
        // Taken after the old rules are cleared and before the new one is set, as the state to
        // compare with.
        const std::string before = m.held();
        dev.face_api().set_answer_form(m.path, {AnswerForm::NoResult});
        const Json::Value v = parse(post(m.path, m.body));
        EXPECT_EQ(v["result"].asString(), "success");
        EXPECT_FALSE(v["data"].isMember("Result"));
        // True when the state has changed; it has to agree with the row.
        EXPECT_EQ(m.held() != before, m.done) << "what the device holds";
        if (m.done) {
            // The same write in the device's own answer: the same reply, the same store.
            const std::string after = m.held();
            dev.face_api().clear_answer_forms();
            // The whole reply is compared, so on these pages the form cannot be told from the
            // device's own answer. Writing the same value again leaves the store as it is.
            EXPECT_EQ(parse(post(m.path, m.body)), v);
            EXPECT_EQ(m.held(), after);
        }
    }
    dev.face_api().clear_answer_forms();

    // The command line's text, refused where it cannot be taken.
    for (const char* bad : {"form=cut", "path=/API/AI/Faces/Remove", "path=x,form=cut", "path=/a,form=bogus",
                            "path=/a,form=sized,bytes=104857601", "path=/a,form=held,ms=-5", "path=/a,form=cut,colour=red"}) {
        // One mistake per text: no path, no form, a path without its slash, an unknown form, a
        // size one byte over 100 MiB, a negative time and an unknown key. Each must be refused
        // with a message.
        std::string error;
        EXPECT_FALSE(zt_devsim::parse_answer_form(bad, &error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
    // The accepted counterpart, by message type, with the values that were given and the default
    // for the one that was not.
    const auto typed = zt_devsim::parse_answer_form("type=AI_getGroupConfig,form=held,ms=2500,device=1");
    ASSERT_TRUE(typed);
    EXPECT_EQ(typed->path_or_type, "AI_getGroupConfig");
    EXPECT_EQ(typed->spec.hold_ms, 2500);
    EXPECT_EQ(typed->device, 1);
    // Without "times" the count is -1; the rows above gave 1 to make a rule end after one request.
    EXPECT_EQ(typed->spec.times, -1);
    std::system(("rm -rf '" + dir + "'").c_str());
}

// Someone standing in front of a camera: the device pushes the configured
// number of matched snapshots of one face in one push, again at its pace;
// nobody taking them leaves at most a couple waiting.
TEST(DevsimHttp, AFaceStormPushesItsRecordsInOnePushAtItsPace)
{
    // Polls for alarms until two pushes have come, checks each in full, then stops polling and
    // looks at how much the device keeps waiting.
    DeviceConfig cfg;
    cfg.face_api = true;
    cfg.ai_recorder = true;
    cfg.face_storm_records = 3000;
    // Shorter than the final sleep by a factor of five, so that several pushes fall due while
    // nobody polls.
    cfg.face_storm_every_ms = 200;
    cfg.face_storm_face_id = 4242;
    cfg.face_storm_group = 2;
    Device dev(cfg);
    Curl curl;
    const std::string url = base(dev, false);
    Reply login = curl.run("--digest -u admin:123456 -X POST '" + url + "/API/Web/Login'");
    ASSERT_EQ(login.code, 200);
    std::string cookie = login.header("Set-Cookie");
    cookie = cookie.substr(0, cookie.find(';'));
    const std::string session = "-H 'Cookie: " + cookie + "' -H 'X-csrftoken: " + login.header("X-csrftoken") + "' ";
    int pushes = 0;
    // Not each poll has to bring faces, so up to 20 are made; the loop ends with the second push.
    for (int poll = 0; poll < 20 && pushes < 2; ++poll) {
        const Json::Value v =
            parse(curl.run(session + "-X POST --data '{\"version\":\"1.0\",\"data\":{}}' '" + url + "/API/AI/processAlarm/Get'").body);
        const Json::Value& faces = v["data"]["FaceInfo"];
        // An answer without a "FaceInfo" array is not a push and does not count.
        if (!faces.isArray())
            continue;
        ++pushes;
        ASSERT_EQ(faces.size(), 3000u);
        // Collecting the ids in a set proves with one comparison that all 3000 records are of the
        // configured face.
        std::set<int64_t> ids;
        for (const Json::Value& f : faces) {
            ids.insert(f["Id"].asInt64());
            EXPECT_EQ(f["GrpId"].asInt64(), 2);
            EXPECT_FALSE(f.isMember("Image1")) << "without pictures";
        }
        EXPECT_EQ(ids, std::set<int64_t>{4242});
        // The index is written 0u because a plain 0 could also mean a null key pointer, which
        // jsoncpp's operators leave ambiguous.
        EXPECT_LE(faces[0u]["StartTime"].asInt64(), faces[2999u]["StartTime"].asInt64()) << "oldest first";
    }
    EXPECT_EQ(pushes, 2);
    // About five pushes fall due in this second at one per 200 ms. At most two may be waiting
    // afterwards, so the device drops or merges the rest.
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    EXPECT_LE(dev.ai_alarm().http_answers_waiting(), 2) << "what nobody takes does not pile up";
}

// A long poll its client gave up on (its read time-out shorter than the
// hold) takes no answer: the device notices the client left, and what it
// queues then waits for the client's next poll.
TEST(DevsimHttp, AnAlarmPollItsClientLeftTakesNoAnswer)
{
    // Lets a client break off its poll, waits until the device has noticed, and then queues an
    // answer. Queued earlier, it could go to the poll that nobody reads any more, and the second
    // client would get nothing.
    DeviceConfig cfg;
    cfg.ai_recorder = true;
    Device dev(cfg);
    // Longer than the 10-second wait below, so a poll that disappears within that wait cannot have
    // run into the end of its hold.
    dev.ai_alarm().set_http_hold_ms(20000);
    Curl curl;
    const std::string url = base(dev, false);
    Reply login = curl.run("--digest -u admin:123456 -X POST '" + url + "/API/Web/Login'");
    ASSERT_EQ(login.code, 200);
    std::string cookie = login.header("Set-Cookie");
    cookie = cookie.substr(0, cookie.find(';'));
    // Used twice with different time limits in front of it; each replaces the 10 seconds that
    // run() sets.
    const std::string poll = "-H 'Cookie: " + cookie + "' -H 'X-csrftoken: " + login.header("X-csrftoken") +
                             "' -X POST --data '{\"version\":\"1.0\",\"data\":{}}' '" + url + "/API/AI/processAlarm/Get'";
    // Given up on after a fifth of a second.
    EXPECT_EQ(curl.run("--max-time 0.2 " + poll).code, 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Waits for the device's own count of held polls to reach 0, for 10 seconds at most; the check
    // after the loop reports a poll that is still held.
    while (dev.ai_alarm().http_polls_held() > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(dev.ai_alarm().http_polls_held(), 0) << "the poll its client left is let go";
    // Nobody is polling at this moment, so the answer has to be kept until the next poll.
    dev.ai_alarm().queue_http_answer({200, "{\"version\":\"1.0\",\"result\":\"success\",\"data\":{\"CCScenarioRTInfo\":[]}}"});
    const Reply next = curl.run("--max-time 5 " + poll);
    EXPECT_EQ(next.code, 200);
    EXPECT_TRUE(parse(next.body)["data"].isMember("CCScenarioRTInfo")) << next.body;
    // The answer was handed out once and is no longer kept.
    EXPECT_EQ(dev.ai_alarm().http_answers_waiting(), 0);
}
