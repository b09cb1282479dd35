#include "media/media_handles.h"

#include <mutex>
#include <unordered_map>

namespace {

std::mutex g_mutex;

std::unordered_map<const void*, SessionKind>& table()
{
    static std::unordered_map<const void*, SessionKind> t;
    return t;
}

} // namespace

namespace media_handles {

void add(const void* h, SessionKind kind)
{
    std::lock_guard<std::mutex> lk(g_mutex);
    table()[h] = kind;
}

bool live(const void* h, SessionKind kind)
{
    if (!h)
        return false;
    std::lock_guard<std::mutex> lk(g_mutex);
    auto it = table().find(h);
    return it != table().end() && it->second == kind;
}

bool live_any(const void* h)
{
    if (!h)
        return false;
    std::lock_guard<std::mutex> lk(g_mutex);
    return table().count(h) != 0;
}

bool take(const void* h, SessionKind kind)
{
    if (!h)
        return false;
    std::lock_guard<std::mutex> lk(g_mutex);
    auto it = table().find(h);
    if (it == table().end() || it->second != kind)
        return false;
    table().erase(it);
    return true;
}

} // namespace media_handles
