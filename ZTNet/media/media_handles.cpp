#include "media/media_handles.h"

#include <mutex>
#include <unordered_set>

namespace {

std::mutex g_mutex;

std::unordered_set<const void*>& table()
{
    static std::unordered_set<const void*> t;
    return t;
}

} // namespace

namespace media_handles {

void add(const void* h)
{
    std::lock_guard<std::mutex> lk(g_mutex);
    table().insert(h);
}

bool live(const void* h)
{
    if (!h)
        return false;
    std::lock_guard<std::mutex> lk(g_mutex);
    return table().count(h) != 0;
}

bool take(const void* h)
{
    if (!h)
        return false;
    std::lock_guard<std::mutex> lk(g_mutex);
    return table().erase(h) != 0;
}

} // namespace media_handles
