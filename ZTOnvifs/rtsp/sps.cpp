#include "rtsp/sps.h"
#include "comm/onvif_util.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

const int kZigzag4x4[16] = {0, 1, 4, 8, 5, 2, 3, 6, 9, 12, 13, 10, 7, 11, 14, 15};
const int kZigzag8x8[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                            12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                            35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                            58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

bool is_sps_header(uint8_t b, int kind) { return kind == 0 ? (b & 0x1F) == 7 : (b & 0x7E) == 0x42; }

void fix_height(int& height)
{
    if (height == 1088)
        height = 1080;
    else if (height == 608)
        height = 600;
}

} // namespace

uint32_t u(int n, const SpsBits& b, unsigned& pos)
{
    uint32_t v = 0;
    for (int i = 0; i < n; ++i, ++pos) {
        unsigned byte = pos >> 3;
        unsigned bit = 0;
        if (byte < b.limit)
            bit = (b.bytes[byte] >> (7 - (pos & 7))) & 1u;
        v = (v << 1) | bit;
    }
    return v;
}

uint32_t Ue(const SpsBits& b, unsigned& pos)
{
    if ((pos >> 3) >= b.length)
        return 0;
    int zeros = 0;
    // A run of more than 31 zeros cannot be a 32-bit value: stop there.
    while (zeros < 32 && u(1, b, pos) == 0)
        ++zeros;
    if (zeros >= 32)
        return 0;
    uint64_t v = (uint64_t(1) << zeros) - 1 + u(zeros, b, pos);
    return static_cast<uint32_t>(v);
}

int32_t Se(const SpsBits& b, unsigned& pos)
{
    uint32_t k = Ue(b, pos);
    int64_t v = (k & 1) ? int64_t((uint64_t(k) + 1) / 2) : -int64_t(k / 2);
    return static_cast<int32_t>(v);
}

seq_parameter_set_rbsp_t* AllocSPS()
{
    auto* sps = static_cast<seq_parameter_set_rbsp_t*>(std::calloc(1, sizeof(seq_parameter_set_rbsp_t)));
    if (!sps)
        zt_onvif::log_print(zt::kLogWarning, "Malloc SPS fail");
    return sps;
}

void FreeSPS(seq_parameter_set_rbsp_t* sps) { std::free(sps); }

void InitVUI(seq_parameter_set_rbsp_t* sps) { sps->vui_seq_parameters.matrix_coefficients = 2; }

const uint8_t* SearchSPS(const uint8_t* bytes, unsigned length, unsigned& size, int kind)
{
    size = 0;
    if (!bytes || length < 4)
        return nullptr;
    const uint8_t* header = nullptr;
    for (unsigned i = 0; i + 3 < length; ++i) {
        if (bytes[i] == 0 && bytes[i + 1] == 0 && bytes[i + 2] == 1 && is_sps_header(bytes[i + 3], kind)) {
            header = bytes + i + 3;
            break;
        }
    }
    if (!header)
        return nullptr;
    unsigned start = static_cast<unsigned>(header - bytes);
    for (unsigned i = start; i + 2 < length; ++i) {
        if (bytes[i] == 0 && bytes[i + 1] == 0 && bytes[i + 2] == 1) {
            unsigned end = (i > start && bytes[i - 1] == 0) ? i - 1 : i;
            size = end - start;
            return size ? header : nullptr;
        }
    }
    return nullptr; // the last unit of the buffer: its end is unknown
}

int EBSPtoRBSP(uint8_t* bytes, int end, int begin)
{
    if (end < begin)
        return end;
    int count = 0, j = begin;
    for (int i = begin; i < end; ++i) {
        if (count == 2 && bytes[i] == 0x03) {
            if (i < end - 1 && bytes[i + 1] > 0x03)
                return -1;
            if (i == end - 1)
                return j;
            ++i;
            count = 0;
        }
        bytes[j] = bytes[i];
        count = bytes[i] == 0 ? count + 1 : 0;
        ++j;
    }
    return j;
}

int RBSPtoSODB(const uint8_t* bytes, int length)
{
    while (length > 0 && bytes[length - 1] == 0)
        --length;
    if (length <= 0) {
        zt_onvif::log_print(zt::kLogWarning, " Panic: All zero data sequence in RBSP ");
        return -1;
    }
    return length;
}

