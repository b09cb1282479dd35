#include "atom_stts.h"

#include "atom_trak.h"

#include <algorithm>
#include <cstdint>

void atom_stts::write()
{
    // The kept runs, then the open one with the newest sample's duration.
    const atom_trak::kept_tables& k = trak_->tables();
    const auto& s = trak_->samples();
    uint32_t n = 0;
    entry tail[2];
    if (trak_->raw_audio()) {
        const uint32_t raw = trak_->raw_samples(trak_->total_bytes_);
        if (raw)
            tail[n++] = entry{raw, 1};
    } else if (!s.empty()) {
        const uint32_t d = uint32_t(s.back().duration);
        if (k.run_count && k.run_delta == d) {
            tail[n++] = entry{k.run_count + s.back().count, d};
        } else {
            if (k.run_count)
                tail[n++] = entry{k.run_count, k.run_delta};
            tail[n++] = entry{s.back().count, d};
        }
    }
    const size_t kept = trak_->raw_audio() ? 0 : k.stts.size();
    const uint32_t count = uint32_t(kept / 8 + n);
    buf_.clear();
    buf_.reserve(16 + 8 * size_t(count));
    buf_.u32(16 + 8 * count);
    buf_.fourcc("stts");
    buf_.u32(0);
    buf_.u32(count);
    buf_.put(k.stts.data(), kept);
    for (uint32_t i = 0; i < n; ++i) {
        buf_.u32(tail[i].count);
        buf_.u32(tail[i].delta);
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
