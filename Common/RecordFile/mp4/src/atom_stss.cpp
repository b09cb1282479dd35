#include "atom_stss.h"

#include <algorithm>

#include "atom_trak.h"

void atom_stss::write()
{
    const std::vector<uint8_t>& kept = trak_->tables().stss;
    buf_.clear();
    buf_.reserve(16 + kept.size());
    buf_.u32(uint32_t(16 + 4 * trak_->has_keyframes));
    buf_.fourcc("stss");
    buf_.u32(0);
    buf_.u32(uint32_t(trak_->has_keyframes));
    buf_.put(kept.data(), kept.size());
    take(buf_);
}

int atom_stss::read(long long size, atom_trak* trak)
{
    std::vector<uint8_t> p;
    if (!trak || !mp4_read_payload(file_, size, p) || p.size() < 8)
        return -1;
    uint64_t n = std::min<uint64_t>(mp4_rb32(p.data() + 4), (p.size() - 8) / 4);
    entries_.resize(size_t(n));
    for (size_t i = 0; i < n; ++i)
        entries_[i] = mp4_rb32(p.data() + 8 + 4 * i);
    if (n)
        trak->has_keyframes = int32_t(n);
    return 0;
}
