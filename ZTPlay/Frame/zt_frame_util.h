// Helpers around the media frame: the 4-byte start-code form that video
// payloads are kept in, the record-file writer and freeing pictures.
#pragma once
#include <cstddef>
#include "zt_frame.h"

class CBaseRecordFile;

// Size of a record file's work buffer before any frame asks for more.
constexpr size_t ZT_STANDARD_FRAME_BUF = 2 * 1024 * 1024 + 40;

// True when the frame is a start-code video frame whose payload is not yet
// entirely in the 4-byte start-code form (any NAL unit behind a 3-byte code,
// or leading bytes before the first code). payload_len bounds the scan.
bool zt_frame_needs_standard(const __ZT_FRAME_S__* frame, size_t payload_len);
// Head plus payload length of the standard form of the frame.
size_t zt_standard_frame_length(const __ZT_FRAME_S__* frame, size_t payload_len);

// Writes the standard form of source (head, NAL units behind 00 00 00 01)
// into target and zero-fills it up to target_len. A payload without any start
// code is copied unchanged. Returns the bytes used (head plus payload), or -1
// when the result would not fit: nothing is written beyond target_len.
int convert_to_standard_frame(void* target, int target_len, const __ZT_FRAME_S__* source);
int zt_convert_to_standard_frame(void* target, size_t target_len, const __ZT_FRAME_S__* source,
                                 size_t payload_len);

// Writes one frame to a record file, in standard form. *length is head plus
// payload on entry and the length written on return. 0 written, 2 written and
// the recording crossed midnight, -1 failure.
int write_standard_record_frame(CBaseRecordFile* file, __ZT_FRAME_S__* frame, int* length);

// Frees a decoder frame handle (null does nothing).
void zt_free_decoder_frame(void* handle);

// Frees the decoder frame a picture borrows (if any) and the picture.
extern "C" void ZTFreePicture(__ZT_PICTURE_S__* picture);
