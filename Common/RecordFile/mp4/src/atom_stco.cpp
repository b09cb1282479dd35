#include "atom_stco.h"

#include <algorithm>
#include <cstring>

#include "atom_trak.h"

void atom_stco::write()
{
    const auto& s = trak_->samples();
    const bool wide = !s.empty() && s.back().offset >= (1ull << 32);
    if (wide)
        trak_->widen_offsets();
    const atom_trak::kept_tables& k = trak_->tables();
    set_type(wide ? "co64" : "stco");
    const size_t each = wide ? 8 : 4;
    const std::vector<uint8_t>& kept = wide ? k.co64 : k.stco;
    buf_.clear();
    buf_.reserve(16 + each * trak_->chunk_count_);
    buf_.u32(uint32_t(16 + each * trak_->chunk_count_));
    buf_.fourcc(type_);
    buf_.u32(0);
    buf_.u32(uint32_t(trak_->chunk_count_));
    buf_.put(kept.data(), kept.size());
    take(buf_);
}

int atom_stco::read(long long size, atom_trak* trak)
{
    std::vector<uint8_t> p;
    if (!trak || !mp4_read_payload(file_, size, p) || p.size() < 8)
        return -1;
    const bool wide = std::strcmp(type_, "co64") == 0;
    const size_t each = wide ? 8 : 4;
    uint64_t n = std::min<uint64_t>(mp4_rb32(p.data() + 4), (p.size() - 8) / each);
    offsets_.resize(size_t(n));
    for (size_t i = 0; i < n; ++i)
        offsets_[i] = wide ? mp4_rb64(p.data() + 8 + 8 * i) : mp4_rb32(p.data() + 8 + 4 * i);
    return 0;
}
