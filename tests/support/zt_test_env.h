// Where the tests find the build, the sources and their cached media.
#pragma once
#include <cstdlib>
#include <string>
#include <sys/stat.h>

namespace zt_test {

inline std::string env_or(const char* name, const char* fallback)
{
    const char* v = std::getenv(name);
    return (v && *v) ? v : fallback;
}
inline std::string binary_dir() { return env_or("ZT_TEST_BINARY_DIR", "."); }
inline std::string source_dir() { return env_or("ZT_TEST_SOURCE_DIR", "."); }
inline std::string app_dir() { return env_or("ZT_APP_DIR", "./app"); }
// Media made by ffmpeg at test time is cached here between runs.
inline std::string cache_dir()
{
    std::string d = env_or("ZT_TEST_CACHE_DIR", "./test-cache");
    ::mkdir(d.c_str(), 0755);
    return d;
}

} // namespace zt_test
