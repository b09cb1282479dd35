// The simulated device's private protocol, checked from the client side with
// bytes built here and with independent SRP-6 formulas.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <thread>
#include <gtest/gtest.h>

#include "proto.h"
#include "raw_client.h"
#include "wire_values.h"
#include "zt_devsim/devsim.h"
#include "zt_devsim/features.h"

using namespace std::chrono_literals;
using namespace rawtest;
using zt_devsim::Device;
using zt_devsim::DeviceConfig;
using zt_devsim::LoginMode;

namespace {

// Each call builds a separate device from the default configuration with just the login mode
// changed, so logged logins, faults and subscriptions of one test or table row don't reach the
// next.
std::unique_ptr<Device> start(LoginMode mode)
{
    DeviceConfig c;
    c.login = mode;
    return std::make_unique<Device>(c);
}

// Needs n of at least 1, as the first byte is written. With its top bit set that byte reads 80 to
// FF in hex, so 32 bytes give 64 digits with no leading zero.
Bytes random_hexable(size_t n)
{
    Bytes b(n);
    RAND_bytes(b.data(), int(n));
    b[0] |= 0x80; // no leading zero byte: the text forms would drop it
    return b;
}

// Sends the login probe and the classic login a client makes, one per connection.
Head login_once(uint16_t port, const Bytes& record, bool probe, Bytes* payload_out = nullptr, uint32_t seq = 21)
{
    // The client lives only inside this call, so a test that goes on talking after the login opens
    // a socket of its own.
    Client cl(port);
    Bytes payload = record;
    // Probe and login share the same head. Only the trailer appended to the record tells them
    // apart, so it must come last.
    if (probe) {
        Bytes t = trailer();
        payload.insert(payload.end(), t.begin(), t.end());
    }
    Head h;
    h.type = 31;
    h.seq = seq;
    cl.send(message(h, payload));
    Head r;
    Bytes p;
    // EXPECT and not ASSERT: the ASSERT macros of gtest need a function returning void. After a
    // failed read the caller's own checks still run.
    EXPECT_TRUE(cl.read_msg(r, p));
    if (payload_out)
        *payload_out = p;
    return r;
}

} // namespace

// The script plays both sides as the reference. Salt, b and a are drawn here and handed to the
// script and the server alike, so all results can be compared exactly. Each value is passed on as
// hex text.
TEST(DevsimSrp, ServerMatchesIndependentFormulas)
{
    struct Case { std::string user, password; };
    // Passwords are put between single quotes in the script commands, so one added here must not
    // contain a single quote. Empty texts, spaces and a colon are covered.
    const Case cases[] = {{"admin", "123456"}, {"", ""}, {"operator", "a much longer pass phrase: with colons"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user);
        std::string I = sha256_upper(c.user);
        // SHA-256 gives 32 bytes, two hex digits each. This text, not the plain user name, is the
        // identity in all the formulas below.
        ASSERT_EQ(I.size(), 64u);
        Bytes salt = random_hexable(16), b = random_hexable(32), a = random_hexable(32);
        std::string salt_hex = hex(salt.data(), salt.size(), true), b_hex = hex(b.data(), 32, true),
                    a_hex = hex(a.data(), 32, true);
        std::string A = python_srp("public " + a_hex)["A"].asString();
        ASSERT_FALSE(A.empty());
        Json::Value server = python_srp("server " + I + " '" + c.password + "' " + salt_hex + " " + b_hex + " " + A);
        ASSERT_TRUE(server.isObject());

        zt_devsim::SrpServer srp;
        ASSERT_TRUE(srp.start(I, c.password, salt, b));
        EXPECT_EQ(zt_devsim::SrpServer::N_hex(), server["N"].asString());
        EXPECT_EQ(srp.salt_hex(), salt_hex);
        EXPECT_EQ(srp.B_hex(), server["B"].asString());

        // The client is given B as the server under test made it, not the script's own B, so a
        // wrong B would also show up as a different S.
        Json::Value client = python_srp("client " + I + " '" + c.password + "' " + a_hex + " " + srp.B_hex() + " " + salt_hex);
        EXPECT_EQ(client["S"], server["S"]); // the formulas agree with each other
        // verify is the first call that gets A, and S depends on A. That is why S, M2, the key and
        // the iv are read only after it, and why a refusal here ends the test.
        ASSERT_TRUE(srp.verify(A, client["M1"].asString()));
        EXPECT_EQ(srp.S_hex(), server["S"].asString());
        EXPECT_EQ(srp.M2_hex(), client["M2"].asString());
        EXPECT_EQ(hex(srp.key().data(), srp.key().size(), true), client["key"].asString());
        EXPECT_EQ(srp.iv(), unhex(client["iv"].asString()));

        // A client that knows another password cannot prove it.
        Json::Value wrong = python_srp("client " + I + " 'not-it' " + a_hex + " " + srp.B_hex() + " " + salt_hex);
        // A new server with the same salt and b for each attempt: the verdict then depends on the
        // proof alone and not on the successful verify before it.
        zt_devsim::SrpServer again;
        ASSERT_TRUE(again.start(I, c.password, salt, b));
        EXPECT_FALSE(again.verify(A, wrong["M1"].asString()));
        // Letter case counts: the proofs are compared as texts.
        std::string lower = client["M1"].asString();
        for (char& ch : lower) ch = char(std::tolower(ch));
        zt_devsim::SrpServer third;
        ASSERT_TRUE(third.start(I, c.password, salt, b));
        EXPECT_FALSE(third.verify(A, lower));
    }
}

