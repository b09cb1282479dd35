#include "atom_stsd.h"

#include <cstring>

#include "atom_esds.h"
#include "atom_trak.h"

void atom_stsd::write()
{
    buf_.clear();
    buf_.u32(16);
    buf_.fourcc("stsd");
    buf_.u32(0);
    buf_.u32(1);
    take(buf_);
    for (atom_basic* c : children_)
        c->write();
}

int atom_stsd::read(long long size, atom_trak* trak)
{
    std::vector<uint8_t> p;
    if (!trak || !mp4_read_payload(file_, size, p))
        return -1;
    return parse(p.data(), p.size(), trak);
}

namespace {
void lower(char* c)
{
    for (int i = 0; i < 4; ++i)
        if (c[i] >= 'A' && c[i] <= 'Z')
            c[i] = char(c[i] - 'A' + 'a');
}

// The 'esds' box at `at` inside an entry of `len` bytes, or null.
const uint8_t* find_esds(const uint8_t* e, size_t len, size_t at, uint32_t& esds_len)
{
    if (len <= at + 8)
        return nullptr;
    char code[4];
    std::memcpy(code, e + at + 4, 4);
    lower(code);
    esds_len = mp4_rb32(e + at);
    if (std::memcmp(code, "esds", 4) != 0 || esds_len < 12 || esds_len > len - at)
        return nullptr;
    return e + at;
}
} // namespace

int atom_stsd::parse(const uint8_t* p, size_t n, atom_trak* trak)
{
    trak->video_width_ = trak->video_height_ = 0;
    trak->avg_bitrate_ = trak->audio_channels_ = trak->audio_sample_size_ = 0;
    trak->aac_profile_ = trak->sampling_index_ = trak->sample_rate_ = trak->channel_config_ = 0;
    trak->aac_config_ = false;
    if (n < 8)
        return -1;
    uint32_t count = mp4_rb32(p + 4);
    size_t pos = 8;
    for (uint32_t i = 0; i < count && pos + 8 <= n; ++i) {
        const uint8_t* e = p + pos;
        uint32_t len = mp4_rb32(e);
        if (len < 8 || len > n - pos)
            break;
        char code[4];
        std::memcpy(code, e + 4, 4);
        lower(code);
        if (!std::memcmp(code, "avc1", 4) || !std::memcmp(code, "hev1", 4) || !std::memcmp(code, "hevc", 4) ||
            !std::memcmp(code, "hvc1", 4) || !std::memcmp(code, "mp4v", 4)) {
            if (!std::memcmp(code, "avc1", 4))
                trak->codec_id_ = MP4_CODEC_H264;
            else if (!std::memcmp(code, "mp4v", 4))
                trak->codec_id_ = MP4_CODEC_MPEG4;
            else
                trak->codec_id_ = MP4_CODEC_H265;
            if (len >= 36) {
                trak->video_width_ = mp4_rb16(e + 32);
                trak->video_height_ = mp4_rb16(e + 34);
            }
            // 'mp4v' is Motion JPEG only when its descriptor says so.
            uint32_t esds_len = 0;
            if (trak->codec_id_ == MP4_CODEC_MPEG4) {
                if (const uint8_t* es = find_esds(e, len, 86, esds_len)) {
                    atom_esds* box = new atom_esds(file_, trak);
                    add_child(box);
                    if (box->parse(es + 8, esds_len - 8, nullptr) == 0x6C)
                        trak->codec_id_ = MP4_CODEC_MJPEG;
                }
            }
        } else if (!std::memcmp(code, "mp4a", 4) && len >= 36) {
            trak->audio_channels_ = mp4_rb16(e + 24);
            trak->audio_sample_size_ = mp4_rb16(e + 26);
            trak->sample_rate_ = mp4_rb16(e + 32);
            // QuickTime sound entries of version 1 and 2 carry more fields.
            uint16_t version = mp4_rb16(e + 16);
            size_t at = 36 + (version == 1 ? 16 : version == 2 ? 36 : 0);
            uint32_t esds_len = 0;
            if (const uint8_t* es = find_esds(e, len, at, esds_len)) {
                atom_esds* box = new atom_esds(file_, trak);
                add_child(box);
                box->parse(es + 8, esds_len - 8, trak);
            }
        }
        pos += len;
    }
    return 0;
}
