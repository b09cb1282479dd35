#include "atom_stsc.h"

#include <algorithm>

#include "atom_trak.h"

void atom_stsc::write()
{
    entries_.clear();
    for (const mp4_sample& s : trak_->samples()) {
        if (s.chunk_no == 0)
            continue;
        const uint32_t per_chunk = trak_->raw_audio() ? trak_->raw_samples(s.size) : uint32_t(s.chunk_samples);
        if (entries_.empty() || entries_.back().samples_per_chunk != per_chunk)
            entries_.push_back(entry{uint32_t(s.chunk_no), per_chunk});
    }
    buf_.clear();
    buf_.reserve(16 + 12 * entries_.size());
    buf_.u32(uint32_t(16 + 12 * entries_.size()));
    buf_.fourcc("stsc");
    buf_.u32(0);
    buf_.u32(uint32_t(entries_.size()));
    for (const entry& e : entries_) {
        buf_.u32(e.first_chunk);
        buf_.u32(e.samples_per_chunk);
        buf_.u32(1);
    }
    take(buf_);
}

int atom_stsc::read(long long size, atom_trak* trak)
{
    std::vector<uint8_t> p;
    if (!trak || !mp4_read_payload(file_, size, p) || p.size() < 8)
        return -1;
    uint64_t n = std::min<uint64_t>(mp4_rb32(p.data() + 4), (p.size() - 8) / 12);
    entries_.resize(size_t(n));
    for (size_t i = 0; i < n; ++i) {
        entries_[i].first_chunk = mp4_rb32(p.data() + 8 + 12 * i);
        entries_[i].samples_per_chunk = mp4_rb32(p.data() + 12 + 12 * i);
    }
    return 0;
}
