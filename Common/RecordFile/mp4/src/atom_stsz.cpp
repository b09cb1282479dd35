#include "atom_stsz.h"

#include <algorithm>

#include "atom_trak.h"

void atom_stsz::write()
{
    if (trak_->raw_audio()) {
        buf_.clear();
        buf_.u32(20);
        buf_.fourcc("stsz");
        buf_.u32(0);
        buf_.u32(trak_->channels_ ? trak_->channels_ : 1);
        buf_.u32(trak_->raw_samples(trak_->total_bytes_));
        take(buf_);
        return;
    }
    const auto& s = trak_->samples();
    const atom_trak::kept_tables& k = trak_->tables();
    // Zero-byte samples get a table of zeros: a constant size of 0 would
    // mean "no constant".
    const bool same = !s.empty() && k.same_size && s.front().size != 0;
    buf_.clear();
    buf_.reserve(20 + (same ? 0 : k.stsz.size()));
    buf_.u32(uint32_t(same ? 20 : 20 + 4 * s.size()));
    buf_.fourcc("stsz");
    buf_.u32(0);
    buf_.u32(same ? s.front().size : 0);
    buf_.u32(uint32_t(s.size()));
    if (!same)
        buf_.put(k.stsz.data(), k.stsz.size());
    take(buf_);
}

int atom_stsz::read(long long size, atom_trak* trak)
{
    std::vector<uint8_t> p;
    if (!trak || !mp4_read_payload(file_, size, p) || p.size() < 12)
        return -1;
    sample_size_ = mp4_rb32(p.data() + 4);
    sample_count_ = mp4_rb32(p.data() + 8);
    trak->stsz_sample_count_ = sample_count_;
    if (sample_size_ == 0 && sample_count_) {
        uint64_t n = std::min<uint64_t>(sample_count_, (p.size() - 12) / 4);
        sizes_.resize(size_t(n));
        for (size_t i = 0; i < n; ++i)
            sizes_[i] = mp4_rb32(p.data() + 12 + 4 * i);
    }
    return 0;
}
