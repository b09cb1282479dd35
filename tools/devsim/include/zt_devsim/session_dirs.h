// Temporary directories the simulator makes for a device's session (stored
// parameters, received upgrade files). Each name carries the owning process's
// id, so a later simulator removes those of processes that ended without
// their destructors (killed, or left with _exit).
#pragma once

#include <string>

namespace zt_devsim {

// A fresh "<TMPDIR>/zt_devsim_<kind>_<pid>_XXXXXX" ("" when it cannot be
// made). The first call in a process removes the directories of processes
// that are gone.
std::string make_session_dir(const char* kind);

// Removes one directory made above, with its contents.
void remove_session_dir(const std::string& dir);

// Removes every directory this process still holds: for programs that end
// with _exit while devices are still up.
void remove_session_dirs();

} // namespace zt_devsim
