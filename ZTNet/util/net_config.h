// The SDK-wide setup values that ZTNetInit and its setup calls fill.
#pragma once
#include <string>
#include <vector>

namespace ztnet {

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
