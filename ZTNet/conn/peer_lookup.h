// The lookups that turn a device id or DDNS name into an address and port:
// the HTTP id server (two request forms), the directory server and the
// redirect of a DDNS name. Connections and P2P tunnels both use them, each
// with a socket of its own.
#pragma once
#include "private_proto/zt_sync_socket_wrapper.h"

#include <string>

namespace ztnet {

struct PeerLookup {
    std::string address;
    int port = 0;
    bool has_address = false; // the answer named an address
    bool has_port = false;    // ... and a port
    bool has_lan = false;     // an id server's answer named a LAN address
    std::string lan_address;
};

// Types 1 ("queryinfo.php") and 11 ("get_info") at the id server, port 80.
// True once an answer up to "</response>" arrived; what it named is in out.
bool lookup_id_server(ZTSyncSocketWrapper& sock, int type, const std::string& id, const std::string& server,
                      PeerLookup& out);
// "DIRGETSVRINFO BMSP/0.3" at the directory server, port 7026: true only
// for a server on the configured list whose answer names both values.
bool lookup_directory(ZTSyncSocketWrapper& sock, const std::string& id, const std::string& server, PeerLookup& out);
// The host of the "Location:" of the answer to "GET /" at the name, port 80.
bool lookup_ddns(ZTSyncSocketWrapper& sock, const std::string& name, PeerLookup& out);

// A line break in a text we put into a request line would start a header of
// its own; such an id or name is refused before anything is sent.
bool fits_request(const std::string& s);
// The types that go through the P2P server process.
bool is_p2p_server_type(int type);

} // namespace ztnet