// Messages are read in the order the device sends them, so each reply or pushed report has to be
// read before the next step. One left unread would be taken for the following answer.
TEST(DevsimPrivate, PlainLoginByteByByte)
{
    auto dev = start(LoginMode::Plain);
    // The probe carries no account: a device without SRP-6 refuses it as an unknown user.
    Bytes p;
    Head r = login_once(dev->port(), login_record("", "", 0, 1), true, &p, 7);
    // Comparing whole heads also covers the fields without a check of their own. Expected are ack
    // 11, type 31, no payload and the request's sequence number 7 echoed.
    EXPECT_EQ(head_bytes(r), head_bytes(Head{0, 0, 11, 31, 0, 0, 7}));
    EXPECT_TRUE(p.empty());

    Client cl(dev->port());
    Head h;
    h.type = 31;
    h.seq = 8;
    cl.send(message(h, login_record("admin", "123456", 0, 1)));
    ASSERT_TRUE(cl.read_msg(r, p));
    EXPECT_EQ(r.flags, 0);
    EXPECT_EQ(r.ack, 0);
    EXPECT_EQ(r.type, 31);
    EXPECT_EQ(r.seq, 8u);
    ASSERT_EQ(p.size(), 1232u);
    EXPECT_EQ(p[6], zt_devsim::wire::kMarker0);
    EXPECT_EQ(p[7], zt_devsim::wire::kMarker1);
    EXPECT_EQ(p[166], 4); // channels
    EXPECT_EQ(r16(p.data() + 182), 64);
    // The session word the device hands out at offset 160. It must not be zero, and the login log
    // at the end of the test has to show the same value.
    uint32_t word = r32(p.data() + 160);
    EXPECT_NE(word, 0u);

    // Heartbeat answered with the same sequence.
    h = Head{0, 0, 0, 32, 0, 0, 9};
    cl.send(message(h, {}));
    ASSERT_TRUE(cl.read_msg(r, p));
    EXPECT_EQ(head_bytes(r), head_bytes(Head{0, 0, 0, 32, 0, 0, 9}));

    // Subscription off, then on; a pushed report reaches the logged-in socket.
    cl.send(message(Head{0, 0, 0, 896, 198, 0, 10}, {}));
    cl.send(message(Head{0, 0, 0, 896, 196, 0, 11}, {}));
    // The test reads no answer to the two subscription messages, so it waits on the device's own
    // record for up to 5 seconds. Comparing at once would race with the device reading the socket.
    ASSERT_TRUE(dev->wait([&] { return dev->subscriptions().size() == 2; }, 5s));
    EXPECT_EQ(dev->subscriptions(), (std::vector<bool>{false, true}));
    Bytes report(552, 0);
    report[0] = 1;
    EXPECT_EQ(dev->push_report(191, report), 1);
    ASSERT_TRUE(cl.read_msg(r, p));
    EXPECT_EQ(r.type, 890);
    EXPECT_EQ(r.sub, 191);
    EXPECT_EQ(p, report);

    // Alarms on command, in the one-channel layout of this information
    // block (no GetAlarmChns): channel, state, the device's time.
    EXPECT_EQ(dev->raise_alarm(192, 2, true), 1);
    ASSERT_TRUE(cl.read_msg(r, p));
    EXPECT_EQ(r.type, 890);
    EXPECT_EQ(r.sub, 192);
    ASSERT_EQ(p.size(), 36u);
    EXPECT_EQ(r32(p.data()), 2u);
    EXPECT_EQ(r32(p.data() + 4), 1u);
    EXPECT_GE(r16(p.data() + 8), 2024);
    EXPECT_EQ(dev->raise_alarm(192, 2, false), 1);
    ASSERT_TRUE(cl.read_msg(r, p));
    EXPECT_EQ(r32(p.data() + 4), 0u);
    // The login reply gave four channels and they count from 0, so 9 is out of range. Nothing may
    // be sent: a stray alarm would be read below in place of the disk report and fail its type
    // check.
    EXPECT_EQ(dev->raise_alarm(191, 9, true), 0) << "a channel the device does not have";
    EXPECT_EQ(dev->report_disk(1), 1);
    ASSERT_TRUE(cl.read_msg(r, p));
    EXPECT_EQ(r.type, 891);
    EXPECT_EQ(r.sub, 213);
    ASSERT_EQ(p.size(), 44u);
    EXPECT_EQ(p[0], 1);

    // Refused attempts are logged too, in order of arrival: entry 0 is the probe from its own
    // connection, entry 1 the login on this socket.
    auto logins = dev->logins();
    ASSERT_EQ(logins.size(), 2u);
    EXPECT_TRUE(logins[0].probe);
    EXPECT_EQ(logins[0].result, 11);
    EXPECT_FALSE(logins[1].probe);
    EXPECT_EQ(logins[1].user, "admin");
    EXPECT_EQ(logins[1].flags, 1u);
    EXPECT_EQ(logins[1].granted_session_word, word);
}

TEST(DevsimPrivate, LoginReplyCarriesTheAccountsRights)
{
    // Defaults: every right on every channel.
    {
        auto dev = start(LoginMode::Plain);
        Bytes p;
        login_once(dev->port(), login_record("admin", "123456", 0, 1), false, &p);
        ASSERT_EQ(p.size(), 1232u);
        // Each k is one right: 0 preview, 1 playback, 2 backup, 3 ptz. The word at 124 + 4k masks
        // channels 0 to 31, the byte at 140 + k allows the right as a whole, and eight more mask
        // words start at 288 + 32k. Offset 28 in that block is its last word, for k = 3 at 288 +
        // 96 + 28 = 412.
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(r32(p.data() + 124 + 4 * k), 0xFFFFFFFFu) << k;
            EXPECT_EQ(p[140 + k], 1) << k;
            EXPECT_EQ(r32(p.data() + 288 + 32 * k + 28), 0xFFFFFFFFu) << k;
        }
    }
    DeviceConfig c;
    c.login = LoginMode::Plain;
    c.channels = 64;
    c.rights.preview.allowed = false;
    c.rights.playback.mask = 0x80000000u;   // channel 31 only
    // By default these words have their bits set, so they are cleared before one bit is put back.
    // ext[0] starts at channel 32, which makes channel 40 bit 40 - 32 = 8.
    c.rights.playback.ext.fill(0);
    c.rights.playback.ext[0] = 1u << 8;     // and channel 40
    c.rights.backup.mask = 0;
    c.rights.ptz.ext[7] = 0x12345678u;
    Device dev(c);
    Bytes p;
    login_once(dev.port(), login_record("admin", "123456", 0, 1), false, &p);
    ASSERT_EQ(p.size(), 1232u);
    EXPECT_EQ(p[140], 0) << "no preview at all";
    // The allowed byte and the masks are separate: playback keeps its 1 although its masks now
    // name just two channels.
    EXPECT_EQ(p[141], 1);
    // Playback is right 1, so its mask is at 124 + 4 = 128 and its further words start at 288 + 32
    // = 320. Channel 31 is the top bit of the first, channel 40 is bit 8 of the second.
    EXPECT_EQ(r32(p.data() + 128), 0x80000000u);
    EXPECT_EQ(r32(p.data() + 320), 1u << 8);
    EXPECT_EQ(r32(p.data() + 324), 0u);
    EXPECT_EQ(r32(p.data() + 132), 0u);
    // ptz is right 3, its words start at 288 + 96 = 384, and ext[7] is the last of the eight. A
    // value with differing bytes also shows a wrong byte order.
    EXPECT_EQ(r32(p.data() + 384 + 28), 0x12345678u);
    EXPECT_EQ(p[166], 64);
}

