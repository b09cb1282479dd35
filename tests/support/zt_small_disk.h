// A disk that fills up: a tmpfs of a given size mounted on a folder of the
// test's own (needs root; tests skip without it). Filling it with a filler
// file and removing that file again gives a disk that runs full and gets
// its space back while a writer goes on.
#pragma once

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <string>
#include <csignal>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

#include "zt_test_env.h"

namespace zt_test {

// A mount namespace of the process's own whose mounts reach no other
// process (entered before any thread exists: each thread has its own);
// empty on success, else why not.
inline std::string enter_private_mounts()
{
    if (::unshare(CLONE_NEWNS) != 0)
        return std::string("unshare(CLONE_NEWNS): ") + std::strerror(errno);
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return std::string("making / private: ") + std::strerror(errno);
    return "";
}

class SmallDisk {
public:
    explicit SmallDisk(size_t bytes)
    {
        // Under /tmp: paths on the disk stay short whatever the checkout path.
        std::string t = short_temp_dir() + "/disk_XXXXXX";
        std::vector<char> b(t.begin(), t.end());
        b.push_back(0);
        if (!::mkdtemp(b.data()))
            return;
        dir_ = b.data();
        const std::string opts = "size=" + std::to_string(bytes) + ",mode=0755";
        mounted_ = ::mount("tmpfs", dir_.c_str(), "tmpfs", 0, opts.c_str()) == 0;
    }
    ~SmallDisk()
    {
        stop_keeping();
        if (mounted_)
            ::umount2(dir_.c_str(), MNT_DETACH);
        if (!dir_.empty())
            ::rmdir(dir_.c_str());
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool ok() const { return mounted_; }
    std::string path(const std::string& name) const { return dir_ + "/" + name; }

    // Bytes a writer can still put on the disk.
    long long free_bytes() const
    {
        struct statvfs s;
        return ::statvfs(dir_.c_str(), &s) == 0 ? (long long)s.f_bavail * (long long)s.f_frsize : -1;
    }
    // Takes all but `leave` bytes of the free space (the disk fills up).
    void fill(long long leave = 0)
    {
        const int fd = ::open(path(".filler").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (fd < 0)
            return;
        static const char block[4096] = {0};
        while (free_bytes() > leave) {
            const long long want = free_bytes() - leave;
            if (::write(fd, block, size_t(want < 4096 ? want : 4096)) <= 0)
                break;
        }
        ::close(fd);
    }
    // The space comes back.
    void release()
    {
        stop_keeping();
        ::unlink(path(".filler").c_str());
    }
    // Another process fills the disk and keeps it full: whatever a writer
    // frees (a file cut back) it takes at once, until stop_keeping().
    // Returns once the disk is full.
    bool keep_full()
    {
        stop_keeping();
        keeper_ = ::fork();
        if (keeper_ < 0)
            return false;
        if (keeper_ == 0) {
            // It goes with the process that started it, however that ends.
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() == 1)
                ::_exit(0);
            // Another process: none of the writer's files (nor its locks).
            for (int fd = 3; fd < 4096; ++fd)
                ::close(fd);
            const int fd = ::open(path(".filler").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
            static const char block[4096] = {0};
            for (;;)
                if (fd < 0 || ::write(fd, block, free_bytes() < 4096 ? 512 : 4096) <= 0)
                    ::usleep(200);
        }
        for (int i = 0; i < 20000 && free_bytes() > 0; ++i)
            ::usleep(500);
        return free_bytes() == 0;
    }
    void stop_keeping()
    {
        if (keeper_ <= 0)
            return;
        ::kill(keeper_, SIGKILL);
        ::waitpid(keeper_, nullptr, 0);
        keeper_ = -1;
    }

private:
    std::string dir_;
    bool mounted_ = false;
    pid_t keeper_ = -1;
};

} // namespace zt_test
