// The device's firmware upgrade receiver (zt_devsim/upgrades.h): one
// upgrade per connection, from its request to the answer of its checksum.
#include "features_io.h"
#include "private_handlers.h"
#include "proto.h"
#include "zt_devsim/session_dirs.h"

#include <openssl/sha.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace zt_devsim {

namespace {

constexpr uint16_t kDevice = 5139, kDeviceGen2 = 729, kCamera = 5140, kSrpDevice = 730;
constexpr uint16_t kChunk = 761, kCheck = 762, kDataEnd = 763, kProgress = 764, kFlashDone = 765;
// A device request is a 4-byte session word, the head, n table entries and a 256-byte file name,
// so 536 + 92 * n bytes.
constexpr size_t kHeadBytes = 276, kEntryBytes = 92;

// The device's checksum of what it takes: reflected CRC-32 (polynomial
// 0xEDB88320) from 0, bit by bit, never inverted.
uint32_t device_crc(uint32_t c, const uint8_t* p, size_t n)
{
    // The state comes in and goes out unchanged, so feeding chunks in order gives the same sum as
    // one pass over the whole file.
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        // 0 - (c & 1) is all ones when the low bit is set and 0 otherwise, which applies the
        // polynomial without a branch: c = 1 becomes 0xEDB88320.
        for (int b = 0; b < 8; ++b)
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return c;
}

// Stops at a zero byte, after max bytes or at the end of the payload, so an offset past the end
// gives an empty string.
std::string field_text(const Bytes& p, size_t off, size_t max)
{
    std::string s;
    for (size_t i = off; i < p.size() && i < off + max && p[i]; ++i)
        s.push_back(char(p[i]));
    return s;
}

const char* kind_name(uint16_t type)
{
    switch (type) {
    case kDevice: return "device";
    case kDeviceGen2: return "device-gen2";
    case kCamera: return "camera";
    default: return "srp6-device";
    }
}

} // namespace

// State shared by all connections of the device and guarded by mu. Records pile up for the life of
// the object, while the one received file is emptied by each request, so it holds the latest
// upgrade's bytes.
struct Upgrades::Impl {
    mutable std::mutex mu;
    UpgradeConfig cfg;
    std::vector<UpgradeRecord> records;
    // Indexes rather than pointers, because records moves its elements when it grows.
    std::map<int, size_t> current; // connection -> its record
    // The sequence number expected in the connection's next data message; a request sets it to 1.
    std::map<int, uint32_t> next_seq;
    std::string dir, file;
    std::vector<std::string> log;
    std::string name; // the device's, for standard error

    // With mu held.
    void add_log(const std::string& line)
    {
        log.push_back(line);
        std::fprintf(stderr, "devsim %s: %s\n", name.c_str(), line.c_str());
    }

    // Null when the connection has made no request. The pointer is good only while mu is held,
    // since another connection's request may grow records.
    UpgradeRecord* record_of(int connection)
    {
        auto it = current.find(connection);
        return it == current.end() ? nullptr : &records[it->second];
    }
    // Call with mu held. The stream closes on return, so the bytes are in the file before
    // log_taken() or a test reads it.
    void append(const uint8_t* p, size_t n)
    {
        std::ofstream out(file, std::ios::binary | std::ios::app);
        out.write(reinterpret_cast<const char*>(p), std::streamsize(n));
    }
};

Upgrades::Upgrades() : d_(std::make_unique<Impl>())
{
    // Only the directory is made here; the file itself appears with the first upgrade request.
    d_->dir = make_session_dir("upgrade");
    d_->file = d_->dir + "/received.bin";
}

Upgrades::~Upgrades()
{
    remove_session_dir(d_->dir);
}

void Upgrades::configure(const UpgradeConfig& c)
{
    std::lock_guard<std::mutex> lk(d_->mu);
    d_->cfg = c;
}

// Returns a copy. on_upgrade() takes one for each message, so a configure() during an upgrade
// counts from the next message on.
UpgradeConfig Upgrades::config() const
{
    std::lock_guard<std::mutex> lk(d_->mu);
    return d_->cfg;
}

std::vector<UpgradeRecord> Upgrades::records() const
{
    std::lock_guard<std::mutex> lk(d_->mu);
    return d_->records;
}

// Needs no lock, as the path is set in the constructor and not changed afterwards.
std::string Upgrades::received_file() const { return d_->file; }

std::vector<std::string> Upgrades::log() const
{
    std::lock_guard<std::mutex> lk(d_->mu);
    return d_->log;
}

Upgrades& upgrades_of(Device& d) { return *d.features().impl().upgrades; }

