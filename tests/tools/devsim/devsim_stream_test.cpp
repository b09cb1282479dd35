// The simulated device's stream protocol and lookup stand-ins, from a raw
// client that builds and opens every packet itself.
#include <gtest/gtest.h>

#include "raw_client.h"
#include "zt_devsim/devsim.h"
#include "zt_devsim/recordings.h"

using namespace std::chrono_literals;
using namespace rawtest;
using zt_devsim::Device;
using zt_devsim::DeviceConfig;
using zt_devsim::StreamCrypt;

namespace {

// 64 hex digits, so 32 bytes: the AES-256 key that the client seals with and that the tests give
// the device under the id "kid".
const std::string kKeyHex = "00112233445566778899aabbccddeeff0f1e2d3c4b5a69788796a5b4c3d2e1f0";

// One received packet. When the sealed body does not open, read() leaves body and E as they were,
// so a reused Packet may still hold the previous ones: check body_ok before using either.
struct Packet {
    Json::Value head, body;
    // The head's bytes are kept exactly as received because they are the GCM associated data; JSON
    // written anew from head could differ in a byte and fail the tag.
    Bytes head_text, payload;
    // Length of the encrypted block at the payload's front, its 28 bytes of IV and tag included; 0
    // means the payload is plain.
    uint32_t E = 0;
    bool body_ok = false;
};

// Speaks the stream protocol over one connection. hello() has to come first, as it fills the
// session_id and check_id that the later requests carry. With clear set, bodies travel as plain
// JSON in both directions.
class StreamClient {
public:
    StreamClient(uint16_t port, bool clear = false) : cl_(port), key_(unhex(kKeyHex)), clear_(clear) {}

    // Writes an optional relay prefix, then "MPTg", three little-endian lengths, the head and the
    // body. The head is sent plain in either mode but is authenticated along with a sealed body.
    void send(const Json::Value& head, const Json::Value& body, const std::string& relay = "")
    {
        std::string h = json_compact(head), b = json_compact(body);
        Bytes hb(h.begin(), h.end());
        // Sealing adds 28 bytes, so a 50-byte body goes out as 78 and the lengths below must be
        // taken from eb, not from b.
        Bytes eb = clear_ ? Bytes(b.begin(), b.end()) : gcm_seal(key_, Bytes(b.begin(), b.end()), {hb});
        Bytes out;
        if (!relay.empty()) {
            wstr(out, "ZTP2PMSG");
            // The length counts the closing zero byte: "preview_ch_2" has 12 characters and is
            // announced as 13.
            w32(out, uint32_t(relay.size() + 1));
            wstr(out, relay);
            out.push_back(0);
        }
        wstr(out, "MPTg");
        w32(out, uint32_t(hb.size()));
        w32(out, uint32_t(eb.size()));
        // The third length covers everything after the 16-byte prefix. Requests have no payload,
        // so here it is just head plus body.
        w32(out, uint32_t(hb.size() + eb.size()));
        out.insert(out.end(), hb.begin(), hb.end());
        out.insert(out.end(), eb.begin(), eb.end());
        cl_.send(out);
    }
    // Returns false when the connection gives no full packet or the prefix is refused. A packet
    // whose body cannot be opened or parsed still returns true, with body_ok false, because the
    // framing held and the next packet can be read.
    bool read(Packet& pk)
    {
        Bytes pre, rest;
        if (!cl_.read(pre, 16))
            return false;
        EXPECT_EQ(std::string(reinterpret_cast<char*>(pre.data()), 4), "MPTg");
        // H, B and T are the lengths of head, body and everything after the prefix. With H = 30, B
        // = 50 and T = 100, the last 20 bytes are payload.
        uint32_t H = r32(pre.data() + 4), B = r32(pre.data() + 8), T = r32(pre.data() + 12);
        // Checked before the read below, which allocates T bytes and then slices them by H and B.
        if (T + 16 > 0xFFFFFF || H + B > T)
            return false;
        if (!cl_.read(rest, T))
            return false;
        pk.head_text.assign(rest.begin(), rest.begin() + H);
        EXPECT_TRUE(json_from(rest.data(), H, pk.head));
        Bytes body;
        // The sealed body opens only with the head bytes just received as associated data. The
        // comma expression marks the body bad and still reports a packet.
        if (clear_)
            body.assign(rest.begin() + H, rest.begin() + H + B);
        else if (!gcm_open(key_, rest.data() + H, B, {pk.head_text}, body))
            return pk.body_ok = false, true;
        pk.body_ok = json_from(body.data(), body.size(), pk.body);
        pk.payload.assign(rest.begin() + H + B, rest.end());
        pk.E = pk.body.get("encrypt_length", 0).asUInt();
        return true;
    }
    // The frame of a media packet, its encrypted front opened.
    bool frame(const Packet& pk, Bytes& fr)
    {
        // No encrypted block means no tag is checked: this path succeeds whatever the payload
        // holds.
        if (pk.E == 0) {
            fr = pk.payload;
            return true;
        }
        if (pk.E > pk.payload.size())
            return false;
        Bytes front;
        // The packet's own head is the associated data here too. In partial mode only the first E
        // bytes are sealed; for E = 92 they open to 64 bytes and the rest of the payload is
        // appended as it came.
        if (!gcm_open(key_, pk.payload.data(), pk.E, {pk.head_text}, front))
            return false;
        fr = front;
        fr.insert(fr.end(), pk.payload.begin() + pk.E, pk.payload.end());
        return true;
    }
    Client& raw() { return cl_; }

