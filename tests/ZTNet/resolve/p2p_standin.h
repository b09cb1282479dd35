// The P2P server stand-in, started by a test inside its own network
// namespace on the fixed port, and its loopback HTTP interface.
#pragma once
#include "HttpAPI/p2p_server/p2p_server.h"
#include "zt_test_env.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

// Returns the raw response, status line and headers included, or an empty string when nothing
// accepts the connection, so callers search the text instead of checking a status.
std::string http_get(const std::string& target)
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(CP2PServer::server_port());
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string out;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
        std::string req = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
        (void)!::write(fd, req.data(), req.size());
        char buf[4096];
        ssize_t n;
        // Reading ends when the server closes the socket, which is why the request asks for
        // "Connection: close".
        while ((n = ::read(fd, buf, sizeof buf)) > 0)
            out.append(buf, size_t(n));
    }
    ::close(fd);
    return out;
}

// The P2P server stand-in, started inside our namespace on its fixed port.
struct P2PStandIn {
    pid_t pid = -1;
    explicit P2PStandIn(const std::vector<std::string>& args)
    {
        std::string exe = zt_test::app_dir() + "/zt_p2p_server";
        std::vector<std::string> all = {exe};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& s : all)
            argv.push_back(const_cast<char*>(s.c_str()));
        // posix_spawn needs a null-terminated array; the pointers before it point into the strings
        // of all, which must not change until the call returns.
        argv.push_back(nullptr);
        if (posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
            pid = -1;
    }
    ~P2PStandIn()
    {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
    }
    bool ready()
    {
        // A successful spawn does not mean the server is listening yet, so poll up to 100 times,
        // 50 ms apart.
        for (int i = 0; i < 100 && pid > 0; ++i) {
            if (http_get("/Check").find("\"status\"") != std::string::npos)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    // Open tunnels, as "/Check" counts them.
    int tunnels()
    {
        std::string r = http_get("/Check");
        size_t k = r.find("\"tunnels\"");
        // -1 means no usable answer, which keeps it distinct from 0 open tunnels.
        if (k == std::string::npos)
            return -1;
        k = r.find(':', k);
        // atoi skips blanks and stops at the first non-digit, so "tunnels": 3} gives 3.
        return std::atoi(r.c_str() + k + 1);
    }
};

} // namespace
