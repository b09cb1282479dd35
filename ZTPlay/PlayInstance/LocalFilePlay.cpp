/*
 * Plays recorded files by feeding their frames to the inherited stream player. A reader task
 * passes frames from m_pFile to InputNetFrame until one is refused, then ends; GetFrame starts it
 * again once the queue has drained. Seeking stops play, moves the file position and starts again.
 * A list plays entry after entry, with m_nShiftUs moving file stamps to the list's clock.
 * Conversion is a second task that reads m_pFile and writes to a target file. m_fileMutex guards
 * the file and list, m_readerMutex the reader's state, m_convertMutex the conversion's.
 */
#include "LocalFilePlay.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <new>

#include "Base/sl_task.h"
#include "Base/zt_play_log.h"
#include "Frame/zt_frame_util.h"
#include "RecordFile/BaseRecordFile.h"
#include "RecordFile/RecordFileFactory.h"

namespace {

// A reader at the end of a file still being written looks for more this often.
constexpr int kGrowingRetryMs = 400;

// A list entry's times are the recorder's clock; its file's stamps are the
// camera's. Closer than this they are taken as one clock (a row kept to the
// second, the wait for the first key frame).
constexpr int64_t kClockApartUs = 5000000;

// Copies at most n - 1 characters and always terminates.
void copy_text(char* to, size_t n, const char* from)
{
    // With n = 4 and "abcdef" the loop stops at i = 3, leaving "abc" and the zero. A null source
    // gives an empty string. n must be at least 1.
    size_t i = 0;
    if (from)
        for (; i + 1 < n && from[i]; ++i)
            to[i] = from[i];
    to[i] = 0;
}

// Returns an opened file that the caller must close and delete, or null with the reason in result:
// -1 when no file object could be made for the path, otherwise the code Open gave.
CBaseRecordFile* open_record(const char* path, const char* password, bool refuse_protected, int& result)
{
    CBaseRecordFile* f = zt_new_record_file(path);
    if (!f) {
        result = -1;
        return nullptr;
    }
    result = f->Open(path, true, password, refuse_protected, nullptr);
    if (result != 0) {
        delete f;
        return nullptr;
    }
    return f;
}

} // namespace

CLocalFilePlay::CLocalFilePlay()
{
    ApplyKind(ZTPLAY_KIND_LOCAL_FILE);
}

CLocalFilePlay::~CLocalFilePlay()
{
    // Both tasks work on this object, so each is ended before the file, buffer and list they use
    // are released.
    PlayConvertFileStop();
    CLocalFilePlay::StopPlay();
    // StopPlay does not wait when play was not started, yet a reader may still be finishing then.
    WaitForReader();
    std::lock_guard<std::mutex> lock(m_fileMutex);
    CloseFileWithoutLock();
    std::free(m_pFrameBuf);
    m_pFrameBuf = nullptr;
    m_fileList.clear();
}

// ---- opening ---------------------------------------------------------------

void CLocalFilePlay::CloseFileWithoutLock()
{
    // The caller holds m_fileMutex. Clearing the pointer lets this be called again without effect,
    // and a null m_pFile is how the other methods know that no file is open.
    if (m_pFile) {
        m_pFile->Close();
        delete m_pFile;
        m_pFile = nullptr;
    }
}

// Needs m_fileMutex held. The previous file is closed first, so a failed open leaves none. A path
// without a dot is refused, and an empty password counts as no password. m_pFile and the buffer
// are set only after everything has succeeded.
int CLocalFilePlay::OpenFileWithoutLock(const char* path, const char* password)
{
    CloseFileWithoutLock();
    m_nShiftUs = 0;
    if (!path || !std::strrchr(path, '.'))
        return -1;
    int result = -1;
    CBaseRecordFile* f = open_record(path, password && *password ? password : nullptr, true, result);
    if (!f)
        return result;
    auto* buf = static_cast<unsigned char*>(std::malloc(kFrameBufferBytes));
    if (!buf) {
        f->Close();
        delete f;
        return -1;
    }
    // The reader looks up m_pFrameBuf afresh for each frame, so the buffer may be replaced while
    // it moves on to the next list entry.
    std::free(m_pFrameBuf);
    m_pFrameBuf = buf;
    m_pFile = f;
    return 0;
}

