// The one rule by which every writer and reader of record files picks the
// container: the three characters after the last "." of the path, compared
// case-sensitively: "avi" AVI, "mp4" MP4, anything else the private format.
#pragma once
#include "RecordFile/BaseRecordFile.h"

enum ZTRecordFileKind { ZT_RECORD_NONE = -1, ZT_RECORD_PRIVATE = 0, ZT_RECORD_AVI = 1, ZT_RECORD_MP4 = 2 };

// ZT_RECORD_NONE for a path without ".".
ZTRecordFileKind zt_record_file_kind(const char* path);
// A new, unopened record file of the path's kind; null for a path without ".".
CBaseRecordFile* zt_new_record_file(const char* path);
