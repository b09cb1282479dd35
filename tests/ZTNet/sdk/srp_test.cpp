// The SRP-6 proofs and session keys: the SDK's client, the simulator's
// server and an independent script of the RFC 5054 formulas must agree.
#include "sdk_fixture.h"
#include "zt_command.h"

#include "private_proto/zt_sync_socket_wrapper.h"
#include "proto.h"
#include "srp6/zt_srp6_client.h"
#include "crypto/zt_crypto.h"

#include <openssl/rand.h>
#include <memory>
#include <regex>

using namespace sdktest;
using zt_devsim::Device;
using zt_devsim::DeviceConfig;
using zt_devsim::LoginMode;

namespace {

// With high_bit set, the first byte falls in 0x80 to 0xFF, so the value keeps its full length as a
// number. Without it a zero first byte stays possible, about once in 256 draws.
Bytes random_bytes(size_t n, bool high_bit)
{
    Bytes b(n);
    RAND_bytes(b.data(), int(n));
    if (high_bit)
        b[0] |= 0x80; // no leading zero byte: the text forms would drop it
    return b;
}

// Finds `"key": "hex digits"` with exactly one space after the colon. A missing key and an empty
// value both come back as an empty string, so a caller that needs the difference has to test for
// emptiness first.
std::string field(const std::string& json, const std::string& key)
{
    std::smatch m;
    std::regex re("\"" + key + "\": \"([0-9A-Fa-f]*)\"");
    return std::regex_search(json, m, re) ? m[1].str() : std::string();
}

// Takes the digits in pairs, so an odd last digit is dropped: "0A1" gives the single byte 0x0A. A
// pair that does not start with a hex digit makes stoi throw; field() hands over hex digits and
// nothing else.
Bytes unhex(const std::string& s)
{
    Bytes b;
    for (size_t i = 0; i + 1 < s.size(); i += 2)
        b.push_back(uint8_t(std::stoi(s.substr(i, 2), nullptr, 16)));
    return b;
}

// The SRP identity is the SHA-256 of the user name as 64 upper-case hex characters, not the name
// itself. zt::sha256 writes lower case, hence the second pass. Both ends must use the same case,
// since the identity is hashed as text.
std::string identity_of(const std::string& user)
{
    std::string lower;
    zt::sha256(user, lower);
    std::string up = lower;
    for (char& c : up)
        c = char(toupper(c));
    return up;
}

// The area holds `lead` and nothing but zeros after it.
void expect_area(const uint8_t* area, const Bytes& lead)
{
    // Keeps the comparison below inside the area. A failed ASSERT leaves this helper but not the
    // test that called it.
    ASSERT_LE(lead.size(), zt_srp6_client::kAreaSize);
    EXPECT_EQ(Bytes(area, area + lead.size()), lead);
    // Stops at the first stray byte, so a wrong area gives one failure and not hundreds. With an
    // empty lead the loop starts at 0 and the whole area must be zero.
    for (size_t i = lead.size(); i < zt_srp6_client::kAreaSize; ++i)
        if (area[i]) {
            ADD_FAILURE() << "byte " << i << " of the area is not zero";
            break;
        }
}

std::string script() { return zt_test::source_dir() + "/tests/tools/devsim/srp_check.py"; }

} // namespace

// Both ends get fixed secrets, so the run can be repeated by the script. The order is that of the
// protocol: the client's A, the server's salt and B, the client's M1, the server's check of it,
// and last the server's M2 going back to the client.
TEST(NetSrp, SdkSimulatorAndScriptAgreeOnProofsKeyAndIv)
{
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        const std::string user = round % 2 ? "operator7" : "admin";
        const std::string pass = round % 2 ? "Pw4711xyz" : "123456";
        const std::string I = identity_of(user);
        ASSERT_EQ(I.size(), 64u);
        // Round 3 alone lets the secret exponent begin with a zero byte; salt and b keep their top
        // bit in every round because they travel as text without leading zeros.
        Bytes a = random_bytes(32, round != 3);
        Bytes salt = random_bytes(16, true), b = random_bytes(32, true);

        zt_srp6_client cl;
        ASSERT_TRUE(cl.init_user_password_with_a(I, pass, "1024", a.data(), a.size()));
        std::string A;
        ASSERT_TRUE(cl.get_A(A));
        zt_devsim::SrpServer srv;
        ASSERT_TRUE(srv.start(I, pass, salt, b));
        std::string M1;
        ASSERT_TRUE(cl.get_M1(srv.B_hex(), srv.salt_hex(), M1));
        ASSERT_TRUE(srv.verify(A, M1)) << "the device must accept the SDK's proof";
        EXPECT_EQ(M1, srv.expected_M1_hex());
        EXPECT_EQ(cl.expected_m2(), srv.M2_hex());
        // The key and IV areas are compared after this call because the client must first accept
        // the device's proof; the next test shows the key area still empty after a refusal.
        ASSERT_TRUE(cl.authenticated(srv.M2_hex()));
        expect_area(cl.key_area(), srv.key());
        expect_area(cl.iv_area(), srv.iv());

        // The script is given the client's secret a and the server's public B and salt, but not b.
        // It therefore reaches S, the proofs and the keys along the client's side of the formulas
        // without using any of the C++ code.
        std::string out = run_capture("/usr/bin/python3 " + zt_test::shell_quote(script()) + " client " + I + " " + pass + " " +
                                      hex(a.data(), a.size(), true) + " " + srv.B_hex() + " " + srv.salt_hex());
        // A script that failed would leave each field empty, so its raw output is shown here
        // before any value is compared.
        ASSERT_FALSE(field(out, "M1").empty()) << out;
        EXPECT_EQ(field(out, "A"), A);
        EXPECT_EQ(field(out, "M1"), M1);
        EXPECT_EQ(field(out, "M2"), srv.M2_hex());
        EXPECT_EQ(field(out, "S"), srv.S_hex());
        expect_area(cl.key_area(), unhex(field(out, "key")));
        expect_area(cl.iv_area(), unhex(field(out, "iv")));
    }
}

