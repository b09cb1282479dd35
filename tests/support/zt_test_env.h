// Where the tests find the build, the sources and their cached media.
#pragma once
#include <cstdlib>
#include <filesystem>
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

// A folder of this process under /tmp, removed at its end: for paths that a
// reader bounds by length (an ini line), whatever the checkout path.
inline std::string short_temp_dir()
{
    static const struct Folder {
        std::string path;
        Folder()
        {
            char t[] = "/tmp/zt-test-XXXXXX";
            path = ::mkdtemp(t) ? t : "/tmp";
        }
        ~Folder()
        {
            if (path != "/tmp") {
                std::error_code ec;
                std::filesystem::remove_all(path, ec);
            }
        }
    } folder;
    return folder.path;
}

// A view handle that is never a window: X resource ids keep their top three
// bits clear, so no client of a shared test X server can own this one, and
// the player falls back to an offscreen view.
inline void* no_such_window() { return reinterpret_cast<void*>(0xE0000001UL); }

} // namespace zt_test
