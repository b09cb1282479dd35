#include "atom_stsc.h"

#include <algorithm>

#include "atom_trak.h"

void atom_stsc::write()
{
    // The closed chunks' entries, then the open chunk's when its count differs.
    const atom_trak::kept_tables& k = trak_->tables();
    bool open = false;
    uint32_t per = 0;
    if (!trak_->samples().empty()) {
        per = trak_->chunk_entry(k.chunk_head);
        open = !k.stsc_entries || k.stsc_last != per;
    }
    const uint32_t count = k.stsc_entries + (open ? 1 : 0);
    buf_.clear();
    buf_.reserve(16 + 12 * size_t(count));
    buf_.u32(16 + 12 * count);
    buf_.fourcc("stsc");
    buf_.u32(0);
    buf_.u32(count);
    buf_.put(k.stsc.data(), k.stsc.size());
    if (open) {
        buf_.u32(uint32_t(trak_->samples()[k.chunk_head].chunk_no));
        buf_.u32(per);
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
