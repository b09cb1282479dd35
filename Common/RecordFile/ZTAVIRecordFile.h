// Record files in AVI form, on the AVI layer: every chunk carries the frame
// head after its payload, so frames read back exactly as they were written,
// while other players see an ordinary AVI file.
#pragma once
#include <vector>

#include "RecordFile/AudioBlocks.h"
#include "RecordFile/BaseRecordFile.h"
#include "RecordFile/avilib.h"

// Format tag of an audio stream by the frame's codec number.
int zt_avi_audio_format(int codec);
// Compressor code of a video stream by the frame's codec number.
const char* zt_avi_compressor(int codec);

class CZTAVIRecordFile : public CBaseRecordFile {
public:
    ~CZTAVIRecordFile() override { Close(); }

    int Open(const char* path, bool read, const char* password, bool refuseProtected,
             const backupspecialinfo_t* backup) override;
    int Close() override;
    int ReadFrame(void* frame, int& size) override;
    int WriteFrame(void* frame, int& size) override;
    int SeekByTime(uint64_t time) override;
    int GetTimeRange(uint64_t& begin, uint64_t& end) override;
    int GetKeyFrameCount() override { return 0; }
    int SeekByKeyFrameIndex(int index) override { return -1; }

    AviContext* Context() { return m_avi; }

private:
    int WriteAudio(const uint8_t* frame);

    AviContext* m_avi = nullptr;
    bool m_audioSet = false;
    bool m_videoSet = false;
    ZTG726ToALaw m_g726;
    std::vector<uint8_t> m_converted;
};
