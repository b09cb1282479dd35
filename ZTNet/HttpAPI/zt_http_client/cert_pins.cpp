#include "cert_pins.h"
#include "zt_http_client.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

namespace zt {
namespace cert_pins {
namespace {

struct store {
    std::mutex mu;
    std::string path;
    bool loaded = false;
    std::map<std::string, std::string> pins;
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
void save(const store& s)
{
    if (s.path.empty())
        return;
    std::string tmp = s.path + ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        return;
    std::string text;
    for (auto& p : s.pins)
        text += p.first + " " + p.second + "\n";
    bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ok = ::fsync(fd) == 0 && ok;
    ::close(fd);
    if (ok)
        std::rename(tmp.c_str(), s.path.c_str());
    else
        ::unlink(tmp.c_str());
}

} // namespace

void set_file(const std::string& path)
{
    store& s = the_store();
    std::lock_guard<std::mutex> lk(s.mu);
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
    save(s);
    return true;
}

} // namespace cert_pins

void zt_http_set_cert_pin_file(const std::string& path) { cert_pins::set_file(path); }

} // namespace zt