TEST(DevsimPrivate, LoginAnswersByCase)
{
    // fault is forced on the device as the login result; with 0 the device judges the account
    // itself. want is the ack in the reply head, want_payload the exact number of bytes after it.
    struct Case {
        const char* what;
        LoginMode mode;
        uint16_t fault;
        std::string user, pass;
        bool probe;
        uint16_t want;
        size_t want_payload;
    };
    // The same right account is refused wherever a fault is set or the device wants SRP-6. A
    // legacy device answers the probe with 12, where a plain one answers 11. Refusals carry no
    // payload, except 18, which brings 528 bytes.
    const Case cases[] = {
        {"unknown user", LoginMode::Plain, 0, "root", "123456", false, 11, 0},
        {"wrong password", LoginMode::Plain, 0, "admin", "654321", false, 12, 0},
        {"legacy probe", LoginMode::Legacy, 0, "", "", true, 12, 0},
        {"legacy login", LoginMode::Legacy, 0, "admin", "123456", false, 0, 1232},
        {"srp device, classic login", LoginMode::SrpOfb, 0, "admin", "123456", false, 10001, 0},
        {"admin logged in", LoginMode::Plain, 3, "admin", "123456", false, 3, 0},
        {"user logged in", LoginMode::Plain, 10, "admin", "123456", false, 10, 0},
        {"address filter", LoginMode::Plain, 13, "admin", "123456", false, 13, 0},
        {"user disabled", LoginMode::Plain, 14, "admin", "123456", false, 14, 0},
        {"change password", LoginMode::Plain, 15, "admin", "123456", false, 15, 0},
        {"close browser", LoginMode::Plain, 16, "admin", "123456", false, 16, 0},
        {"forbidden address", LoginMode::Plain, 18, "admin", "123456", false, 18, 528},
        {"no right", LoginMode::Plain, 50, "admin", "123456", false, 50, 0},
        {"too many users", LoginMode::Plain, 66, "admin", "123456", false, 66, 0},
        {"srp codes", LoginMode::Plain, 10005, "admin", "123456", false, 10005, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto dev = start(c.mode);
        zt_devsim::Faults f;
        f.login_result = c.fault;
        // Has to happen before login_once connects, since the fault decides the answer to that
        // very login.
        dev->set_faults(f);
        Bytes p;
        Head r = login_once(dev->port(), login_record(c.user, c.pass, 0, 0), c.probe, &p);
        EXPECT_EQ(r.ack, c.want);
        EXPECT_EQ(p.size(), c.want_payload);
        // The size is tested again because EXPECT_EQ goes on after a failure, and the reads below
        // must not run past a shorter payload.
        if (c.want == 18 && p.size() == 528) {
            EXPECT_EQ(r32(p.data() + 4), 5u);
            EXPECT_EQ(r16(p.data() + 8), 2026);
        }
    }
}

TEST(DevsimPrivate, ScrambledDeviceAnswersScrambled)
{
    // The scrambling is a permutation: undone exactly for every length, and it moves bits.
    for (size_t n = 1; n <= 40; ++n) {
        Bytes b(n), orig;
        // 37 is odd, so up to 40 consecutive values are all different modulo 256 (11, 48, 85 and
        // so on). Two bytes that changed places therefore can't go unnoticed.
        for (size_t i = 0; i < n; ++i) b[i] = uint8_t(i * 37 + 11);
        orig = b;
        zt_devsim::scramble(b.data(), n);
        // For lengths 1 and 2 only the round trip is checked; the scrambled bytes may equal the
        // original there.
        if (n >= 3) {
            EXPECT_NE(b, orig) << n;
        }
        zt_devsim::unscramble(b.data(), n);
        EXPECT_EQ(b, orig) << n;
    }

    auto dev = start(LoginMode::Scrambled);
    Client cl(dev->port());
    // Sent scrambled (mode bits 2), as a client with encryption on sends its first message.
    Bytes msg = message(Head{2, 0, 0, 31, 0, 0, 33}, login_record("admin", "123456", 0, 0));
    // Head and payload are scrambled separately. The first two bytes of the head stay readable,
    // because the mode bits in byte 0 tell the receiver that the other 14 need unscrambling.
    zt_devsim::scramble(msg.data() + 2, 14);
    // Only the first 80 bytes of the payload are scrambled in the request, while the reply further
    // down is unscrambled over its full 1232 bytes.
    zt_devsim::scramble(msg.data() + 16, 80);
    cl.send(msg);
    Bytes hb, p;
    // Read as raw bytes and not with read_msg: the payload size lies in the scrambled part of the
    // head and is known only once that is undone.
    ASSERT_TRUE(cl.read(hb, 16));
    EXPECT_EQ(hb[0] & 3, 2);
    zt_devsim::unscramble(hb.data() + 2, 14);
    Head r = parse_head(hb.data());
    EXPECT_EQ(r.ack, 0);
    EXPECT_EQ(r.type, 31);
    EXPECT_EQ(r.seq, 33u);
    ASSERT_EQ(r.size, 1232u);
    ASSERT_TRUE(cl.read(p, r.size));
    zt_devsim::unscramble(p.data(), p.size());
    EXPECT_EQ(p[6], zt_devsim::wire::kMarker0);
    ASSERT_EQ(dev->logins().size(), 1u);
    // The log has its own numbering of modes: the head's mode bits were 2 for this message, the
    // log says 1. The SRP-6 tests find 2 and 4 there.
    EXPECT_EQ(dev->logins()[0].wire_mode, 1);
}

namespace {

// Client side of the handshake, up to the keys: probe, 10001, 10002.
struct Handshake {
    // The script's whole client result. M1 is sent to the device, M2 is compared with the device's
    // answer, key and iv are copied out below.
    Json::Value proofs;
    Bytes key, iv;
    // 2 means OFB envelopes, 4 means GCM. The probe reply fills it in; a handshake without a probe
    // leaves it as the caller set it.
    int mode = 0;
};

// Runs the client side on an already connected socket and fills hs step by step. The ASSERTs leave
// only this function, so after a failure hs is half filled and the caller has to check before it
// uses the keys.
void srp_handshake(Client& cl, Handshake& hs, const std::string& user, const std::string& pass, bool probe)
{
    Head r;
    Bytes p;
    if (probe) {
        Bytes payload = login_record("", "", 0, 1);
        Bytes t = trailer();
        payload.insert(payload.end(), t.begin(), t.end());
        cl.send(message(Head{0, 0, 0, 31, 0, 0, 41}, payload));
        ASSERT_TRUE(cl.read_msg(r, p));
        ASSERT_EQ(r.ack, 10000);
        ASSERT_GE(p.size(), 8u);
        // The refusal with 10000 carries the envelope mode in its second word. This is the one
        // place where the client learns it.
        hs.mode = int(r32(p.data() + 4));
    }
    Bytes a = random_hexable(32);
    std::string a_hex = hex(a.data(), 32, true);
    std::string A = python_srp("public " + a_hex)["A"].asString();
    std::string I = sha256_upper(user);
    Bytes body;
    w32(body, 0);
    w32(body, uint32_t(A.size() + 1)); wstr(body, A); body.push_back(0);
    w32(body, uint32_t(I.size() + 1)); wstr(body, I); body.push_back(0);
    body[0] = uint8_t(body.size());
    cl.send(message(Head{0, 0, 0, 10000, 10001, 0, 0}, body));
    ASSERT_TRUE(cl.read_msg(r, p));
    ASSERT_EQ(r.type, 10000);
    ASSERT_EQ(r.sub, 10001);
    ASSERT_EQ(r.ack, 0);
    // Reply layout: a word, the length n of B with its closing zero, B from offset 8, the length
    // word of the salt at 8 + n, and the salt from 12 + n. The check makes sure the salt starts
    // inside the payload.
    uint32_t n = r32(p.data() + 4);
    ASSERT_LT(8 + n + 4, p.size());
    std::string B(reinterpret_cast<const char*>(p.data() + 8));
    std::string salt(reinterpret_cast<const char*>(p.data() + 8 + n + 4));
    ASSERT_EQ(B.size() + 1, n);
    hs.proofs = python_srp("client " + I + " '" + pass + "' " + a_hex + " " + B + " " + salt);
    std::string M1 = hs.proofs["M1"].asString();
    body.clear();
    w32(body, 0);
    w32(body, uint32_t(M1.size() + 1)); wstr(body, M1); body.push_back(0);
    cl.send(message(Head{0, 0, 0, 10000, 10002, 0, 0}, body));
    ASSERT_TRUE(cl.read_msg(r, p));
    // Ack 0 says that the device accepted M1. Now the device has to prove itself: its M2 matches
    // the script's only if it knows the same secret.
    ASSERT_EQ(r.ack, 0);
    ASSERT_GT(p.size(), 8u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p.data() + 8)), hs.proofs["M2"].asString());
    hs.key = unhex(hs.proofs["key"].asString());
    hs.iv = unhex(hs.proofs["iv"].asString());
    // Brings both to the fixed sizes the cipher helpers are given here, 32 and 16 bytes: shorter
    // values get zeros at the end, longer ones are cut.
    hs.key.resize(32, 0);
    hs.iv.resize(16, 0);
}