int CLocalFilePlay::OpenFile(const char* path, const char* password)
{
    std::lock_guard<std::mutex> lock(m_fileMutex);
    return OpenFileWithoutLock(path, password);
}

// Opens the first entry at or after from that can be opened, skipping the others. If none can, the
// result is the last failure's code, or -1 when from is already past the end, and m_nListIndex is
// left at the list's size.
int CLocalFilePlay::OpenEntryFromWithoutLock(size_t from)
{
    int result = -1;
    for (m_nListIndex = from; m_nListIndex < m_fileList.size(); ++m_nListIndex) {
        const PlayFileListEntryV1& e = m_fileList[m_nListIndex];
        result = OpenFileWithoutLock(e.path, e.password);
        if (result == 0) {
            FollowEntryClockWithoutLock(e);
            return 0;
        }
    }
    return result;
}

void CLocalFilePlay::FollowEntryClockWithoutLock(const PlayFileListEntryV1& e)
{
    m_nShiftUs = 0;
    uint64_t begin = 0, end = 0;
    if (!m_pFile || !e.begin || m_pFile->GetTimeRange(begin, end) != 0 || !begin)
        return;
    // If an entry begins at 100000000 and its file at 90000000, the shift is 10000000 and is kept,
    // so a frame stamped 91000000 plays as 101000000. With the file at 97000000 the difference of
    // 3000000 is below the limit and the stamps stay as they are.
    const int64_t shift = int64_t(e.begin) - int64_t(begin);
    if (shift >= kClockApartUs || shift <= -kClockApartUs)
        m_nShiftUs = shift;
}

int CLocalFilePlay::OpenList(std::vector<PlayFileListEntryV1> entries)
{
    // The entries are copies of the caller's memory, so both texts get a terminator before they
    // are used as C strings.
    for (PlayFileListEntryV1& e : entries) {
        e.path[sizeof e.path - 1] = 0;
        e.password[sizeof e.password - 1] = 0;
    }
    std::lock_guard<std::mutex> lock(m_fileMutex);
    CloseFileWithoutLock();
    m_fileList = std::move(entries);
    m_nListIndex = 0;
    // An empty list still closes the open file and drops the former list before it fails.
    if (m_fileList.empty())
        return -1;
    return OpenEntryFromWithoutLock(0);
}

int CLocalFilePlay::OpenPlayFileList(const ZTPlayNewOpenPlayFileListExParamV1* p)
{
    // A count of zero with null entries passes this check and fails in OpenList instead.
    if (!p || (p->count && !p->entries))
        return -1;
    return OpenList(std::vector<PlayFileListEntryV1>(p->entries, p->entries + p->count));
}

int CLocalFilePlay::OpenPlayFileList(const ZTPlayNewOpenPlayFileListExParam* p)
{
    if (!p || (p->count && !p->entries))
        return -1;
    std::vector<PlayFileListEntryV1> v(p->count);
    for (uint32_t i = 0; i < p->count; ++i) {
        // Zeroing leaves the password empty, which opens the file without one. strnlen then bounds
        // the read for a path that fills its field with no terminator.
        std::memset(&v[i], 0, sizeof v[i]);
        std::string path(p->entries[i].path, strnlen(p->entries[i].path, sizeof p->entries[i].path));
        copy_text(v[i].path, sizeof v[i].path, path.c_str());
        v[i].begin = p->entries[i].begin;
        v[i].end = p->entries[i].end;
        v[i].carried[0] = p->entries[i].carried[0];
        v[i].carried[1] = p->entries[i].carried[1];
    }
    return OpenList(std::move(v));
}