TEST(NetSrp, ProofChecksAreExact)
{
    const std::string I = identity_of("admin");
    Bytes a = random_bytes(32, true), salt = random_bytes(16, true), b = random_bytes(32, true);
    // Runs the exchange up to the point where the client could judge M2. The server's password is
    // fixed at "123456" while the client's is the argument, so the result of verify() is left
    // unchecked: with "wrong" it is expected to fail.
    auto fresh = [&](zt_srp6_client& cl, zt_devsim::SrpServer& srv, const std::string& pass) {
        std::string A, M1;
        ASSERT_TRUE(cl.init_user_password_with_a(I, pass, "1024", a.data(), a.size()));
        ASSERT_TRUE(cl.get_A(A));
        ASSERT_TRUE(srv.start(I, "123456", salt, b));
        ASSERT_TRUE(cl.get_M1(srv.B_hex(), srv.salt_hex(), M1));
        srv.verify(A, M1);
    };
    {
        zt_srp6_client cl;
        zt_devsim::SrpServer srv;
        fresh(cl, srv, "123456");
        std::string lower = srv.M2_hex();
        for (char& c : lower)
            c = char(tolower(c));
        // A digest made of digits alone would look the same in lower case and prove nothing, so
        // the test first makes sure that the two texts differ.
        ASSERT_NE(lower, srv.M2_hex());
        EXPECT_FALSE(cl.authenticated(lower)) << "letter case counts";
        EXPECT_FALSE(cl.authenticated(std::string()));
        expect_area(cl.key_area(), {});
    }
    {
        zt_srp6_client cl;
        zt_devsim::SrpServer srv;
        // Different passwords lead the two ends to different session keys, so the M2 the client
        // expects cannot match the one the server holds.
        fresh(cl, srv, "wrong");
        EXPECT_NE(cl.expected_m2(), srv.M2_hex());
        EXPECT_FALSE(cl.authenticated(srv.M2_hex()));
    }
    zt_srp6_client cl;
    std::string A, M1;
    ASSERT_TRUE(cl.init_user_password(I, std::string("123456"), "1024"));
    // Neither an empty B nor an empty salt may yield a proof. This client draws its own secret, as
    // no a is passed in.
    EXPECT_FALSE(cl.get_M1(std::string(), std::string("AB"), M1));
    EXPECT_FALSE(cl.get_M1(std::string("AB"), std::string(), M1));
    // B not below N.
    std::string N = zt_devsim::SrpServer::N_hex();
    // B equal to N is the smallest value out of range, and it is zero modulo N, which SRP requires
    // a client to refuse.
    EXPECT_FALSE(cl.get_M1(N, std::string("ABCD"), M1));
}

