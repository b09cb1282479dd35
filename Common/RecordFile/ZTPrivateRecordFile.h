// The private record format: a 40-byte file head ("ALZTFile"), a 16-byte
// info block with begin and end time, the frames as the raw form stores
// them, and at close a "ListIdx" index of the key frames ("I" and "V").
// A file whose writer never closed it stays in state "Data" and is opened
// by scanning its frames, so a recording survives a crash.
#pragma once
#include <vector>

#include "RecordFile/BaseRecordFile.h"

#pragma pack(push, 1)
struct PrivateFileHead {
    char magic[8];      // "ALZTFile" ("KELPFile": protected)
    uint32_t infoLen;   // length of the info block after the head
    char state[4];      // "Data" while recording, "Full" once indexed
    uint64_t indexPos;  // file offset of the index block, 0 until written
    uint8_t zero[16];
};
struct PrivateFileInfo {
    uint64_t beginTime;
    uint64_t endTime;
};
struct PrivateIndexHead {
    char tag[8];        // "ListIdx\0"
    uint16_t skip;      // bytes before the first entry
    uint16_t entrySize; // 16
    uint32_t length;    // bytes after this head, skip included
};
struct PrivateIndexEntry {
    uint64_t time;
    uint64_t offset;
};
#pragma pack(pop)
static_assert(sizeof(PrivateFileHead) == 40, "file head is 40 bytes");
static_assert(sizeof(PrivateIndexHead) == 16, "index head is 16 bytes");

struct ZTFileFrameIndexItem {
    uint64_t time;
    uint64_t offset;    // of the frame head
    uint64_t keyOffset; // of the "I" frame needed to decode it
    uint8_t referenceOnly;
    uint8_t pad[7];
};
static_assert(sizeof(ZTFileFrameIndexItem) == 32, "index item is 32 bytes");

class CZTPrivateRecordFile : public CBaseRecordFile {
public:
    CZTPrivateRecordFile() { Tidy(); }
    ~CZTPrivateRecordFile() override { Close(); }

    int Open(const char* path, bool read, const char* password, bool refuseProtected,
             const backupspecialinfo_t* backup) override;
    int Close() override;
    int ReadFrame(void* frame, int& size) override;
    int WriteFrame(void* frame, int& size) override;
    int SeekByTime(uint64_t time) override;
    int GetTimeRange(uint64_t& begin, uint64_t& end) override;
    int GetKeyFrameCount() override { return int(m_index.size()); }
    int SeekByKeyFrameIndex(int index) override;

    const std::vector<ZTFileFrameIndexItem>& Index() const { return m_index; }

private:
    void Tidy();
    int OpenRead(bool refuseProtected);
    int ReadHead(bool refuseProtected, int64_t& firstFrame);
    int ReadIndex();
    int ReadRefFrameInfo();
    int GenerateTailInfo(int64_t start);
    int WriteFileInfo();
    // Reads the head of the first video frame after `offset` (audio frames
    // are passed over); -1 when there is none.
    int NextVideoHead(uint64_t offset, struct __ZT_FRAME_S__& head);

    PrivateFileHead m_head;
    std::vector<ZTFileFrameIndexItem> m_index;
    uint64_t m_writePos = 0;
    uint64_t m_pendingJump = 0;
    uint64_t m_lastIOffset = 0;
    int32_t m_lastINumber = 0;
    bool m_haveLastI = false;
    bool m_markNextFrame = true;
    bool m_firstEntryUsable = true;
    bool m_writeFailed = false;
    int64_t m_fileSize = 0;
};