void Scaling_List(int* list, int size, eBOOL* useDefault, const SpsBits& b, unsigned& pos)
{
    int last = 8, next = 8;
    for (int j = 0; j < size; ++j) {
        int scan = size == 16 ? kZigzag4x4[j] : kZigzag8x8[j];
        if (next != 0) {
            // A camera's delta may lie far outside -128..127: wide arithmetic.
            int64_t delta = Se(b, pos);
            next = static_cast<int>(((int64_t(last) + delta) % 256 + 256) % 256);
            *useDefault = (j == 0 && next == 0) ? TRUE_ : FALSE_;
        }
        list[scan] = next == 0 ? last : next;
        last = list[scan];
    }
}

int ReadHRDParameters(const SpsBits& b, hrd_parameters_t* hrd, unsigned& pos)
{
    uint32_t count = Ue(b, pos);
    if (count > 31)
        return -1;
    hrd->cpb_cnt_minus1 = static_cast<int>(count);
    hrd->bit_rate_scale = static_cast<int>(u(4, b, pos));
    hrd->cpb_size_scale = static_cast<int>(u(4, b, pos));
    for (uint32_t i = 0; i <= count; ++i) {
        hrd->bit_rate_value_minus1[i] = static_cast<int>(Ue(b, pos));
        hrd->cpb_size_value_minus1[i] = static_cast<int>(Ue(b, pos));
        hrd->cbr_flag[i] = static_cast<int>(u(1, b, pos));
    }
    hrd->initial_cpb_removal_delay_length_minus1 = static_cast<int>(u(5, b, pos));
    hrd->cpb_removal_delay_length_minus1 = static_cast<int>(u(5, b, pos));
    hrd->dpb_output_delay_length_minus1 = static_cast<int>(u(5, b, pos));
    hrd->time_offset_length = static_cast<int>(u(5, b, pos));
    return 0;
}

int ReadVUI(const SpsBits& b, seq_parameter_set_rbsp_t* sps, unsigned& pos)
{
    vui_seq_parameters_t& v = sps->vui_seq_parameters;
    v.aspect_ratio_info_present_flag = static_cast<int>(u(1, b, pos));
    if (v.aspect_ratio_info_present_flag) {
        v.aspect_ratio_idc = static_cast<int>(u(8, b, pos));
        if (v.aspect_ratio_idc == 255) {
            v.sar_width = static_cast<int>(u(16, b, pos));
            v.sar_height = static_cast<int>(u(16, b, pos));
        }
    }
    v.overscan_info_present_flag = static_cast<int>(u(1, b, pos));
    if (v.overscan_info_present_flag)
        v.overscan_appropriate_flag = static_cast<int>(u(1, b, pos));
    v.video_signal_type_present_flag = static_cast<int>(u(1, b, pos));
    if (v.video_signal_type_present_flag) {
        v.video_format = static_cast<int>(u(3, b, pos));
        v.video_full_range_flag = static_cast<int>(u(1, b, pos));
        v.colour_description_present_flag = static_cast<int>(u(1, b, pos));
        if (v.colour_description_present_flag) {
            v.colour_primaries = static_cast<int>(u(8, b, pos));
            v.transfer_characteristics = static_cast<int>(u(8, b, pos));
            v.matrix_coefficients = static_cast<int>(u(8, b, pos));
        }
    }
    v.chroma_location_info_present_flag = static_cast<int>(u(1, b, pos));
    if (v.chroma_location_info_present_flag) {
        v.chroma_sample_loc_type_top_field = static_cast<int>(Ue(b, pos));
        v.chroma_sample_loc_type_bottom_field = static_cast<int>(Ue(b, pos));
    }
    v.timing_info_present_flag = static_cast<int>(u(1, b, pos));
    if (v.timing_info_present_flag) {
        v.num_units_in_tick = u(32, b, pos);
        v.time_scale = u(32, b, pos);
        v.fixed_frame_rate_flag = static_cast<int>(u(1, b, pos));
    }
    v.nal_hrd_parameters_present_flag = static_cast<int>(u(1, b, pos));
    if (v.nal_hrd_parameters_present_flag && ReadHRDParameters(b, &v.hrd_parameters, pos) != 0)
        return -1;
    v.vcl_hrd_parameters_present_flag = static_cast<int>(u(1, b, pos));
    if (v.vcl_hrd_parameters_present_flag && ReadHRDParameters(b, &v.hrd_parameters, pos) != 0)
        return -1;
    if (v.nal_hrd_parameters_present_flag || v.vcl_hrd_parameters_present_flag)
        v.low_delay_hrd_flag = static_cast<int>(u(1, b, pos));
    v.pic_struct_present_flag = static_cast<int>(u(1, b, pos));
    v.bitstream_restriction_flag = static_cast<int>(u(1, b, pos));
    if (v.bitstream_restriction_flag) {
        v.motion_vectors_over_pic_boundaries_flag = static_cast<int>(u(1, b, pos));
        v.max_bytes_per_pic_denom = static_cast<int>(Ue(b, pos));
        v.max_bits_per_mb_denom = static_cast<int>(Ue(b, pos));
        v.log2_max_mv_length_horizontal = static_cast<int>(Ue(b, pos));
        v.log2_max_mv_length_vertical = static_cast<int>(Ue(b, pos));
        v.num_reorder_frames = static_cast<int>(Ue(b, pos));
        v.max_dec_frame_buffering = static_cast<int>(Ue(b, pos));
    }
    return 0;
}

