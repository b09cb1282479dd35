#include "RecordFile/ZTPrivateRecordFile.h"

#include <algorithm>
#include <cstring>

#include "zt_frame.h"

namespace {
constexpr uint64_t kHeadLen = sizeof(PrivateFileHead);
// Where frames begin in files written here; files read may have a longer info block, so reading
// takes the position from ReadHead.
constexpr uint64_t kFirstFramePos = kHeadLen + sizeof(PrivateFileInfo);

bool is_magic(const __ZT_FRAME_S__& h) { return std::memcmp(h.Magic, ZT_FRAME_MAGIC, 4) == 0; }
} // namespace

// Returns the per-file state to that of an empty file. The backup block is not touched.
// m_markNextFrame is true at rest; false makes the next ReadFrame set the decode-only flag.
void CZTPrivateRecordFile::Tidy()
{
    std::memset(&m_head, 0, sizeof m_head);
    m_index.clear();
    m_writePos = kFirstFramePos;
    m_pendingJump = 0;
    m_lastIOffset = 0;
    m_lastINumber = 0;
    m_haveLastI = false;
    m_markNextFrame = true;
    m_firstEntryUsable = true;
    m_writeFailed = false;
    m_fileSize = 0;
    m_bWaitingForKey = true;
    m_beginTime = m_endTime = 0;
}

int CZTPrivateRecordFile::Open(const char* path, bool read, const char* password, bool refuseProtected,
                               const backupspecialinfo_t* backup)
{
    Close();
    Tidy();
    if (CBaseRecordFile::Open(path, read, password, refuseProtected, backup) != 0)
        return -1;
    if (read)
        return OpenRead(refuseProtected);

    std::memcpy(m_head.magic, "ALZTFile", 8);
    m_head.infoLen = sizeof(PrivateFileInfo);
    // "Data" marks an unfinished file and stays if the writer dies, which sends readers to the
    // frame scan.
    std::memcpy(m_head.state, "Data", 4);
    // Zeros hold the place of the time range, which is known only when WriteFileInfo fills it in.
    PrivateFileInfo info{0, 0};
    if (Write(&m_head, sizeof m_head) != 0 || Write(&info, sizeof info) != 0) {
        CBaseRecordFile::Close();
        return -1;
    }
    m_writePos = kFirstFramePos;
    return 0;
}

// Tries three ways in turn: the stored index, a scan from the first frame after the head, and a
// scan from offset 0 as a raw file. The result of the earlier ways, such as -4, is kept unless the
// raw scan succeeds.
int CZTPrivateRecordFile::OpenRead(bool refuseProtected)
{
    m_fileSize = FileSize();
    int64_t first = 0;
    int rc = ReadHead(refuseProtected, first);
    if (rc == 0) {
        bool indexed = false;
        if (std::memcmp(m_head.state, "Full", 4) == 0) {
            // A finished file whose index cannot be used is read like one
            // whose writer died: the frames themselves are still there.
            indexed = ReadIndex() == 0 && ReadRefFrameInfo() == 0;
            if (!indexed) {
                m_index.clear();
                m_markNextFrame = m_firstEntryUsable = true;
            }
        }
        if (!indexed)
            rc = GenerateTailInfo(first);
    }
    if (rc != 0) {
        // Perhaps a raw frame file without head.
        __ZT_FRAME_S__ h;
        if (Seek(0, SEEK_SET) == 0 && Read(&h, sizeof h) == 0 && is_magic(h) && GenerateTailInfo(0) == 0) {
            first = 0;
            rc = 0;
        }
    }
    // Reading the index or scanning has moved the file position, so it must return to the first
    // frame before ReadFrame is used.
    if (rc != 0 || Seek(first, SEEK_SET) != 0) {
        CBaseRecordFile::Close();
        Tidy();
        return rc != 0 ? rc : -1;
    }
    return 0;
}

