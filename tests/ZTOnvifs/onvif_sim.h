// Starts tools/onvifsim for one test and reads what it recorded.
#pragma once

#include "zt_test_env.h"

#include <json/json.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <signal.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Owns the child process, its pipes and the record directory; construction blocks until the
// child's first output line or its exit, so the ports can be read at once and stay 0 if it never
// got ready.
class OnvifSim {
public:
    explicit OnvifSim(const std::string& config)
    {
        char tmpl[] = "/tmp/onvifsim-XXXXXX";
        m_dir = mkdtemp(tmpl);
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            close(in[1]);
            close(out[0]);
            std::string script = zt_test::source_dir() + "/tools/onvifsim/onvifsim.py";
            execl("/usr/bin/python3", "python3", script.c_str(), "--config", config.c_str(), "--record",
                  m_dir.c_str(), (char*)nullptr);
            _exit(127);
        }
        close(in[0]);
        // With the parent's copy of the write end closed, a child that exits early (127 when exec
        // fails) ends the stream, and fgets returns instead of waiting for ever.
        close(out[1]);
        m_stdin = in[1];
        FILE* f = fdopen(out[0], "r");
        char line[256] = {0};
        if (f && fgets(line, sizeof line, f))
            std::sscanf(line, "READY %d %d %d", &m_port, &m_snapPort, &m_rtspPort);
        // Kept open after the READY line, because a child that later prints to a pipe without a
        // reader would get SIGPIPE.
        m_out = f;
    }
    ~OnvifSim()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            // Wait for the exit before deleting the directory, so that the child no longer writes
            // into it.
            waitpid(m_pid, nullptr, 0);
        }
        if (m_stdin >= 0)
            close(m_stdin);
        if (m_out)
            fclose(m_out);
        if (getenv("ZT_KEEP_SIM")) return;
        std::string cmd = "rm -rf " + m_dir;
        (void)!system(cmd.c_str());
    }
    int port() const { return m_port; }
    int snap_port() const { return m_snapPort; }
    int rtsp_port() const { return m_rtspPort; }
    const std::string& dir() const { return m_dir; }
    // One command line on the simulator's stdin ({"accept": false}, {"motion": true}, ...).
    void command(const std::string& json) const
    {
        std::string line = json + "\n";
        if (m_stdin >= 0)
            (void)!::write(m_stdin, line.data(), line.size());
    }

    // Reads the whole file anew on each call, so counts from two calls can be compared. A line
    // that does not parse is left out.
    std::vector<Json::Value> requests() const
    {
        std::vector<Json::Value> out;
        std::ifstream f(m_dir + "/requests.jsonl");
        std::string line;
        while (std::getline(f, line)) {
            Json::Value v;
            std::istringstream is(line);
            Json::CharReaderBuilder b;
            std::string err;
            if (Json::parseFromStream(b, is, &v, &err))
                out.push_back(v);
        }
        return out;
    }
    // A file that cannot be opened gives an empty string, not an error.
    std::string file(const std::string& name) const
    {
        std::ifstream f(m_dir + "/" + name);
        std::stringstream ss;
        ss << f.rdbuf();
        return ss.str();
    }

private:
    std::string m_dir;
    pid_t m_pid = -1;
    int m_stdin = -1;
    FILE* m_out = nullptr;
    int m_port = 0, m_snapPort = 0, m_rtspPort = 0;
};
