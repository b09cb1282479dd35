// The record file interface as the player's frame writer sees it. The
// containers (private format, AVI, MP4) derive from it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>

struct backupspecialinfo_t;

class CBaseRecordFile {
public:
    CBaseRecordFile() = default;
    CBaseRecordFile(const CBaseRecordFile&) = delete;
    CBaseRecordFile& operator=(const CBaseRecordFile&) = delete;
    virtual ~CBaseRecordFile() { FreeStandardFrameBuffer(); }

    virtual int Open(const char* path, bool read, const char* password, bool refuseProtected,
                     const backupspecialinfo_t* backup) { return -1; }
    virtual int Close() { FreeStandardFrameBuffer(); return 0; }
    virtual int ReadFrame(void* frame, int& size) { return -1; }
    // 0 written, 2 written and the recording crossed midnight (UTC), -1 failure.
    virtual int WriteFrame(void* frame, int& size) { return -1; }
    virtual int SeekByTime(uint64_t time) { return -1; }
    virtual int GetTimeRange(uint64_t& begin, uint64_t& end) { return -1; }
    virtual int GetKeyFrameCount() { return -1; }
    virtual int SeekByKeyFrameIndex(int index) { return -1; }

    // Work buffer of write_standard_record_frame: allocated on first need,
    // grown when a frame needs more, freed by Close.
    unsigned char* StandardFrameBuffer(size_t need)
    {
        if (m_nStandardFrameLen < need) {
            std::free(m_pStandardFrame);
            m_pStandardFrame = static_cast<unsigned char*>(std::malloc(need));
            m_nStandardFrameLen = m_pStandardFrame ? need : 0;
        }
        return m_pStandardFrame;
    }

protected:
    void FreeStandardFrameBuffer()
    {
        std::free(m_pStandardFrame);
        m_pStandardFrame = nullptr;
        m_nStandardFrameLen = 0;
    }

private:
    unsigned char* m_pStandardFrame = nullptr;
    size_t m_nStandardFrameLen = 0;
};