int CZTPrivateRecordFile::ReadHead(bool refuseProtected, int64_t& firstFrame)
{
    if (Seek(0, SEEK_SET) != 0 || Read(&m_head, sizeof m_head) != 0)
        return -1;
    bool own = std::memcmp(m_head.magic, "ALZTFile", 8) == 0;
    bool kelp = std::memcmp(m_head.magic, "KELPFile", 8) == 0;
    if (!own && !kelp)
        return -1;
    if (kelp && refuseProtected)
        return -4;
    // The info block may be longer than PrivateFileInfo but not shorter; frames start behind its
    // stated length, so an infoLen of 64 puts the first at 40 + 64 = 104.
    if (m_head.infoLen < sizeof(PrivateFileInfo) || kHeadLen + uint64_t(m_head.infoLen) > uint64_t(m_fileSize))
        return -1;
    PrivateFileInfo info;
    if (Read(&info, sizeof info) != 0)
        return -1;
    m_beginTime = info.beginTime;
    m_endTime = info.endTime;
    firstFrame = int64_t(kHeadLen + m_head.infoLen);
    return 0;
}

// Walks the chain of blocks from indexPos until it finds the "ListIdx" block. The offsets it loads
// are not yet verified, so ReadRefFrameInfo has to follow. -1 leaves m_index possibly filled, and
// OpenRead clears it.
int CZTPrivateRecordFile::ReadIndex()
{
    uint64_t pos = m_head.indexPos;
    const uint64_t size = uint64_t(m_fileSize);
    if (pos == 0)
        return -1;
    for (;;) {
        PrivateIndexHead ih;
        if (pos + sizeof ih > size || Seek(int64_t(pos), SEEK_SET) != 0 || Read(&ih, sizeof ih) != 0)
            return -1;
        pos += sizeof ih;
        // Keeps the subtraction below from wrapping and bounds the buffer allocated for the
        // entries by the size of the file.
        if (ih.length < ih.skip || pos + ih.length > size)
            return -1;
        if (std::memcmp(ih.tag, "ListIdx", 8) != 0) {
            pos += ih.length;
            continue;
        }
        pos += ih.skip;
        uint32_t len = ih.length - ih.skip;
        // Entries of 32 bytes come from writers whose entries we cannot
        // interpret; the index is then rebuilt from the frames.
        if (ih.entrySize < sizeof(PrivateIndexEntry) || ih.entrySize > len || ih.entrySize == 32)
            return -1;
        size_t count = len / ih.entrySize;
        std::vector<uint8_t> data(len);
        if (Seek(int64_t(pos), SEEK_SET) != 0 || Read(data.data(), len) != 0)
            return -1;
        m_index.resize(count);
        for (size_t i = 0; i < count; ++i) {
            PrivateIndexEntry e;
            // Entries are stepped over by the size the file states, and only the leading part
            // known here is copied, so longer entries still load.
            std::memcpy(&e, data.data() + i * ih.entrySize, sizeof e);
            // The stored index has no key frame offsets; each entry points to itself until
            // ReadRefFrameInfo corrects the V frames.
            m_index[i] = ZTFileFrameIndexItem{e.time, e.offset, e.offset, 0, {0}};
        }
        pos += len;
        break;
    }
    if (m_index.empty())
        return -1;
    if ((m_beginTime == 0 || m_endTime == 0) && m_index.size() >= 2) {
        m_beginTime = m_index.front().time;
        m_endTime = m_index.back().time;
    }
    // Optional backup block right after the index.
    std::memset(&m_backupInfo, 0, sizeof m_backupInfo);
    m_bHasBackupInfo = false;
    if (pos + 16 <= size) {
        backupspecialinfo_t b;
        std::memset(&b, 0, sizeof b);
        if (Seek(int64_t(pos), SEEK_SET) == 0 && Read(&b, 16) == 0 && std::memcmp(b.magic, "BackInfo", 8) == 0) {
            // The stated size is held between 16 and 512 bytes; what a shorter block lacks stays
            // zero from the memset. A missing or damaged backup block does not make the index
            // fail.
            size_t n = std::min<size_t>(b.size, sizeof b);
            if (n >= 16 && pos + n <= size && Read(reinterpret_cast<char*>(&b) + 16, n - 16) == 0) {
                m_backupInfo = b;
                m_bHasBackupInfo = true;
            }
        }
    }
    return 0;
}

