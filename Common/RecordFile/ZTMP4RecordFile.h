// Record files in MP4 form. Written by mp4_muxer, read by mp4_demuxer
// (also fragmented MP4 files of other writers). A recording is complete
// once closed; a file whose writer died is finished from its journal when
// it is opened for reading (all but its last second), or refused without
// one. A file still being written reads from its journal without a repair,
// up to its last journaled second, and reads on as it grows.
#pragma once
#include "RecordFile/BaseRecordFile.h"
#include "RecordFile/mp4/src/mp4_demuxer.h"
#include "RecordFile/mp4/src/mp4_muxer.h"

class CZTMP4RecordFile : public CBaseRecordFile {
public:
    ~CZTMP4RecordFile() override { Close(); }

    // Reading: 0, -1, -2 not found, -3 access denied, -5 another maker's file.
    int Open(const char* path, bool read, const char* password, bool refuseProtected,
             const backupspecialinfo_t* backup) override;
    int Close() override;
    int ReadFrame(void* frame, int& size) override;
    int WriteFrame(void* frame, int& size) override;
    int SeekByTime(uint64_t time) override;
    int GetTimeRange(uint64_t& begin, uint64_t& end) override;
    int GetKeyFrameCount() override;
    int SeekByKeyFrameIndex(int index) override;
    void SetWriteBehind(bool on) override { m_muxer.set_write_behind(on); }
    bool Growing() const override { return m_open && m_bRead && m_demuxer.growing(); }

    mp4_demuxer& Demuxer() { return m_demuxer; }

private:
    mp4_demuxer m_demuxer;
    mp4_muxer m_muxer;
    bool m_open = false;
};