    // Public so that a test can carry a session over to another connection or put in a wrong check
    // id.
    std::string session_id, check_id;

    // Hello with the key id (or the session id once known), then its reply.
    bool hello(bool by_session, const std::string& relay = "")
    {
        Json::Value h, b;
        if (by_session)
            h["session_id"] = session_id;
        else
            h["key_id"] = "kid";
        h["msg_type"] = 10;
        b["seq"] = 100;
        send(h, b, relay);
        // A reply that does not open counts as a failed hello, so success also shows that both
        // sides hold the same key.
        Packet r;
        if (!read(r) || !r.body_ok)
            return false;
        EXPECT_EQ(r.head["msg_type"].asInt(), 10);
        check_id = r.body["check_id"].asString();
        session_id = r.body["session_id"].asString();
        return !check_id.empty() && !session_id.empty();
    }
    // Returns the device's result code, or -1 when no readable reply came. It takes the very next
    // packet for the reply, so call it before media flows on this connection.
    int open(int type = 1)
    {
        Json::Value h, b;
        h["session_id"] = session_id;
        h["msg_type"] = type;
        b["check_id"] = check_id;
        b["seq"] = 101;
        b["channel"] = 2;
        b["stream_mode"] = "Substream";
        send(h, b);
        Packet r;
        if (!read(r) || !r.body_ok)
            return -1;
        EXPECT_EQ(r.head["msg_type"].asInt(), type);
        // A reply without a result field counts as 200.
        return r.body.get("result", 200).asInt();
    }

private:
    Client cl_;
    Bytes key_;
    bool clear_;
};

// A fresh device for each use, so that streams() and faults do not carry over between cases.
std::unique_ptr<Device> start(StreamCrypt crypt = StreamCrypt::Full)
{
    DeviceConfig c;
    c.stream_keys["kid"] = kKeyHex;
    c.stream_crypt = crypt;
    // Small enough for a frame to reach past it, so partial mode leaves a plain rest behind the
    // sealed front.
    c.partial_bytes = 64;
    return std::make_unique<Device>(c);
}

} // namespace

