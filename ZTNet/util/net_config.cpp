#include "util/net_config.h"

#include <mutex>
#include <unistd.h>

namespace ztnet {

unsigned char g_encryption = 1;
unsigned char g_p2p_server_info[520];
char g_qv2p_path[260];

namespace {
std::mutex g_dir_mutex;
// Host names of the directory servers devices of type 10 register with.
std::vector<std::string> g_dir_servers = {"dir.ztcloud.net", "dir2.ztcloud.net"};
} // namespace

std::string exe_dir()
{
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return ".";
    buf[n] = 0;
    std::string s(buf);
    size_t slash = s.rfind('/');
    return slash == std::string::npos ? std::string(".") : s.substr(0, slash);
}

std::vector<std::string> allowed_dir_servers()
{
    std::lock_guard<std::mutex> lk(g_dir_mutex);
    return g_dir_servers;
}

void set_allowed_dir_servers(const std::vector<std::string>& names)
{
    std::lock_guard<std::mutex> lk(g_dir_mutex);
    g_dir_servers = names;
}

} // namespace ztnet
