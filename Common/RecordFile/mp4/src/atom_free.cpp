#include "atom_free.h"

#include "atom_trak.h"

int atom_free::read(long long size, atom_trak* trak)
{
    entries_.clear();
    // The count words, one entry head and one record at least.
    if (size < 80 && !cut_)
        return 0;
    if (size < 8)
        return 0;
    std::vector<uint8_t> p;
    if (!mp4_read_payload(file_, size, p))
        return 0;
    uint32_t n = mp4_rb32(p.data());
    first_only_ = mp4_rb32(p.data() + 4) == 1;
    size_t pos = 8;
    for (uint32_t i = 0; i < n && pos + 24 <= p.size(); ++i) {
        const uint8_t* h = p.data() + pos;
        uint32_t d = mp4_rb32(h + 8);
        if (d > p.size() - pos - 24) {
            if (!cut_)
                break;
            d = uint32_t((p.size() - pos - 24) / MP4_PRIVATE_RECORD * MP4_PRIVATE_RECORD);
        }
        mp4_private_entry e;
        e.track_id = mp4_rb32(h);
        e.samples = mp4_rb32(h + 4);
        e.data.assign(h + 24, h + 24 + d);
        entries_.push_back(std::move(e));
        pos += 24 + size_t(d);
    }
    return 0;
}
