/*
 * Puts the record file interface on top of mp4_demuxer for reading and mp4_muxer for writing.
 * m_open together with m_bRead tells which of the two is in use, and the operations check both
 * before they touch either. Written frames pass TakeFrame first, so a file begins with a key
 * frame.
 */
#include "RecordFile/ZTMP4RecordFile.h"

#include <cstring>

#include "zt_frame.h"

int CZTMP4RecordFile::Open(const char* path, bool read, const char* password, bool refuseProtected,
                           const backupspecialinfo_t* backup)
{
    Close();
    if (!path || !*path)
        return -1;
    int rc = read ? m_demuxer.open(path) : m_muxer.open(path);
    // Only the general failure leads here; results such as not found or access denied go straight
    // to the caller. Recovery is tried first, and the growing form only if a writer still holds
    // the file.
    if (read && rc == -1) {
        if (mp4_muxer::recover(path) == 0)
            rc = m_demuxer.open(path);
        else if (mp4file::held_by_writer(path) && (rc = m_demuxer.open_growing(path)) != 0)
            rc = m_demuxer.open(path); // closed meanwhile
    }
    // Close has already cleared m_open, so after a failed open the object refuses reads and
    // writes.
    if (rc != 0)
        return rc;
    m_bRead = read;
    m_open = true;
    m_bWaitingForKey = true;
    m_beginTime = m_endTime = 0;
    return 0;
}

int CZTMP4RecordFile::Close()
{
    int rc = 0;
    if (m_open) {
        if (m_bRead)
            m_demuxer.close();
        else if (m_muxer.close() != 0)
            rc = -1;
        m_open = false;
    }
    if (CBaseRecordFile::Close() != 0)
        rc = -1;
    return rc;
}

int CZTMP4RecordFile::ReadFrame(void* frame, int& size)
{
    m_bReadEnded = false;
    if (!m_open || !m_bRead || !frame || size <= 0)
        return -1;
    int n = size;
    int rc = m_demuxer.ReadFrame(frame, n);
    // At the end of what a growing file had: what its writer added since.
    if (rc != 0 && m_demuxer.growing() && m_demuxer.at_end() && m_demuxer.refresh() == 0) {
        // The failed attempt may have changed n, so the buffer's capacity is set again before the
        // one retry.
        n = size;
        rc = m_demuxer.ReadFrame(frame, n);
    }
    if (rc != 0 || n > size) {
        m_bReadEnded = m_demuxer.at_end();
        return -1;
    }
    size = n;
    return 0;
}

int CZTMP4RecordFile::WriteFrame(void* frame, int& size)
{
    if (!m_open || m_bRead)
        return -1;
    __ZT_FRAME_S__ head;
    int take = TakeFrame(frame, size, head);
    if (take <= 0)
        return take;
    m_endTime = head.Time;
    if (m_muxer.WriteFrame(frame, size) != 0)
        return -1;
    // Counts each frame written, audio included, so 2 can come with a frame that is not a key
    // frame.
    return CrossDay(m_endTime) ? 2 : 0;
}

int CZTMP4RecordFile::SeekByTime(uint64_t time) { return m_open && m_bRead ? m_demuxer.SeekByTime(time) : -1; }

int CZTMP4RecordFile::GetTimeRange(uint64_t& begin, uint64_t& end)
{
    if (m_open && m_bRead)
        return m_demuxer.GetTimeRange(begin, end);
    begin = m_beginTime;
    end = m_endTime;
    return 0;
}

int CZTMP4RecordFile::GetKeyFrameCount() { return m_open && m_bRead ? m_demuxer.GetKeyFrameCount() : 0; }

int CZTMP4RecordFile::SeekByKeyFrameIndex(int index)
{
    return m_open && m_bRead ? m_demuxer.SeekByKeyFrameIndex(index) : 0;
}
