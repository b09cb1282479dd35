#include "atom_stts.h"

#include "atom_trak.h"

#include <algorithm>
#include <cstdint>

void atom_stts::write()
{
    entries_.clear();
    if (trak_->raw_audio()) {
        const uint32_t n = trak_->raw_samples(trak_->total_bytes_);
        if (n)
            entries_.push_back(entry{n, 1});
    }
    for (const mp4_sample& s : trak_->samples()) {
        if (trak_->raw_audio())
            break;
        uint32_t d = uint32_t(s.duration);
        if (!entries_.empty() && entries_.back().delta == d)
            entries_.back().count += s.count;
        else
            entries_.push_back(entry{s.count, d});
    }
    buf_.clear();
    buf_.reserve(16 + 8 * entries_.size());
    buf_.u32(uint32_t(16 + 8 * entries_.size()));
    buf_.fourcc("stts");
    buf_.u32(0);
    buf_.u32(uint32_t(entries_.size()));
    for (const entry& e : entries_) {
        buf_.u32(e.count);
        buf_.u32(e.delta);
    }
    take(buf_);
}

int atom_stts::read(long long size, atom_trak* trak)
{
    std::vector<uint8_t> p;
    if (!trak || !mp4_read_payload(file_, size, p) || p.size() < 8)
        return -1;
    uint64_t n = std::min<uint64_t>(mp4_rb32(p.data() + 4), (p.size() - 8) / 8);
    entries_.resize(size_t(n));
    for (size_t i = 0; i < n; ++i) {
        entries_[i].count = mp4_rb32(p.data() + 8 + 8 * i);
        entries_[i].delta = mp4_rb32(p.data() + 12 + 8 * i);
    }
    // Counts and deltas are file data: sums that do not fit are a damaged
    // table, not a duration.
    int64_t samples = 0, total = 0;
    for (size_t i = 0; i < n; ++i) {
        const entry& e = entries_[i];
        int64_t delta = e.delta;
        // A single long last sample (a writer's guess for the end) counts
        // with the average duration of the samples before it.
        if (i > 0 && i + 1 == n && e.count == 1 && samples >= 101) {
            int64_t avg = total / samples;
            if (avg < int64_t(e.delta) / 10)
                delta = avg;
        }
        int64_t run = 0;
        if (__builtin_mul_overflow(int64_t(e.count), delta, &run) || __builtin_add_overflow(total, run, &total) ||
            __builtin_add_overflow(samples, int64_t(e.count), &samples) || samples > INT32_MAX) {
            entries_.clear();
            return -1;
        }
    }
    trak->stts_sample_count_ = int32_t(samples);
    trak->duration_ = total;
    return 0;
}
