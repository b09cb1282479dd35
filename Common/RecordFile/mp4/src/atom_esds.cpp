#include "atom_esds.h"

#include "atom_trak.h"
#include "get_bits.h"

namespace {

void put_descr_len(buffer_base& b, uint32_t len)
{
    b.u8(uint8_t(0x80 | ((len >> 21) & 0x7F)));
    b.u8(uint8_t(0x80 | ((len >> 14) & 0x7F)));
    b.u8(uint8_t(0x80 | ((len >> 7) & 0x7F)));
    b.u8(uint8_t(len & 0x7F));
}

const int kSampleRates[13] = {96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050, 16000, 12000, 11025, 8000, 7350};
const int kChannels[8] = {0, 1, 2, 3, 4, 5, 6, 8};

struct Reader {
    const uint8_t* p;
    size_t n;
    size_t pos = 0;
    bool ok() const { return pos <= n; }
    uint8_t u8() { return pos < n ? p[pos++] : (pos++, 0); }
    uint32_t u32()
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v = (v << 8) | u8();
        return v;
    }
    void skip(size_t k) { pos += k; }
    size_t left() const { return pos < n ? n - pos : 0; }
};

// ff_mp4_read_descr_len: up to four 7-bit groups.
uint32_t ff_mp4_read_descr_len(Reader& r)
{
    uint32_t len = 0;
    for (int i = 0; i < 4; ++i) {
        uint8_t c = r.u8();
        len = (len << 7) | (c & 0x7F);
        if (!(c & 0x80))
            break;
    }
    return len;
}

int ff_mp4_read_descr(Reader& r, uint32_t& len)
{
    int tag = r.u8();
    len = ff_mp4_read_descr_len(r);
    return tag;
}

void ff_mp4_parse_es_descr(Reader& r)
{
    r.skip(2); // ES_ID
    uint8_t flags = r.u8();
    if (flags & 0x80)
        r.skip(2);
    if (flags & 0x40)
        r.skip(r.u8());
    if (flags & 0x20)
        r.skip(2);
}

uint32_t object_type_of(GetBitContext* gb)
{
    uint32_t t = get_bits(gb, 5);
    if (t == 31)
        t = 32 + get_bits(gb, 6);
    return t;
}

int sample_rate_of(GetBitContext* gb, uint32_t& index)
{
    index = get_bits(gb, 4);
    if (index == 15)
        return int(get_bits_long(gb, 24));
    return index < 13 ? kSampleRates[index] : 0;
}

// AudioSpecificConfig (ISO/IEC 14496-3): -1 when malformed.
int parse_audio_specific_config(const uint8_t* p, size_t n, atom_trak* trak)
{
    GetBitContext gb;
    init_get_bits(&gb, p, n);
    uint32_t object = object_type_of(&gb);
    uint32_t index = 0, ext_index = 0;
    int rate = sample_rate_of(&gb, index);
    uint32_t chan = get_bits(&gb, 4);
    if (get_bits_left(&gb) < 0 || chan >= 8 || rate <= 0)
        return -1;
    int ext_rate = 0;
    bool sbr = false;
    if (object == 5 || object == 29) {
        sbr = true;
        ext_rate = sample_rate_of(&gb, ext_index);
        object = object_type_of(&gb);
    } else if (object == 36) {
        skip_bits(&gb, 5);
        if (show_bits(&gb, 24) != 0x414C53u) // "ALS"
            skip_bits(&gb, 24);
    } else if (get_bits_left(&gb) >= 16 && show_bits(&gb, 11) == 0x2B7) {
        skip_bits(&gb, 11);
        if (object_type_of(&gb) == 5 && get_bits1(&gb)) {
            ext_rate = sample_rate_of(&gb, ext_index);
            sbr = ext_rate > 0 && ext_rate != rate;
        }
    }
    if (get_bits_left(&gb) < 0 || object == 0)
        return -1;
    trak->aac_profile_ = object - 1;
    trak->sampling_index_ = index;
    trak->channel_config_ = chan;
    trak->audio_channels_ = uint32_t(kChannels[chan]);
    trak->sample_rate_ = uint32_t(sbr && ext_rate > 0 ? ext_rate : rate);
    trak->aac_config_ = true;
    return 0;
}

} // namespace

