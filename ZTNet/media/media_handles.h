// The media sessions' C handles are the session pointers themselves, and a
// connection's teardown deletes the sessions the application left running.
// Every media export first looks its handle up here, so an old handle gets
// the export's failure value instead of touching freed memory.
#pragma once

namespace media_handles {

// A session was started; h is the pointer handed to the application (the
// most derived object's, not its Session part's).
void add(const void* h);
// Is h a live media session? The answer holds only as long as nobody stops
// it meanwhile (stopping a handle in use elsewhere is the caller's fault).
bool live(const void* h);
// Removes h; true when it was live. Whoever gets true stops and deletes it.
bool take(const void* h);

} // namespace media_handles