TEST(DevsimStream, LiveOpenByteByByte)
{
    struct Case { StreamCrypt crypt; bool clear; };
    const Case cases[] = {{StreamCrypt::Full, false}, {StreamCrypt::Partial, false}, {StreamCrypt::None, false},
                          {StreamCrypt::Full, true}};
    for (const Case& c : cases) {
        // The last digit of the trace number is the clear flag, the digits before it the crypt
        // mode, so each case has its own number.
        SCOPED_TRACE(int(c.crypt) * 10 + c.clear);
        auto dev = start(c.crypt);
        StreamClient sc(dev->port(), c.clear);
        ASSERT_TRUE(sc.hello(false, c.clear ? "" : "preview_ch_2"));
        ASSERT_EQ(sc.open(), 200);
        // Media packets: the encrypted block at the payload's front, as announced.
        Packet pk;
        ASSERT_TRUE(sc.read(pk));
        ASSERT_TRUE(pk.body_ok);
        EXPECT_EQ(pk.head["msg_type"].asInt(), 8);
        size_t P = pk.payload.size();
        // The client's clear mode wins over the device's setting: the last case asks for Full and
        // still expects no encrypted block. In Full the block is the whole payload; in Partial it
        // is 64 bytes plus 12 of IV and 16 of tag, 92 in all.
        if (c.clear || c.crypt == StreamCrypt::None)
            EXPECT_EQ(pk.E, 0u);
        else if (c.crypt == StreamCrypt::Full)
            EXPECT_EQ(pk.E, P);
        else
            EXPECT_EQ(pk.E, 64u + 28);
        Bytes fr;
        ASSERT_TRUE(sc.frame(pk, fr));
        // A frame starts with a 40-byte header, so this must hold before the fields below are
        // read.
        ASSERT_GT(fr.size(), 40u);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(fr.data()), 4), "ZTFm");
        EXPECT_EQ(fr[4], 'I');
        EXPECT_EQ(fr[6], 2); // channel of the open request
        // The word at offset 12 counts the data behind the 40-byte header, not the header itself.
        EXPECT_EQ(r32(fr.data() + 12) + 40, fr.size());

        // A heartbeat is answered among the media packets.
        Json::Value h, b;
        h["session_id"] = sc.session_id;
        h["msg_type"] = 9;
        b["check_id"] = sc.check_id;
        b["seq"] = 102;
        sc.send(h, b);
        bool answered = false;
        // The device keeps sending media, so the answer may come behind frames already on their
        // way. The limit of 100 packets ends the test if no answer comes.
        for (int i = 0; i < 100 && !answered; ++i) {
            ASSERT_TRUE(sc.read(pk));
            answered = pk.head["msg_type"].asInt() == 9 && pk.body["result"].asInt() == 200;
        }
        EXPECT_TRUE(answered);

        auto s = dev->streams();
        ASSERT_EQ(s.size(), 1u);
        EXPECT_TRUE(s[0].hello_used_key_id);
        EXPECT_EQ(s[0].key_id, "kid");
        EXPECT_EQ(s[0].clear_bodies, c.clear);
        EXPECT_EQ(s[0].relay_tag, c.clear ? "" : "preview_ch_2");
        EXPECT_EQ(s[0].open_type, 1);
        EXPECT_NE(s[0].open_body.find("Substream"), std::string::npos);
        EXPECT_EQ(s[0].heartbeats, 1);
    }
}

TEST(DevsimStream, SessionIdsAndRefusals)
{
    auto dev = start();
    // Kept outside the block below: the first connection closes at the end of that block, and its
    // session id must still be good on a new one.
    std::string sid;
    {
        StreamClient sc(dev->port());
        ASSERT_TRUE(sc.hello(false));
        sid = sc.session_id;
    }
    // A reconnection greets with the session id and gets the same session.
    StreamClient again(dev->port());
    again.session_id = sid;
    ASSERT_TRUE(again.hello(true));
    EXPECT_EQ(again.session_id, sid);
    // Waits until both connections are listed, since the next lines index the second entry.
    ASSERT_TRUE(dev->wait_for_streams(2, 5s));
    EXPECT_FALSE(dev->streams()[1].hello_used_key_id);
    EXPECT_EQ(dev->streams()[1].session_id, sid);

    // A wrong check id is refused; the open result is configurable (401 here).
    StreamClient sc(dev->port());
    ASSERT_TRUE(sc.hello(false));
    std::string check = sc.check_id;
    sc.check_id = "not-the-check-id";
    // The refusal must leave the connection open, because the next open goes over the same one.
    EXPECT_EQ(sc.open(), 402);
    // With the right check id back in place, the 401 below can only come from the configured
    // result.
    sc.check_id = check;
    zt_devsim::Faults f;
    f.stream_open_result = 401;
    dev->set_faults(f);
    EXPECT_EQ(sc.open(), 401);

    // An unknown key id ends the connection without an answer.
    StreamClient stranger(dev->port());
    Json::Value h, b;
    h["key_id"] = "other";
    h["msg_type"] = 10;
    b["seq"] = 1;
    stranger.send(h, b);
    // Holds only if the device closes without sending a byte; an answer or a timeout would make it
    // false.
    EXPECT_TRUE(stranger.raw().closed_by_peer());
}