// An AES-128-OFB envelope around one inner message, built and encrypted here.
Bytes ofb_envelope(const Handshake& hs, uint32_t seq, const Bytes& inner)
{
    // The block is 400 bytes, its length first: 400 is 0x190, so the bytes are 90 01. Only the low
    // byte of seq is written after it, which limits callers to numbers below 256; they use 1 and
    // 2.
    Bytes block(400, 0);
    block[0] = 0x90; block[1] = 0x01; // 400
    block[4] = uint8_t(seq);
    // The digest covers bytes 0 to 7, bytes 144 to 399 and the inner message. Bytes 8 to 143 are
    // left out because the digest itself is stored there.
    Bytes dig(block.begin(), block.begin() + 8);
    dig.insert(dig.end(), block.begin() + 144, block.end());
    dig.insert(dig.end(), inner.begin(), inner.end());
    // SHA-1 gives 20 bytes, so 40 hex digits that fill bytes 8 to 47. The zero after them ends the
    // text when the receiver reads it as a string.
    std::string d = hex(sha1(dig).data(), 20, true);
    std::memcpy(block.data() + 8, d.data(), d.size());
    // The block and the inner message are encrypted as one run of bytes, so the digest must be in
    // place before this step.
    block.insert(block.end(), inner.begin(), inner.end());
    Bytes enc = openssl_ofb(hs.key, hs.iv, block);
    return message(Head{0, 0, 0, 10003, 0, 0, seq}, enc);
}

// Opens the device's envelope reply and returns the inner message.
Bytes open_reply(const Handshake& hs, const Head& env, const Bytes& p, Bytes& envelope_head)
{
    // With OFB the whole payload is encrypted, block included, so nothing can be checked before
    // decryption. With GCM the 272-byte block travels readable and only what follows it is sealed.
    if (hs.mode == 2) {
        Bytes plain = openssl_ofb(hs.key, hs.iv, p);
        EXPECT_EQ(r32(plain.data()), 400u);
        EXPECT_EQ(r32(plain.data() + 4), env.seq);
        // The same selection of bytes as in ofb_envelope, taken from the decrypted reply. The two
        // must be changed together.
        Bytes dig(plain.begin(), plain.begin() + 8);
        dig.insert(dig.end(), plain.begin() + 144, plain.end());
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(plain.data() + 8)), hex(sha1(dig).data(), 20, true));
        return Bytes(plain.begin() + 400, plain.end());
    }
    EXPECT_EQ(r32(p.data()), 272u);
    EXPECT_EQ(r32(p.data() + 4), env.seq);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p.data() + 16), 8), "TEDDV1  ");
    EXPECT_EQ(r32(p.data() + 24), 4u);
    uint32_t enc = r32(p.data() + 8);
    // The length in the block counts everything behind the block. That is more than the inner
    // message, since sealing adds 28 bytes: a heartbeat of 16 bytes gives 44 here and a payload of
    // 316.
    EXPECT_EQ(enc + 272, p.size());
    Bytes inner;
    // The envelope head and the block are authenticated along with the sealed part, in this order.
    // One differing byte in either, or swapping the two, makes the opening fail, so the head must
    // be passed exactly as it arrived.
    EXPECT_TRUE(gcm_open(hs.key, p.data() + 272, p.size() - 272, {envelope_head, Bytes(p.begin(), p.begin() + 272)}, inner));
    return inner;
}

} // namespace

