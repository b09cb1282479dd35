// Process-wide state of the SDK: the log file, the fifteen log switches and
// the other setup stores that ZTNetInit and its setup calls fill.
#pragma once
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

// The log file and the fifteen switches, shared with the transport.
#include "../HttpAPI/Net/src/zt_net_log_switches.h"

extern bool gEnableTutkManyConnection;

// Serialises whole lines into gZTNetLogFile (shared with the transport's log).
std::mutex& zt_net_log_mutex();

// One time-stamped line into the SDK log file; nothing when no file is open.
void net_log_printf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

namespace ztnet {

constexpr int kSwitchCount = 15;
// The switches in their fixed order (the order of ZTNetLogParam and the ini keys).
bool* const* log_switches();
const char* const* log_switch_names();

// Opens path for appending as the SDK log file, created readable by its owner
// only (it may hold device addresses and account names). false when it fails.
bool open_log_file(const char* path);
void close_log_file();

// Reads the "ZTNetLogConig" section of an ini file; false when the file is
// missing or has a syntax error, which leaves every switch as it was.
bool load_ini(const std::string& path);

// Folder of the running executable, without the trailing "/".
std::string exe_dir();

// Encryption switch of ZTNetSetEncription: a login asks for mode bits 2 when set.
extern unsigned char g_encryption;
// The P2P server information block and the customer P2P program path.
extern unsigned char g_p2p_server_info[520];
extern char g_qv2p_path[260];

// Directory servers a type-10 lookup may ask (key "dir_servers" of section
// "ZTNetResolve", comma separated). Read under its own lock.
std::vector<std::string> allowed_dir_servers();
void set_allowed_dir_servers(const std::vector<std::string>& names);

} // namespace ztnet
