/*
 * Turns saved H.264 or H.265 parameter sets in start-code form into the decoder configuration
 * record that MP4 files carry. units_of splits the bytes into units that point into the caller's
 * data, so nothing is copied until the record is put together. The H.264 record takes its few
 * values from fixed bytes of the sequence parameter set. The H.265 one needs values from deep
 * inside the units, so these are stripped of emulation bytes and parsed bit by bit, their results
 * merged in one Hvcc. Both builders return the record's length, or 0 when none can be made.
 */
#include "zt_extra_data.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "get_bits.h"
#include "small_buffer.h"

// Returns the first byte of the next start code, or end when there is none. For 65 00 00 00 01 the
// match 00 00 01 is found at index 2, and the zero before it moves the result to index 1, so the
// extra zero is not counted to the unit before.
const uint8_t* zt_find_start_code(const uint8_t* from, const uint8_t* end)
{
    // Zero bytes are rare inside coded pictures: memchr skips to each one
    // many bytes at a time, where a byte-wise walk read every third byte.
    const uint8_t* p = from;
    while (end - p >= 3) {
        // The last two bytes are left out of the search so that q[1] and q[2] stay inside the
        // data.
        const auto* q = static_cast<const uint8_t*>(std::memchr(p, 0, size_t(end - p - 2)));
        if (!q)
            break;
        if (q[1] == 0 && q[2] == 1)
            return (q > from && q[-1] == 0) ? q - 1 : q;
        // Goes on by a single byte, because the zero after this one may begin the start code.
        p = q + 1;
    }
    return end;
}

namespace {

bool starts_with_start_code(const uint8_t* d, size_t n)
{
    return (n >= 3 && d[0] == 0 && d[1] == 0 && d[2] == 1) || (n >= 4 && d[0] == 0 && d[1] == 0 && d[2] == 0 && d[3] == 1);
}

struct Unit {
    const uint8_t* data;
    size_t len;
};

// The complete units of the saved bytes.
std::vector<Unit> units_of(const uint8_t* data, size_t len, bool cut)
{
    std::vector<Unit> units;
    // Bytes that do not begin with a start code give no units, which makes both builders return 0.
    if (!starts_with_start_code(data, len))
        return units;
    zt_walk_nal_units(data, len, [&](const uint8_t* u, size_t n, bool last) {
        // When the saved bytes were cut, the last unit may lack its end and is left out.
        if (!(last && cut))
            units.push_back(Unit{u, n});
    });
    return units;
}

} // namespace

int zt_extra_data_h264(const uint8_t* data, size_t len, bool cut, uint8_t* out, size_t cap)
{
    const Unit* sps = nullptr;
    const Unit* pps = nullptr;
    std::vector<Unit> units = units_of(data, len, cut);
    // A later set replaces an earlier one, so the record holds the last SPS and the last PPS.
    for (const Unit& u : units) {
        int type = u.data[0] & 0x1F;
        if (type == 7)
            sps = &u;
        else if (type == 8)
            pps = &u;
    }
    // Lengths are stored in 16 bits, and bytes 1 to 3 of the SPS are read below, hence the limits.
    if (!sps || !pps || pps->len > 0xFFFF || sps->len < 4 || sps->len > 0xFFFF)
        return 0;
    // Six fixed bytes, two for the SPS length, one PPS count and two for the PPS length make 11.
    // An SPS of 25 bytes and a PPS of 4 need 40.
    size_t need = 11 + sps->len + pps->len;
    if (need > cap)
        return 0;
    // Version 1, then profile, compatibility and level from the SPS. 0xFF is six reserved ones and
    // length size minus one, that is 4-byte lengths before the units of a sample; 0xE1 is three
    // reserved ones and a count of one SPS.
    uint8_t* p = out;
    *p++ = 1;
    *p++ = sps->data[1];
    *p++ = sps->data[2];
    *p++ = sps->data[3];
    *p++ = 0xFF;
    *p++ = 0xE1;
    *p++ = uint8_t(sps->len >> 8);
    *p++ = uint8_t(sps->len);
    std::memcpy(p, sps->data, sps->len);
    p += sps->len;
    *p++ = 1;
    *p++ = uint8_t(pps->len >> 8);
    *p++ = uint8_t(pps->len);
    std::memcpy(p, pps->data, pps->len);
    p += pps->len;
    return int(p - out);
}

