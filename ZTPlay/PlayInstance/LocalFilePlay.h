// Local file play: record files from disk, alone or as an ordered list,
// through the whole net-stream machinery. A reader task takes frames from
// the open file and hands them to InputNetFrame as the network SDK would,
// while the queue has room; seeks stop, seek and start again. The same
// instance converts a record file into another format, makes a picture of
// a file's first frame and reads file information without playing.
#pragma once
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "NetStreamPlay.h"

class CBaseRecordFile;

class CLocalFilePlay : public CNetStreamPlay {
public:
    CLocalFilePlay();
    ~CLocalFilePlay() override;

    int OpenPlayFile(const char* path) override { return OpenFile(path, nullptr); }
    int OpenPlayFileList(const char* list, unsigned long count) override;
    int OpenPlayFileList(const ZTPlayNewOpenPlayFileListExParam* p) override;
    int OpenPlayFileList(const ZTPlayNewOpenPlayFileListExParamV1* p) override;
    int ClosePlayFile() override;
    int StartPlay() override;
    int StopPlay() override;
    int SetPlayMode(int mode, int flag) override;
    int SetCurPlayedTime(uint64_t time) override;
    int SetCurPlayedTimeEx(uint64_t time) override;
    int GetPlayFileTimeRange(uint64_t& begin, uint64_t& end) override;
    int GetKeyFrameCount() override;
    int SeekByKeyFrameIndex(int index) override;
    int CreatePicbylocalFile(ZTFILE_INFOEx* info) override;
    int PlayConvertFileStart(const char* source, const char* target, void* user,
                             ZTPlayConvertStatusCallback status) override;
    int PlayConvertFileStop() override;
    int GetFrame(__ZT_FRAME_S__*& frame, std::vector<unsigned>& msgs) override;

    // 0, or the record file's open result.
    int OpenFile(const char* path, const char* password);
    static int GetFileInfo(ZTPlayGetFileInfoParam* param);

    static constexpr int kFrameBufferBytes = 2097192;

protected:
    // The list opened as V1 entries; the first entry that opens is current.
    int OpenList(std::vector<PlayFileListEntryV1> entries);
    // Opens the entries from `from` on until one opens; its result.
    int OpenEntryFromWithoutLock(size_t from);
    int OpenFileWithoutLock(const char* path, const char* password);
    void CloseFileWithoutLock();
    // The open entry's clock: its row's begin against its file's first
    // stamp, so a time of the list reaches the frame written then and the
    // frames play with the list's times.
    void FollowEntryClockWithoutLock(const PlayFileListEntryV1& e);
    uint64_t FileTimeWithoutLock(uint64_t listTime) const { return uint64_t(int64_t(listTime) - m_nShiftUs); }

    std::mutex m_fileMutex; // the open file, the list and the frame buffer
    CBaseRecordFile* m_pFile = nullptr;
    unsigned char* m_pFrameBuf = nullptr;
    std::vector<PlayFileListEntryV1> m_fileList;
    size_t m_nListIndex = 0;
    int64_t m_nShiftUs = 0; // list time minus file stamp of the open entry

private:
    static void* ReaderTask(void* self);
    void ReadFrame();
    void StartReaderWithoutLock();
    void WaitForReader();
    int Seek(bool by_index, uint64_t time, int index);
    static void* ConvertTask(void* self);
    void Convert();

    // Reader state: decided under one lock with the drained report, so a
    // reader that ends on a full queue never misses the report that would
    // have restarted it.
    std::mutex m_readerMutex;
    std::condition_variable m_readerCv;
    bool m_bReaderRunning = false;
    bool m_bDrainedWhileReading = false;
    // Woken by a stop: a reader waiting for a growing file to grow.
    std::condition_variable m_growCv;

    std::mutex m_convertMutex;
    std::condition_variable m_convertCv;
    bool m_bConverting = false;
    bool m_bConvertStop = false;
    CBaseRecordFile* m_pConvertTarget = nullptr;
    void* m_pConvertUser = nullptr;
    ZTPlayConvertStatusCallback m_fnConvert = nullptr;
};
