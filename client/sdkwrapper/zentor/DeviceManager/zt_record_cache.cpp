/*
 * Keeps the entries of one channel's last search at a fixed width and finds them again by a hash
 * index. A save empties both stores, brings each entry to 28 or 48 bytes and maps its hash to its
 * position; lookups and range sums then read the bytes at that position. As a save clears both
 * widths, at most one of them holds entries at a time. Saves and reads lock mutex_, so a reader
 * sees a whole result, while reset(false) leaves the locking to its caller.
 */
#include "zt_record_cache.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace ztbackend {

uint32_t murmur3_32(const void* data, size_t length, uint32_t seed)
{
    const uint8_t* p = static_cast<const uint8_t*>(data);
    const uint32_t c1 = 0xcc9e2d51u, c2 = 0x1b873593u;
    uint32_t h = seed;
    auto rotl = [](uint32_t x, int r) { return (x << r) | (x >> (32 - r)); };
    const size_t blocks = length / 4;
    for (size_t i = 0; i < blocks; ++i) {
        uint32_t k;
        // memcpy because the data need not be aligned to four bytes; the word is read in the
        // machine's own byte order.
        std::memcpy(&k, p + i * 4, 4);
        k *= c1;
        k = rotl(k, 15);
        k *= c2;
        h ^= k;
        h = rotl(h, 13);
        h = h * 5 + 0xe6546b64u;
    }
    const uint8_t* tail = p + blocks * 4;
    uint32_t k = 0;
    // The one to three bytes after the last whole block: 7 bytes make one block and a tail of
    // three. The keys built by save are 100 or 120 bytes long, so they have no tail.
    switch (length & 3) {
    case 3: k ^= uint32_t(tail[2]) << 16; [[fallthrough]];
    case 2: k ^= uint32_t(tail[1]) << 8; [[fallthrough]];
    case 1:
        k ^= tail[0];
        k *= c1;
        k = rotl(k, 15);
        k *= c2;
        h ^= k;
    }
    h ^= uint32_t(length);
    h ^= h >> 16;
    h *= 0x85ebca6bu;
    h ^= h >> 13;
    h *= 0xc2b2ae35u;
    h ^= h >> 16;
    return h;
}

int64_t utc_seconds(const DateTime& t)
{
    // Days from civil (proleptic Gregorian); no range checks on the fields.
    int64_t y = t.year;
    const int64_t m = t.month;
    // The year is counted from March, so that a leap day falls at its end and the month formula
    // needs no leap case. January and February belong to the year before.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + int64_t(t.day) - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era is 400 years or 146097 days; 719468 moves day 0 to 1970-01-01. That date gives era 4,
    // yoe 369, doy 306, doe 135080, so 584388 + 135080 - 719468 = 0.
    const int64_t days = era * 146097 + doe - 719468;
    return days * 86400 + int64_t(t.hour) * 3600 + int64_t(t.minute) * 60 + t.second;
}

} // namespace ztbackend

// Cutting at 63 characters keeps the copy in save inside its 64 bytes and leaves at least one zero
// after the text.
RecordCache::RecordCache(const std::string& ip_or_id, uint32_t media_port, int channel)
    // The key block has 64 bytes for the address: a longer one is cut to fit.
    : ip_or_id_(ip_or_id.substr(0, kAddress - 1))
    , media_port_(media_port)
    , channel_(channel)
{
}

// The caller must hold mutex_.
void RecordCache::clear_locked()
{
    short_entries_.clear();
    long_entries_.clear();
    short_index_.clear();
    long_index_.clear();
    count_ = 0;
    stream_code_ = 0;
}

void RecordCache::reset(bool lock)
{
    std::unique_lock<std::mutex> lk(mutex_, std::defer_lock);
    if (lock)
        lk.lock();
    clear_locked();
}

bool RecordCache::save(size_t width, int stream_code, const void* entries, int count, std::vector<uint32_t>& indexes)
{
    std::lock_guard<std::mutex> lk(mutex_);
    // Cleared before the input is looked at, so an empty result or a failed save leaves the cache
    // empty and not with the search before it.
    clear_locked();
    if (!entries || count <= 0)
        return true;
    const uint8_t* src = static_cast<const uint8_t*>(entries);
    // The first four bytes of an entry are its own size. The first entry's size steps through the
    // whole array, so all entries must share it.
    uint32_t stride = 0;
    std::memcpy(&stride, src, 4);
    if (stride < 4)
        return false; // entries that cannot be stepped through
    std::vector<uint8_t>& store = width == kShort ? short_entries_ : long_entries_;
    std::map<uint32_t, size_t>& index = width == kShort ? short_index_ : long_index_;
    try {
        // The zero fill matters for entries shorter than the width: their missing tail is hashed
        // too and must be the same each time.
        store.assign(size_t(count) * width, 0);
        indexes.reserve(indexes.size() + size_t(count));
    } catch (const std::bad_alloc&) {
        store.clear();
        return false;
    }
    // Key block: entry, address text (zero padded), channel, media port.
    uint8_t key[kLong + kAddress + 8] = {};
    const size_t key_size = width + kAddress + 8;
    // The part behind the entry is the same for the whole save, so it is written once and the loop
    // replaces just the first width bytes.
    std::memcpy(key + width, ip_or_id_.data(), ip_or_id_.size());
    const uint32_t ch = uint32_t(channel_);
    std::memcpy(key + width + kAddress, &ch, 4);
    std::memcpy(key + width + kAddress + 4, &media_port_, 4);
    for (int i = 0; i < count; ++i) {
        uint8_t* slot = store.data() + size_t(i) * width;
        std::memcpy(slot, src + size_t(i) * stride, std::min<size_t>(stride, width));
        const uint32_t w = uint32_t(width);
        // The size word is set to the stored width after the copy, so it fits the bytes kept: an
        // entry of 56 bytes is cut to 48 and says 48. This happens before hashing and is part of
        // the index.
        std::memcpy(slot, &w, 4);
        std::memcpy(key, slot, width);
        const uint32_t idx = ztbackend::murmur3_32(key, key_size, ztbackend::kRecordIndexSeed);
        // emplace keeps the first position when two entries hash alike, while the index is still
        // listed for both.
        index.emplace(idx, size_t(i));
        indexes.push_back(idx);
    }
    stream_code_ = stream_code;
    count_ = count;
    return true;
}