TEST(DevsimStream, Faults)
{
    // Wrong GCM tag on media.
    {
        auto dev = start();
        zt_devsim::Faults f;
        f.stream_bad_tag = true;
        dev->set_faults(f);
        StreamClient sc(dev->port());
        ASSERT_TRUE(sc.hello(false));
        ASSERT_EQ(sc.open(), 200);
        Packet pk;
        // The packet itself must still arrive; only its payload fails to open. This relies on an
        // encrypted mode, since frame() checks no tag when encrypt_length is 0.
        ASSERT_TRUE(sc.read(pk));
        Bytes fr;
        EXPECT_FALSE(sc.frame(pk, fr));
    }
    // Oversize prefix right after the open reply.
    {
        auto dev = start();
        zt_devsim::Faults f;
        f.stream_oversize_prefix = true;
        dev->set_faults(f);
        StreamClient sc(dev->port());
        ASSERT_TRUE(sc.hello(false));
        ASSERT_EQ(sc.open(), 200);
        Bytes pre;
        // Read raw, because StreamClient::read() would turn the prefix down and hide its value.
        ASSERT_TRUE(sc.raw().read(pre, 16));
        // Widened to 64 bits before adding: in 32 bits a total of 0xFFFFFFFF plus 16 would wrap to
        // 15 and look small.
        EXPECT_GT(uint64_t(r32(pre.data() + 12)) + 16, 0xFFFFFFu);
    }
    // Silence after the open reply.
    {
        auto dev = start();
        zt_devsim::Faults f;
        f.stream_silent_after_open = true;
        dev->set_faults(f);
        StreamClient sc(dev->port());
        ASSERT_TRUE(sc.hello(false));
        ASSERT_EQ(sc.open(), 200);
        // Shortened only now, so the hello and the open keep the default 10 seconds while the
        // expected silence costs one.
        sc.raw().set_timeout(1000);
        Packet pk;
        EXPECT_FALSE(sc.read(pk));
    }
}

// Six frames are asked for in batches of four: the reply (2), four frames (8), a ready (4) that
// the client answers with type 5, the last two frames, then the end (7). The short second batch
// brings no further ready.
TEST(DevsimStream, PlaybackFlowControlAndEnd)
{
    DeviceConfig c;
    c.stream_keys["kid"] = kKeyHex;
    c.record_frames = 6;
    Device dev(c);
    StreamClient sc(dev.port());
    ASSERT_TRUE(sc.hello(false));
    Json::Value h, b;
    h["session_id"] = sc.session_id;
    h["msg_type"] = 2;
    b["check_id"] = sc.check_id;
    b["seq"] = 101;
    b["request frame count"] = 4;
    sc.send(h, b);
    std::vector<int> types;
    Packet pk;
    // Ends at the first type 7; a device that stops sending fails the read instead of looping on.
    while (types.empty() || types.back() != 7) {
        ASSERT_TRUE(sc.read(pk));
        int t = pk.head["msg_type"].asInt();
        types.push_back(t);
        if (t == 4) {
            Json::Value mh, mb;
            mh["session_id"] = sc.session_id;
            mh["msg_type"] = 5;
            mb["check_id"] = sc.check_id;
            mb["seq"] = 102;
            sc.send(mh, mb);
        }
    }
    EXPECT_EQ(types, (std::vector<int>{2, 8, 8, 8, 8, 4, 8, 8, 7}));
}