TEST(DevsimPrivate, SrpLoginWithEnvelopes)
{
    for (LoginMode mode : {LoginMode::SrpOfb, LoginMode::SrpGcm}) {
        SCOPED_TRACE(zt_devsim::login_mode_name(mode));
        auto dev = start(mode);
        Client cl(dev->port());
        Handshake hs;
        srp_handshake(cl, hs, "admin", "123456", true);
        // An ASSERT inside srp_handshake ends just that helper. Without this check the test would
        // go on with empty keys.
        if (HasFatalFailure()) return;
        ASSERT_EQ(hs.mode, mode == LoginMode::SrpOfb ? 2 : 4);

        // Two counters run side by side: the envelopes are numbered 1 and 2, the messages inside
        // them 50 and 51. The reply's inner head has to echo the inner number.
        for (uint32_t step = 0; step < 2; ++step) {
            // The login, then a heartbeat, each in an envelope.
            Bytes inner = step == 0 ? message(Head{0, 0, 0, 31, 0, 0, 50}, login_record("admin", "123456", 0, 1))
                                    : message(Head{0, 0, 0, 32, 0, 0, 51}, {});
            Bytes out;
            if (hs.mode == 2) {
                out = ofb_envelope(hs, step + 1, inner);
            } else {
                Bytes block(272, 0);
                // 272 is 0x110, low byte first: 10 01.
                block[0] = 0x10; block[1] = 0x01;
                block[4] = uint8_t(step + 1);
                uint32_t enc = uint32_t(inner.size() + 28);
                for (int i = 0; i < 4; ++i) block[8 + i] = uint8_t(enc >> (8 * i));
                std::memcpy(block.data() + 16, "TEDDV1  ", 8);
                block[24] = 4;
                // The head is built by hand with its final size, because it goes into the sealing
                // as authenticated data and may not change afterwards. For the heartbeat the size
                // is 272 + 44 = 316.
                Bytes env = head_bytes(Head{0, 0, 0, 10003, 0, uint32_t(272 + enc), step + 1});
                Bytes sealed = gcm_seal(hs.key, inner, {env, block});
                out = env;
                out.insert(out.end(), block.begin(), block.end());
                out.insert(out.end(), sealed.begin(), sealed.end());
            }
            cl.send(out);
            Head r;
            Bytes p;
            ASSERT_TRUE(cl.read_msg(r, p));
            ASSERT_EQ(r.type, 10003);
            // The head is turned back into the bytes that came over the wire. The GCM branch of
            // open_reply needs them; the OFB branch ignores them.
            Bytes eh = head_bytes(r);
            Bytes in = open_reply(hs, r, p, eh);
            ASSERT_GE(in.size(), 16u);
            Head ih = parse_head(in.data());
            EXPECT_EQ(ih.ack, 0);
            EXPECT_EQ(ih.type, step == 0 ? 31 : 32);
            EXPECT_EQ(ih.seq, 50u + step);
            EXPECT_EQ(ih.size, step == 0 ? 1232u : 0u);
            EXPECT_EQ(in.size(), 16u + ih.size);
        }
        // The probe and the enveloped login make two entries. The handshake between them adds
        // none.
        auto logins = dev->logins();
        ASSERT_EQ(logins.size(), 2u);
        EXPECT_TRUE(logins[1].via_srp);
        EXPECT_EQ(logins[1].wire_mode, hs.mode);
        EXPECT_EQ(logins[1].result, 0);
    }
}

TEST(DevsimPrivate, SrpRefusesWrongPassword)
{
    auto dev = start(LoginMode::SrpGcm);
    Client cl(dev->port());
    Bytes a = random_hexable(32);
    std::string a_hex = hex(a.data(), 32, true);
    std::string A = python_srp("public " + a_hex)["A"].asString();
    // Second sockets start the handshake at once, without a probe.
    Handshake hs;
    // The messages are built by hand because srp_handshake expects the proof to be accepted, and
    // here it must be refused.
    Bytes body;
    std::string I = sha256_upper("admin");
    w32(body, 0);
    w32(body, uint32_t(A.size() + 1)); wstr(body, A); body.push_back(0);
    w32(body, uint32_t(I.size() + 1)); wstr(body, I); body.push_back(0);
    cl.send(message(Head{0, 0, 0, 10000, 10001, 0, 0}, body));
    Head r;
    Bytes p;
    ASSERT_TRUE(cl.read_msg(r, p));
    ASSERT_EQ(r.ack, 0);
    uint32_t n = r32(p.data() + 4);
    std::string B(reinterpret_cast<const char*>(p.data() + 8));
    std::string salt(reinterpret_cast<const char*>(p.data() + 8 + n + 4));
    // The device's real B and salt are used, so M1 is well formed and only the password behind it
    // is wrong. That can't show before the second step.
    Json::Value proofs = python_srp("client " + I + " 'wrong' " + a_hex + " " + B + " " + salt);
    std::string M1 = proofs["M1"].asString();
    body.clear();
    w32(body, 0);
    w32(body, uint32_t(M1.size() + 1)); wstr(body, M1); body.push_back(0);
    cl.send(message(Head{0, 0, 0, 10000, 10002, 0, 0}, body));
    ASSERT_TRUE(cl.read_msg(r, p));
    EXPECT_EQ(r.ack, 12); // the client turns it into 10005
    // An unknown identity is refused at the first step.
    Client c2(dev->port());
    body.clear();
    std::string I2 = sha256_upper("nobody");
    w32(body, 0);
    w32(body, uint32_t(A.size() + 1)); wstr(body, A); body.push_back(0);
    w32(body, uint32_t(I2.size() + 1)); wstr(body, I2); body.push_back(0);
    c2.send(message(Head{0, 0, 0, 10000, 10001, 0, 0}, body));
    ASSERT_TRUE(c2.read_msg(r, p));
    EXPECT_EQ(r.ack, 11); // the client turns it into 10004
}

TEST(DevsimPrivate, HeartbeatFaults)
{
    // At most one of the two flags is set. Both false means that the device stays silent but keeps
    // the connection.
    struct Case { zt_devsim::HeartbeatFault fault; bool answered; bool closed; };
    const Case cases[] = {
        {zt_devsim::HeartbeatFault::Answer, true, false},
        {zt_devsim::HeartbeatFault::Delay, true, false},
        {zt_devsim::HeartbeatFault::Mute, false, false},
        {zt_devsim::HeartbeatFault::Close, false, true},
    };
    for (const Case& c : cases) {
        auto dev = start(LoginMode::Plain);
        zt_devsim::Faults f;
        f.heartbeat = c.fault;
        f.heartbeat_delay_ms = 300;
        dev->set_faults(f);
        Client cl(dev->port());
        Head r;
        Bytes p;
        cl.send(message(Head{0, 0, 0, 31, 0, 0, 1}, login_record("admin", "123456", 0, 0)));
        ASSERT_TRUE(cl.read_msg(r, p));
        // Must stay well above the 300 ms delay, or a late answer would look like none. It is also
        // how long the Mute case waits.
        cl.set_timeout(1500);
        // Taken before sending, so the measured time includes the whole delay. The check for 250
        // ms leaves 50 ms of room for timer inaccuracy.
        auto t0 = std::chrono::steady_clock::now();
        cl.send(message(Head{0, 0, 0, 32, 0, 0, 2}, {}));
        if (c.answered) {
            ASSERT_TRUE(cl.read_msg(r, p));
            EXPECT_EQ(r.type, 32);
            if (c.fault == zt_devsim::HeartbeatFault::Delay) {
                EXPECT_GE(std::chrono::steady_clock::now() - t0, 250ms);
            }
        } else if (c.closed) {
            EXPECT_TRUE(cl.closed_by_peer());
        } else {
            EXPECT_FALSE(cl.read_msg(r, p)); // time-out, still open
            // A failed read alone can't tell a silent device from one that hung up, so the
            // device's own count of connections decides.
            EXPECT_EQ(dev->open_connections(), 1);
        }
    }
}

