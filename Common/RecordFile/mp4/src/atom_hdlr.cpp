#include "atom_hdlr.h"

#include "atom_trak.h"

#include <algorithm>

void atom_hdlr::write()
{
    const bool video = trak_->trak_type_ == ZT_TRAK_VIDEO;
    buf_.clear();
    buf_.u32(45);
    buf_.fourcc("hdlr");
    buf_.u32(0);
    buf_.u32(0);
    buf_.fourcc(video ? "vide" : "soun");
    buf_.zeros(12);
    buf_.put(video ? "VideoHandler" : "SoundHandler", 13);
    take(buf_);
}

int atom_hdlr::read(long long size, atom_trak* trak)
{
    std::vector<uint8_t> p;
    if (!trak || !mp4_read_payload(file_, size, p) || p.size() < 12)
        return -1;
    if (std::equal(p.begin() + 8, p.begin() + 12, "vide"))
        trak->trak_type_ = ZT_TRAK_VIDEO;
    else if (std::equal(p.begin() + 8, p.begin() + 12, "soun"))
        trak->trak_type_ = ZT_TRAK_AUDIO;
    return 0;
}
