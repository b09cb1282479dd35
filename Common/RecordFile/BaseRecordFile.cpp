/*
 * Gives record files their shared stdio handling: opening, reading and writing whole frames,
 * positioning, starting at a key frame and noticing midnight. A frame is stored as head, payload
 * and zero padding, and ReadFrame and WriteFrame agree on that length through
 * zt_stored_frame_length. Both take `size` as the buffer's length and return the stored length in
 * it. Open comes first; without a file, the I/O calls return -1.
 */
#include "RecordFile/BaseRecordFile.h"

#include <cstring>
#include <ctime>

#include "zt_frame.h"

namespace {
// Writers flush at most this much at a time: larger stdio writes for long
// recordings, little lost when the process dies.
constexpr size_t kWriteBuffer = 64 * 1024;
} // namespace

CBaseRecordFile::CBaseRecordFile() { std::memset(&m_backupInfo, 0, sizeof m_backupInfo); }

CBaseRecordFile::~CBaseRecordFile()
{
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
    FreeStandardFrameBuffer();
}

// Writing truncates an existing file. A null or empty path is refused before the current file is
// closed; a failed open leaves no file at all.
int CBaseRecordFile::Open(const char* path, bool read, const char* password, bool refuseProtected,
                          const backupspecialinfo_t* backup)
{
    if (!path || !*path)
        return -1;
    if (m_file)
        CloseFile();
    m_bRead = read;
    m_file = std::fopen(path, read ? "rb" : "wb");
    if (!m_file)
        return -1;
    if (!read) {
        // setvbuf has to come before any other operation on the new stream.
        std::setvbuf(m_file, nullptr, _IOFBF, kWriteBuffer);
        if (backup) {
            m_backupInfo = *backup;
            m_bHasBackupInfo = true;
        } else {
            std::memset(&m_backupInfo, 0, sizeof m_backupInfo);
            m_bHasBackupInfo = false;
        }
        std::memcpy(m_backupInfo.magic, "BackInfo", 8);
        m_backupInfo.size = sizeof(backupspecialinfo_t);
    }
    return 0;
}

int CBaseRecordFile::CloseFile()
{
    int rc = 0;
    if (m_file) {
        // Buffered bytes may fail to reach the disk only now, so the flush result counts too, but
        // the file is closed either way.
        if (!m_bRead && std::fflush(m_file) != 0)
            rc = -1;
        if (std::fclose(m_file) != 0)
            rc = -1;
        m_file = nullptr;
    }
    return rc;
}

int CBaseRecordFile::Close()
{
    int rc = CloseFile();
    ResetCrossDay();
    m_bHasBackupInfo = false;
    FreeStandardFrameBuffer();
    return rc;
}

// m_bReadEnded tells the end of the file from damage: a read cut short by the end sets it, a bad
// magic or a too small buffer does not. The file position is not put back after a failure.
int CBaseRecordFile::ReadFrame(void* frame, int& size)
{
    m_bReadEnded = false;
    if (!m_file || !frame || size < ZT_FRAME_HEAD_LEN)
        return -1;
    __ZT_FRAME_S__ head;
    if (Read(&head, sizeof head) != 0) {
        m_bReadEnded = std::feof(m_file) != 0;
        return -1;
    }
    if (std::memcmp(head.Magic, ZT_FRAME_MAGIC, 4) != 0)
        return -1;
    uint64_t stored = zt_stored_frame_length(head.FrameSize);
    if (stored > uint64_t(size))
        return -1;
    std::memcpy(frame, &head, sizeof head);
    if (Read(static_cast<char*>(frame) + sizeof head, size_t(stored - sizeof head)) != 0) {
        m_bReadEnded = std::feof(m_file) != 0;
        return -1;
    }
    size = int(stored);
    return 0;
}