int CLocalFilePlay::OpenPlayFileList(const char* list, unsigned long count)
{
    // The text pointer is really an array of entries, and count is a number of entries, not of
    // bytes.
    const auto* entries = reinterpret_cast<const PlayFileListEntry*>(list);
    if (count && !entries)
        return -1;
    std::vector<PlayFileListEntryV1> v(count);
    for (unsigned long i = 0; i < count; ++i) {
        std::memset(&v[i], 0, sizeof v[i]);
        std::string path(entries[i].path, strnlen(entries[i].path, sizeof entries[i].path));
        copy_text(v[i].path, sizeof v[i].path, path.c_str());
        v[i].begin = entries[i].begin;
        v[i].end = entries[i].end;
    }
    return OpenList(std::move(v));
}

int CLocalFilePlay::ClosePlayFile()
{
    std::lock_guard<std::mutex> lock(m_fileMutex);
    CloseFileWithoutLock();
    return 0;
}

// ---- playing ---------------------------------------------------------------

void CLocalFilePlay::StartReaderWithoutLock()
{
    // The caller holds m_readerMutex and has seen that no reader runs. The flag is set before the
    // task is added so that a second reader is not started, and taken back, waking waiters, when
    // adding fails.
    m_bReaderRunning = true;
    m_bDrainedWhileReading = false;
    if (sl_task_add(&CLocalFilePlay::ReaderTask, this) != 0) {
        m_bReaderRunning = false;
        m_readerCv.notify_all();
    }
}

int CLocalFilePlay::StartPlay()
{
    if (IsStarted())
        return 0;
    // The reader's loop runs only while IsStarted(), so the base class is started before it.
    CNetStreamPlay::StartPlay();
    std::lock_guard<std::mutex> lock(m_readerMutex);
    if (!m_bReaderRunning)
        StartReaderWithoutLock();
    return 0;
}

void CLocalFilePlay::WaitForReader()
{
    std::unique_lock<std::mutex> lock(m_readerMutex);
    m_readerCv.wait(lock, [this] { return !m_bReaderRunning; });
}

int CLocalFilePlay::StopPlay()
{
    if (!IsStarted())
        return CNetStreamPlay::StopPlay();
    CNetStreamPlay::StopPlay();
    {
        // The growing-file pause tests IsStarted() under this mutex. Without the lock the
        // notification could fall between that test and the sleep, and the stop would wait out the
        // full 400 ms.
        std::lock_guard<std::mutex> lock(m_readerMutex);
        m_growCv.notify_all();
    }
    // The caller must not hold m_fileMutex here, because the reader may need it in order to
    // finish.
    WaitForReader();
    // What the reader queued while the stop ran belongs to the old position.
    ClearFrameBuffer();
    return 0;
}

void* CLocalFilePlay::ReaderTask(void* self)
{
    static_cast<CLocalFilePlay*>(self)->ReadFrame();
    return nullptr;
}

