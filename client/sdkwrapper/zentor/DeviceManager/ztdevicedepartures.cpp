#include "ztdevicedepartures.h"

#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace {

std::mutex s_listenersLock;
std::map<int, DeviceDepartures::Listener> s_listeners;
int s_nextListener = 1;

} // namespace

int DeviceDepartures::listen(Listener listener)
{
    std::lock_guard<std::mutex> lock(s_listenersLock);
    const int id = s_nextListener++;
    s_listeners.emplace(id, std::move(listener));
    return id;
}

void DeviceDepartures::unlisten(int id)
{
    std::lock_guard<std::mutex> lock(s_listenersLock);
    s_listeners.erase(id);
}

void DeviceDepartures::left(const void* ticketId)
{
    // Called outside the lock: a listener ends jobs, whose endings may post.
    std::vector<Listener> listeners;
    {
        std::lock_guard<std::mutex> lock(s_listenersLock);
        for (const auto& entry : s_listeners)
            listeners.push_back(entry.second);
    }
    for (const Listener& l : listeners)
        l(ticketId);
}