int CBaseRecordFile::WriteFrame(void* frame, int& size)
{
    if (!m_file || m_bRead || !frame || size < ZT_FRAME_HEAD_LEN)
        return -1;
    const __ZT_FRAME_S__* head = static_cast<const __ZT_FRAME_S__*>(frame);
    // What the head says is what a reader will take: never store more or
    // less payload than that.
    uint64_t n = uint64_t(ZT_FRAME_HEAD_LEN) + head->FrameSize;
    if (n > uint64_t(size))
        return -1;
    static const char zeros[8] = {0};
    // The padding must fit in the 8 zeros; a padding of 0 makes the second Write succeed at once.
    size_t pad = size_t(zt_stored_frame_length(head->FrameSize) - n);
    if (Write(frame, size_t(n)) != 0 || Write(zeros, pad) != 0)
        return -1;
    size = int(n + pad);
    return 0;
}

int CBaseRecordFile::TakeFrame(const void* frame, int size, __ZT_FRAME_S__& head)
{
    if (!frame || size < ZT_FRAME_HEAD_LEN)
        return -1;
    std::memcpy(&head, frame, sizeof head);
    if (uint64_t(ZT_FRAME_HEAD_LEN) + head.FrameSize > uint64_t(size))
        return -1;
    if (!m_bWaitingForKey)
        return 1;
    if (head.FrameType != ZT_FRAME_KIND_I)
        return 0;
    m_bWaitingForKey = false;
    m_beginTime = head.Time;
    return 2;
}

unsigned char* CBaseRecordFile::StandardFrameBuffer(size_t need)
{
    // Growing does not keep the old contents and makes earlier pointers invalid.
    if (m_nStandardFrameLen < need) {
        std::free(m_pStandardFrame);
        m_pStandardFrame = static_cast<unsigned char*>(std::malloc(need));
        m_nStandardFrameLen = m_pStandardFrame ? need : 0;
    }
    return m_pStandardFrame;
}

void CBaseRecordFile::FreeStandardFrameBuffer()
{
    std::free(m_pStandardFrame);
    m_pStandardFrame = nullptr;
    m_nStandardFrameLen = 0;
}

int CBaseRecordFile::Read(void* buf, size_t n)
{
    if (!m_file)
        return -1;
    if (n == 0)
        return 0;
    return std::fread(buf, 1, n, m_file) == n ? 0 : -1;
}

int CBaseRecordFile::Write(const void* buf, size_t n)
{
    if (!m_file)
        return -1;
    if (n == 0)
        return 0;
    return std::fwrite(buf, 1, n, m_file) == n ? 0 : -1;
}

int CBaseRecordFile::Seek(int64_t offset, int whence)
{
    if (!m_file)
        return -1;
    return fseeko(m_file, off_t(offset), whence) == 0 ? 0 : -1;
}

int64_t CBaseRecordFile::Tell()
{
    if (!m_file)
        return -1;
    return int64_t(ftello(m_file));
}

int64_t CBaseRecordFile::FileSize()
{
    if (!m_file)
        return -1;
    off_t here = ftello(m_file);
    if (fseeko(m_file, 0, SEEK_END) != 0)
        return -1;
    off_t end = ftello(m_file);
    fseeko(m_file, here, SEEK_SET);
    return int64_t(end);
}

// Examines every fifth call only, and the first look just stores hour and day, so true can come at
// the tenth call at the earliest. `time` is in microseconds and split as UTC: 86399000000 is
// 23:59:59 on day 0 and 86400000000 is 00:00:00 on day 1, so looks at these two in turn report a
// crossing.
bool CBaseRecordFile::CrossDay(uint64_t time)
{
    if (++m_crossCounter < 5)
        return false;
    m_crossCounter = 0;
    time_t secs = time_t(time / 1000000);
    struct tm t;
    if (!gmtime_r(&secs, &t))
        return false;
    if (!m_crossInit) {
        m_crossInit = true;
        m_crossLastYday = t.tm_yday;
        m_crossLastHour = t.tm_hour;
        return false;
    }
    bool crossed = (t.tm_hour == 0 && m_crossLastHour == 23) || t.tm_yday != m_crossLastYday;
    m_crossLastHour = t.tm_hour;
    m_crossLastYday = t.tm_yday;
    return crossed;
}

void CBaseRecordFile::ResetCrossDay()
{
    m_crossCounter = 0;
    m_crossLastHour = 0;
    m_crossLastYday = 0;
    m_crossInit = false;
}
