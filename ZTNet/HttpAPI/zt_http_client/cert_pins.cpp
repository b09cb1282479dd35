#include "cert_pins.h"
#include "zt_http_client.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <system_error>
#include <thread>

namespace zt {
namespace cert_pins {
namespace {

struct store {
    std::mutex mu;
    std::condition_variable cv;
    std::string path;
    bool loaded = false;
    std::map<std::string, std::string> pins;
    // The file is written by a thread of its own: a check runs on an I/O
    // thread of the transport, and an fsync there (up to seconds on a busy
    // disk, under the lock every check takes) held up every connection.
    bool dirty = false;   // pins changed since the writer last took them
    bool writing = false; // the writer is writing a copy
    bool writer = false;  // the writer thread runs
};

store& the_store()
{
    static store* s = new store;
    return *s;
}

void load(store& s)
{
    s.loaded = true;
    if (s.path.empty())
        return;
    std::ifstream in(s.path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream ls(line);
        std::string key, fp;
        if (ls >> key >> fp)
            s.pins.emplace(key, fp);
    }
}

// Written whole to a temporary file and renamed, so a crash never leaves a
// half-written pin list; readable by the user only.
void save(const std::string& path, const std::map<std::string, std::string>& pins)
{
    if (path.empty())
        return;
    std::string tmp = path + ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        return;
    std::string text;
    for (auto& p : pins)
        text += p.first + " " + p.second + "\n";
    bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ok = ::fsync(fd) == 0 && ok;
    ::close(fd);
    if (ok)
        std::rename(tmp.c_str(), path.c_str());
    else
        ::unlink(tmp.c_str());
}

// Writes the latest pins whenever they changed; changes that come while a
// write is on its way go into the next one.
void writer_loop(store& s)
{
    std::unique_lock<std::mutex> lk(s.mu);
    for (;;) {
        s.cv.wait(lk, [&] { return s.dirty; });
        s.dirty = false;
        s.writing = true;
        const std::string path = s.path;
        const std::map<std::string, std::string> pins = s.pins;
        lk.unlock();
        save(path, pins);
        lk.lock();
        s.writing = false;
        s.cv.notify_all();
    }
}

// Under s.mu: until what was pinned so far is in the file.
void wait_written(store& s, std::unique_lock<std::mutex>& lk)
{
    s.cv.wait(lk, [&] { return !s.dirty && !s.writing; });
}

void flush_at_exit() { flush(); }

} // namespace

void flush()
{
    store& s = the_store();
    std::unique_lock<std::mutex> lk(s.mu);
    wait_written(s, lk);
}

void set_file(const std::string& path)
{
    store& s = the_store();
    std::unique_lock<std::mutex> lk(s.mu);
    // The old file gets what was pinned for it.
    wait_written(s, lk);
    s.path = path;
    s.pins.clear();
    s.loaded = false;
}

bool check(const std::string& key, const std::string& fingerprint)
{
    if (fingerprint.empty())
        return false;
    store& s = the_store();
    std::lock_guard<std::mutex> lk(s.mu);
    if (!s.loaded)
        load(s);
    auto it = s.pins.find(key);
    if (it != s.pins.end())
        return it->second == fingerprint;
    s.pins.emplace(key, fingerprint);
    if (s.path.empty())
        return true;
    s.dirty = true;
    if (!s.writer) {
        try {
            std::thread([&s] { writer_loop(s); }).detach();
            s.writer = true;
            std::atexit(&flush_at_exit);
        } catch (const std::system_error&) {
            // No thread to be had: written here, as before.
            s.dirty = false;
            save(s.path, s.pins);
            return true;
        }
    }
    s.cv.notify_all();
    return true;
}

} // namespace cert_pins

void zt_http_set_cert_pin_file(const std::string& path) { cert_pins::set_file(path); }

} // namespace zt