TEST(DevsimPrivate, MediaOverPacksAndHostileLengths)
{
    auto dev = start(LoginMode::Plain);
    Client main_sock(dev->port());
    Head r;
    Bytes p;
    main_sock.send(message(Head{0, 0, 0, 31, 0, 0, 1}, login_record("admin", "123456", 0, 0)));
    ASSERT_TRUE(main_sock.read_msg(r, p));
    uint32_t word = r32(p.data() + 160);

    // Asks for a stream on a socket that has not logged in itself. The session word from the main
    // socket's login is what ties the two together. The body is 12 bytes: the channel, four single
    // bytes and the word. The result is the reply's ack.
    auto open = [&](Client& c, uint32_t w) {
        Bytes body;
        w32(body, 1);           // channel
        body.push_back(0);      // stream type
        body.push_back(0);
        body.push_back(0);
        body.push_back(0);
        w32(body, w);
        c.send(message(Head{0, 0, 0, 71, 0, 0, 5}, body));
        Head h;
        Bytes b;
        EXPECT_TRUE(c.read_msg(h, b));
        return h.ack;
    };
    {
        Client bad(dev->port());
        EXPECT_EQ(open(bad, word + 1000), 50); // a session word the device never gave
    }
    Client media(dev->port());
    ASSERT_EQ(open(media, word), 0);
    // First frame: packs of at most 1400 bytes, then the 40-byte head says the length.
    Bytes frame;
    uint16_t count = 0;
    // The number of packs is known only after the first one has been read, so count == 0 lets the
    // loop start. Each pack must carry its own index, which proves that none is missing or out of
    // order.
    for (uint16_t k = 0; count == 0 || k < count; ++k) {
        Bytes ph, data;
        ASSERT_TRUE(media.read(ph, 12));
        count = r16(ph.data() + 2);
        ASSERT_EQ(r16(ph.data() + 8), k);
        ASSERT_LE(r16(ph.data() + 10), 1400);
        ASSERT_TRUE(media.read(data, r16(ph.data() + 10)));
        frame.insert(frame.end(), data.begin(), data.end());
    }
    ASSERT_GE(frame.size(), 40u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(frame.data()), 4), "ZTFm");
    EXPECT_EQ(frame[4], 'I');
    // The length at offset 12 leaves out the 40-byte head it is stored in.
    EXPECT_EQ(r32(frame.data() + 12) + 40, frame.size());
    // Division rounding up: a frame of 3000 bytes gives (3000 + 1399) / 1400 = 3 packs, of 1400,
    // 1400 and 200 bytes.
    EXPECT_EQ(count, (frame.size() + 1399) / 1400);

    // Hostile lengths: each shows in the next bytes the client reads.
    zt_devsim::Faults f;
    f.hostile = zt_devsim::Hostile::PackSizeTooBig;
    dev->set_faults(f);
    bool seen = false;
    // Packs sent before the fault was set may still be waiting on the socket, so up to 200 of them
    // are read and dropped until the announced size is 8193. The data of that pack isn't read, and
    // the socket isn't used again.
    for (int i = 0; i < 200 && !seen; ++i) {
        Bytes ph, data;
        ASSERT_TRUE(media.read(ph, 12));
        uint16_t sz = r16(ph.data() + 10);
        seen = sz == 8193;
        if (!seen) {
            ASSERT_TRUE(media.read(data, sz));
        }
    }
    EXPECT_TRUE(seen);

    f.hostile = zt_devsim::Hostile::OversizeMessage;
    dev->set_faults(f);
    main_sock.send(message(Head{0, 0, 0, 32, 0, 0, 9}, {}));
    Bytes hb;
    // Only the 16 bytes of the head are read, since read_msg would go on to the payload. The
    // announced size is one byte more than 16 MiB: 16 * 1024 * 1024 + 1.
    ASSERT_TRUE(main_sock.read(hb, 16));
    EXPECT_EQ(parse_head(hb.data()).size, 16777217u);
}

TEST(DevsimPrivate, GcmStreamSocketSendsV1Frames)
{
    auto dev = start(LoginMode::SrpGcm);
    // Main socket behind the relay prefix: probe, handshake, login.
    Client main_sock(dev->port());
    // The prefix goes out once, ahead of the first message, and gets no answer of its own. It is a
    // fixed text, then the tag with a length that counts the closing zero: 22 characters are
    // announced as 23.
    Bytes relay;
    wstr(relay, "ZTP2PMSG");
    std::string tag = "[normal]/API/Web/Login";
    w32(relay, uint32_t(tag.size() + 1));
    wstr(relay, tag);
    relay.push_back(0);
    main_sock.send(relay);
    Handshake hs;
    srp_handshake(main_sock, hs, "admin", "123456", true);
    if (HasFatalFailure()) return;
    // The handshake is a parameter because the main and the stream socket each have a key of their
    // own. The layout is the GCM envelope of SrpLoginWithEnvelopes, and the head must again have
    // its final size before sealing.
    auto seal = [&](const Handshake& k, uint32_t seq, const Bytes& inner) {
        Bytes block(272, 0);
        block[0] = 0x10; block[1] = 0x01;
        block[4] = uint8_t(seq);
        uint32_t enc = uint32_t(inner.size() + 28);
        for (int i = 0; i < 4; ++i) block[8 + i] = uint8_t(enc >> (8 * i));
        std::memcpy(block.data() + 16, "TEDDV1  ", 8);
        block[24] = 4;
        Bytes env = head_bytes(Head{0, 0, 0, 10003, 0, uint32_t(272 + enc), seq});
        Bytes sealed = gcm_seal(k.key, inner, {env, block});
        Bytes out = env;
        out.insert(out.end(), block.begin(), block.end());
        out.insert(out.end(), sealed.begin(), sealed.end());
        return out;
    };
    main_sock.send(seal(hs, 1, message(Head{0, 0, 0, 31, 0, 0, 60}, login_record("admin", "123456", 0, 0))));
    Head r;
    Bytes p;
    ASSERT_TRUE(main_sock.read_msg(r, p));
    Bytes eh = head_bytes(r);
    Bytes in = open_reply(hs, r, p, eh);
    ASSERT_EQ(in.size(), 16u + 1232u);
    // The opened message still begins with its own 16-byte head, so the session word is at 16 +
    // 160.
    uint32_t word = r32(in.data() + 16 + 160);
    ASSERT_EQ(dev->relay_tags(), std::vector<std::string>{tag});

    // Stream socket: the handshake without a probe, then the open request.
    Client media(dev->port());
    Handshake ms;
    // No probe tells the mode on this socket, so it is set to the value a GCM device reports.
    ms.mode = 4;
    // A second handshake makes new keys. From here on ms belongs to this socket and hs to the main
    // one; mixing them up makes every opening fail. Envelope numbers start again at 1 as well.
    srp_handshake(media, ms, "admin", "123456", false);
    if (HasFatalFailure()) return;
    Bytes open;
    w32(open, 0);
    open.insert(open.end(), {0, 0, 0, 0});
    w32(open, word);
    media.send(seal(ms, 1, message(Head{0, 0, 0, 71, 0, 0, 61}, open)));
    ASSERT_TRUE(media.read_msg(r, p));
    eh = head_bytes(r);
    in = open_reply(ms, r, p, eh);
    ASSERT_GE(in.size(), 16u);
    EXPECT_EQ(parse_head(in.data()).ack, 0);

    // V1 frames: block, then the encrypted inner head (type 0) and frame.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(media.read_msg(r, p));
        ASSERT_EQ(r.type, 10003);
        ASSERT_GT(p.size(), 272u);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(p.data() + 16), 8), "TEDDV1  ");
        EXPECT_EQ(r32(p.data() + 24), 4u);
        uint32_t enc = r32(p.data() + 8);
        ASSERT_EQ(272u + enc, p.size());
        Bytes inner;
        // An ASSERT, unlike in open_reply, because the inner bytes are read right after it and
        // would be missing if the opening failed.
        ASSERT_TRUE(gcm_open(ms.key, p.data() + 272, enc, {head_bytes(r), Bytes(p.begin(), p.begin() + 272)}, inner));
        Head ih = parse_head(inner.data());
        EXPECT_EQ(ih.type, 0);
        EXPECT_EQ(ih.size + 16, inner.size());
        EXPECT_EQ(std::string(reinterpret_cast<char*>(inner.data() + 16), 4), "ZTFm");
        EXPECT_EQ(r32(inner.data() + 16 + 12) + 40, ih.size);
        // The frame number at offset 8 starts at 0 for the first frame on this socket and grows by
        // one, so a lost or repeated frame shows here.
        EXPECT_EQ(int32_t(r32(inner.data() + 16 + 8)), i);
    }
}