// Finds the first frame behind the one at offset that is not audio; the frame at offset itself is
// only stepped over. Each step is at least 40 bytes, so the loop ends at the latest with the file.
int CZTPrivateRecordFile::NextVideoHead(uint64_t offset, __ZT_FRAME_S__& head)
{
    uint64_t pos = offset;
    for (;;) {
        if (Seek(int64_t(pos), SEEK_SET) != 0 || Read(&head, sizeof head) != 0 || !is_magic(head))
            return -1;
        if (pos != offset && head.FrameType != ZT_FRAME_KIND_A)
            return 0;
        pos += zt_stored_frame_length(head.FrameSize);
    }
}

int CZTPrivateRecordFile::ReadRefFrameInfo()
{
    bool haveI = false;
    uint64_t lastIOffset = 0;
    int32_t lastINumber = 0;
    for (ZTFileFrameIndexItem& it : m_index) {
        __ZT_FRAME_S__ h;
        if (it.offset + sizeof h > uint64_t(m_fileSize) || Seek(int64_t(it.offset), SEEK_SET) != 0 ||
            Read(&h, sizeof h) != 0 || !is_magic(h))
            return -1;
        if (h.FrameType == ZT_FRAME_KIND_I) {
            haveI = true;
            lastIOffset = it.offset;
            lastINumber = h.FrameNo;
            it.keyOffset = it.offset;
        } else if (h.FrameType == ZT_FRAME_KIND_V && haveI && zt_frame_ref_number(&h) == lastINumber) {
            it.keyOffset = lastIOffset;
        } else {
            return -1;
        }
    }
    __ZT_FRAME_S__ second;
    // A V frame directly after the first key frame means that key frame is there only to decode
    // it. It is then delivered as decode-only, and the recording's time starts at the V frame.
    if (NextVideoHead(m_index.front().offset, second) == 0 && second.FrameType == ZT_FRAME_KIND_V) {
        m_index.front().referenceOnly = 1;
        m_markNextFrame = false;
        m_firstEntryUsable = false;
        m_beginTime = second.Time;
    }
    return 0;
}

// Rebuilds the index by stepping from head to head, and stops at the first bytes that are not a
// frame, such as the index block of a finished file. It also replaces the time range read from the
// head.
int CZTPrivateRecordFile::GenerateTailInfo(int64_t start)
{
    m_index.clear();
    m_markNextFrame = m_firstEntryUsable = true;
    uint64_t pos = uint64_t(start);
    const uint64_t size = uint64_t(m_fileSize);
    bool haveI = false;
    uint64_t lastIOffset = 0;
    int videoFrames = 0;
    for (;;) {
        __ZT_FRAME_S__ h;
        if (pos + sizeof h > size || Seek(int64_t(pos), SEEK_SET) != 0 || Read(&h, sizeof h) != 0 || !is_magic(h))
            break;
        // A payload of 100 takes 144 bytes: 40 for the head, 100, and 4 of padding.
        uint64_t stored = zt_stored_frame_length(h.FrameSize);
        // A frame cut off by the end of the file is not part of it.
        if (pos + stored > size)
            break;
        if (h.FrameType != ZT_FRAME_KIND_A) {
            ++videoFrames;
            if (h.FrameType == ZT_FRAME_KIND_I) {
                haveI = true;
                lastIOffset = pos;
                m_index.push_back(ZTFileFrameIndexItem{h.Time, pos, pos, 0, {0}});
            } else if (h.FrameType == ZT_FRAME_KIND_V && haveI) {
                m_index.push_back(ZTFileFrameIndexItem{h.Time, pos, lastIOffset, 0, {0}});
            }
            if (videoFrames == 2 && h.FrameType == ZT_FRAME_KIND_V && m_index.size() == 2) {
                m_index.front().referenceOnly = 1;
                m_markNextFrame = false;
                m_firstEntryUsable = false;
            }
        }
        pos += stored;
    }
    // With fewer than two entries the scan counts as failed; this also guarantees that m_index[1]
    // exists below.
    if (m_index.size() < 2) {
        m_index.clear();
        m_markNextFrame = m_firstEntryUsable = true;
        return -1;
    }
    m_beginTime = m_firstEntryUsable ? m_index[0].time : m_index[1].time;
    m_endTime = m_index.back().time;
    return 0;
}

