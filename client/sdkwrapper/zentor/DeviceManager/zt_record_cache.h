// The per-channel store of a channel's last day search. Every stored entry
// gets a record index: MurmurHash3 (x86, 32-bit) over the entry followed by
// the device's address text, the channel and the media port, so an index
// names one segment of one channel of one device and the client can name a
// segment again by it (downloads, thumbnails).
#pragma once

#include "ZTNet.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace ztbackend {

uint32_t murmur3_32(const void* data, size_t length, uint32_t seed);
// The seed of the record index: the bytes "ZTFm" as a little-endian word.
constexpr uint32_t kRecordIndexSeed = 0x6D46545Au;
// Seconds since 1970 of a date-time read as UTC (proleptic Gregorian).
int64_t utc_seconds(const DateTime& t);

} // namespace ztbackend

class RecordCache {
public:
    static constexpr size_t kShort = 28, kLong = 48, kAddress = 64;

    RecordCache(const std::string& ip_or_id, uint32_t media_port, int channel);
    // Empties both generations; lock = false when the caller holds mutex_.
    void reset(bool lock);

    // Replace the stored entries by count entries that step by the first
    // entry's own size; one index per entry goes to `indexes` (duplicates
    // included). False only when memory ran out.
    bool save_records(int stream_code, const void* entries, int count, std::vector<uint32_t>& indexes);
    bool save_new_records(int stream_code, const void* entries, int count, std::vector<uint32_t>& indexes);

    // A stored entry by index: the short entries first. long_form tells
    // which generation held it; `entry` gets 28 or 48 bytes.
    struct Found {
        bool long_form = false;
        int channel = 0;
        int stream_code = 0;
        uint8_t entry[kLong] = {};
    };
    bool lookup(uint32_t index, Found& out);
    // The long entries of the listed indexes, in their order; `found` keeps
    // the indexes that were there.
    std::vector<NewRecordDetailRsp> records_for_indexes(const std::vector<uint32_t>& indexes,
                                                        std::vector<uint32_t>& found);

    // Estimated bytes of the stored entries inside [begin, end].
    int64_t size_in_range(const DateTime& begin, const DateTime& end);
    int64_t new_size_in_range(const DateTime& begin, const DateTime& end);

    int channel() const { return channel_; }

    std::mutex mutex_;

private:
    bool save(size_t width, int stream_code, const void* entries, int count, std::vector<uint32_t>& indexes);
    int64_t sum_in_range(size_t width, const DateTime& begin, const DateTime& end);
    void clear_locked();

    std::string ip_or_id_;
    uint32_t media_port_ = 0;
    int channel_ = 0;
    int count_ = 0;
    int stream_code_ = 0;
    std::vector<uint8_t> short_entries_, long_entries_;
    std::map<uint32_t, size_t> short_index_, long_index_; // index -> entry number
};