int atom_esds::convert_adts_to_raw(const unsigned char* adts, int len, unsigned char* out)
{
    if (!adts || len < 7 || adts[0] != 0xFF || (adts[1] & 0xF0) != 0xF0)
        return 0;
    unsigned profile = adts[2] >> 6;
    unsigned index = (adts[2] >> 2) & 0x0F;
    unsigned chan = ((adts[2] & 1) << 2) | (adts[3] >> 6);
    unsigned frame_len = ((adts[3] & 3u) << 11) | (unsigned(adts[4]) << 3) | (adts[5] >> 5);
    if (index >= 13 || frame_len < 7)
        return 0;
    out[0] = uint8_t((profile + 1) << 3 | index >> 1);
    out[1] = uint8_t((index & 1) << 7 | chan << 3);
    return 2;
}

void atom_esds::write()
{
    unsigned char config[2];
    int L = 0;
    if (object_type_ == MP4_OBJECT_AAC && trak_)
        L = convert_adts_to_raw(trak_->first_frame_.data(), int(trak_->first_frame_.size()), config);
    const uint32_t n = L ? uint32_t(L + 5) : 0;
    const bool audio = object_type_ == MP4_OBJECT_AAC;
    buf_.clear();
    buf_.u32(44 + n);
    buf_.fourcc("esds");
    buf_.u32(0);
    buf_.u8(0x03);
    put_descr_len(buf_, n + 27);
    buf_.u16(uint16_t(trak_ ? trak_->track_id_ : 0));
    buf_.u8(0);
    buf_.u8(0x04);
    put_descr_len(buf_, n + 13);
    buf_.u8(object_type_);
    buf_.u8(audio ? 0x15 : 0x11); // audio or visual stream
    buf_.u24(0);
    buf_.u32(0);
    buf_.u32(0);
    if (L) {
        buf_.u8(0x05);
        put_descr_len(buf_, uint32_t(L));
        buf_.put(config, size_t(L));
    }
    buf_.u8(0x06);
    put_descr_len(buf_, 1);
    buf_.u8(0x02);
    take(buf_);
}

int atom_esds::read(long long size, atom_trak* trak)
{
    std::vector<uint8_t> p;
    if (!mp4_read_payload(file_, size, p))
        return -1;
    return parse(p.data(), p.size(), trak) < 0 ? -1 : 0;
}

int atom_esds::read(long long size, char* bytes)
{
    if (size < 0 || !bytes)
        return -1;
    return parse(reinterpret_cast<const uint8_t*>(bytes), size_t(size), trak_) < 0 ? -1 : 0;
}

namespace {

// The decoder-specific information behind a tag 5 of `len` bytes; null
// when it does not fit the box.
const uint8_t* ff_get_extradata(Reader& r, uint32_t len)
{
    if (len < 1 || len > (1u << 30) || len > r.left())
        return nullptr;
    const uint8_t* p = r.p + r.pos;
    r.skip(len);
    return p;
}

// The decoder configuration descriptor (tag 4): the object type, or -1.
int ff_mp4_read_dec_config_descr(Reader& r, atom_trak* trak)
{
    int object = r.u8();
    r.skip(1 + 3 + 4); // stream type, buffer size, maximum bit rate
    uint32_t avg = r.u32();
    if (!r.ok())
        return -1;
    if (trak)
        trak->avg_bitrate_ = avg;
    const bool aac = object == 0x40 || object == 0x66 || object == 0x67 || object == 0x68;
    if (!trak || object == 0x69 || object == 0x6B)
        return object;
    if (aac)
        trak->codec_id_ = MP4_CODEC_AAC;
    if (r.left() == 0)
        return object;
    uint32_t len;
    if (ff_mp4_read_descr(r, len) != 0x05)
        return object;
    const uint8_t* config = ff_get_extradata(r, len);
    if (!config)
        return -1;
    if (aac && parse_audio_specific_config(config, len, trak) != 0)
        return -1;
    return object;
}

} // namespace

int atom_esds::parse(const uint8_t* p, size_t n, atom_trak* trak)
{
    Reader r{p, n};
    r.skip(4); // version and flags
    uint32_t len;
    int tag = ff_mp4_read_descr(r, len);
    if (tag == 0x03)
        ff_mp4_parse_es_descr(r);
    else
        r.skip(2);
    tag = ff_mp4_read_descr(r, len);
    if (tag != 0x04 || !r.ok())
        return -1;
    return ff_mp4_read_dec_config_descr(r, trak);
}