int CZTPrivateRecordFile::ReadFrame(void* frame, int& size)
{
    if (!m_bRead)
        return -1;
    // Taken before the read, because a failed read may already have moved the position past the
    // start of the index.
    const int64_t at = Tell();
    int rc = CBaseRecordFile::ReadFrame(frame, size);
    if (rc != 0) {
        // The frames end where the index begins.
        if (m_head.indexPos && at >= 0 && uint64_t(at) >= m_head.indexPos)
            m_bReadEnded = true;
        return rc;
    }
    // The frame just read was the key frame for a sought V frame. With the key at 50000 and the V
    // frame at 90000, the next read starts at 90000, skipping what lies between. 0 means no jump,
    // as a V frame never lies at offset 0.
    if (m_pendingJump) {
        rc = Seek(int64_t(m_pendingJump), SEEK_SET);
        m_pendingJump = 0;
    }
    if (!m_markNextFrame) {
        static_cast<__ZT_FRAME_S__*>(frame)->Flags |= ZT_FRAME_FLAG_DECODE_ONLY;
        m_markNextFrame = true;
    }
    return rc;
}

int CZTPrivateRecordFile::WriteFrame(void* frame, int& size)
{
    if (!m_file || m_bRead || m_writeFailed)
        return -1;
    __ZT_FRAME_S__ head;
    int take = TakeFrame(frame, size, head);
    if (take <= 0)
        return take;
    const __ZT_FRAME_S__* h = &head;
    const char kind = char(h->FrameType);
    // Kept for the backup block, which is written only at close.
    if (take == 2)
        m_backupInfo.channel = uint32_t(zt_frame_channel(h));
    if (kind == ZT_FRAME_KIND_V && (!m_haveLastI || zt_frame_ref_number(h) != m_lastINumber)) {
        // Its key frame is not in this file: nothing decodes until the next one.
        m_bWaitingForKey = true;
        return 0;
    }
    // n comes back as the bytes the frame takes in the file. m_writePos advances by it, and the
    // index offsets depend on that sum.
    int n = size;
    // Each frame reaches the disk as it is written, so that a failing write
    // (a full disk) is the failure of this frame, not of one 64 KiB later.
    if (CBaseRecordFile::WriteFrame(frame, n) != 0 || std::fflush(m_file) != 0) {
        // Frames after a lost one would sit at other offsets than the index
        // says: the file ends here, and stays "Data" for readers to scan.
        m_writeFailed = true;
        return -1;
    }
    int rc = 0;
    if (kind == ZT_FRAME_KIND_I || kind == ZT_FRAME_KIND_V) {
        uint64_t key = m_writePos;
        if (kind == ZT_FRAME_KIND_I) {
            m_lastIOffset = m_writePos;
            m_lastINumber = h->FrameNo;
            m_haveLastI = true;
        } else {
            key = m_lastIOffset;
        }
        m_index.push_back(ZTFileFrameIndexItem{h->Time, m_writePos, key, 0, {0}});
        m_endTime = h->Time;
        if (CrossDay(m_endTime))
            rc = 2;
    }
    m_writePos += uint64_t(n);
    size = n;
    return rc;
}

