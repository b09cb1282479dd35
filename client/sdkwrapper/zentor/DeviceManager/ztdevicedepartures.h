// Tells a queue the moment a facade leaves (a logout, an edit, a delete), on
// the thread that made it leave (the main thread), once it is unregistered:
// the queue ends that device's jobs not begun at once instead of at their
// turn. A listener is called with the facade's address, which is also
// DeviceTicket::id() of the tickets the facade gave (client/device). The
// facade registry announces; the queues above it listen, so the registry
// names none of them.
#pragma once

#include <functional>

class DeviceDepartures
{
public:
    using Listener = std::function<void(const void* ticketId)>;
    // Returns the number unlisten takes.
    static int listen(Listener listener);
    static void unlisten(int id);
    // By the facade registry, outside its lock.
    static void left(const void* ticketId);
};
