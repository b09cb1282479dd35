// The face-picture disk writer (least form until the face library is built:
// nothing is cached, so its thread is never started).
#pragma once

class DiskThreadWrap
{
public:
    static DiskThreadWrap* getDkWrap();
    // Ends the writer's thread and waits for it; nothing without a thread.
    void stopDiskWork() {}
    bool isThreadWork() const { return false; }

private:
    DiskThreadWrap() = default;
};