// Completes the file in an order that makes a failure at any step leave the state "Data". A file
// without frames is left as it is and counts as success.
int CZTPrivateRecordFile::WriteFileInfo()
{
    if (m_writePos == kFirstFramePos)
        return 0;
    const uint64_t indexPos = m_writePos;
    PrivateFileInfo info{m_beginTime, m_endTime};
    if (Seek(16, SEEK_SET) != 0 || Write(&indexPos, 8) != 0)
        return -1;
    if (Seek(40, SEEK_SET) != 0 || Write(&info, sizeof info) != 0)
        return -1;
    // The two writes above went into the head, so the position must return to the end of the
    // frames before the index is written.
    if (Seek(int64_t(indexPos), SEEK_SET) != 0)
        return -1;
    PrivateIndexHead ih;
    std::memcpy(ih.tag, "ListIdx", 8);
    ih.skip = 0;
    ih.entrySize = sizeof(PrivateIndexEntry);
    ih.length = uint32_t(sizeof(PrivateIndexEntry) * m_index.size());
    if (Write(&ih, sizeof ih) != 0)
        return -1;
    std::vector<PrivateIndexEntry> entries(m_index.size());
    for (size_t i = 0; i < m_index.size(); ++i)
        entries[i] = PrivateIndexEntry{m_index[i].time, m_index[i].offset};
    if (!entries.empty() && Write(entries.data(), entries.size() * sizeof entries[0]) != 0)
        return -1;
    if (m_bHasBackupInfo) {
        m_backupInfo.beginTime = m_beginTime;
        m_backupInfo.endTime = m_endTime;
        if (Write(&m_backupInfo, sizeof m_backupInfo) != 0)
            return -1;
    }
    // Everything else must be on disk before the file says it is finished.
    if (std::fflush(m_file) != 0)
        return -1;
    if (Seek(12, SEEK_SET) != 0 || Write("Full", 4) != 0)
        return -1;
    return 0;
}

int CZTPrivateRecordFile::Close()
{
    int rc = 0;
    if (m_file && !m_bRead) {
        // After a failed write no index is added; the frames before it can still be found by
        // scanning. WriteFileInfo needs the open file and the index, so it comes before the base
        // Close and Tidy.
        if (m_writeFailed || WriteFileInfo() != 0)
            rc = -1;
    }
    if (CBaseRecordFile::Close() != 0)
        rc = -1;
    Tidy();
    return rc;
}

int CZTPrivateRecordFile::SeekByTime(uint64_t time)
{
    if (!m_file || !m_bRead || m_index.empty())
        return -1;
    // Picks the last entry not later than the time, which needs the index in time order: with
    // entries at 1000, 2000 and 3000, 2500 gives 2000, and 500 gives the first entry.
    auto it = std::upper_bound(m_index.begin(), m_index.end(), time,
                               [](uint64_t t, const ZTFileFrameIndexItem& e) { return t < e.time; });
    const ZTFileFrameIndexItem& item = it == m_index.begin() ? m_index.front() : *(it - 1);
    if (Seek(int64_t(item.keyOffset), SEEK_SET) != 0)
        return -1;
    if (item.offset == item.keyOffset) {
        m_pendingJump = 0;
        // A key frame is shown normally, unless it is a first one kept only for reference.
        m_markNextFrame = !item.referenceOnly;
    } else {
        // Reading starts at the key frame, marked decode-only, and ReadFrame then moves on to this
        // offset.
        m_pendingJump = item.offset;
        m_markNextFrame = false;
    }
    return 0;
}

int CZTPrivateRecordFile::SeekByKeyFrameIndex(int index)
{
    if (index < 0 || size_t(index) + 1 >= m_index.size())
        return -1;
    // Going by time sets up the jump and the decode-only mark in the same way as any other seek.
    return SeekByTime(m_index[size_t(index)].time);
}

int CZTPrivateRecordFile::GetTimeRange(uint64_t& begin, uint64_t& end)
{
    // While writing, this is the range so far, and both are 0 before the first key frame.
    begin = m_beginTime;
    end = m_endTime;
    return 0;
}
