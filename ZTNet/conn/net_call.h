// The one handle check of the C exports: a null handle, or one that is not a
// live connection (stopped, released, never started), answers the export's
// failure value; any other is the DevConnection the export was given.
#pragma once

#include "conn/dev_connection.h"

inline DevConnection* connection_of(void* handle) { return DevConnection::Live(handle); }

// f(DevConnection&) for a live handle, `fallback` for any other.
template <class R, class F>
R with_connection(void* handle, R fallback, F&& f)
{
    DevConnection* c = connection_of(handle);
    return c ? f(*c) : fallback;
}

// Like the player's ZT_CALL: `return fallback` for a rejected handle, else
// `return connection->call`.
#define ZTNET_CALL(handle, fallback, call)                      \
    do {                                                        \
        DevConnection* c_ = connection_of(handle);               \
        if (!c_)                                                \
            return fallback;                                    \
        return c_->call;                                        \
    } while (0)