// One run of the reader, ending when play stops, no file is open, the files are used up or a frame
// is refused. It holds m_fileMutex throughout, except for the pause at the end of a growing file,
// so a call that needs the file waits meanwhile.
void CLocalFilePlay::ReadFrame()
{
    for (;;) {
        bool queue_full = false;
        {
            std::lock_guard<std::mutex> lock(m_fileMutex);
            while (m_pFile && IsStarted()) {
                int size = kFrameBufferBytes;
                if (m_pFile->ReadFrame(m_pFrameBuf, size) != 0) {
                    // End of this file (or a frame too large for the buffer):
                    // the next entry that opens plays from its beginning.
                    if (!m_fileList.empty() && m_nListIndex + 1 < m_fileList.size() &&
                        OpenEntryFromWithoutLock(m_nListIndex + 1) == 0)
                        continue;
                    // A file still being written: what its writer adds next,
                    // read again after a pause (a stop ends the wait).
                    if (m_pFile->Growing() && m_pFile->ReadEnded()) {
                        // Released by hand so that others can use the file during the pause, and
                        // locked again before the guard's scope can end. The file may have been
                        // closed or replaced by then, so the loop condition is tested again before
                        // it is read.
                        m_fileMutex.unlock();
                        {
                            std::unique_lock<std::mutex> wait(m_readerMutex);
                            m_growCv.wait_for(wait, std::chrono::milliseconds(kGrowingRetryMs),
                                              [this] { return !IsStarted(); });
                        }
                        m_fileMutex.lock();
                        continue;
                    }
                    InputNetFrame(nullptr, 0); // message 11 once it has played
                    break;
                }
                auto* frame = reinterpret_cast<__ZT_FRAME_S__*>(m_pFrameBuf);
                frame->Time = uint64_t(int64_t(frame->Time) + m_nShiftUs); // played on the list's clock
                int length = int(frame->FrameSize) + ZT_FRAME_HEAD_LEN;
                if (length > size)
                    length = size;
                if (InputNetFrame(frame, length) != 0) {
                    queue_full = true;
                    break;
                }
            }
        }
        std::lock_guard<std::mutex> lock(m_readerMutex);
        // GetFrame only sets the flag when it finds a reader running. If the queue filled up and
        // drained before this point, ending now would leave nobody to start the next reader and
        // play would stall.
        if (queue_full && m_bDrainedWhileReading && IsStarted()) {
            // The queue drained while this reader was still deciding.
            m_bDrainedWhileReading = false;
            continue;
        }
        // Cleared under the same lock as the test above: GetFrame finds either a reader that will
        // still see its flag or none at all, and then starts one.
        m_bReaderRunning = false;
        m_bDrainedWhileReading = false;
        m_readerCv.notify_all();
        return;
    }
}

int CLocalFilePlay::GetFrame(__ZT_FRAME_S__*& frame, std::vector<unsigned>& msgs)
{
    int drained = CNetStreamPlay::GetFrame(frame, msgs);
    // A base result of 1 is taken as a call for more frames. The lock makes the choice between
    // flagging the running reader and starting a new one a single step.
    if (drained == 1 && IsStarted()) {
        std::lock_guard<std::mutex> lock(m_readerMutex);
        if (m_bReaderRunning)
            m_bDrainedWhileReading = true;
        else
            StartReaderWithoutLock();
    }
    return drained;
}

int CLocalFilePlay::SetPlayMode(int mode, int flag)
{
    // This comes before the mode change because seeking stops and restarts play and then restores
    // the old state; the pause is applied on top of that.
    if (mode == ZTPLAY_MODE_PAUSE && IsStarted() && GetPlayMode() != ZTPLAY_MODE_PAUSE && SavePlayState().key_only)
        SetCurPlayedTime(GetCurPlayedTime()); // show the picture of the paused time, not the last key frame
    return CNetStreamPlay::SetPlayMode(mode, flag);
}

// ---- seeking ---------------------------------------------------------------

int CLocalFilePlay::Seek(bool by_index, uint64_t time, int index)
{
    {
        // Without a file the call leaves play untouched and still returns 0.
        std::lock_guard<std::mutex> lock(m_fileMutex);
        if (!m_pFile)
            return 0;
    }
    PlayState st = SavePlayState();
    // The file lock is free here because StopPlay waits for the reader, which takes it. The file
    // may be closed in between, hence the second test of m_pFile.
    StopPlay();
    {
        std::lock_guard<std::mutex> lock(m_fileMutex);
        if (m_pFile) {
            if (by_index)
                m_pFile->SeekByKeyFrameIndex(index);
            else
                m_pFile->SeekByTime(FileTimeWithoutLock(time));
        }
    }
    // Play is started whether or not it was running before, and the saved state is put back only
    // afterwards.
    StartPlay();
    RestorePlayState(st);
    return 0;
}