TEST(DevsimPrivate, DigestLoginRecord)
{
    auto dev = start(LoginMode::Plain);
    // Passes false to hex, where the SRP-6 texts pass true: this record carries its digests in the
    // other letter case.
    auto digest = [](const std::string& s) {
        uint8_t d[32];
        SHA256(reinterpret_cast<const uint8_t*>(s.data()), s.size(), d);
        return hex(d, 32, false);
    };
    struct Case { std::string user, pass; uint16_t want; };
    for (const Case& c : {Case{"admin", "123456", 0}, Case{"admin", "x", 12}}) {
        // The user digest is at offset 0 and the password digest at 256, each 64 characters long.
        // No closing zero is copied; the zero-filled record supplies it.
        Bytes rec(520, 0);
        std::string u = digest(c.user), pw = digest(c.pass);
        std::memcpy(rec.data(), u.data(), 64);
        std::memcpy(rec.data() + 256, pw.data(), 64);
        Client cl(dev->port());
        // The sub value 621 marks this form of the record, and the reply repeats it. A wrong
        // password gives 12, as it does with the classic record.
        cl.send(message(Head{0, 0, 0, 31, 621, 0, 70}, rec));
        Head r;
        Bytes p;
        ASSERT_TRUE(cl.read_msg(r, p));
        EXPECT_EQ(r.sub, 621);
        EXPECT_EQ(r.ack, c.want);
    }
}

