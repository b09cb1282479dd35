#include "zt_devsim/session_dirs.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>
#include <vector>

namespace zt_devsim {
namespace {

namespace fs = std::filesystem;
constexpr char kPrefix[] = "zt_devsim_";

struct Held {
    std::mutex mu;
    std::set<std::string> dirs;
    bool swept = false;
};

// Never destroyed: devices may outlive static destruction.
Held& held()
{
    static Held* h = new Held;
    return *h;
}

std::string temp_root()
{
    const char* t = std::getenv("TMPDIR");
    return t && *t ? t : "/tmp";
}

// The owner's id in "zt_devsim_<kind>_<pid>_XXXXXX", or 0.
pid_t owner_of(const std::string& name)
{
    if (name.compare(0, sizeof kPrefix - 1, kPrefix) != 0)
        return 0;
    const size_t kind_end = name.find('_', sizeof kPrefix - 1);
    if (kind_end == std::string::npos)
        return 0;
    const size_t pid_end = name.find('_', kind_end + 1);
    if (pid_end == std::string::npos || pid_end == kind_end + 1 || pid_end - kind_end > 11)
        return 0;
    long pid = 0;
    for (size_t i = kind_end + 1; i < pid_end; ++i) {
        if (name[i] < '0' || name[i] > '9')
            return 0;
        pid = pid * 10 + (name[i] - '0');
    }
    return pid_t(pid);
}

void sweep_ended(const std::string& root)
{
    std::error_code ec;
    for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        const pid_t pid = owner_of(it->path().filename().string());
        if (pid <= 0 || pid == ::getpid())
            continue;
        if (::kill(pid, 0) == -1 && errno == ESRCH) {
            std::error_code rm;
            fs::remove_all(it->path(), rm);
        }
    }
}

void remove_own_at_exit() { remove_session_dirs(); }

} // namespace

std::string make_session_dir(const char* kind)
{
    const std::string root = temp_root();
    Held& h = held();
    {
        std::lock_guard<std::mutex> lk(h.mu);
        if (!h.swept) {
            h.swept = true;
            sweep_ended(root);
            std::atexit(remove_own_at_exit);
        }
    }
    std::string templ = root + "/" + kPrefix + kind + "_" + std::to_string(::getpid()) + "_XXXXXX";
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back(0);
    if (!::mkdtemp(buf.data()))
        return {};
    std::string dir(buf.data());
    std::lock_guard<std::mutex> lk(h.mu);
    h.dirs.insert(dir);
    return dir;
}

void remove_session_dir(const std::string& dir)
{
    if (dir.empty())
        return;
    std::error_code ec;
    fs::remove_all(dir, ec);
    Held& h = held();
    std::lock_guard<std::mutex> lk(h.mu);
    h.dirs.erase(dir);
}

void remove_session_dirs()
{
    Held& h = held();
    std::set<std::string> dirs;
    {
        std::lock_guard<std::mutex> lk(h.mu);
        dirs.swap(h.dirs);
    }
    // A forked child holds its parent's list too: only this process's own.
    for (const std::string& d : dirs) {
        if (owner_of(fs::path(d).filename().string()) != ::getpid())
            continue;
        std::error_code ec;
        fs::remove_all(d, ec);
    }
}

} // namespace zt_devsim
