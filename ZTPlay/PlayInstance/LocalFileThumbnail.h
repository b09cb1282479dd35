// Thumbnails of a local record file: one worker task seeks, reads and
// decodes one picture per requested time and hands it to the thumbnail
// callback. None of the net-stream queue, decode or render tasks run.
#pragma once
#include <condition_variable>
#include <deque>
#include <mutex>

#include "Base/sl_event.h"
#include "LocalFilePlay.h"

class CLocalFileThumbnail : public CLocalFilePlay {
public:
    CLocalFileThumbnail();
    ~CLocalFileThumbnail() override;

    int StartPlay() override;
    int StopPlay() override;
    int SetCurPlayedTime(uint64_t time) override;
    int SetCurPlayedTimeEx(uint64_t time) override { return SetCurPlayedTime(time); }

private:
    static void* WorkerTask(void* self);
    void ReadFrame();
    // One request; false when it gave no picture.
    bool Serve(uint64_t time, uint64_t& last_time, bool& have_last);
    bool ReadVideo(int& size);

    sl_event m_requestEvent;
    std::mutex m_lock; // requests and the worker's state
    std::condition_variable m_workerCv;
    std::deque<uint64_t> m_requests;
    bool m_bPlaying = false;
    bool m_bWorkerRunning = false;
};
