/*
 * Maps a path to a container kind and creates the matching unopened object, which the caller owns
 * and must delete.
 */
#include "RecordFile/RecordFileFactory.h"

#include <cstring>
#include <new>

#include "RecordFile/ZTAVIRecordFile.h"
#include "RecordFile/ZTMP4RecordFile.h"
#include "RecordFile/ZTPrivateRecordFile.h"

ZTRecordFileKind zt_record_file_kind(const char* path)
{
    // A dot in a folder name counts too: "rec.d/cam1" comes out as the private format.
    const char* dot = path ? std::strrchr(path, '.') : nullptr;
    if (!dot)
        return ZT_RECORD_NONE;
    if (std::strncmp(dot + 1, "avi", 3) == 0)
        return ZT_RECORD_AVI;
    if (std::strncmp(dot + 1, "mp4", 3) == 0)
        return ZT_RECORD_MP4;
    return ZT_RECORD_PRIVATE;
}

CBaseRecordFile* zt_new_record_file(const char* path)
{
    switch (zt_record_file_kind(path)) {
    // Null here means out of memory, so callers cannot tell it from a path without a dot.
    case ZT_RECORD_AVI: return new (std::nothrow) CZTAVIRecordFile;
    case ZT_RECORD_MP4: return new (std::nothrow) CZTMP4RecordFile;
    case ZT_RECORD_PRIVATE: return new (std::nothrow) CZTPrivateRecordFile;
    default: return nullptr;
    }
}
