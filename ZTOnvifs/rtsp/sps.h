// Picture size from the H.264 or H.265 sequence parameter set of an Annex B
// byte stream. Plain functions without state; the preview stream reads the
// size once per connection attempt from its first key frame.
#pragma once

#include <cstdint>

struct hrd_parameters_t {
    int cpb_cnt_minus1;
    int bit_rate_scale;
    int cpb_size_scale;
    int bit_rate_value_minus1[32];
    int cpb_size_value_minus1[32];
    int cbr_flag[32];
    int initial_cpb_removal_delay_length_minus1;
    int cpb_removal_delay_length_minus1;
    int dpb_output_delay_length_minus1;
    int time_offset_length;
};

struct vui_seq_parameters_t {
    int aspect_ratio_info_present_flag;
    int aspect_ratio_idc;
    int sar_width;
    int sar_height;
    int overscan_info_present_flag;
    int overscan_appropriate_flag;
    int video_signal_type_present_flag;
    int video_format;
    int video_full_range_flag;
    int colour_description_present_flag;
    int colour_primaries;
    int transfer_characteristics;
    int matrix_coefficients;
    int chroma_location_info_present_flag;
    int chroma_sample_loc_type_top_field;
    int chroma_sample_loc_type_bottom_field;
    int timing_info_present_flag;
    unsigned num_units_in_tick;
    unsigned time_scale;
    int fixed_frame_rate_flag;
    int nal_hrd_parameters_present_flag;
    int vcl_hrd_parameters_present_flag;
    hrd_parameters_t hrd_parameters; // NAL and VCL share the record
    int low_delay_hrd_flag;
    int pic_struct_present_flag;
    int bitstream_restriction_flag;
    int motion_vectors_over_pic_boundaries_flag;
    int max_bytes_per_pic_denom;
    int max_bits_per_mb_denom;
    int log2_max_mv_length_horizontal;
    int log2_max_mv_length_vertical;
    int num_reorder_frames;
    int max_dec_frame_buffering;
};

struct seq_parameter_set_rbsp_t {
    int valid;
    int profile_idc;
    int constrained_set0_flag;
    int constrained_set1_flag;
    int constrained_set2_flag;
    int constrained_set3_flag;
    int reserved_zero_4bits;
    int level_idc;
    int seq_parameter_set_id;
    int chroma_format_idc;
    int separate_colour_plane_flag;
    int bit_depth_luma_minus8;
    int bit_depth_chroma_minus8;
    int seq_scaling_matrix_present_flag;
    int seq_scaling_list_present_flag[8];
    int ScalingList4x4[6][16];
    int ScalingList8x8[2][64];
    int UseDefaultScalingMatrix4x4Flag[6];
    int UseDefaultScalingMatrix8x8Flag[2];
    int log2_max_frame_num_minus4;
    int pic_order_cnt_type;
    int log2_max_pic_order_cnt_lsb_minus4;
    int delta_pic_order_always_zero_flag;
    int offset_for_non_ref_pic;
    int offset_for_top_to_bottom_field;
    int num_ref_frames_in_pic_order_cnt_cycle;
    int offset_for_ref_frame[256];
    int num_ref_frames;
    int gaps_in_frame_num_value_allowed_flag;
    int pic_width_in_mbs_minus1;
    int pic_height_in_map_units_minus1;
    int frame_mbs_only_flag;
    int mb_adaptive_frame_field_flag;
    int direct_8x8_inference_flag;
    int frame_cropping_flag;
    int frame_cropping_rect_left_offset;
    int frame_cropping_rect_right_offset;
    int frame_cropping_rect_top_offset;
    int frame_cropping_rect_bottom_offset;
    int vui_parameters_present_flag;
    vui_seq_parameters_t vui_seq_parameters;
};

struct seq_parameter_set_rbsp_th265 {
    int valid;
    int sps_video_parameter_set_id;
    int sps_max_sub_layers_minus1;
    int sps_temporal_id_nesting_flag;
    int general_profile_space;
    int general_tier_flag;
    int general_profile_idc;
    unsigned general_profile_compatibility_flags;
    int general_level_idc;
    int sps_seq_parameter_set_id;
    int chroma_format_idc;
    int separate_colour_plane_flag;
    int pic_width_in_luma_samples;
    int pic_height_in_luma_samples;
    int conformance_window_flag;
    int conf_win_left_offset;
    int conf_win_right_offset;
    int conf_win_top_offset;
    int conf_win_bottom_offset;
};

enum eBOOL { FALSE_ = 0, TRUE_ = 1 };

// kind 0 H.264, 1 H.265: 0 with width and height set, -1 with both untouched.
// The size is the displayed one (cropping or conformance window applied);
// a size beyond 16 bits or an empty window counts as unreadable.
// Any other kind returns 0 and changes nothing. The bytes are not changed.
int ParseStreamInfo(const uint8_t* bytes, int length, int& width, int& height, int kind);

seq_parameter_set_rbsp_t* AllocSPS();
void FreeSPS(seq_parameter_set_rbsp_t* sps);
void InitVUI(seq_parameter_set_rbsp_t* sps);

// Search, clean and parse; 0 or -1. They work on a copy of the bytes.
int ParseSPS(const uint8_t* bytes, int length, seq_parameter_set_rbsp_t* sps, int kind);
int ParseSPSH265(const uint8_t* bytes, int length, seq_parameter_set_rbsp_th265* sps, int kind);

// The first parameter set's header byte, or null; `size` its length up to
// the next start code (0 and null when none follows).
const uint8_t* SearchSPS(const uint8_t* bytes, unsigned length, unsigned& size, int kind);
// Removes emulation prevention bytes in place from `begin` on: new end or -1.
int EBSPtoRBSP(uint8_t* bytes, int end, int begin);
// Length up to the last byte holding the stop bit; -1 when all bits are 0.
int RBSPtoSODB(const uint8_t* bytes, int length);

// Bit readers, most significant bit first. `limit` is the end of the
// readable buffer in bytes: bits beyond it read as 0. Ue and Se give 0 for a
// read that starts at or beyond `length` (the parameter set's end).
struct SpsBits {
    const uint8_t* bytes;
    unsigned length; // parameter set, bytes
    unsigned limit;  // buffer, bytes
};
uint32_t u(int n, const SpsBits& b, unsigned& pos);
uint32_t Ue(const SpsBits& b, unsigned& pos);
int32_t Se(const SpsBits& b, unsigned& pos);

int ProcessSPS(const SpsBits& b, seq_parameter_set_rbsp_t* sps);
int ProcessSPSH265(const SpsBits& b, seq_parameter_set_rbsp_th265* sps);
int ReadVUI(const SpsBits& b, seq_parameter_set_rbsp_t* sps, unsigned& pos);
int ReadHRDParameters(const SpsBits& b, hrd_parameters_t* hrd, unsigned& pos);
void Scaling_List(int* list, int size, eBOOL* useDefault, const SpsBits& b, unsigned& pos);
