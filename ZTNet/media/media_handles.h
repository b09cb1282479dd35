// The media sessions' C handles are the session pointers themselves, and a
// connection's teardown deletes the sessions the application left running.
// Every media export first looks its handle up here with the kind of session
// it serves, so an old handle, or one of another kind of session, gets the
// export's failure value instead of touching freed memory or being taken
// for a class it is not.
#pragma once

#include "conn/session_registry.h"

namespace media_handles {

// A session was started; h is the pointer handed to the application (the
// most derived object's, not its Session part's).
void add(const void* h, SessionKind kind);
// Is h a live media session of that kind? The answer holds only as long as
// nobody stops it meanwhile (stopping a handle in use elsewhere is the
// caller's fault).
bool live(const void* h, SessionKind kind);
// Is h a live media session of any kind?
bool live_any(const void* h);
// Removes h when it is a live session of that kind; true then. Whoever gets
// true stops and deletes it.
bool take(const void* h, SessionKind kind);

} // namespace media_handles