bool RecordCache::save_records(int stream_code, const void* entries, int count, std::vector<uint32_t>& indexes)
{
    return save(kShort, stream_code, entries, count, indexes);
}

bool RecordCache::save_new_records(int stream_code, const void* entries, int count, std::vector<uint32_t>& indexes)
{
    return save(kLong, stream_code, entries, count, indexes);
}

bool RecordCache::lookup(uint32_t index, Found& out)
{
    std::lock_guard<std::mutex> lk(mutex_);
    auto it = short_index_.find(index);
    if (it != short_index_.end()) {
        out.long_form = false;
        // A short entry fills 28 of the 48 bytes; the rest is zeroed so nothing of an earlier
        // lookup stays in a reused out. On a miss out is left untouched.
        std::memset(out.entry, 0, sizeof out.entry);
        std::memcpy(out.entry, short_entries_.data() + it->second * kShort, kShort);
    } else {
        it = long_index_.find(index);
        if (it == long_index_.end())
            return false;
        out.long_form = true;
        std::memcpy(out.entry, long_entries_.data() + it->second * kLong, kLong);
    }
    out.channel = channel_;
    out.stream_code = stream_code_;
    return true;
}

std::vector<NewRecordDetailRsp> RecordCache::records_for_indexes(const std::vector<uint32_t>& indexes,
                                                                 std::vector<uint32_t>& found)
{
    std::vector<NewRecordDetailRsp> out;
    std::lock_guard<std::mutex> lk(mutex_);
    // Unknown indexes are skipped, so the result can be shorter than the request. found is
    // appended to, not cleared: pass it empty if its positions are to match the result.
    for (uint32_t idx : indexes) {
        auto it = long_index_.find(idx);
        if (it == long_index_.end())
            continue;
        NewRecordDetailRsp r;
        std::memcpy(&r, long_entries_.data() + it->second * kLong, kLong);
        out.push_back(r);
        found.push_back(idx);
    }
    return out;
}

int64_t RecordCache::sum_in_range(size_t width, const DateTime& begin, const DateTime& end)
{
    std::lock_guard<std::mutex> lk(mutex_);
    const std::vector<uint8_t>& store = width == kShort ? short_entries_ : long_entries_;
    const int64_t r0 = ztbackend::utc_seconds(begin), r1 = ztbackend::utc_seconds(end);
    int64_t sum = 0;
    for (size_t off = 0; off + width <= store.size(); off += width) {
        DateTime b, e;
        uint32_t size = 0;
        // Fixed offsets in both widths: begin at 4, end at 12, size at 24.
        std::memcpy(&b, store.data() + off + 4, 8);
        std::memcpy(&e, store.data() + off + 12, 8);
        std::memcpy(&size, store.data() + off + 24, 4);
        const int64_t B = ztbackend::utc_seconds(b), E = ztbackend::utc_seconds(e);
        // Shares are computed in float and are estimates: 600 bytes over 600 s, with a range that
        // starts 300 s in and runs past the end, give 600 * (300 / 600) = 300.
        const float S = float(size);
        if (r1 < B || E < r0)
            continue;
        // An entry wholly inside counts with its exact integer size, without float rounding.
        if (r0 <= B && E <= r1)
            sum += int64_t(size);
        else if (E == B)
            continue; // a zero-length entry outside the range has no share in it
        else if (B < r0 && r1 < E)
            sum += int64_t(S * (float(r1 - r0) / float(E - B)));
        else if (B <= r0)
            sum += int64_t(S * (float(E - r0) / float(E - B)));
        else
            sum += int64_t(S * (float(r1 - B) / float(E - B)));
    }
    return sum;
}

int64_t RecordCache::size_in_range(const DateTime& begin, const DateTime& end)
{
    return sum_in_range(kShort, begin, end);
}

int64_t RecordCache::new_size_in_range(const DateTime& begin, const DateTime& end)
{
    return sum_in_range(kLong, begin, end);
}
