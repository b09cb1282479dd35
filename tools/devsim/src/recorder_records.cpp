// The recorder pages of the simulated recorder, from the device's own record
// layouts: its IP channels with bound and free channels and the PoE port
// channels, and the cameras its search finds on its network.
#include "zt_devsim/param_records.h"

#include <cstdio>
#include <cstring>
#include <iterator>

namespace zt_devsim {

namespace {

// Record type 530 holds the IP channels, 528 bytes each. kNetSize is how much of a network change
// is read; a longer record is accepted and its tail ignored.
constexpr uint32_t kIpc = 530, kIpcSize = 528, kSearchSize = 408, kNetSize = 832;

// Reads byte by byte, so alignment and host byte order do not matter. The caller has to make sure
// that four bytes are there.
uint32_t rd32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
// Bytes that would fall beyond the record are dropped, as are the bits of v above the given width.
// bytes must not exceed 4, the size of v.
void put(RecordBytes& r, size_t at, int bytes, uint32_t v)
{
    for (int k = 0; k < bytes && at + size_t(k) < r.size(); ++k)
        r[at + size_t(k)] = uint8_t(v >> (8 * k));
}
// Copies the characters alone: the caller keeps them inside the field, and the closing zero comes
// from the zero-filled record.
void text(RecordBytes& r, size_t at, const std::string& t) { std::memcpy(&r[at], t.data(), t.size()); }
// Addresses are stored in reading order, first number first, unlike the little-endian numbers of
// put().
void addr(RecordBytes& r, size_t at, uint8_t a, uint8_t b, uint8_t c, uint8_t d)
{
    r[at] = a;
    r[at + 1] = b;
    r[at + 2] = c;
    r[at + 3] = d;
}
// Channels 0 to 31 are a single bit, later ones a number under a 0xFFFF mark: channel 3 gives
// 0x00000008, channel 32 gives 0xFFFF0020.
uint32_t channel_field(int c) { return c < 32 ? (1u << c) : 0xFFFF0000u + uint32_t(c); }

// Used by position: Camera::secret is an index into this table, http_push() takes entry 5 and
// vpn() entry 6. Add new entries at the end, or these indexes shift.
const char* const kSecrets[] = {"PoeCam-Zr41", "HallCam-Wq83", "SideCam-Ub26", "PoeNew-Kt57", "OnvifCam-Hx19",
                                "HttpPush-Lr62", "VpnPass-Qm94", "PushSecret-Ba37"};

struct Camera {
    uint8_t ip[4];
    uint32_t port, web;
    const char* cls;
    const char* user;
    int secret;
    uint8_t protocol, chnmax;
    int poePort; // -1 none
    uint32_t typeLo, typeHi;
    const char* model;
    const char* maker;
    const char* mac;
};

// The order matters: channel_record() binds entry 0 to channel 0 and entry 1 to channel 2. Entries
// 1 and 2 share one IP address and differ in their ports, so a network change for that address
// reaches both.
const Camera kCameras[] = {
    {{10, 1, 1, 10}, 6036, 80, "IPC", "admin", 0, 0, 1, 0, 0x00010203, 1, "ZT-IPC-B1", "Zentor", "00:1a:2b:00:00:10"},
    {{192, 168, 1, 20}, 9000, 80, "IPC", "admin", 1, 0, 1, -1, 0x80000001, 4, "ZT-IPC-D4", "Zentor", "00:1a:2b:00:01:20"},
    {{192, 168, 1, 20}, 9001, 8081, "IPC", "admin", 2, 0, 2, -1, 0x80000002, 4, "ZT-IPC-D4", "Zentor", "00:1a:2b:00:01:21"},
    {{10, 1, 1, 11}, 6036, 80, "IPC", "admin", 3, 0, 1, 1, 0x00010204, 1, "ZT-IPC-B2", "Zentor", "00:1a:2b:00:00:11"},
    {{192, 168, 1, 31}, 80, 80, "IPC", "onvif", 4, 4, 1, -1, 0, 0, "OV-200", "Orvis", "00:5e:00:00:01:31"},
    {{192, 168, 1, 5}, 6036, 80, "NVR8", "admin", 0, 0, 8, -1, 0x00020001, 2, "ZT-NVR8", "Zentor", "00:1a:2b:00:01:05"},
};

RecordBytes channel_record(int c, int poe)
{
    RecordBytes r(kIpcSize, 0);
    // Unused bytes carry a pattern a client must send back unchanged.
    for (size_t k : {size_t(95), size_t(325), size_t(326), size_t(327), size_t(443), size_t(445), size_t(446),
                     size_t(447), size_t(521), size_t(527)})
        r[k] = uint8_t(0xA0 + k % 16);
    put(r, 0, 4, kIpcSize);
    put(r, 4, 4, channel_field(c));
    put(r, 94, 1, 0); // PoE port channels reserved
    // poe is the number of PoE ports, and the first channels belong to them: with poe = 2,
    // channels 0 and 1 are marked.
    put(r, 442, 1, c < poe ? 1 : 0);
    text(r, 288, "IP Camera " + std::to_string(c + 1));
    put(r, 324, 1, 0);
    // Other channels are free: they keep only number, name, PoE mark and pattern. Their byte 90
    // stays 0, which settle_ip_channels() reads as unbound.
    const Camera* cam = c == 0 ? &kCameras[0] : c == 2 ? &kCameras[1] : nullptr;
    if (!cam)
        return r;
    std::memcpy(&r[8], cam->ip, 4);
    put(r, 12, 4, cam->port);
    text(r, 16, cam->user);
    text(r, 52, kSecrets[cam->secret]);
    put(r, 88, 1, 0);
    put(r, 89, 1, cam->protocol);
    put(r, 90, 1, 1);
    put(r, 91, 1, cam->chnmax);
    // The same state that settle_ip_channels() gives a bound channel, so a fresh record does not
    // change there.
    put(r, 92, 1, 2);
    put(r, 93, 1, 3);
    put(r, 96, 4, cam->typeLo);
    put(r, 100, 4, cam->typeHi);
    text(r, 104, cam->mac);
    text(r, 140, std::string(cam->model) + "-cam");
    text(r, 176, cam->model);
    text(r, 212, cam->maker);
    text(r, 248, "V3.2.1 build 2024");
    addr(r, 284, 255, 255, 255, 0);
    char ip[20];
    // The address is held twice, as bytes at 8 and as text at 328. settle_ip_channels() later
    // derives the bytes from the text, so the two have to agree. The longest text takes 15
    // characters and a zero, which fits in 20.
    std::snprintf(ip, sizeof ip, "%u.%u.%u.%u", cam->ip[0], cam->ip[1], cam->ip[2], cam->ip[3]);
    text(r, 328, ip);
    addr(r, 392, cam->ip[0], cam->ip[1], cam->ip[2], 1);
    addr(r, 396, 8, 8, 8, 8);
    put(r, 404, 4, cam->web);
    put(r, 408, 1, cam->poePort >= 0 ? 1 : 0);
    // A camera without a port has poePort -1, which would be stored as 255; it is written as 0,
    // and byte 408 tells it from port 0.
    put(r, 409, 1, uint32_t(cam->poePort >= 0 ? cam->poePort : 0));
    text(r, 410, "ZTP2P" + std::to_string(c) + "ABCDEF");
    put(r, 520, 1, 2);
    return r;
}

// Offsets 4 to 23 hold five addresses that change_camera_network() overwrites in place, so both
// functions must keep the same layout.
RecordBytes search_record(const Camera& cam)
{
    RecordBytes r(kSearchSize, 0);
    put(r, 0, 4, kSearchSize);
    std::memcpy(&r[4], cam.ip, 4);
    addr(r, 8, 255, 255, 255, 0);
    addr(r, 12, cam.ip[0], cam.ip[1], cam.ip[2], 1);
    addr(r, 16, 8, 8, 8, 8);
    addr(r, 20, 1, 1, 1, 1);
    put(r, 24, 4, cam.port);
    put(r, 28, 4, cam.web);
    text(r, 32, cam.cls);
    text(r, 40, cam.user);
    text(r, 76, kSecrets[cam.secret]);
    put(r, 148, 1, cam.protocol);
    put(r, 149, 1, cam.chnmax);
    put(r, 150, 1, 3);
    put(r, 151, 1, 0);
    text(r, 152, cam.mac);
    put(r, 188, 1, cam.poePort >= 0 ? 1 : 0);
    put(r, 189, 1, uint32_t(cam.poePort >= 0 ? cam.poePort : 0));
    put(r, 191, 1, 2);
    put(r, 192, 4, cam.typeLo);
    put(r, 196, 4, cam.typeHi);
    text(r, 200, "HW1.0");
    text(r, 236, "V3.2.1 build 2024");
    text(r, 272, cam.model);
    text(r, 296, cam.maker);
    // Lists the camera's channels counting from 1, at most eight: chnmax 2 gives 1, 2 and then
    // zeros.
    for (size_t k = 0; k < cam.chnmax && k < 8; ++k)
        r[336 + k] = uint8_t(k + 1);
    return r;
}

// Record configuration: recording on, main stream, three resolutions offered
// of the eight entries; channel 1 records both streams with audio.
RecordBytes rec_config(int c, bool defaults)
{
    RecordBytes r(116, 0);
    put(r, 0, 4, 116);
    put(r, 4, 4, channel_field(c));
    // Channel 3 is the one switched off, as in rec_info(); the defaults have every channel on.
    put(r, 8, 1, defaults ? 1 : c == 3 ? 0 : 1);
    put(r, 9, 1, defaults ? 0 : c == 1 ? 2 : 0);
    put(r, 10, 1, defaults ? 0 : 1);
    put(r, 11, 1, defaults ? 0 : c == 1 ? 1 : 0);
    const uint16_t sizes[8][2] = {{1920, 1080}, {1280, 720}, {704, 576}, {640, 480}, {352, 288}, {0, 0}, {0, 0}, {1, 1}};
    // Eight entries of 12 bytes fill offsets 12 to 107, so the single fields go on at 108.
    for (size_t k = 0; k < 8; ++k) {
        const size_t e = 12 + 12 * k;
        put(r, e, 1, 1);
        put(r, e + 1, 1, k < 3 ? 30 : 25);
        put(r, e + 2, 2, 0xA5A5); // not used
        put(r, e + 4, 2, sizes[k][0]);
        put(r, e + 6, 2, sizes[k][1]);
        // The first entry gets 8192 and the rest halve from 2048: entry 1 has 4096 >> 1 = 2048,
        // entry 2 has 1024, entry 7 has 32.
        put(r, e + 8, 4, k == 0 ? 8192 : 4096u >> (k < 8 ? k : 0));
    }
    put(r, 108, 1, 3);
    // The remainder is 0 to 2 and so stays below the 3 at byte 108; channel 4 gets 1.
    put(r, 109, 1, defaults ? 0 : uint32_t(c % 3));
    put(r, 110, 1, 0x5A);
    put(r, 111, 1, defaults ? 0 : 1);
    put(r, 112, 1, 1);
    put(r, 113, 1, 3);
    put(r, 114, 1, defaults ? 0 : 1);
    put(r, 115, 1, 0x07);
    return r;
}

// Record status: channel 2 has none; the others record at their resolution.
RecordBytes rec_info(int c)
{
    RecordBytes r(32, 0);
    put(r, 0, 4, 32);
    // Only the size is set. The channel field stays 0, a value channel_field() gives for no
    // channel, so this record cannot pass for another channel's.
    if (c == 2)
        return r;
    put(r, 4, 4, channel_field(c));
    put(r, 8, 1, c == 3 ? 0 : 1);
    put(r, 9, 1, c == 1 ? 1 : 0);
    put(r, 10, 1, 25);
    put(r, 11, 1, 0x3C);
    put(r, 12, 4, c == 1 ? 4096 : 2048);
    put(r, 16, 2, c == 1 ? 1280 : 1920);
    put(r, 18, 2, c == 1 ? 720 : 1080);
    put(r, 20, 1, c == 1 ? 2 : 0);
    put(r, 21, 1, c == 3 ? 0 : 1);
    return r;
}

// Video outputs: the main live output and the VGA output; the main offers
// 1280x720, 1920x1080 and 3840x2160 and the layouts 1, 4, 9 and 16.
RecordBytes video_output(int channels)
{
    RecordBytes r(1216, 0);
    for (size_t k = 1161; k < 1216; ++k)
        r[k] = uint8_t(0xC0 + k % 32); // not used
    put(r, 0, 4, 1216);
    const uint32_t use[4] = {0x3F, 0x1F, 0x07, 0};
    const uint32_t res[4] = {(1u << 4) | (1u << 5) | (1u << 10), (1u << 1) | (1u << 5), 1u << 5, 0};
    // The main output offers up to 49 windows (codes 16 and 20: 25 and 49).
    const uint32_t split[4] = {(1u << 0) | (1u << 1) | (1u << 4) | (1u << 11) | (1u << 16) | (1u << 20),
                               (1u << 0) | (1u << 1), 1u, 0};
    // Each output has one slot in every array, four bytes wide up to offset 71 and one byte wide
    // from 72. The window maps follow from 128, 256 bytes per output, and end at 1152, where the
    // next fields start.
    for (size_t o = 0; o < 4; ++o) {
        put(r, 4 + 4 * o, 4, use[o]);
        put(r, 20 + 4 * o, 4, res[o]);
        put(r, 36 + 4 * o, 4, split[o]);
        put(r, 56 + 4 * o, 4, o < 2 ? 10 + 5 * uint32_t(o) : 0);
        r[72 + o] = o == 0 ? 1 : 0;
        r[76 + o] = o == 0 ? 5 : o == 1 ? 1 : 0;
        r[80 + o] = uint8_t(o == 0 ? 64 : 0);
        r[88 + o] = uint8_t(o == 1);
        r[92 + o] = 0;
        // Windows take the channels in turn and start over: with 8 channels, window 9 shows
        // channel 1. The test for zero channels keeps the remainder from dividing by zero.
        for (size_t w = 0; w < 256; ++w)
            r[128 + 256 * o + w] = uint8_t(channels > 0 ? w % size_t(channels) : 0);
    }
    put(r, 52, 4, 0x3);
    put(r, 84, 1, 1);
    put(r, 85, 1, 2);
    put(r, 86, 1, 1);
    put(r, 87, 1, 0);
    // All four bytes of a word are equal, k = 3 giving 03 03 03 03.
    for (size_t k = 0; k < 8; ++k)
        put(r, 96 + 4 * k, 4, 0x01010101u * uint32_t(k));
    put(r, 1152, 4, 0x3);
    put(r, 1156, 4, 0x1);
    put(r, 1160, 1, 0);
    return r;
}

// The zero channel: on, 15 fps, 1024 kbit/s, four windows switching every 5 s.
RecordBytes zero_channel(int channels)
{
    RecordBytes r(352, 0);
    put(r, 0, 4, 352);
    text(r, 4, "Zero Channel");
    put(r, 68, 1, 1);
    put(r, 69, 1, 15);
    put(r, 70, 1, 2);
    put(r, 71, 1, 1);
    put(r, 72, 1, 17);
    put(r, 73, 1, 1);
    put(r, 74, 1, 1);
    for (size_t k = 75; k < 80; ++k)
        r[k] = uint8_t(0x70 + k);
    // One byte for each of 256 places, with 255 for an empty one: four channels give 0, 1, 2, 3
    // and then 255. The list ends at 336, where the pattern below begins.
    for (size_t p = 0; p < 256; ++p)
        r[80 + p] = p < size_t(channels) ? uint8_t(p) : 255;
    for (size_t k = 336; k < 352; ++k)
        r[k] = uint8_t(0x90 + k % 16);
    return r;
}

// HTTP alarm push: on, a server with an account, motion and I/O alarms pushed.
RecordBytes http_push()
{
    RecordBytes r(1028, 0);
    put(r, 0, 4, 1028);
    put(r, 4, 1, 1);
    put(r, 5, 1, 1);
    for (size_t k = 6; k < 12; ++k)
        r[k] = uint8_t(0xE0 + k);
    text(r, 12, "alarm-server");
    text(r, 44, "http://198.51.100.7:8080/alarm");
    text(r, 172, "pusher");
    text(r, 204, kSecrets[5]);
    const char* const messages[9] = {"Motion", "I/O alarm", "Line crossing", "Object", "Occlusion", "Intrusion",
                                     "Pedestrian", "Face", "Counting"};
    // Nine entries of 88 bytes start at 236 and end exactly at 1028, the record's size. The
    // message begins 8 bytes into its entry, which leaves it 80 bytes.
    for (size_t t = 0; t < 9; ++t) {
        const size_t e = 236 + 88 * t;
        r[e] = uint8_t(t);
        r[e + 1] = uint8_t(10 + t);
        r[e + 2] = uint8_t(30);
        // Entries 0 and 1 are on, 2 to 7 are off, and entry 8 carries 255, which is neither.
        r[e + 3] = t < 2 ? 1 : t == 8 ? 255 : 0;
        for (size_t k = 4; k < 8; ++k)
            r[e + k] = uint8_t(0xD0 + t);
        text(r, e + 8, messages[t]);
    }
    return r;
}

// The VPN client: off, a UDP server with an account and TLS key.
RecordBytes vpn()
{
    RecordBytes r(392, 0);
    put(r, 0, 4, 392);
    put(r, 4, 1, 0);
    put(r, 5, 1, 1);
    put(r, 6, 1, 0);
    put(r, 7, 1, 1);
    put(r, 8, 4, 1194);
    for (size_t k = 12; k < 16; ++k)
        r[k] = uint8_t(0xB0 + k);
    // text() checks no width, so each text has to end before the next offset: the cipher name at
    // 112 has 16 bytes and uses 11.
    text(r, 16, "203.0.113.90");
    text(r, 48, "vpn-user");
    text(r, 80, kSecrets[6]);
    text(r, 112, "AES-256-CBC");
    text(r, 128, "keepalive 10 60");
    put(r, 384, 1, 1);
    for (size_t k = 385; k < 392; ++k)
        r[k] = uint8_t(0xA0 + k % 16);
    return r;
}

} // namespace

std::vector<std::string> recorder_secrets() { return std::vector<std::string>(std::begin(kSecrets), std::end(kSecrets)); }

// The channel count is read from records during the call, so records must already have its
// channels; one added later would get no record here. poe matters only to the IP channel records.
void add_recorder_records(ParamRecords& records, int poe)
{
    records.set_record_size(kIpc, kIpcSize);
    for (int c = 0; c < records.channels(); ++c)
        records.set_record(kIpc, c, channel_record(c, poe));
    std::vector<RecordBytes> found;
    for (const Camera& cam : kCameras)
        found.push_back(search_record(cam));
    records.set_camera_search(found);
    // Schedule recording, 30-minute files, pre-recording on, no redundancy.
    RecordBytes head(8, 0), headDefaults(8, 0);
    put(head, 0, 4, 8);
    put(head, 4, 1, 0);
    put(head, 5, 1, 1);
    put(head, 6, 1, 1);
    put(head, 7, 1, 0);
    put(headDefaults, 0, 4, 8);
    put(headDefaults, 4, 1, 1);
    put(headDefaults, 5, 1, 3);
    // 116 is the size rec_config() builds for each channel, so the two have to change together.
    records.add_head_page(519, 116, head, headDefaults);
    records.set_record_size(702, 32);
    // The configuration page 519 gets current and default records, while the status page 702 gets
    // current ones only.
    for (int c = 0; c < records.channels(); ++c) {
        records.set_record(519, c, rec_config(c, false));
        records.set_default_record(519, c, rec_config(c, true));
        records.set_record(702, c, rec_info(c));
    }
    // These pages are given the same content twice, as current and as default record, so going
    // back to the defaults restores the starting values.
    records.add_struct_page(807, video_output(records.channels()), video_output(records.channels()));
    records.add_struct_page(601, zero_channel(records.channels()), zero_channel(records.channels()));
    records.add_struct_page(804, http_push(), http_push());
    records.add_struct_page(872, vpn(), vpn());
    // Push registration (its last set kept) and the pushed alarm kinds.
    RecordBytes registration(1824, 0);
    put(registration, 0, 4, 1824);
    records.add_struct_page(596, registration, registration);
    RecordBytes subscription(620, 0);
    put(subscription, 0, 4, 620);
    for (size_t k = 4; k < 10; ++k)
        subscription[k] = uint8_t(0x40 + k);
    put(subscription, 10, 1, 1);
    put(subscription, 11, 1, 1);
    put(subscription, 12, 4, 0x80000003u);
    for (size_t k = 0; k < 8; ++k) {
        put(subscription, 76 + 4 * k, 4, k == 0 ? 1 : 0);
        // In the second of the eight words, -1 becomes 0xFFFFFFFF, all bits set.
        put(subscription, 172 + 4 * k, 4, k == 1 ? uint32_t(-1) : 0);
    }
    // The pattern is the low byte of the offset: offset 268 holds 12, and it starts again from 0
    // every 256 bytes.
    for (size_t k = 268; k < 620; ++k)
        subscription[k] = uint8_t(k);
    records.add_struct_page(728, subscription, subscription);
}

// Replaces the whole list. mu_ guards search_ here and in each method below that uses it.
void ParamRecords::set_camera_search(const std::vector<RecordBytes>& found)
{
    std::lock_guard<std::mutex> lk(mu_);
    search_ = found;
}

// The copy is made under the lock, so the caller can go through it while another thread changes
// the list.
std::vector<RecordBytes> ParamRecords::camera_search() const
{
    std::lock_guard<std::mutex> lk(mu_);
    return search_;
}

// Records follow each other with no count in front, so a reader has to divide the length by the
// record size: the six cameras of kCameras give 6 * 408 = 2448 bytes.
std::vector<uint8_t> ParamRecords::camera_search_reply() const
{
    std::lock_guard<std::mutex> lk(mu_);
    std::vector<uint8_t> body;
    if (search_.empty()) {
        // Nothing found: one record of address 0.0.0.0.
        RecordBytes none(kSearchSize, 0);
        put(none, 0, 4, kSearchSize);
        return none;
    }
    for (const RecordBytes& r : search_)
        body.insert(body.end(), r.begin(), r.end());
    return body;
}

// Moves the found cameras that have the old address to the new one. Only the search list changes;
// the IP channel records keep their address. A well-formed request that matches no camera is still
// stored and returns true.
bool ParamRecords::change_camera_network(const std::vector<uint8_t>& payload)
{
    // u32 length, the empty struct {4}, u32 list bytes, {u32 size, record}.
    const uint8_t* b = payload.data();
    const size_t n = payload.size();
    // The length test comes first so that the reads behind it stay inside the payload. The leading
    // number counts everything after itself: the smallest valid payload has 848 bytes and starts
    // with 844.
    if (n < 16 || size_t(rd32(b)) + 4 != n || rd32(b + 4) != 4)
        return false;
    const uint32_t len = rd32(b + 12);
    if (len < kNetSize || size_t(16) + len > n)
        return false;
    RecordBytes rec(b + 16, b + 16 + kNetSize);
    std::lock_guard<std::mutex> lk(mu_);
    net_changes_.push_back(rec);
    // The old address is at 252 of the request and the new one at 316. There is no break after a
    // match, since several cameras can share an address.
    for (RecordBytes& s : search_) {
        if (std::memcmp(&s[4], &rec[252], 4) != 0)
            continue;
        std::memcpy(&s[4], &rec[316], 4);
        std::memcpy(&s[8], &rec[380], 4);
        std::memcpy(&s[12], &rec[444], 4);
        std::memcpy(&s[16], &rec[572], 4);
        std::memcpy(&s[20], &rec[636], 4);
    }
    // The addresses only: the record carries the camera's password.
    std::fprintf(stderr, "camera network %u.%u.%u.%u -> %u.%u.%u.%u\n", rec[252], rec[253], rec[254], rec[255], rec[316],
                 rec[317], rec[318], rec[319]);
    return true;
}

// Brings the derived fields of each IP channel in line with what the record now says: the address
// bytes at 8 follow the text at 328, and the state at 92 follows the bound mark at 90.
void ParamRecords::settle_ip_channels()
{
    for (int c = 0; c < channels(); ++c) {
        RecordBytes r = record(kIpc, c);
        if (r.size() < kIpcSize)
            continue;
        const RecordBytes before = r;
        if (r[90]) {
            // One byte more than the field and zero-filled, so a text using all 64 bytes still
            // ends in a zero.
            char text[65] = {};
            std::memcpy(text, &r[328], 64);
            unsigned a = 0, b = 0, cc = 0, d = 0;
            char tail = 0;
            // Exactly four matches are wanted: three numbers give 3, and any character after the
            // fourth number makes it 5. A number such as 300 fails the range test. In these cases,
            // a host name included, the address bytes stay as they were, but the channel still
            // gets state 2.
            if (std::sscanf(text, "%u.%u.%u.%u%c", &a, &b, &cc, &d, &tail) == 4 && a < 256 && b < 256 && cc < 256 && d < 256)
                addr(r, 8, uint8_t(a), uint8_t(b), uint8_t(cc), uint8_t(d));
            r[92] = 2;
        } else {
            r[92] = 0;
        }
        // Only a record that really changed is stored, so a second run with no edits between
        // writes nothing.
        if (r != before)
            set_record(kIpc, c, r);
    }
}

// Gives a copy of the accepted requests in order of arrival, each cut to its first 832 bytes.
std::vector<RecordBytes> ParamRecords::network_changes() const
{
    std::lock_guard<std::mutex> lk(mu_);
    return net_changes_;
}

} // namespace zt_devsim