// --- HEVC ----------------------------------------------------------------------

namespace {

enum { VPS = 32, SPS = 33, PPS = 34, SEI_PREFIX = 39, SEI_SUFFIX = 40 };

// The units of one type, in the order they came; completeness becomes the top bit of the array's
// header byte.
struct Array {
    uint8_t completeness;
    uint8_t type;
    std::vector<Unit> units;
};

// The start values are neutral for the way each field is merged: all ones where sets are combined
// with AND, zero where the maximum wins. 4097 lies above the largest valid segmentation value, so
// it shows that no unit gave one.
struct Hvcc {
    uint8_t profile_space = 0, tier_flag = 0, profile_idc = 0;
    uint32_t compat_flags = 0xFFFFFFFFu;
    uint64_t constraint_flags = 0xFFFFFFFFFFFFull;
    uint8_t level_idc = 0;
    uint32_t min_spatial_segmentation_idc = 4097;
    uint8_t parallelism_type = 0, chroma_format = 0, luma_minus8 = 0, chroma_minus8 = 0;
    uint8_t temporal_layers = 0, temporal_id_nested = 0;
    std::vector<Array> arrays;
};

void profile_tier_level(GetBitContext* gb, Hvcc& h, unsigned max_sub_layers_minus1)
{
    uint8_t space = uint8_t(get_bits(gb, 2));
    uint8_t tier = uint8_t(get_bits1(gb));
    uint8_t idc = uint8_t(get_bits(gb, 5));
    uint32_t compat = get_bits_long(gb, 32);
    uint64_t constraint = (uint64_t(get_bits_long(gb, 16)) << 32) | get_bits_long(gb, 32);
    uint8_t level = uint8_t(get_bits(gb, 8));
    h.profile_space = space;
    // This has to compare before tier_flag is raised below: the level of a higher tier replaces
    // the one held, while otherwise the larger level wins.
    if (h.tier_flag < tier)
        h.level_idc = level;
    else
        h.level_idc = std::max(h.level_idc, level);
    h.tier_flag = std::max(h.tier_flag, tier);
    h.profile_idc = std::max(h.profile_idc, idc);
    h.compat_flags &= compat;
    h.constraint_flags &= constraint;

    uint8_t profile_present[8] = {0}, level_present[8] = {0};
    for (unsigned i = 0; i < max_sub_layers_minus1; ++i) {
        profile_present[i] = uint8_t(get_bits1(gb));
        level_present[i] = uint8_t(get_bits1(gb));
    }
    // With any sub-layers, the flags are padded to eight pairs. For a value of 2, two pairs are
    // read and six skipped, 16 bits in all.
    if (max_sub_layers_minus1 > 0)
        for (unsigned i = max_sub_layers_minus1; i < 8; ++i)
            skip_bits(gb, 2);
    // A sub-layer's profile takes 88 bits and its level 8, each present only when its flag was
    // set.
    for (unsigned i = 0; i < max_sub_layers_minus1; ++i) {
        if (profile_present[i])
            skip_bits(gb, 88);
        if (level_present[i])
            skip_bits(gb, 8);
    }
}

// Steps over one entry per buffer specification, cpb_cnt_minus1 + 1 in all; sub-picture parameters
// add two more values to each.
void skip_sub_layer_hrd(GetBitContext* gb, unsigned cpb_cnt_minus1, bool sub_pic)
{
    for (unsigned i = 0; i <= cpb_cnt_minus1; ++i) {
        get_ue_golomb_long(gb);
        get_ue_golomb_long(gb);
        if (sub_pic) {
            get_ue_golomb_long(gb);
            get_ue_golomb_long(gb);
        }
        skip_bits1(gb);
    }
}

// Nothing here reaches the record, but fields that follow in the VUI can be found only when
// exactly the right number of bits is passed over.
bool skip_hrd_parameters(GetBitContext* gb, bool common, unsigned max_sub_layers_minus1)
{
    bool nal = false, vcl = false, sub_pic = false;
    if (common) {
        nal = get_bits1(gb);
        vcl = get_bits1(gb);
        if (nal || vcl) {
            sub_pic = get_bits1(gb);
            if (sub_pic)
                skip_bits(gb, 19);
            skip_bits(gb, 8);
            if (sub_pic)
                skip_bits(gb, 4);
            skip_bits(gb, 15);
        }
    }
    for (unsigned i = 0; i <= max_sub_layers_minus1; ++i) {
        bool general = get_bits1(gb);
        // A fixed general rate implies a fixed rate within the sequence, so the second flag is
        // then not in the stream.
        bool within_cvs = general ? true : bool(get_bits1(gb));
        bool low_delay = false;
        unsigned cpb_cnt_minus1 = 0;
        if (within_cvs)
            get_ue_golomb_long(gb);
        else
            low_delay = get_bits1(gb);
        if (!low_delay) {
            cpb_cnt_minus1 = get_ue_golomb_long(gb);
            // Bounds the loops below at 32 entries when the data is damaged.
            if (cpb_cnt_minus1 > 31)
                return false;
        }
        if (nal)
            skip_sub_layer_hrd(gb, cpb_cnt_minus1, sub_pic);
        if (vcl)
            skip_sub_layer_hrd(gb, cpb_cnt_minus1, sub_pic);
    }
    return true;
}

// Reads the VUI for min_spatial_segmentation_idc near its end; everything before it is parsed just
// to keep the bit position right.
bool parse_vui(GetBitContext* gb, Hvcc& h, unsigned max_sub_layers_minus1)
{
    if (get_bits1(gb)) { // aspect_ratio_info_present_flag
        // The value 255 means that width and height of the aspect ratio follow, 16 bits each.
        if (get_bits(gb, 8) == 255)
            skip_bits(gb, 32);
    }
    if (get_bits1(gb)) // overscan_info_present_flag
        skip_bits1(gb);
    if (get_bits1(gb)) { // video_signal_type_present_flag
        skip_bits(gb, 4);
        if (get_bits1(gb))
            skip_bits(gb, 24);
    }
    if (get_bits1(gb)) { // chroma_loc_info_present_flag
        get_ue_golomb_long(gb);
        get_ue_golomb_long(gb);
    }
    skip_bits(gb, 3);
    if (get_bits1(gb)) { // default_display_window_flag
        for (int i = 0; i < 4; ++i)
            get_ue_golomb_long(gb);
    }
    if (get_bits1(gb)) { // vui_timing_info_present_flag
        skip_bits(gb, 64);
        if (get_bits1(gb))
            get_ue_golomb_long(gb);
        if (get_bits1(gb) && !skip_hrd_parameters(gb, true, max_sub_layers_minus1))
            return false;
    }
    if (get_bits1(gb)) { // bitstream_restriction_flag
        skip_bits(gb, 3);
        uint32_t msi = get_ue_golomb_long(gb);
        // The record has one value for all sets, so the smallest one counts.
        h.min_spatial_segmentation_idc = std::min(h.min_spatial_segmentation_idc, msi);
        for (int i = 0; i < 4; ++i)
            get_ue_golomb_long(gb);
    }
    return true;
}

void skip_scaling_list_data(GetBitContext* gb)
{
    for (int size_id = 0; size_id < 4; ++size_id) {
        for (int matrix_id = 0; matrix_id < (size_id == 3 ? 2 : 6); ++matrix_id) {
            if (!get_bits1(gb)) {
                get_ue_golomb_long(gb);
            } else {
                // A list has 16 coefficients for size 0 and 64 for the others: size 2 would give 1
                // << 8 = 256 and is capped. Sizes above 1 also carry a separate DC value.
                int coefs = std::min(64, 1 << (4 + (size_id << 1)));
                if (size_id > 1)
                    get_se_golomb_long(gb);
                for (int i = 0; i < coefs; ++i)
                    get_se_golomb_long(gb);
            }
        }
    }
}

// Passes over one reference picture set and notes its number of deltas, because a set predicted
// from the one before has an entry for each of that one's deltas and one more. Sets must therefore
// be parsed in order, from index 0.
bool parse_rps(GetBitContext* gb, unsigned idx, unsigned num, unsigned* num_delta_pocs)
{
    if (idx && get_bits1(gb)) { // inter_ref_pic_set_prediction_flag
        if (idx >= num)
            return false;
        skip_bits1(gb);
        get_ue_golomb_long(gb);
        num_delta_pocs[idx] = 0;
        for (unsigned i = 0; i <= num_delta_pocs[idx - 1]; ++i) {
            bool used = get_bits1(gb);
            bool use_delta = used ? false : bool(get_bits1(gb));
            // With 3 deltas in the previous set four entries are read, and those marked by either
            // flag form this set's count.
            if (used || use_delta)
                ++num_delta_pocs[idx];
            if (get_bits_left(gb) <= 0)
                return false;
        }
    } else {
        uint64_t neg = get_ue_golomb_long(gb);
        uint64_t pos = get_ue_golomb_long(gb);
        // Each delta takes at least two bits, one for its code and one for its flag, so 40 bits
        // left allow at most 20. The sum is made in 64 bits, where two 32-bit counts cannot wrap.
        if ((neg + pos) * 2 > uint64_t(std::max<long long>(get_bits_left(gb), 0)))
            return false;
        num_delta_pocs[idx] = unsigned(neg + pos);
        for (uint64_t i = 0; i < neg + pos; ++i) {
            get_ue_golomb_long(gb);
            skip_bits1(gb);
        }
    }
    return true;
}

bool parse_vps(GetBitContext* gb, Hvcc& h)
{
    // Passes the fields before the sub-layer count, and after it the nesting flag and 16 reserved
    // bits, to reach the profile.
    skip_bits(gb, 12);
    unsigned max_sub_layers_minus1 = get_bits(gb, 3);
    h.temporal_layers = std::max<uint8_t>(h.temporal_layers, uint8_t(max_sub_layers_minus1 + 1));
    skip_bits(gb, 17);
    profile_tier_level(gb, h, max_sub_layers_minus1);
    return true;
}

// Reads the SPS in stream order up to the VUI. A field passed over wrongly would shift all that
// follow, so the values not needed are decoded too.
bool parse_sps(GetBitContext* gb, Hvcc& h)
{
    skip_bits(gb, 4);
    unsigned max_sub_layers_minus1 = get_bits(gb, 3);
    h.temporal_layers = std::max<uint8_t>(h.temporal_layers, uint8_t(max_sub_layers_minus1 + 1));
    h.temporal_id_nested = uint8_t(get_bits1(gb));
    profile_tier_level(gb, h, max_sub_layers_minus1);
    get_ue_golomb_long(gb); // sps_seq_parameter_set_id
    h.chroma_format = uint8_t(get_ue_golomb_long(gb) & 3);
    // The 4:4:4 format has one more bit, the separate colour plane flag.
    if (h.chroma_format == 3)
        skip_bits1(gb);
    get_ue_golomb_long(gb); // pic_width_in_luma_samples
    get_ue_golomb_long(gb); // pic_height_in_luma_samples
    if (get_bits1(gb)) {    // conformance_window_flag
        for (int i = 0; i < 4; ++i)
            get_ue_golomb_long(gb);
    }
    h.luma_minus8 = uint8_t(get_ue_golomb_long(gb) & 7);
    h.chroma_minus8 = uint8_t(get_ue_golomb_long(gb) & 7);
    // Kept for the long-term pictures below, whose order count is stored in this many bits.
    unsigned log2_max_poc_lsb = get_ue_golomb_long(gb) + 4;
    bool ordering_all = get_bits1(gb);
    // Without the flag the ordering values are given once, for the highest sub-layer, so the loop
    // runs a single time.
    for (unsigned i = ordering_all ? 0 : max_sub_layers_minus1; i <= max_sub_layers_minus1; ++i) {
        get_ue_golomb_long(gb);
        get_ue_golomb_long(gb);
        get_ue_golomb_long(gb);
    }
    for (int i = 0; i < 6; ++i)
        get_ue_golomb_long(gb);
    // The second flag is in the stream only when the first is set; the short-circuit keeps it
    // unread otherwise.
    if (get_bits1(gb) && get_bits1(gb)) // scaling_list_enabled, sps_scaling_list_data_present
        skip_scaling_list_data(gb);
    skip_bits1(gb); // amp_enabled_flag
    skip_bits1(gb); // sample_adaptive_offset_enabled_flag
    if (get_bits1(gb)) { // pcm_enabled_flag
        skip_bits(gb, 8);
        get_ue_golomb_long(gb);
        get_ue_golomb_long(gb);
        skip_bits1(gb);
    }
    unsigned num_rps = get_ue_golomb_long(gb);
    // num_delta_pocs has 64 places, so a larger count is refused before the loop.
    if (num_rps > 64)
        return false;
    unsigned num_delta_pocs[64] = {0};
    for (unsigned i = 0; i < num_rps; ++i)
        if (!parse_rps(gb, i, num_rps, num_delta_pocs))
            return false;
    if (get_bits1(gb)) { // long_term_ref_pics_present_flag
        unsigned n = get_ue_golomb_long(gb);
        if (n > 31)
            return false;
        for (unsigned i = 0; i < n; ++i) {
            skip_bits(gb, std::min(log2_max_poc_lsb, 16u));
            skip_bits1(gb);
        }
    }
    skip_bits1(gb); // sps_temporal_mvp_enabled_flag
    skip_bits1(gb); // strong_intra_smoothing_enabled_flag
    if (get_bits1(gb) && !parse_vui(gb, h, max_sub_layers_minus1))
        return false;
    return true;
}

// Reads as far as the tiles and wavefront flags and turns them into the parallelism type: 0 mixed,
// 1 slices, 2 tiles, 3 wavefront. A later PPS overwrites the result of an earlier one.
bool parse_pps(GetBitContext* gb, Hvcc& h)
{
    get_ue_golomb_long(gb);
    get_ue_golomb_long(gb);
    skip_bits(gb, 7);
    get_ue_golomb_long(gb);
    get_ue_golomb_long(gb);
    get_se_golomb_long(gb);
    skip_bits(gb, 2);
    if (get_bits1(gb))
        get_ue_golomb_long(gb);
    get_se_golomb_long(gb);
    get_se_golomb_long(gb);
    skip_bits(gb, 4);
    bool tiles = get_bits1(gb);
    bool sync = get_bits1(gb);
    if (sync && tiles)
        h.parallelism_type = 0;
    else if (sync)
        h.parallelism_type = 3;
    else if (tiles)
        h.parallelism_type = 2;
    else
        h.parallelism_type = 1;
    return true;
}

// The unit without emulation-prevention bytes, its 2-byte header kept.
std::vector<uint8_t> rbsp_of(const Unit& u)
{
    std::vector<uint8_t> out;
    out.reserve(u.len);
    size_t zeros = 0;
    for (size_t i = 0; i < u.len; ++i) {
        uint8_t b = u.data[i];
        // After the header, 00 00 03 01 becomes 00 00 01. The zero count starts again after a
        // removed byte, so in 00 00 03 00 00 03 both threes go.
        if (i >= 2 && zeros >= 2 && b == 3) {
            zeros = 0;
            continue;
        }
        zeros = b == 0 ? zeros + 1 : 0;
        out.push_back(b);
    }
    return out;
}

} // namespace