int ProcessSPS(const SpsBits& b, seq_parameter_set_rbsp_t* sps)
{
    unsigned pos = 0;
    sps->profile_idc = static_cast<int>(u(8, b, pos));
    sps->constrained_set0_flag = static_cast<int>(u(1, b, pos));
    sps->constrained_set1_flag = static_cast<int>(u(1, b, pos));
    sps->constrained_set2_flag = static_cast<int>(u(1, b, pos));
    sps->constrained_set3_flag = static_cast<int>(u(1, b, pos));
    sps->reserved_zero_4bits = static_cast<int>(u(4, b, pos));
    sps->level_idc = static_cast<int>(u(8, b, pos));
    sps->seq_parameter_set_id = static_cast<int>(Ue(b, pos));
    sps->chroma_format_idc = 1;
    int p = sps->profile_idc;
    // The profiles whose parameter sets carry the chroma format and bit depths.
    if (p == 100 || p == 110 || p == 122 || p == 244 || p == 44 || p == 83 || p == 86 || p == 118 || p == 128 ||
        p == 138 || p == 139 || p == 134 || p == 135 || p == 144) {
        sps->chroma_format_idc = static_cast<int>(Ue(b, pos));
        if (sps->chroma_format_idc == 3)
            sps->separate_colour_plane_flag = static_cast<int>(u(1, b, pos));
        sps->bit_depth_luma_minus8 = static_cast<int>(Ue(b, pos));
        sps->bit_depth_chroma_minus8 = static_cast<int>(Ue(b, pos));
        u(1, b, pos); // qpprime_y_zero_transform_bypass_flag
        sps->seq_scaling_matrix_present_flag = static_cast<int>(u(1, b, pos));
        if (sps->seq_scaling_matrix_present_flag) {
            for (int i = 0; i < 8; ++i) {
                sps->seq_scaling_list_present_flag[i] = static_cast<int>(u(1, b, pos));
                if (!sps->seq_scaling_list_present_flag[i])
                    continue;
                eBOOL def = FALSE_;
                if (i < 6) {
                    Scaling_List(sps->ScalingList4x4[i], 16, &def, b, pos);
                    sps->UseDefaultScalingMatrix4x4Flag[i] = def;
                } else {
                    Scaling_List(sps->ScalingList8x8[i - 6], 64, &def, b, pos);
                    sps->UseDefaultScalingMatrix8x8Flag[i - 6] = def;
                }
            }
        }
    }
    sps->log2_max_frame_num_minus4 = static_cast<int>(Ue(b, pos));
    sps->pic_order_cnt_type = static_cast<int>(Ue(b, pos));
    if (sps->pic_order_cnt_type == 0) {
        sps->log2_max_pic_order_cnt_lsb_minus4 = static_cast<int>(Ue(b, pos));
    } else if (sps->pic_order_cnt_type == 1) {
        sps->delta_pic_order_always_zero_flag = static_cast<int>(u(1, b, pos));
        sps->offset_for_non_ref_pic = Se(b, pos);
        sps->offset_for_top_to_bottom_field = Se(b, pos);
        uint32_t n = Ue(b, pos);
        if (n > 256)
            return -1;
        sps->num_ref_frames_in_pic_order_cnt_cycle = static_cast<int>(n);
        for (uint32_t i = 0; i < n; ++i)
            sps->offset_for_ref_frame[i] = Se(b, pos);
    }
    sps->num_ref_frames = static_cast<int>(Ue(b, pos));
    sps->gaps_in_frame_num_value_allowed_flag = static_cast<int>(u(1, b, pos));
    sps->pic_width_in_mbs_minus1 = static_cast<int>(Ue(b, pos));
    sps->pic_height_in_map_units_minus1 = static_cast<int>(Ue(b, pos));
    sps->frame_mbs_only_flag = static_cast<int>(u(1, b, pos));
    if (!sps->frame_mbs_only_flag)
        sps->mb_adaptive_frame_field_flag = static_cast<int>(u(1, b, pos));
    sps->direct_8x8_inference_flag = static_cast<int>(u(1, b, pos));
    sps->frame_cropping_flag = static_cast<int>(u(1, b, pos));
    if (sps->frame_cropping_flag) {
        sps->frame_cropping_rect_left_offset = static_cast<int>(Ue(b, pos));
        sps->frame_cropping_rect_right_offset = static_cast<int>(Ue(b, pos));
        sps->frame_cropping_rect_top_offset = static_cast<int>(Ue(b, pos));
        sps->frame_cropping_rect_bottom_offset = static_cast<int>(Ue(b, pos));
    }
    sps->vui_parameters_present_flag = static_cast<int>(u(1, b, pos));
    InitVUI(sps);
    if (sps->vui_parameters_present_flag && ReadVUI(b, sps, pos) != 0)
        return -1;
    sps->valid = 1;
    return 0;
}