TEST(DevsimPrivate, HostileMessageHeads)
{
    struct Case { zt_devsim::Hostile kind; const char* what; };
    const Case cases[] = {
        {zt_devsim::Hostile::TruncatedMessage, "truncated"},
        {zt_devsim::Hostile::OversizeExtension, "extension"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto dev = start(LoginMode::Plain);
        zt_devsim::Faults f;
        f.hostile = c.kind;
        // Set before the login, so the login reply is already the damaged message.
        dev->set_faults(f);
        Client cl(dev->port());
        cl.send(message(Head{0, 0, 0, 31, 0, 0, 1}, login_record("admin", "123456", 0, 0)));
        Bytes hb, rest;
        ASSERT_TRUE(cl.read(hb, 16));
        Head r = parse_head(hb.data());
        if (c.kind == zt_devsim::Hostile::OversizeExtension) {
            EXPECT_EQ(r.flags & 0xFC, 0xFC);
        }
        // Fewer bytes follow than the head announces, then the device hangs up.
        size_t announced = (r.flags & 0xFC) + r.size;
        EXPECT_FALSE(cl.read(rest, announced));
    }
}

// The reachability probe of the client's online check: a device that stops
// accepting refuses new connections, keeps the open ones and accepts again
// at the same port.
TEST(DevsimPrivate, StopsAndResumesAccepting)
{
    auto dev = start(LoginMode::Plain);
    const uint16_t port = dev->port();
    Client open(port);
    ASSERT_TRUE(dev->accepting());
    // The client's connect can succeed before the device has taken the connection over, so the
    // counter is polled for about a second instead of being read once.
    for (int i = 0; i < 100 && dev->connections_accepted() < 1; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const int accepted = dev->connections_accepted();
    ASSERT_EQ(accepted, 1);
    dev->stop_accepting();
    EXPECT_FALSE(dev->accepting());
    EXPECT_THROW(Client refused(port), std::runtime_error);
    dev->stop_accepting(); // twice is harmless
    dev->resume_accepting();
    EXPECT_TRUE(dev->accepting());
    // The port has to be the same one, because a client's online check goes back to the address it
    // knows.
    EXPECT_EQ(dev->port(), port);
    EXPECT_NO_THROW(Client again(port));
    for (int i = 0; i < 100 && dev->connections_accepted() < accepted + 1; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(dev->connections_accepted(), accepted + 1); // the refused one never arrived
}

TEST(DevsimPrivate, ARecorderWithoutScriptedAnswersTellsItsChannelStatesAsTheyAre)
{
    struct Case {
        const char* name;
        int channels;
        // Channel numbers from 0: in a recorder with 9 channels the last two are 7 and 8.
        std::vector<int> unplugged;
    };
    const Case cases[] = {
        {"every channel online", 4, {}},
        {"one channel unplugged", 4, {1}},
        {"a wider recorder, its last two unplugged", 9, {7, 8}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        DeviceConfig c;
        c.login = LoginMode::Plain;
        c.channels = k.channels;
        Device dev(c);
        // Done before the client connects, so no report of the change can come ahead of the first
        // answer.
        for (int ch : k.unplugged)
            dev.set_channel_online(ch, false);
        Client cl(dev.port());
        Head h;
        h.type = 31;
        h.seq = 3;
        cl.send(message(h, login_record("admin", "123456", 0, 1)));
        Head r;
        Bytes p;
        ASSERT_TRUE(cl.read_msg(r, p));
        ASSERT_EQ(r.ack, 0);
        cl.send(message(Head{0, 0, 0, 890, 611, 0, 4}, {}));
        ASSERT_TRUE(cl.read_msg(r, p));
        EXPECT_EQ(r.ack, 0);
        EXPECT_EQ(r.seq, 4u);
        // One record per channel from offset 0, each starting with its own
        // length: the first word is also the stride.
        ASSERT_GE(p.size(), 4u);
        const uint32_t stride = r32(p.data());
        ASSERT_EQ(stride, 312u);
        // The size has to match exactly, with nothing after the last record: 9 channels give 9 *
        // 312 = 2808 bytes. This also keeps the reads in the loop inside the payload.
        ASSERT_EQ(p.size(), size_t(k.channels) * stride);
        for (int ch = 0; ch < k.channels; ++ch) {
            const bool off = std::find(k.unplugged.begin(), k.unplugged.end(), ch) != k.unplugged.end();
            const uint8_t* rec = p.data() + size_t(ch) * stride;
            EXPECT_EQ(r32(rec), stride) << "length of channel " << ch << "'s record";
            EXPECT_EQ(rec[36], off ? 0 : 2) << "state of channel " << ch;
            EXPECT_EQ(rec[41], off ? 1 : 0) << "video loss of channel " << ch;
        }
        // Plugged back in: online at the next request.
        for (int ch : k.unplugged)
            dev.set_channel_online(ch, true);
        // The new sequence number 5 is what the loop below waits for to tell the answer from
        // reports. A failed read leaves the test, so the loop can't run on forever.
        cl.send(message(Head{0, 0, 0, 890, 611, 0, 5}, {}));
        // Reports of the change may come first.
        do
            ASSERT_TRUE(cl.read_msg(r, p));
        while (r.seq != 5u);
        ASSERT_EQ(p.size(), size_t(k.channels) * stride);
        for (int ch = 0; ch < k.channels; ++ch)
            EXPECT_EQ(p[size_t(ch) * stride + 36], 2) << "channel " << ch << " back";
    }
}

// What the alarm linkage meets: JSON alarm texts (report 287) as devices
// write them, with and without their terminating zero; snapshots served,
// refused on request and logged; and the general system record (524) whose
// clock counts its year from 2000.
TEST(DevsimPrivate, JsonAlarmTextsSnapshotsAndTheDeviceClock)
{
    auto dev = start(LoginMode::Plain);
    Client cl(dev->port());
    Head h;
    h.type = 31;
    h.seq = 8;
    cl.send(message(h, login_record("admin", "123456", 0, 1)));
    Head r;
    Bytes p;
    ASSERT_TRUE(cl.read_msg(r, p));
    ASSERT_EQ(r.ack, 0);
    const uint32_t word = r32(p.data() + 160);

    const std::string texts[] = {R"({"logInfo":{"MainType":0,"SubType":8,"Operation":19}})", R"({"alarmInfo":{}})"};
    for (const std::string& text : texts)
        for (bool zero : {false, true}) {
            EXPECT_EQ(dev->report_json_alarm(text, zero), 1);
            ASSERT_TRUE(cl.read_msg(r, p));
            EXPECT_EQ(r.type, 890);
            EXPECT_EQ(r.sub, 287);
            // The payload is the bare text without a length in front. The closing zero counts as
            // part of it only when the report was asked to have one.
            Bytes want(text.begin(), text.end());
            if (zero)
                want.push_back(0);
            EXPECT_EQ(p, want) << text << " zero " << zero;
        }

    // Sends a request of five words, the first being its own size of 20 bytes, and reads the
    // answer into the outer r and p. The result says only whether an answer came; whether it was
    // granted is in r.ack.
    auto snapshot = [&](uint32_t channel) {
        Bytes q;
        w32(q, 20);
        w32(q, word);
        w32(q, channel);
        w32(q, 0);
        w32(q, 0);
        cl.send(message(Head{0, 0, 0, 306, 0, 0, 30 + channel}, q));
        return cl.read_msg(r, p);
    };
    const Bytes& jpeg = dev->features().picture();
    // An empty picture would make the comparisons below prove nothing.
    ASSERT_GT(jpeg.size(), 2u) << "ffmpeg made no picture";
    Bytes picture;
    ASSERT_TRUE(snapshot(1));
    EXPECT_EQ(r.ack, 0);
    ASSERT_GE(p.size(), 4u);
    ASSERT_EQ(r32(p.data()), jpeg.size());
    // The message payload holds only the picture's size; the picture follows on the socket outside
    // the message. It must be read in full before the next request, or its bytes would be taken
    // for a message head.
    ASSERT_TRUE(cl.read(picture, jpeg.size()));
    EXPECT_EQ(picture, jpeg);
    // The number given here comes back as the ack of later requests until 0 turns serving on
    // again. No picture follows a refusal, so there is nothing more to read.
    dev->features().refuse_snapshots(7);
    ASSERT_TRUE(snapshot(2));
    EXPECT_EQ(r.ack, 7);
    EXPECT_TRUE(p.empty()) << "a refusal carries no picture";
    dev->features().refuse_snapshots(0);
    ASSERT_TRUE(snapshot(0));
    EXPECT_EQ(r.ack, 0);
    ASSERT_TRUE(cl.read(picture, jpeg.size()));
    EXPECT_EQ(dev->features().snapshot_log(),
              (std::vector<std::string>{"snapshot ch=1 http=0 result=0", "snapshot ch=2 http=0 result=7",
                                        "snapshot ch=0 http=0 result=0"}));

    const std::time_t before = std::time(nullptr);
    cl.send(message(Head{0, 0, 0, 211, 524, 0, 40}, {}));
    ASSERT_TRUE(cl.read_msg(r, p));
    EXPECT_EQ(r.ack, 0);
    ASSERT_EQ(p.size(), 296u);
    // 296 bytes are a length word of 4 and the record of 292, which then begins with its own
    // length again.
    EXPECT_EQ(r32(p.data()), 292u);
    const uint8_t* rec = p.data() + 4;
    EXPECT_EQ(r32(rec), 292u);
    // Parts inside the record start with their length too: the first is at 4 and 44 bytes long, so
    // the next is at 4 + 44 = 48.
    EXPECT_EQ(r32(rec + 4), 44u);
    EXPECT_EQ(r32(rec + 48), 20u);
    std::tm t{};
    // tm_year counts from 1900 and the record from 2000, so a stored 26 becomes 26 + 2000 - 1900 =
    // 126. Months are 1 to 12 in the record and 0 to 11 in tm.
    t.tm_year = int(r16(rec + 8)) + 2000 - 1900;
    EXPECT_LT(r16(rec + 8), 100) << "the year counts from 2000";
    t.tm_mon = rec[10] - 1;
    t.tm_mday = rec[11];
    t.tm_hour = rec[12];
    t.tm_min = rec[13];
    t.tm_sec = rec[14];
    // A negative value lets mktime find out whether daylight saving time applies. With a fixed 0
    // the result would be an hour off in summer.
    t.tm_isdst = -1;
    const std::time_t clock = std::mktime(&t);
    // Allows for the time the exchange takes after before was read and for the record holding
    // whole seconds only.
    EXPECT_LE(std::abs(double(clock - before)), 5.0) << "the device clock is the host's local time";
}