namespace {

// What the device took of an upgrade: its kind, size and SHA-256, and for
// device firmware the SHA-256 of the image it rebuilt from the request's
// head and section table and the sections taken after them. With mu held.
void log_taken(Upgrades::Impl& u, const UpgradeRecord& rec)
{
    // Size and digest come from the file read back, so they describe what was stored and not what
    // the client announced.
    std::ifstream in(u.file, std::ios::binary);
    Bytes data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string line = std::string("upgrade taken kind=") + kind_name(rec.type) + " type=" + std::to_string(rec.type) +
                       " file=" + rec.file_name + " size=" + std::to_string(data.size());
    const Bytes digest = sha256(data.data(), data.size());
    line += " sha256=" + hex_lower(digest.data(), digest.size());
    // Leaves out the session word in front and the file name at the end. A request with two
    // entries has 720 bytes, of which 460 (276 + 2 * 92) go before the sections.
    if ((rec.type == kDevice || rec.type == kDeviceGen2) && rec.request.size() >= 536) {
        Bytes image(rec.request.begin() + 4, rec.request.end() - 256);
        image.insert(image.end(), data.begin(), data.end());
        const Bytes whole = sha256(image.data(), image.size());
        line += " image.size=" + std::to_string(image.size()) + " image.sha256=" + hex_lower(whole.data(), whole.size());
    }
    line += std::string(" crc=") + (rec.device_crc == rec.client_crc ? "match" : "mismatch");
    u.add_log(line);
}

// The camera progress the device makes up: every channel of the mask at
// 50, then every one at 100 and done. A record: its length, the channel at
// 4, the result at 8 (0 under way, 1 done), the percent at 9, done at 32.
std::vector<Bytes> camera_progress(const uint32_t mask[9], uint32_t len)
{
    std::vector<Bytes> out;
    for (uint32_t percent : {50u, 100u}) {
        Bytes m;
        for (uint32_t ch = 0; ch < 288; ++ch) {
            // Channel 40, for example, is bit 8 of word 1.
            if (!(mask[ch / 32] & (1u << (ch % 32))))
                continue;
            // The last field written ends at byte 36, so len must be at least that.
            Bytes r(len, 0);
            put_u32(r.data(), len);
            put_u32(r.data() + 4, ch);
            r[8] = percent == 100 ? 1 : 0;
            r[9] = uint8_t(percent);
            put_u32(r.data() + 32, percent == 100 ? 1 : 0);
            m.insert(m.end(), r.begin(), r.end());
        }
        // An empty mask gives no messages at all, and on_check() then sends no progress.
        if (!m.empty())
            out.push_back(m);
    }
    return out;
}

// Reads the request in one of three layouts, records it whether or not it is accepted, and
// answers. Devices and cameras then send their data as further messages to on_upgrade(), while an
// SRP-6 device's file is read right here.
After on_request(PrivateRequest& r, Upgrades::Impl& u, const UpgradeConfig& cfg)
{
    const Bytes& p = r.payload;
    const uint16_t type = r.head.type;
    UpgradeRecord rec;
    rec.connection = r.conn.id;
    rec.type = type;
    rec.request_seq = r.head.seq;
    rec.request = p;
    {
        std::lock_guard<std::mutex> lk(r.dev.mu);
        // The SRP-6 form begins with its own length, which moves the session word to offset 4.
        const size_t at = type == kSrpDevice ? 4 : 0;
        rec.word_known = p.size() >= at + 4 && r.dev.session_words.count(get_u32(p.data() + at)) > 0;
    }
    // Starts as the scripted refusal, 0 for none; a malformed request or an unknown session word
    // turns it into 1 below.
    uint16_t ack = cfg.refusal;
    Bytes answer;
    bool well_formed = false;
    if (type == kDevice || type == kDeviceGen2) {
        const uint64_t n = p.size() >= 20 ? get_u32(p.data() + 16) : 0;
        // n is 64 bits wide, so the product cannot wrap, and the exact size match keeps the loops
        // over the table inside the payload.
        well_formed = p.size() >= 20 && p.size() == n * kEntryBytes + 536;
        if (well_formed) {
            uint32_t mask = 0;
            uint64_t count = 0;
            for (uint64_t i = 0; i < n; ++i) {
                const uint8_t* e = p.data() + 4 + kHeadBytes + i * kEntryBytes;
                // The u32 at 16 of an entry picks its bit in the mask; % 32 keeps the shift within
                // the width of the word.
                mask |= 1u << (get_u32(e + 16) % 32);
            }
            if (cfg.want_mask)
                mask = *cfg.want_mask;
            // A second pass, because want_mask may have replaced the mask. Entries with bit 0 and
            // 1000 and with bit 3 and 500 give mask 9 and count 1500; a want_mask of 8 brings the
            // count to 500.
            for (uint64_t i = 0; i < n; ++i) {
                const uint8_t* e = p.data() + 4 + kHeadBytes + i * kEntryBytes;
                if (mask & (1u << (get_u32(e + 16) % 32)))
                    count += get_u32(e + 12);
            }
            rec.file_name = field_text(p, 4 + kHeadBytes + n * kEntryBytes, 256);
            answer.resize(8);
            put_u32(answer.data(), mask);
            put_u32(answer.data() + 4, cfg.want_count ? *cfg.want_count : uint32_t(count));
        }
    } else if (type == kCamera) {
        // The file name fills 16 to 271, between mask word 0 at 8 and words 1 to 8 at 272, so the
        // request ends at 304.
        well_formed = p.size() == 304;
        if (well_formed) {
            rec.announced_size = get_u32(p.data() + 4);
            rec.mask[0] = get_u32(p.data() + 8);
            for (int i = 1; i < 9; ++i)
                rec.mask[i] = get_u32(p.data() + 272 + 4 * (i - 1));
            rec.file_name = field_text(p, 16, 256);
        }
    } else {
        well_formed = p.size() == 328 && get_u32(p.data()) == 328;
        if (well_formed) {
            rec.file_name = field_text(p, 40, 256);
            rec.announced_size = get_u32(p.data() + 296);
        }
    }
    if (!well_formed || !rec.word_known)
        ack = 1;
    {
        std::lock_guard<std::mutex> lk(u.mu);
        u.records.push_back(rec);
        // A second request on the same connection points it at a new record; the old one stays in
        // the list.
        u.current[r.conn.id] = u.records.size() - 1;
        u.next_seq[r.conn.id] = 1;
        // Refused requests empty the file too.
        std::ofstream trunc(u.file, std::ios::binary | std::ios::trunc);
        if (u.name.empty())
            u.name = r.dev.cfg.name;
        std::string line = std::string("upgrade request kind=") + kind_name(type) + " type=" + std::to_string(type) +
                           " file=" + rec.file_name + " result=" + std::to_string(ack);
        if (type == kCamera) {
            line += " channels=";
            bool first = true;
            for (uint32_t ch = 0; ch < 288; ++ch)
                if (rec.mask[ch / 32] & (1u << (ch % 32))) {
                    line += (first ? "" : ",") + std::to_string(ch);
                    first = false;
                }
        }
        u.add_log(line);
    }
    if (!r.reply(ack, ack ? Bytes() : answer))
        return After::close;
    if (ack || type != kSrpDevice)
        return After::next;

    // The SRP-6 devices take the file as bare bytes, then answer once.
    Bytes buf(4096);
    // Takes at most 4096 bytes at a time: 10000 arrive as 4096, 4096 and 1808, counted as three
    // chunks. The lock is taken after the read, so a slow client does not block those who query
    // the records.
    for (uint64_t left = rec.announced_size; left > 0;) {
        const size_t n = left < buf.size() ? size_t(left) : buf.size();
        if (!net::read_exact(r.conn.fd, buf.data(), n))
            return After::close;
        left -= n;
        std::lock_guard<std::mutex> lk(u.mu);
        u.append(buf.data(), n);
        // Looked up again on each pass, because a request on another connection may have moved the
        // records meanwhile.
        UpgradeRecord* cur = u.record_of(r.conn.id);
        cur->received += n;
        ++cur->chunks;
    }
    {
        std::lock_guard<std::mutex> lk(u.mu);
        if (UpgradeRecord* cur = u.record_of(r.conn.id))
            log_taken(u, *cur);
    }
    MsgHead h;
    h.type = kSrpDevice;
    // The outcome of the transfer travels in the head's ack, in a message separate from the reply
    // to the request.
    h.ack = cfg.result;
    return r.conn.send_msg(h, {}) ? After::next : After::close;
}

// Compares the checksums, then plays the scripted end. An empty body reports success, a single 0
// failure, and a single 1 that progress messages may follow.
After on_check(PrivateRequest& r, Upgrades::Impl& u, const UpgradeConfig& cfg)
{
    uint32_t mask[9] = {};
    bool match = false;
    {
        std::lock_guard<std::mutex> lk(u.mu);
        UpgradeRecord* rec = u.record_of(r.conn.id);
        if (!rec)
            return After::close;
        rec->crc_checked = true;
        rec->client_crc = r.payload.size() >= 4 ? get_u32(r.payload.data()) : 0;
        // The payload must be exactly four bytes; a longer one has its first word recorded but
        // still counts as a mismatch.
        match = r.payload.size() == 4 && rec->client_crc == rec->device_crc;
        // Copied out because rec may not be used once the lock is released, and the progress is
        // built after that.
        std::copy(rec->mask, rec->mask + 9, mask);
        log_taken(u, *rec);
    }
    // A mismatch is answered before the scripted end is looked at, so even Done cannot turn it
    // into success.
    if (!match)
        return r.reply(0, Bytes{0}) ? After::next : After::close;
    switch (cfg.end) {
    case UpgradeEnd::Done:
        return r.reply(0, {}) ? After::next : After::close;
    case UpgradeEnd::Failed:
        return r.reply(0, Bytes{0}) ? After::next : After::close;
    case UpgradeEnd::Refused:
        return r.reply(cfg.end_ack, {}) ? After::next : After::close;
    default:
        break;
    }
    if (!r.reply(0, Bytes{1}))
        return After::close;
    MsgHead h;
    h.type = r.head.type;
    h.seq = r.head.seq;
    if (cfg.end == UpgradeEnd::Silent)
        return After::next;
    if (cfg.end == UpgradeEnd::OtherSub) {
        h.sub = 766;
        return r.conn.send_msg(h, {}) ? After::next : After::close;
    }
    if (r.head.type == kCamera) {
        std::vector<Bytes> msgs = cfg.camera_messages.empty() ? camera_progress(mask, cfg.camera_record_len)
                                                              : cfg.camera_messages;
        h.sub = kProgress;
        for (const Bytes& m : msgs) {
            {
                std::lock_guard<std::mutex> lk(u.mu);
                // Each message gives its record length in its first word: 80 bytes with a length
                // of 40 are two records. The minimum of 36 keeps the read at 32 inside the record
                // and stops a zero length from looping forever. Messages that fail it are still
                // sent, just not logged.
                const uint32_t len = m.size() >= 4 ? get_u32(m.data()) : 0;
                for (size_t at = 0; len >= 36 && at + len <= m.size(); at += len)
                    u.add_log("upgrade camera ch=" + std::to_string(get_u32(m.data() + at + 4)) +
                              " result=" + std::to_string(m[at + 8]) + " percent=" + std::to_string(m[at + 9]) +
                              " done=" + std::to_string(get_u32(m.data() + at + 32)));
            }
            if (!r.conn.send_msg(h, m))
                return After::close;
        }
        return After::next;
    }
    h.sub = kProgress;
    for (uint8_t step : cfg.flash_steps)
        if (!r.conn.send_msg(h, Bytes{step}))
            return After::close;
    {
        std::lock_guard<std::mutex> lk(u.mu);
        // Logged before the final message, so a client that has received it finds the line in the
        // log.
        u.add_log("upgrade flash done");
    }
    h.sub = kFlashDone;
    return r.conn.send_msg(h, {}) ? After::next : After::close;
}

After on_upgrade(PrivateRequest& r)
{
    Upgrades::Impl& u = r.dev.upgrades->impl();
    const UpgradeConfig cfg = r.dev.upgrades->config();
    if (r.head.sub == 0)
        return on_request(r, u, cfg);
    // Both handlers lock mu themselves, so they must be called before the lock below; std::mutex
    // cannot be locked twice by one thread.
    if (r.head.sub == kCheck)
        return on_check(r, u, cfg);
    std::lock_guard<std::mutex> lk(u.mu);
    UpgradeRecord* rec = u.record_of(r.conn.id);
    if (!rec || rec->type != r.head.type)
        return After::close;
    uint32_t& seq = u.next_seq[r.conn.id];
    // The expected number advances whatever arrived. After 1, 3 the record is marked, but the
    // transfer goes on.
    if (r.head.seq != seq++)
        rec->chunk_heads_ok = false;
    if (r.head.sub == kDataEnd) {
        rec->data_end = true;
        return After::next;
    }
    // An unknown sub type or a chunk above 4096 bytes ends the connection without an answer.
    if (r.head.sub != kChunk || r.payload.size() > 4096)
        return After::close;
    // Odd head fields are just noted for the test to see; the data is taken all the same.
    if (r.head.flags != 0 || r.head.ack != 0 || r.message.wire_mode != 0)
        rec->chunk_heads_ok = false;
    // Chunks are summed in order of arrival, and on_check() compares the result with the client's
    // value.
    rec->device_crc = device_crc(rec->device_crc, r.payload.data(), r.payload.size());
    rec->received += r.payload.size();
    ++rec->chunks;
    u.append(r.payload.data(), r.payload.size());
    return After::next;
}

} // namespace

void add_upgrade_handlers(PrivateHandlers& t)
{
    for (uint16_t type : {kDevice, kDeviceGen2, kCamera, kSrpDevice})
        t[type] = &on_upgrade;
}

} // namespace zt_devsim