int CLocalFilePlay::SetCurPlayedTime(uint64_t time) { return Seek(false, time, 0); }

int CLocalFilePlay::SeekByKeyFrameIndex(int index) { return Seek(true, 0, index); }

int CLocalFilePlay::SetCurPlayedTimeEx(uint64_t time)
{
    bool list;
    {
        std::lock_guard<std::mutex> lock(m_fileMutex);
        // With fewer than two entries there is no other file to choose, and a plain seek in the
        // open one is enough.
        list = m_fileList.size() >= 2;
    }
    if (!list)
        return SetCurPlayedTime(time);
    PlayState st = SavePlayState();
    StopPlay();
    bool opened = false;
    {
        std::lock_guard<std::mutex> lock(m_fileMutex);
        CloseFileWithoutLock();
        for (size_t i = 0; i < m_fileList.size() && !opened; ++i) {
            const PlayFileListEntryV1& e = m_fileList[i];
            // An entry's end is exclusive. With entries 0 to 100 and 200 to 300, a time of 100
            // skips the first entry.
            if (e.end <= time)
                continue;
            if (OpenFileWithoutLock(e.path, e.password) != 0)
                continue;
            m_nListIndex = i;
            // Opening the file reset the shift to 0, so it is worked out for this entry before the
            // seek.
            FollowEntryClockWithoutLock(e);
            // A time in the gap between entries starts at the next one: 150 with an entry from 200
            // to 300 seeks to 200, while 250 is used as it is.
            m_pFile->SeekByTime(FileTimeWithoutLock(time > e.begin ? time : e.begin));
            opened = true;
        }
    }
    if (!opened)
        return 0; // past the last entry: stopped, without a file
    StartPlay();
    RestorePlayState(st);
    return 0;
}

// ---- file facts ------------------------------------------------------------

int CLocalFilePlay::GetPlayFileTimeRange(uint64_t& begin, uint64_t& end)
{
    std::lock_guard<std::mutex> lock(m_fileMutex);
    if (!m_pFile || m_pFile->GetTimeRange(begin, end) != 0)
        return -1;
    // The reader adds the same shift to its frames, so this range matches the times seen in
    // playback.
    begin = uint64_t(int64_t(begin) + m_nShiftUs);
    end = uint64_t(int64_t(end) + m_nShiftUs);
    return 0;
}

int CLocalFilePlay::GetKeyFrameCount()
{
    std::lock_guard<std::mutex> lock(m_fileMutex);
    if (!m_pFile)
        return 0;
    int n = m_pFile->GetKeyFrameCount();
    return n < 0 ? 0 : n;
}

// Works on a file object of its own, so the file being played and its position are not touched.
int CLocalFilePlay::GetFileInfo(ZTPlayGetFileInfoParam* param)
{
    if (!param)
        return -1;
    // The extra byte gives room for a terminator when the path fills its whole field.
    char path[sizeof param->path + 1];
    std::memcpy(path, param->path, sizeof param->path);
    path[sizeof param->path] = 0;
    if (!std::strrchr(path, '.'))
        return -1;
    int result = -1;
    CBaseRecordFile* f = open_record(path, nullptr, false, result); // protected files are read here
    if (!f)
        return result;
    uint64_t begin = 0, end = 0;
    result = f->GetTimeRange(begin, end);
    // When the range cannot be read, begin and end keep the caller's values. The channel and
    // backup fields are filled either way, but the result is that of the range.
    if (result == 0) {
        param->begin = begin;
        param->end = end;
    }
    if (f->HasBackupInfo()) {
        const backupspecialinfo_t& b = f->BackupInfo();
        param->channel = b.channel;
        std::memcpy(param->backup_info, reinterpret_cast<const uint8_t*>(&b) + 16, sizeof param->backup_info);
    } else {
        param->channel = 0;
        std::memset(param->backup_info, 0, sizeof param->backup_info);
    }
    f->Close();
    delete f;
    return result;
}

