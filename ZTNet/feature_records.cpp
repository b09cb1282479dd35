// The feature records of the interface are shared with the ONVIF SDK and
// the client: their sizes and offsets are fixed.
#include "ZTNet.h"

#include <cstddef>

// Both macros work at compile time only. Moving or resizing a checked field stops the build and
// names the place, for example "PTZControlReq.arg1"; the record has to be corrected then, not the
// number here.
#define ZT_AT(rec, field, off) static_assert(offsetof(rec, field) == (off), #rec "." #field)
#define ZT_SIZE(rec, n) static_assert(sizeof(rec) == (n), #rec " size")

ZT_SIZE(DateTime, 8);
// Three u32 fields take 12 bytes and the area 32 more, so there is no padding.
ZT_SIZE(PTZControlReq, 44);
ZT_AT(PTZControlReq, arg1, 4);
ZT_AT(PTZControlReq, area, 12);

// The records with pointers assume 8-byte pointers: type fills bytes 0 to 3 and input starts at 8
// after padding. The last u32 at 56 ends at 60, and alignment rounds the size up to 64.
ZT_SIZE(ZTNetQueryParamParam, 64);
ZT_AT(ZTNetQueryParamParam, input, 8);
ZT_AT(ZTNetQueryParamParam, struct_size, 16);
ZT_AT(ZTNetQueryParamParam, struct_callback, 24);
ZT_AT(ZTNetQueryParamParam, list_size, 32);
ZT_AT(ZTNetQueryParamParam, list_callback, 40);
ZT_AT(ZTNetQueryParamParam, user, 48);
ZT_AT(ZTNetQueryParamParam, timeout_ms, 56);
ZT_SIZE(ZTNetQueryParamParamEx, 56);
ZT_AT(ZTNetQueryParamParamEx, struct_buffer, 16);
ZT_AT(ZTNetQueryParamParamEx, list_buffer, 32);
ZT_AT(ZTNetQueryParamParamEx, list_capacity, 44);
ZT_AT(ZTNetQueryParamParamEx, timeout_ms, 48);
ZT_SIZE(ZTNetSetParamParam, 32);
ZT_AT(ZTNetSetParamParam, list, 16);
ZT_AT(ZTNetSetParamParam, list_count, 24);
ZT_AT(ZTNetSetParamParam, timeout_ms, 28);
ZT_SIZE(ZTNetSetParamParamEx, 40);
ZT_AT(ZTNetSetParamParamEx, data_length, 16);
ZT_AT(ZTNetSetParamParamEx, list, 24);
ZT_AT(ZTNetSetParamParamEx, pack, 36);
ZT_SIZE(ZTNetQueryTemporaryParamParam, 64);
ZT_AT(ZTNetQueryTemporaryParamParam, destination, 16);
ZT_AT(ZTNetQueryTemporaryParamParam, input_length, 24);
ZT_AT(ZTNetQueryTemporaryParamParam, struct_callback, 32);
ZT_AT(ZTNetQueryTemporaryParamParam, user, 56);
// single_reply at 40 and the 255 reserved bytes behind it end exactly at 296.
ZT_SIZE(ZTNetParamJsonParam, 296);
ZT_AT(ZTNetParamJsonParam, text, 8);
ZT_AT(ZTNetParamJsonParam, text_length, 16);
ZT_AT(ZTNetParamJsonParam, callback, 24);
ZT_AT(ZTNetParamJsonParam, user, 32);
ZT_AT(ZTNetParamJsonParam, single_reply, 40);

ZT_SIZE(ZTNetRemoteTestParam, 48);
ZT_AT(ZTNetRemoteTestParam, length, 16);
ZT_AT(ZTNetRemoteTestParam, user, 24);
ZT_AT(ZTNetRemoteTestParam, callback, 32);
ZT_AT(ZTNetRemoteTestParam, timeout_ms, 40);
ZT_SIZE(ZTNetSimpleCmdParam, 16);
ZT_SIZE(ZTNetReqControlParam, 40);
ZT_AT(ZTNetReqControlParam, output, 24);
ZT_AT(ZTNetReqControlParam, output_capacity, 32);
ZT_AT(ZTNetReqControlParam, timeout_ms, 36);
ZT_SIZE(ZTNetLogCondition, 24);
ZT_AT(ZTNetLogCondition, main_type, 16);
ZT_AT(ZTNetLogCondition, sub_type, 20);
ZT_SIZE(ZTNetQueryLogParam, 24);

// The path starts at 16 and its 260 bytes end at 276, already a multiple of 4, so option1 follows
// directly.
ZT_SIZE(ZTNetDevCaptureParam, 288);
ZT_AT(ZTNetDevCaptureParam, path, 16);
ZT_AT(ZTNetDevCaptureParam, option1, 276);
ZT_AT(ZTNetDevCaptureParam, option2, 280);