int ProcessSPSH265(const SpsBits& b, seq_parameter_set_rbsp_th265* sps)
{
    unsigned pos = 0;
    sps->sps_video_parameter_set_id = static_cast<int>(u(4, b, pos));
    sps->sps_max_sub_layers_minus1 = static_cast<int>(u(3, b, pos));
    if (sps->sps_max_sub_layers_minus1 > 6) {
        sps->pic_width_in_luma_samples = 0;
        sps->pic_height_in_luma_samples = 0;
        return 0;
    }
    sps->sps_temporal_id_nesting_flag = static_cast<int>(u(1, b, pos));
    // profile_tier_level: 88 bits of general profile fields, then the level.
    sps->general_profile_space = static_cast<int>(u(2, b, pos));
    sps->general_tier_flag = static_cast<int>(u(1, b, pos));
    sps->general_profile_idc = static_cast<int>(u(5, b, pos));
    sps->general_profile_compatibility_flags = u(32, b, pos);
    pos += 48; // progressive, interlaced, non-packed, frame-only and 44 reserved bits
    sps->general_level_idc = static_cast<int>(u(8, b, pos));
    int n = sps->sps_max_sub_layers_minus1;
    int profilePresent[8] = {0}, levelPresent[8] = {0};
    for (int i = 0; i < n; ++i) {
        profilePresent[i] = static_cast<int>(u(1, b, pos));
        levelPresent[i] = static_cast<int>(u(1, b, pos));
    }
    if (n > 0)
        for (int i = n; i < 8; ++i)
            u(2, b, pos);
    for (int i = 0; i < n; ++i) {
        if (profilePresent[i])
            pos += 88;
        if (levelPresent[i])
            pos += 8;
    }
    sps->sps_seq_parameter_set_id = static_cast<int>(Ue(b, pos));
    sps->chroma_format_idc = static_cast<int>(Ue(b, pos));
    if (sps->chroma_format_idc == 3)
        sps->separate_colour_plane_flag = static_cast<int>(u(1, b, pos));
    sps->pic_width_in_luma_samples = static_cast<int>(Ue(b, pos));
    sps->pic_height_in_luma_samples = static_cast<int>(Ue(b, pos));
    sps->conformance_window_flag = static_cast<int>(u(1, b, pos));
    if (sps->conformance_window_flag) {
        sps->conf_win_left_offset = static_cast<int>(Ue(b, pos));
        sps->conf_win_right_offset = static_cast<int>(Ue(b, pos));
        sps->conf_win_top_offset = static_cast<int>(Ue(b, pos));
        sps->conf_win_bottom_offset = static_cast<int>(Ue(b, pos));
    }
    sps->valid = 1;
    return 0;
}

namespace {

// Finds and cleans the parameter set into `work` (a copy from its header
// byte to the end of the buffer, so the caller's frame keeps its bytes);
// `sodb` is the length of the payload behind the `header` bytes.
bool clean_sps(const uint8_t* bytes, int length, int kind, int header, std::vector<uint8_t>& work, int& sodb)
{
    if (!bytes || length <= 0)
        return false;
    unsigned size = 0;
    const uint8_t* p = SearchSPS(bytes, static_cast<unsigned>(length), size, kind);
    if (!p || size < 1 || size > 4096)
        return false;
    work.assign(p, bytes + length);
    int end = EBSPtoRBSP(work.data(), static_cast<int>(size), 1);
    if (end < header)
        return false;
    // The stop bit must lie behind the header.
    sodb = RBSPtoSODB(work.data() + header, end - header);
    return sodb >= 0;
}

} // namespace