int CLocalFilePlay::CreatePicbylocalFile(ZTFILE_INFOEx* info)
{
    if (!info || !info->record_path || !info->picture_path)
        return -1;
    int result = -1;
    CBaseRecordFile* f = open_record(info->record_path, nullptr, true, result);
    if (!f)
        return -1;
    auto* buf = static_cast<unsigned char*>(std::malloc(kFrameBufferBytes));
    uint64_t begin = 0, end = 0;
    int rc = -1;
    if (buf && f->GetTimeRange(begin, end) == 0 && f->SeekByTime(begin) == 0) {
        // The first video frame there; a key frame kept only as reference
        // decodes before the frame it serves.
        __ZT_DEC_FRAME_S__ dec{};
        // The limit of 64 counts audio and reference-only frames too, so a file without a usable
        // picture near its start fails instead of being read to its end.
        for (int reads = 0; reads < 64 && rc != 0; ++reads) {
            int size = kFrameBufferBytes;
            if (f->ReadFrame(buf, size) != 0)
                break;
            auto* frame = reinterpret_cast<__ZT_FRAME_S__*>(buf);
            if (frame->FrameType == ZT_FRAME_KIND_A)
                continue;
            // A reference-only frame must be decoded as well, for the frames that build on it. Its
            // picture is freed and dec cleared before the next round.
            int d = DecodeVideoFrame(frame, &dec);
            if (frame->Flags & ZT_FRAME_FLAG_DECODE_ONLY) {
                zt_free_decoder_frame(dec.hDecFrame);
                dec = __ZT_DEC_FRAME_S__{};
                continue;
            }
            if (d != 0)
                break;
            _CAPTURE_CALLBACK_PARAM_ where{};
            where.mode = ZT_CAPTURE_TO_FILE;
            where.path = info->picture_path;
            // A picture that could not be written is a failure too.
            rc = SaveImageWithoutLock(&dec, where) == 1 ? 0 : -1;
            zt_free_decoder_frame(dec.hDecFrame);
            break;
        }
    }
    // The file and buffer were local but the decoder belongs to this object, so its state from
    // this file is dropped.
    ResetDecoder();
    std::free(buf);
    f->Close();
    delete f;
    return rc;
}

// ---- conversion ------------------------------------------------------------

int CLocalFilePlay::PlayConvertFileStart(const char* source, const char* target, void* user,
                                         ZTPlayConvertStatusCallback status)
{
    // Returns as soon as the task is added. Progress and outcome reach status from the task:
    // rising tenths up to 90, then 100 for a finished conversion or -1 for a failed one.
    if (!source || !target || !status || !*source || !*target)
        return -1;
    {
        // Tested before OpenFile, which would close the file a running conversion reads from.
        std::lock_guard<std::mutex> lock(m_convertMutex);
        if (m_bConverting)
            return -1;
    }
    // The source becomes m_pFile, replacing whatever file was open for playing.
    if (OpenFile(source, nullptr) != 0)
        return -1;
    CBaseRecordFile* out = zt_new_record_file(target);
    if (!out || out->Open(target, false, nullptr, true, nullptr) != 0) {
        delete out;
        ClosePlayFile();
        return -1;
    }
    // Held until the return, so a task that starts at once waits at its first lock until the
    // fields below are settled.
    std::lock_guard<std::mutex> lock(m_convertMutex);
    m_pConvertTarget = out;
    m_pConvertUser = user;
    m_fnConvert = status;
    m_bConvertStop = false;
    m_bConverting = true;
    if (sl_task_add(&CLocalFilePlay::ConvertTask, this) != 0) {
        m_bConverting = false;
        m_pConvertTarget = nullptr;
        out->Close();
        delete out;
        return -1;
    }
    return 0;
}