ZT_SIZE(RecordDetailRsp, 28);
ZT_AT(RecordDetailRsp, end, 12);
ZT_AT(RecordDetailRsp, record_type, 20);
ZT_AT(RecordDetailRsp, file_size, 24);
// The first 28 bytes are laid out as in RecordDetailRsp; two ids and 12 reserved bytes follow.
ZT_SIZE(NewRecordDetailRsp, 48);
ZT_AT(NewRecordDetailRsp, record_id, 28);
ZT_AT(NewRecordDetailRsp, disk_event_id, 32);
ZT_SIZE(RecordDayOutlineRsp, 12);
ZT_AT(RecordDayOutlineRsp, month, 6);
ZT_AT(RecordDayOutlineRsp, day, 7);
ZT_AT(RecordDayOutlineRsp, record_type, 11);
ZT_SIZE(QueryStatusCallbackInfo, 256);

// Seven extension words fill bytes 24 to 51 and a reserved word 52 to 55. Two single bytes and a
// u16 then bring extra to 60, and 18 region words from 64 end at 136.
ZT_SIZE(QueryRecordReq, 136);
ZT_AT(QueryRecordReq, begin, 4);
ZT_AT(QueryRecordReq, end, 12);
ZT_AT(QueryRecordReq, record_type, 20);
ZT_AT(QueryRecordReq, channel_mask_ext, 24);
ZT_AT(QueryRecordReq, stream_type, 56);
ZT_AT(QueryRecordReq, smart, 57);
ZT_AT(QueryRecordReq, count, 58);
ZT_AT(QueryRecordReq, extra, 60);
ZT_AT(QueryRecordReq, region, 64);
// The condition spans bytes 4 to 139, so the first callback moves up to 144, the next multiple of
// 8.
ZT_SIZE(ZTNetQueryRecordParam, 168);
ZT_AT(ZTNetQueryRecordParam, condition, 4);
ZT_AT(ZTNetQueryRecordParam, file_callback, 144);
ZT_AT(ZTNetQueryRecordParam, outline_callback, 152);
ZT_AT(ZTNetQueryRecordParam, user, 160);
// The first 168 bytes are laid out as in ZTNetQueryRecordParam; the additions start behind them.
ZT_SIZE(ZTNetQueryRecordParamEx, 192);
ZT_AT(ZTNetQueryRecordParamEx, stream_type, 168);
ZT_AT(ZTNetQueryRecordParamEx, status_callback, 176);
ZT_AT(ZTNetQueryRecordParamEx, extra, 184);

ZT_SIZE(ZTNetQueryRecordFileByMonthParam, 408);
ZT_AT(ZTNetQueryRecordFileByMonthParam, record_type, 32);
ZT_AT(ZTNetQueryRecordFileByMonthParam, stream_type, 36);
ZT_AT(ZTNetQueryRecordFileByMonthParam, smart, 43);
ZT_AT(ZTNetQueryRecordFileByMonthParam, region, 44);
ZT_AT(ZTNetQueryRecordFileByMonthParam, begin, 116);
ZT_AT(ZTNetQueryRecordFileByMonthParam, end, 124);
// end stops at 132, so 4 bytes of padding precede this pointer.
ZT_AT(ZTNetQueryRecordFileByMonthParam, outline_callback, 136);
ZT_AT(ZTNetQueryRecordFileByMonthParam, user, 144);
ZT_AT(ZTNetQueryRecordFileByMonthParam, array_callback, 152);
ZT_AT(ZTNetQueryRecordFileByMonthParam, status_callback, 160);
ZT_AT(ZTNetQueryRecordFileByMonthParam, extra, 168);

ZT_SIZE(ZTNetQueryRecordFileByDayParam, 384);
ZT_AT(ZTNetQueryRecordFileByDayParam, record_type, 4);
ZT_AT(ZTNetQueryRecordFileByDayParam, stream_type, 8);
ZT_AT(ZTNetQueryRecordFileByDayParam, smart, 15);
ZT_AT(ZTNetQueryRecordFileByDayParam, region, 16);
ZT_AT(ZTNetQueryRecordFileByDayParam, begin, 88);
ZT_AT(ZTNetQueryRecordFileByDayParam, end, 96);
ZT_AT(ZTNetQueryRecordFileByDayParam, form, 104);
// The four callback forms share one 8-byte slot, so the form field decides which one is meant.
ZT_AT(ZTNetQueryRecordFileByDayParam, callback, 112);
ZT_AT(ZTNetQueryRecordFileByDayParam, user, 120);
ZT_AT(ZTNetQueryRecordFileByDayParam, status_callback, 128);
ZT_AT(ZTNetQueryRecordFileByDayParam, extra, 136);
ZT_AT(ZTNetQueryRecordFileByDayParam, count, 140);

// This record is packed: its 64-bit device_type_number sits at 156, which normal alignment would
// move to 160.
ZT_SIZE(SearchDevRsp, 448);
// Not packed: two pointers, the variant byte and three pad bytes put first_ip at 20.
ZT_SIZE(ZTNetSearchDevParam, 408);
ZT_AT(ZTNetSearchDevParam, first_ip, 20);
ZT_AT(ZTNetSearchDevParam, last_ip, 84);