TEST(DevsimLookup, AnswersByKind)
{
    using zt_devsim::LookupServer;
    struct Case { LookupServer::Kind kind; std::string key, request; std::vector<std::string> want; size_t min_len; };
    // In the first request the id is followed by a stray question mark, and the entry stored as
    // DEV42 must still be found.
    const Case cases[] = {
        {LookupServer::Kind::IdServer, "DEV42",
         "GET /queryinfo.php?DevID=DEV42? HTTP/1.1\r\nAccept: */*\r\nAccept-Language: zh-cn\r\nHost: ids\r\n\r\n",
         {"<RemoteIP>127.0.0.2</RemoteIP>", "<MediaPort>9000</MediaPort>", "<LocalIP>127.0.0.3</LocalIP>", "</response>"}, 0},
        {LookupServer::Kind::IdServer, "DEV42",
         "GET /get_info?dev_id=DEV42 HTTP/1.1\r\nAccept: */*\r\nAccept-Language: zh-cn\r\nHost: ids\r\n\r\n",
         {"<RemoteIP>127.0.0.2</RemoteIP>", "<MediaPort>9000</MediaPort>"}, 0},
        {LookupServer::Kind::Directory, "DEV42", "DIRGETSVRINFO BMSP/0.3\r\nID:DEV42\r\n\r\n\r\n",
         {"IP: 127.0.0.2\r\n", "STREAM_PORT: 9000\r\n"}, 8},
        {LookupServer::Kind::Ddns, "cam.ddns.test",
         "GET / HTTP/1.1\r\nAccept: */*\r\nAccept-Language: zh-cn\r\nHost: cam.ddns.test\r\n\r\n",
         {"Location: http://127.0.0.2:9000/\r\n"}, 128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        LookupServer s(c.kind);
        s.set_entry(c.key, {"127.0.0.2", 9000, "127.0.0.3"});
        Client cl(s.port());
        cl.send(Bytes(c.request.begin(), c.request.end()));
        // Reads until the server closes the connection, so the answer is complete and the length
        // check below means something.
        std::string answer = cl.read_all();
        for (const std::string& w : c.want)
            EXPECT_NE(answer.find(w), std::string::npos) << answer;
        // A minimum of 0 makes this no check at all; it counts for the Directory and Ddns cases.
        EXPECT_GE(answer.size(), c.min_len);
        ASSERT_EQ(s.requests().size(), 1u);
        // Compared with the whole request, so the server must keep line ends and blank lines as
        // sent.
        EXPECT_EQ(s.requests()[0], c.request);
    }
}

namespace {

// Sends a request of the recorded streams on an open session.
void send_request(StreamClient& sc, int type, const Json::Value& fields)
{
    // Works on a copy of the caller's fields, so one object can serve several requests; check_id
    // and seq overwrite fields of the same name.
    Json::Value h, b = fields;
    h["session_id"] = sc.session_id;
    h["msg_type"] = type;
    b["check_id"] = sc.check_id;
    b["seq"] = 101;
    sc.send(h, b);
}

// Reads until type 6 or 7; answers every type 4 with a type 5. Returns the
// message types and the numbers of the frames.
std::vector<int> play_out(StreamClient& sc, std::vector<int>& numbers)
{
    std::vector<int> types;
    Packet pk;
    // Also ends when a read fails, in which case the list lacks a closing 6 or 7: callers check
    // the last type.
    while (sc.read(pk)) {
        int t = pk.head["msg_type"].asInt();
        types.push_back(t);
        if (t == 8) {
            Bytes fr;
            EXPECT_TRUE(sc.frame(pk, fr));
            // The frame number is the little-endian word at offset 8 and starts at 1.
            numbers.push_back(int(r32(fr.data() + 8)));
        } else if (t == 4) {
            send_request(sc, 5, Json::Value(Json::objectValue));
        } else if (t == 6 || t == 7) {
            break;
        }
    }
    return types;
}

} // namespace

TEST(DevsimStream, RecordingsPlayInBatchesDownloadByFileAndTalkOnce)
{
    DeviceConfig c;
    c.stream_keys["kid"] = kKeyHex;
    Device dev(c);
    // In microseconds since 1970: 1615111200 seconds and six more digits.
    const uint64_t t0 = 1615111200000000ull; // 2021-03-07 10:00:00 UTC, 25 frames a second
    dev.recordings().make(2, t0, 60, 2);
    std::vector<zt_devsim::RecordedFile> files = dev.recordings().files(2);
    ASSERT_EQ(files.size(), 2u);
    // first is an index from 0, so the second file begins with the frame numbered 51, as the
    // download below expects.
    EXPECT_EQ(files[1].first, 50u) << "cut at a key frame";
    EXPECT_EQ(dev.recordings().frames(2)[0][4], 'I');

    Json::Value play;
    play["channel"] = 2;
    play["start_date"] = "03/07/2021";
    play["start_time"] = "10:00:00";
    play["end_date"] = "03/07/2021";
    // At 25 frames a second the 60th frame lies 2.36 seconds after the start, past 10:00:02.000;
    // as all 60 are expected, the range must reach beyond the beginning of its end second.
    play["end_time"] = "10:00:02";
    play["need_frame_num"] = 20;
    play["play_speed"] = 0;
    {
        StreamClient sc(dev.port());
        ASSERT_TRUE(sc.hello(false));
        send_request(sc, 2, play);
        std::vector<int> numbers;
        std::vector<int> types = play_out(sc, numbers);
        ASSERT_FALSE(types.empty());
        EXPECT_EQ(types.front(), 2);
        EXPECT_EQ(types.back(), 7);
        // Sixty frames in batches of 20 make three batches, but the last is followed by the end
        // (7) rather than a ready.
        EXPECT_EQ(std::count(types.begin(), types.end(), 4), 2) << "a ready after each full batch";
        ASSERT_EQ(numbers.size(), 60u);
        for (size_t i = 0; i < numbers.size(); ++i)
            EXPECT_EQ(numbers[i], int(i) + 1);
    }
    {
        // One recorded file by its ids.
        StreamClient sc(dev.port());
        ASSERT_TRUE(sc.hello(false));
        // Channel and time range stay as in play, and that range covers both files, so it is the
        // ids that narrow the answer to one.
        Json::Value by_file = play;
        by_file["record_id"] = files[1].record_id;
        by_file["disk_event_id"] = files[1].disk_event_id;
        by_file["need_frame_num"] = 0;
        send_request(sc, 3, by_file);
        std::vector<int> numbers;
        play_out(sc, numbers);
        ASSERT_EQ(numbers.size(), files[1].count);
        EXPECT_EQ(numbers.front(), 51);
    }
    {
        // A range that holds nothing.
        StreamClient sc(dev.port());
        ASSERT_TRUE(sc.hello(false));
        Json::Value empty = play;
        empty["start_time"] = "11:00:00";
        empty["end_time"] = "11:00:05";
        send_request(sc, 2, empty);
        std::vector<int> numbers;
        // The request is still accepted with a type 2 reply; type 6 then takes the place of frames
        // and of the usual 7.
        EXPECT_EQ(play_out(sc, numbers), (std::vector<int>{2, 6}));
    }
    // Talk: one at a time per target; the device sends its tone.
    StreamClient first(dev.port()), second(dev.port());
    ASSERT_TRUE(first.hello(false));
    ASSERT_TRUE(second.hello(false));
    Json::Value talk;
    talk["channel"] = 1;
    send_request(first, 11, talk);
    Packet pk;
    ASSERT_TRUE(first.read(pk));
    EXPECT_EQ(pk.head["msg_type"].asInt(), 11);
    EXPECT_EQ(pk.body["result"].asInt(), 200);
    // Here the field is 1 in a reply, whereas on media packets frame() takes it as a byte count.
    EXPECT_EQ(pk.body["encrypt_length"].asInt(), 1);
    send_request(second, 11, talk);
    ASSERT_TRUE(second.read(pk));
    EXPECT_EQ(pk.body["result"].asInt(), 411) << "talk busy";
    ASSERT_TRUE(first.read(pk));
    EXPECT_EQ(pk.head["msg_type"].asInt(), 8);
    Bytes fr;
    ASSERT_TRUE(first.frame(pk, fr));
    // The 40-byte header and 160 bytes of sound; A-law takes one byte per sample, so 160 samples.
    ASSERT_EQ(fr.size(), 40u + 160u);
    EXPECT_EQ(fr[4], 'A');
    EXPECT_EQ(fr[5], 1) << "A-law";
}
