// The one handle check of the C exports: a null handle answers the export's
// failure value, any other is the DevConnection the export was given.
#pragma once

#include "conn/dev_connection.h"

inline DevConnection* connection_of(void* handle) { return static_cast<DevConnection*>(handle); }

// f(DevConnection&) for a live handle, `fallback` for a null one.
template <class R, class F>
R with_connection(void* handle, R fallback, F&& f)
{
    DevConnection* c = connection_of(handle);
    return c ? f(*c) : fallback;
}

// Like the player's ZT_CALL: `return fallback` for a null handle, else
// `return connection->call`.
#define ZTNET_CALL(handle, fallback, call)                      \
    do {                                                        \
        DevConnection* c_ = connection_of(handle);               \
        if (!c_)                                                \
            return fallback;                                    \
        return c_->call;                                        \
    } while (0)