// Over loopback: the socket layer's handshake inside the login exchange, and
// the keys both ends then hold.
TEST(NetSrp, HandshakeOverLoopbackGivesBothEndsTheSameKeys)
{
    // The wrapper asks its owner for the account during the handshake. These values have to match
    // the ones in the login record below, which the same device judges.
    struct Owner : SocketOwner {
        void srp_account(std::string& u, std::string& p) override
        {
            u = "admin";
            p = "123456";
        }
        int negotiated_mode() override { return 0; }
    } owner;
    for (LoginMode mode : {LoginMode::SrpOfb, LoginMode::SrpGcm}) {
        SCOPED_TRACE(zt_devsim::login_mode_name(mode));
        DeviceConfig cfg;
        cfg.login = mode;
        Device dev(cfg);
        ZTSyncSocketWrapper s(&owner, "srp test");
        ASSERT_TRUE(s.Socket("127.0.0.1", dev.port(), "[srp]", true));
        s.set_timeouts(5000, 5000);
        ASSERT_TRUE(s.ConnectWithTimeout(3000));
        // The login record is 80 bytes, with the user name at 0 and the password at 36. The zero
        // fill ends both texts.
        uint8_t rec[80] = {};
        memcpy(rec, "admin", 5);
        memcpy(rec + 36, "123456", 6);
        MsgHeadWrap h = ztnet::make_head(31, 0, 80, 2);
        MsgBuf* reply = new MsgBuf;
        ASSERT_TRUE(s.SendAndRecvMsg(h, rec, *reply, true, false, nullptr, nullptr));
        EXPECT_EQ(reply->head.AckFlag, 0);
        EXPECT_EQ(reply->head.Seq, h.Seq);
        EXPECT_EQ(reply->head.MsgType, 31);
        // The handshake itself moves the socket from its starting mode to 2 for OFB or 4 for GCM;
        // the test does not set it.
        EXPECT_EQ(s.mode, mode == LoginMode::SrpOfb ? 2 : 4);
        delete reply;

        auto sessions = dev.srp_sessions();
        ASSERT_EQ(sessions.size(), 1u);
        const auto& ss = sessions[0];
        EXPECT_EQ(ss.identity, identity_of("admin"));
        EXPECT_EQ(s.srp.m1_text(), ss.M1);
        EXPECT_EQ(s.srp.expected_m2(), ss.M2);
        expect_area(s.srp.key_area(), ss.key);
        expect_area(s.srp.iv_area(), ss.iv);

        // A later message in the new mode reaches the device intact.
        MsgHeadWrap sub = ztnet::make_head(896, 196, 0, 0);
        ASSERT_TRUE(s.SendMsg(sub, nullptr));
        // SendMsg can return before the device thread has read the message, so the test waits up
        // to five seconds for the subscription to show up.
        ASSERT_TRUE(dev.wait([&] { return dev.subscriptions().size() == 1; }, 5s));
        s.srp.clear();
        expect_area(s.srp.key_area(), {});
        expect_area(s.srp.iv_area(), {});
    }
}

// The relay prefix goes in front of a socket's first message only, and only
// when it fits the room in front of the message (80 bytes in clear modes).
TEST(NetWire, RelayPrefixOnFirstMessageWhenItFits)
{
    // 67 is the longest tag that still fits and 68 the first that does not, which leaves 13 of the
    // 80 bytes for what goes with the tag.
    struct Case {
        size_t tag_len;
        bool prefixed;
    } cases[] = {{22, true}, {67, true}, {68, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag_len);
        Device dev(DeviceConfig{});
        std::string tag = "[normal]/API/Web/Login";
        // The text is 22 characters long already, so the first case uses it unchanged; the others
        // pad it with 45 and 46 letters.
        tag.resize(c.tag_len, 'x');
        ZTSyncSocketWrapper s(nullptr, "relay");
        ASSERT_TRUE(s.Socket("127.0.0.1", dev.port(), "[relay]", true));
        s.set_timeouts(5000, 5000);
        ASSERT_TRUE(s.ConnectWithTimeout(3000));
        uint8_t rec[80] = {};
        memcpy(rec, "admin", 5);
        memcpy(rec + 36, "123456", 6);
        auto reply = std::make_unique<MsgBuf>();
        ASSERT_TRUE(s.SendAndRecvMsg(ztnet::make_head(31, 0, 80), rec, *reply, false, true, tag.c_str(), nullptr));
        EXPECT_EQ(reply->head.AckFlag, 0);
        // Asked again on the same socket: never a second prefix.
        ASSERT_TRUE(s.SendMsg(ztnet::make_head(896, 196, 0), nullptr, true, 0, 0, true, tag.c_str()));
        // Once the subscription has arrived, the device has seen both messages, so the list of
        // tags read next is complete.
        ASSERT_TRUE(dev.wait([&] { return dev.subscriptions().size() == 1; }, 5s));
        auto tags = dev.relay_tags();
        if (c.prefixed) {
            ASSERT_EQ(tags.size(), 1u);
            EXPECT_EQ(tags[0], tag);
        } else {
            EXPECT_TRUE(tags.empty());
        }
        auto msgs = dev.messages();
        // Both messages arrive in every case: a tag that does not fit costs the prefix, not the
        // message.
        ASSERT_EQ(msgs.size(), 2u);
        EXPECT_FALSE(msgs[1].trailer) << "no trailer after the first message";
    }
}
