/*
 * Turns requested times into thumbnails on one worker task. SetCurPlayedTime queues a time and
 * sets the event; ReadFrame wakes, empties the queue in order and has Serve seek, read and decode
 * in the base class's open file and pass the picture to the thumbnail callback. m_lock guards the
 * requests and worker flags, m_fileMutex the file and its frame buffer, and the worker does not
 * hold both at once.
 */
#include "LocalFileThumbnail.h"

#include "Base/sl_task.h"
#include "Frame/zt_frame_util.h"
#include "RecordFile/BaseRecordFile.h"

CLocalFileThumbnail::CLocalFileThumbnail()
{
    ApplyKind(ZTPLAY_KIND_THUMBNAIL);
    sl_event_init(&m_requestEvent, false, false);
}

CLocalFileThumbnail::~CLocalFileThumbnail()
{
    // The worker has to be gone before the event it waits on is destroyed.
    CLocalFileThumbnail::StopPlay();
    sl_event_destroy(&m_requestEvent);
}

int CLocalFileThumbnail::StartPlay()
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_bPlaying || m_bWorkerRunning)
        return 0;
    m_bPlaying = true;
    // Set before the task exists, so a StopPlay that follows at once waits for the worker even if
    // it has not run yet.
    m_bWorkerRunning = true;
    if (sl_task_add(&CLocalFileThumbnail::WorkerTask, this) != 0) {
        m_bPlaying = m_bWorkerRunning = false;
        return -1;
    }
    return 0;
}

int CLocalFileThumbnail::StopPlay()
{
    std::unique_lock<std::mutex> lock(m_lock);
    if (!m_bPlaying && !m_bWorkerRunning)
        return 0;
    m_bPlaying = false;
    sl_event_set(&m_requestEvent);
    // The worker serves what is queued before it looks at the stop.
    m_workerCv.wait(lock, [this] { return !m_bWorkerRunning; });
    return 0;
}

int CLocalFileThumbnail::SetCurPlayedTime(uint64_t time)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_requests.push_back(time);
    }
    sl_event_set(&m_requestEvent);
    return 0;
}

void* CLocalFileThumbnail::WorkerTask(void* self)
{
    static_cast<CLocalFileThumbnail*>(self)->ReadFrame();
    return nullptr;
}

void CLocalFileThumbnail::ReadFrame()
{
    // Local to one run: after a new start the first request gives a picture even if it lands on
    // the same key frame as before.
    uint64_t last_time = 0;
    bool have_last = false;
    for (;;) {
        sl_event_wait(&m_requestEvent, SL_EVENT_INFINITE);
        // Several requests can share one wake-up, so the queue is emptied before the next wait.
        // Serve runs without m_lock, which lets callers queue more times meanwhile.
        for (;;) {
            uint64_t t;
            {
                std::lock_guard<std::mutex> lock(m_lock);
                if (m_requests.empty())
                    break;
                t = m_requests.front();
                m_requests.pop_front();
            }
            Serve(t, last_time, have_last);
        }
        std::lock_guard<std::mutex> lock(m_lock);
        if (!m_bPlaying && m_requests.empty()) {
            m_bWorkerRunning = false;
            m_workerCv.notify_all();
            return;
        }
    }
}

// The next video frame of the file into the frame buffer.
bool CLocalFileThumbnail::ReadVideo(int& size)
{
    for (int reads = 0; reads < 64; ++reads) {
        // ReadFrame gets the size by reference, so the full room is set anew before each read.
        size = kFrameBufferBytes;
        if (m_pFile->ReadFrame(m_pFrameBuf, size) != 0)
            return false;
        if (reinterpret_cast<__ZT_FRAME_S__*>(m_pFrameBuf)->FrameType != ZT_FRAME_KIND_A)
            return true;
    }
    return false;
}

bool CLocalFileThumbnail::Serve(uint64_t t, uint64_t& last_time, bool& have_last)
{
    std::lock_guard<std::mutex> lock(m_fileMutex);
    if (!m_pFile || m_pFile->SeekByTime(FileTimeWithoutLock(t)) != 0)
        return false;
    int size = 0;
    if (!ReadVideo(size))
        return false;
    auto* frame = reinterpret_cast<__ZT_FRAME_S__*>(m_pFrameBuf);
    __ZT_DEC_FRAME_S__ dec{};
    // The same key frame as the last picture would give the same picture;
    // a key frame that only serves a refresh frame says nothing about the
    // refresh frame's picture, so it is compared after that is read.
    if (have_last && frame->Time == last_time && !(frame->Flags & ZT_FRAME_FLAG_DECODE_ONLY))
        return false;
    if (frame->Flags & ZT_FRAME_FLAG_DECODE_ONLY) {
        // A reference for the refresh frame that follows.
        int rc = DecodeVideoFrame(frame, &dec);
        zt_free_decoder_frame(dec.hDecFrame);
        dec = __ZT_DEC_FRAME_S__{};
        // ReadVideo reuses the frame buffer: after it, `frame` points at the refresh frame, so the
        // reference's time has to be saved first.
        const uint64_t ref_time = frame->Time;
        if ((rc != 0 && rc != -3) || !ReadVideo(size)) {
            last_time = ref_time;
            have_last = true;
            return false;
        }
    }
    const uint64_t time = frame->Time;
    if (have_last && time == last_time)
        return false;
    bool ok = DecodeVideoFrame(frame, &dec) == 0;
    if (ok)
        DeliverThumbnail(&dec, t);
    zt_free_decoder_frame(dec.hDecFrame);
    last_time = time;
    have_last = true;
    return ok;
}
