// Runs a shell command line of the tests (trusted text only) and returns what
// it printed on standard output; empty when it could not be started. With
// `status`, also its exit status (-1 when it could not be started).
#pragma once
#include <cstdio>
#include <string>

namespace zt_test {

inline std::string command_output(const std::string& cmd, int* status = nullptr)
{
    std::string out;
    if (status)
        *status = -1;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p)
        return out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    const int rc = ::pclose(p);
    if (status)
        *status = rc;
    return out;
}

// One word for the shell, whatever the text holds (blanks, quotes).
inline std::string shell_quote(const std::string& s)
{
    std::string r = "'";
    for (char c : s) {
        if (c == '\'')
            r += "'\\''";
        else
            r += c;
    }
    return r + "'";
}

} // namespace zt_test