int zt_extra_data_h265(const uint8_t* data, size_t len, bool cut, uint8_t* out, size_t cap)
{
    Hvcc h;
    int vps = 0, sps = 0, pps = 0;
    for (const Unit& u : units_of(data, len, cut)) {
        if (u.len < 2)
            continue;
        uint8_t type = (u.data[0] >> 1) & 0x3F;
        if (type != VPS && type != SPS && type != PPS && type != SEI_PREFIX && type != SEI_SUFFIX)
            continue;
        // Units are grouped by type, and the arrays stand in the order in which their types first
        // appeared.
        auto it = std::find_if(h.arrays.begin(), h.arrays.end(), [&](const Array& a) { return a.type == type; });
        if (it == h.arrays.end()) {
            // Parameter set arrays are marked complete, SEI arrays are not.
            h.arrays.push_back(Array{uint8_t(type == VPS || type == SPS || type == PPS), type, {}});
            it = h.arrays.end() - 1;
        }
        // The record gets the unit as it came, emulation bytes included; the stripped copy serves
        // the parser alone.
        it->units.push_back(u);
        std::vector<uint8_t> rbsp = rbsp_of(u);
        GetBitContext gb;
        // The unit has at least two bytes and rbsp_of keeps the first two, so the subtraction
        // cannot wrap.
        init_get_bits(&gb, rbsp.data() + 2, rbsp.size() - 2);
        bool ok = true;
        if (type == VPS) {
            ok = parse_vps(&gb, h);
            ++vps;
        } else if (type == SPS) {
            ok = parse_sps(&gb, h);
            ++sps;
        } else if (type == PPS) {
            ok = parse_pps(&gb, h);
            ++pps;
        }
        if (!ok)
            return 0;
    }
    // A record needs at least one set of each kind; the upper limits are the number of ids the
    // standard has for each.
    if (vps < 1 || vps > 16 || sps < 1 || sps > 32 || pps < 1 || pps > 256)
        return 0;
    // Still 4097 means that no SPS gave a value, and 0 stands for unknown. The parallelism type
    // has no meaning without it and is cleared as well.
    if (h.min_spatial_segmentation_idc > 4096)
        h.min_spatial_segmentation_idc = 0;
    if (h.min_spatial_segmentation_idc == 0)
        h.parallelism_type = 0;

    small_buffer<64> b;
    b.u8(1);
    // Two bits of profile space, one of tier, five of profile: tier 1 with profile 1 gives 0x21.
    b.u8(uint8_t(h.profile_space << 6 | h.tier_flag << 5 | h.profile_idc));
    b.u32(h.compat_flags);
    // The 48 constraint bits go out as the upper 32 and then the lower 16.
    b.u32(uint32_t(h.constraint_flags >> 16));
    b.u16(uint16_t(h.constraint_flags));
    b.u8(h.level_idc);
    // Bits that are reserved in this and the next four bytes are written as ones.
    b.u16(uint16_t(0xF000 | h.min_spatial_segmentation_idc));
    b.u8(uint8_t(0xFC | h.parallelism_type));
    b.u8(uint8_t(0xFC | h.chroma_format));
    b.u8(uint8_t(0xF8 | h.luma_minus8));
    b.u8(uint8_t(0xF8 | h.chroma_minus8));
    b.u16(0);                                                      // average frame rate
    // The final 3 is the length size minus one, for 4-byte unit lengths. One temporal layer with
    // nesting gives 8 + 4 + 3 = 0x0F.
    b.u8(uint8_t(0 << 6 | (h.temporal_layers & 7) << 3 | (h.temporal_id_nested & 1) << 2 | 3));
    b.u8(uint8_t(h.arrays.size()));
    for (const Array& a : h.arrays) {
        // A complete VPS array, type 32, has the header 0xA0.
        b.u8(uint8_t(a.completeness << 7 | (a.type & 0x3F)));
        b.u16(uint16_t(a.units.size()));
        for (const Unit& u : a.units) {
            if (u.len > 0xFFFF)
                return 0;
            b.u16(uint16_t(u.len));
            b.put(u.data, u.len);
        }
    }
    // One check covers all the writes above, as the buffer remembers a failure. out is not touched
    // before the whole record is known to fit.
    if (b.failed() || b.size() > cap)
        return 0;
    std::memcpy(out, b.data(), b.size());
    return int(b.size());
}