void* CLocalFilePlay::ConvertTask(void* self)
{
    static_cast<CLocalFilePlay*>(self)->Convert();
    return nullptr;
}

void CLocalFilePlay::Convert()
{
    CBaseRecordFile* target;
    ZTPlayConvertStatusCallback report;
    void* user;
    {
        std::lock_guard<std::mutex> lock(m_convertMutex);
        target = m_pConvertTarget;
        report = m_fnConvert;
        user = m_pConvertUser;
    }
    // Called with m_fileMutex held, so the lock order is m_fileMutex, then m_convertMutex. Taking
    // them the other way round elsewhere could deadlock.
    auto stopping = [this] {
        std::lock_guard<std::mutex> lock(m_convertMutex);
        return m_bConvertStop;
    };
    auto* buf = static_cast<unsigned char*>(std::malloc(kFrameBufferBytes));
    bool failed = buf == nullptr, finished = false;
    {
        std::lock_guard<std::mutex> lock(m_fileMutex);
        uint64_t begin = 0, end = 0;
        if (m_pFile)
            m_pFile->GetTimeRange(begin, end);
        // A range of 1000 gives steps of 100, so a frame 350 after begin is in tenth 3 and reports
        // 30. Ranges below 10 use a step of 1, which avoids a division by zero.
        const uint64_t step = end - begin < 10 ? 1 : (end - begin) / 10;
        uint64_t reported = 0;
        while (!failed && m_pFile && !stopping()) {
            int size = kFrameBufferBytes;
            if (m_pFile->ReadFrame(buf, size) != 0) {
                // Only the end of the frames finishes a conversion; a frame
                // that cannot be read leaves the target short of the source.
                finished = m_pFile->ReadEnded();
                failed = !finished;
                break;
            }
            auto* frame = reinterpret_cast<__ZT_FRAME_S__*>(buf);
            int length = int(frame->FrameSize) + ZT_FRAME_HEAD_LEN;
            if (length > size)
                length = size;
            // Only -1 is a failure; a result of 2 means the frame was written and the recording
            // crossed midnight.
            if (write_standard_record_frame(target, frame, &length) == -1) {
                failed = true;
                break;
            }
            // Tenths of the range as they pass; frames past its end (P
            // frames after the last key frame) never claim the end.
            uint64_t q = frame->Time > begin ? (frame->Time - begin) / step : 0;
            if (q > 9)
                q = 9;
            // Only a higher tenth is reported, so a jump from 2 to 5 gives 50 alone and a stamp
            // going back gives nothing. The callback runs with m_fileMutex held: it must not call
            // methods that take that lock, nor PlayConvertFileStop, which waits for this task.
            if (q > reported) {
                reported = q;
                report(int(q * 10), user);
            }
        }
        CloseFileWithoutLock();
    }
    std::free(buf);
    // 100 only for a target that is complete on disk.
    if (target->Close() != 0)
        failed = true;
    delete target;
    // Read after the target is closed, so a stop that came after the last frame still holds back
    // the 100. A failure is reported even when a stop was asked for.
    const bool stopped = stopping();
    {
        std::lock_guard<std::mutex> lock(m_convertMutex);
        m_pConvertTarget = nullptr;
    }
    if (failed)
        report(-1, user);
    else if (finished && !stopped)
        report(100, user);
    // Comes last, after the final report, because a waiting PlayConvertFileStop then returns and
    // the destructor may go on to release the object.
    std::lock_guard<std::mutex> lock(m_convertMutex);
    m_bConverting = false;
    m_convertCv.notify_all();
}

int CLocalFilePlay::PlayConvertFileStop()
{
    std::unique_lock<std::mutex> lock(m_convertMutex);
    if (!m_bConverting)
        return 0;
    // The task sees this before its next frame. The wait outlasts its final report, so the
    // callback is not called for this conversion after the return.
    m_bConvertStop = true;
    m_convertCv.wait(lock, [this] { return !m_bConverting; });
    return 0;
}
