/*
 * Builds journal records in memory, appends them to the journal file in batches and parses them
 * back. Both `add` overloads serialise their struct and pass it to `record`, which frames it into
 * `pending_`; `flush` then hands the whole batch to the file. A null `fp_` means no journal is
 * being written, and `record` and `flush` then do nothing, so a failed open or write needs no
 * handling by callers. `read` uses none of this state: it loads the file and returns the entries
 * before the first record that fails a check.
 */
#include "mp4_journal.h"

#include <cstring>
#include <unistd.h>

namespace {

constexpr uint32_t kSample = 1;
constexpr uint32_t kFirstFrame = 2;
// A longer length counts as damage in `read` and ends the journal there, so payloads must stay
// within 1 MiB.
constexpr uint32_t kMaxPayload = 1u << 20;

// CRC-32 (the zlib polynomial) by a byte table: bit by bit it cost more
// than the rest of a sample's bookkeeping.
struct Crc32Table {
    uint32_t t[256];
    Crc32Table()
    {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            // `0u - (c & 1u)` is all ones when the low bit is set and zero otherwise, which
            // applies the polynomial without a branch.
            for (int k = 0; k < 8; ++k)
                c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
            t[i] = c;
        }
    }
};

uint32_t crc32(const uint8_t* p, size_t n, uint32_t crc = 0)
{
    static const Crc32Table table;
    // Inverted here and again on return, so an earlier result passed as `crc` continues that
    // checksum.
    crc = ~crc;
    for (size_t i = 0; i < n; ++i)
        crc = table.t[(crc ^ p[i]) & 0xFFu] ^ (crc >> 8);
    return ~crc;
}

void put32(std::vector<uint8_t>& b, uint32_t v)
{
    for (int s = 24; s >= 0; s -= 8)
        b.push_back(uint8_t(v >> s));
}

void put64(std::vector<uint8_t>& b, uint64_t v)
{
    put32(b, uint32_t(v >> 32));
    put32(b, uint32_t(v));
}

uint32_t get32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
uint64_t get64(const uint8_t* p) { return uint64_t(get32(p)) << 32 | get32(p + 4); }

} // namespace

mp4_journal::~mp4_journal()
{
    abandon();
}

int mp4_journal::open(const char* file)
{
    abandon();
    pending_.clear();
    path_ = path_of(file);
    // Empties a journal left under the same name. `path_` is already set, so `remove` unlinks that
    // name even when this open fails.
    fp_ = std::fopen(path_.c_str(), "wb");
    if (!fp_)
        return -1;
    // Unbuffered, so flushed records don't linger in the process, where a kill would lose them;
    // this must precede any other use of the stream.
    std::setvbuf(fp_, nullptr, _IONBF, 0);
    return 0;
}

void mp4_journal::record(uint32_t kind, const std::vector<uint8_t>& payload)
{
    if (!fp_)
        return;
    std::vector<uint8_t> body;
    put32(body, kind);
    put32(body, uint32_t(payload.size()));
    body.insert(body.end(), payload.begin(), payload.end());
    const uint32_t crc = crc32(body.data(), body.size());
    pending_.insert(pending_.end(), {'Z', 'T', 'J', 'R'});
    pending_.insert(pending_.end(), body.begin(), body.end());
    put32(pending_, crc);
}

// `read` relies on this order and these widths: pos at 0, written at 8, time at 12, kind at 20,
// codec at 21, head length at 25, head from 29.
void mp4_journal::add(const mp4_journal_sample& s)
{
    std::vector<uint8_t> p;
    put64(p, s.pos);
    put32(p, s.written);
    put64(p, s.time);
    p.push_back(s.kind);
    put32(p, uint32_t(s.codec));
    put32(p, uint32_t(s.head.size()));
    p.insert(p.end(), s.head.begin(), s.head.end());
    record(kSample, p);
}

void mp4_journal::add(const mp4_journal_first_frame& f)
{
    std::vector<uint8_t> p;
    p.push_back(f.video);
    p.push_back(f.cut);
    put32(p, uint32_t(f.bytes.size()));
    p.insert(p.end(), f.bytes.begin(), f.bytes.end());
    record(kFirstFrame, p);
}

void mp4_journal::flush()
{
    if (!fp_ || pending_.empty())
        return;
    // One write per flush: a kill leaves at most this step torn.
    if (std::fwrite(pending_.data(), 1, pending_.size(), fp_) != pending_.size()) {
        // A full disk: what is in the journal stays valid; stop here.
        std::fclose(fp_);
        // Later records are now dropped, while `path_` stays so that `remove` can still delete the
        // file.
        fp_ = nullptr;
    }
    pending_.clear();
}

void mp4_journal::remove()
{
    // Closes without flushing, since the file is about to go. After `abandon` the path is empty
    // and nothing is unlinked.
    if (fp_) {
        std::fclose(fp_);
        fp_ = nullptr;
    }
    if (!path_.empty())
        ::unlink(path_.c_str());
    path_.clear();
    pending_.clear();
}

void mp4_journal::abandon()
{
    // Must come before the close, or the records still pending would be lost.
    flush();
    if (fp_) {
        std::fclose(fp_);
        fp_ = nullptr;
    }
    path_.clear();
}

void mp4_journal::remove_of(const char* file)
{
    ::unlink(path_of(file).c_str());
}

// Appends to `out` without clearing it. An empty or damaged journal still gives true, with
// whatever entries precede the damage.
bool mp4_journal::read(const char* file, std::vector<mp4_journal_entry>& out)
{
    FILE* fp = std::fopen(path_of(file).c_str(), "rb");
    if (!fp)
        return false;
    std::vector<uint8_t> all;
    uint8_t buf[65536];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, fp)) > 0;)
        all.insert(all.end(), buf, buf + n);
    std::fclose(fp);
    size_t at = 0;
    // 16 is the framing around a payload: magic, kind, length and CRC, 4 bytes each. A sample with
    // a 100-byte head has a payload of 129, so the next record starts 145 bytes on.
    while (at + 16 <= all.size()) {
        const uint8_t* r = all.data() + at;
        if (std::memcmp(r, "ZTJR", 4) != 0)
            break;
        const uint32_t kind = get32(r + 4);
        const uint32_t len = get32(r + 8);
        // Checked before the CRC, which would otherwise read past the end of `all` on a torn
        // record.
        if (len > kMaxPayload || at + 16 + len > all.size())
            break;
        if (crc32(r + 4, 8 + len) != get32(r + 12 + len))
            break;
        const uint8_t* p = r + 12;
        mp4_journal_entry e;
        if (kind == kSample && len >= 29) {
            e.sample.pos = get64(p);
            e.sample.written = get32(p + 8);
            e.sample.time = get64(p + 12);
            e.sample.kind = p[20];
            e.sample.codec = int32_t(get32(p + 21));
            const uint32_t head = get32(p + 25);
            if (29 + head > len)
                break;
            e.sample.head.assign(p + 29, p + 29 + head);
        } else if (kind == kFirstFrame && len >= 6) {
            e.is_sample = false;
            e.first.video = p[0];
            e.first.cut = p[1];
            const uint32_t n = get32(p + 2);
            if (6 + n > len)
                break;
            e.first.bytes.assign(p + 6, p + 6 + n);
        } else {
            // An unknown kind or a payload too short for its fixed fields ends the reading even
            // though its CRC matched.
            break;
        }
        out.push_back(std::move(e));
        at += 16 + len;
    }
    return true;
}
