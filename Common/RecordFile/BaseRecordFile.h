// The record file interface. CBaseRecordFile is also the simplest container
// itself: a raw frame file, frames with their 40-byte heads one after the
// other, each padded to 8 bytes, without head or index. The private format,
// AVI and MP4 derive from it.
//
// One object per open file, used by one task at a time. Results are 0 for
// success and -1 for failure unless an operation says otherwise.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// Optional information block a writer may be given, stored with the file.
#pragma pack(push, 1)
struct backupspecialinfo_t {
    char magic[8];       // "BackInfo"
    uint32_t size;       // 512
    uint32_t channel;    // channel of the first key frame written
    uint8_t data1[96];   // caller data
    uint64_t beginTime;  // copied in at close
    uint64_t endTime;
    uint8_t data2[384];  // caller data
};
#pragma pack(pop)
static_assert(sizeof(backupspecialinfo_t) == 512, "backup block is 512 bytes");

// Bytes a frame of the given payload length takes in the raw and private
// forms: head, payload, zero padding to the next multiple of 8.
inline uint64_t zt_stored_frame_length(uint64_t payload) { return (payload + 47) & ~uint64_t(7); }

class CBaseRecordFile {
public:
    CBaseRecordFile();
    CBaseRecordFile(const CBaseRecordFile&) = delete;
    CBaseRecordFile& operator=(const CBaseRecordFile&) = delete;
    virtual ~CBaseRecordFile();

    // 0, or -1 when the file cannot be opened. Reading also gives -2 file
    // not found, -3 access denied, -4 protected file refused, -5 MP4 file
    // of another maker where a container tells them apart.
    virtual int Open(const char* path, bool read, const char* password, bool refuseProtected,
                     const backupspecialinfo_t* backup);
    // Finishes a file being written; -1 when finishing or closing failed
    // (the file is then not complete).
    virtual int Close();
    // Next stored frame into `frame` (capacity `size`); size becomes the
    // bytes the frame occupies. -1 at the end, on an error, or when the
    // frame does not fit.
    virtual int ReadFrame(void* frame, int& size);
    // After a failed ReadFrame: true when it met the end of the frames (a
    // frame cut off by the end of the file included), false when it met
    // damage or a frame too large for the buffer.
    bool ReadEnded() const { return m_bReadEnded; }
    // size is head plus payload. 0 written, 2 written and the recording
    // crossed midnight (UTC), -1 failure.
    virtual int WriteFrame(void* frame, int& size);
    virtual int SeekByTime(uint64_t time) { return -1; }
    virtual int GetTimeRange(uint64_t& begin, uint64_t& end) { return -1; }
    virtual int GetKeyFrameCount() { return -1; }
    virtual int SeekByKeyFrameIndex(int index) { return -1; }
    // Read while its writer still writes it: a ReadFrame that met the end
    // may find more frames later.
    virtual bool Growing() const { return false; }
    // Writing behind (MP4 only, before the first frame): frames reach the
    // disk in large blocks; a failing write fails the whole file.
    virtual void SetWriteBehind(bool) {}

    // Work buffer of write_standard_record_frame: allocated on first need,
    // grown when a frame needs more, freed by Close.
    unsigned char* StandardFrameBuffer(size_t need);

    bool HasBackupInfo() const { return m_bHasBackupInfo; }
    const backupspecialinfo_t& BackupInfo() const { return m_backupInfo; }

protected:
    // 0 when n bytes were read; -1 otherwise (also at the end of the file:
    // a frame cut off by the end is never handed out).
    int Read(void* buf, size_t n);
    int Write(const void* buf, size_t n);
    int Seek(int64_t offset, int whence);
    int64_t Tell();
    int64_t FileSize();
    // A frame handed to WriteFrame, with the wait for the first key frame:
    // -1 refused (size does not cover the head's payload), 0 dropped
    // (before the first key frame), 1 to be written, 2 to be written and
    // the first key frame (beginTime is then set).
    int TakeFrame(const void* frame, int size, struct __ZT_FRAME_S__& head);
    // Counts calls and, on every fifth, tells whether the UTC day changed.
    bool CrossDay(uint64_t time);
    void ResetCrossDay();
    void FreeStandardFrameBuffer();
    // Closes the stdio file; -1 when buffered bytes could not be written.
    int CloseFile();

    FILE* m_file = nullptr;
    bool m_bRead = false;
    bool m_bWaitingForKey = true;
    uint64_t m_beginTime = 0;
    uint64_t m_endTime = 0;
    bool m_bHasBackupInfo = false;
    backupspecialinfo_t m_backupInfo;
    bool m_bReadEnded = false;

private:
    int m_crossCounter = 0;
    int m_crossLastHour = 0;
    int m_crossLastYday = 0;
    bool m_crossInit = false;
    unsigned char* m_pStandardFrame = nullptr;
    size_t m_nStandardFrameLen = 0;
};