int ParseSPS(const uint8_t* bytes, int length, seq_parameter_set_rbsp_t* sps, int kind)
{
    std::vector<uint8_t> work;
    int sodb = 0;
    if (!sps || !clean_sps(bytes, length, kind, 1, work, sodb))
        return -1;
    SpsBits b{work.data() + 1, static_cast<unsigned>(sodb), static_cast<unsigned>(work.size() - 1)};
    return ProcessSPS(b, sps);
}

int ParseSPSH265(const uint8_t* bytes, int length, seq_parameter_set_rbsp_th265* sps, int kind)
{
    std::vector<uint8_t> work;
    int sodb = 0;
    if (!sps || !clean_sps(bytes, length, kind, 2, work, sodb))
        return -1;
    SpsBits b{work.data() + 2, static_cast<unsigned>(sodb), static_cast<unsigned>(work.size() - 2)};
    return ProcessSPSH265(b, sps);
}

namespace {

// Values read as ue(v) are kept in int fields; read them back unsigned.
int64_t field(int v) { return static_cast<int64_t>(static_cast<uint32_t>(v)); }

bool usable(int64_t width, int64_t height) { return width > 0 && height > 0 && width <= 65535 && height <= 65535; }

// Displayed size of an H.264 set: frame height in macroblocks, less the cropping window.
bool h264_size(const seq_parameter_set_rbsp_t& s, int& width, int& height)
{
    int64_t chroma = field(s.chroma_format_idc);
    if (chroma > 3)
        return false;
    int64_t fieldFactor = s.frame_mbs_only_flag ? 1 : 2;
    int64_t w = (field(s.pic_width_in_mbs_minus1) + 1) * 16;
    int64_t h = (field(s.pic_height_in_map_units_minus1) + 1) * 16 * fieldFactor;
    if (s.frame_cropping_flag) {
        int64_t arrayType = s.separate_colour_plane_flag ? 0 : chroma;
        int64_t unitX = arrayType == 0 ? 1 : (chroma == 3 ? 1 : 2);
        int64_t unitY = (arrayType == 0 ? 1 : (chroma == 1 ? 2 : 1)) * fieldFactor;
        w -= unitX * (field(s.frame_cropping_rect_left_offset) + field(s.frame_cropping_rect_right_offset));
        h -= unitY * (field(s.frame_cropping_rect_top_offset) + field(s.frame_cropping_rect_bottom_offset));
    }
    if (!usable(w, h))
        return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

bool h265_size(const seq_parameter_set_rbsp_th265& s, int& width, int& height)
{
    int64_t chroma = field(s.chroma_format_idc);
    if (chroma > 3)
        return false;
    int64_t w = field(s.pic_width_in_luma_samples);
    int64_t h = field(s.pic_height_in_luma_samples);
    if (s.conformance_window_flag) {
        bool one = chroma == 0 || chroma == 3 || s.separate_colour_plane_flag;
        int64_t subW = one ? 1 : 2;
        int64_t subH = (one || chroma == 2) ? 1 : 2;
        w -= subW * (field(s.conf_win_left_offset) + field(s.conf_win_right_offset));
        h -= subH * (field(s.conf_win_top_offset) + field(s.conf_win_bottom_offset));
    }
    if (!usable(w, h))
        return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

} // namespace

int ParseStreamInfo(const uint8_t* bytes, int length, int& width, int& height, int kind)
{
    if (kind == 0) {
        seq_parameter_set_rbsp_t* sps = AllocSPS();
        if (!sps)
            return -1;
        int w = 0, h = 0;
        int r = ParseSPS(bytes, length, sps, 0);
        if (r == 0 && !h264_size(*sps, w, h))
            r = -1;
        FreeSPS(sps);
        if (r != 0)
            return -1;
        fix_height(h);
        width = w;
        height = h;
        return 0;
    }
    if (kind == 1) {
        seq_parameter_set_rbsp_th265 sps{};
        int w = 0, h = 0;
        if (ParseSPSH265(bytes, length, &sps, 1) != 0 || !h265_size(sps, w, h))
            return width != 0 ? 0 : -1;
        fix_height(h);
        width = w;
        height = h;
        return 0;
    }
    return 0;
}
