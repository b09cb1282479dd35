/*
 * The LAN side of simulated recorders: answers to the UDP search on port
 * 9333 and the network-settings change records, per identity.
 *
 * One LanSide holds one UDP socket (by default 0.0.0.0:9333) and any number
 * of identities. A request to a broadcast address reaches every identity; a
 * unicast request reaches the identity whose address it was sent to. An
 * identity answers from its own address, so its addresses must be local
 * (127.0.0.x always are; tests that broadcast do it in a network namespace
 * of their own with a route for 255.255.255.255 on lo).
 *
 * A change record (main types 13 and 12) is taken by the identity whose MAC
 * text it carries (and, sent by unicast, whose address it was sent to). It
 * answers with the record's reply key; AckFlag 0 when the record's account is
 * the identity's account, 1 otherwise. An accepted change moves the
 * identity's LAN address, mask, gateway, DNS servers, ports and addressing
 * mode (a Device's TCP listener stays where it is).
 *
 * Every datagram received is recorded, decoded as far as it goes.
 * Destroying a LanSide closes its socket and joins its threads.
 */
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zt_devsim {

class Device;

struct LanIdentity {
    std::string ip = "127.0.0.1";
    std::string netmask = "255.0.0.0";
    std::string gateway = "127.0.0.254";
    std::string dns1 = "127.0.0.253";
    std::string dns2;
    int32_t media_port = 9000;
    int32_t web_port = 80;
    int32_t mode = 2; // 0 DHCP, 1 PPPoE, 2 static
    std::string device_type = "N4SIM";
    uint64_t device_type_number = 0x54A0000000000001ull;
    std::string firmware = "V9.9.9-devsim";
    std::string name = "devsim";
    std::string mac = "00:11:22:33:44:55";
    int32_t channels = 4;
    std::string p2p_id = "ZTSIMP2P0001";
    int8_t analog_channels = 0;
    uint16_t search_type = 11; // the search main type this firmware answers
    std::string user = "admin", password = "123456"; // the account change records must carry
};

/* The identity of a Device: its address, ports, MAC, name, channels and account. */
LanIdentity lan_identity_of(const Device& d);

struct LanFaults {
    bool silent = false;           // answers nothing
    int late_ms = 0;               // answers this long after the request
    bool wrong_sequence = false;   // answers with another sequence number
    bool twice = false;            // answers every search twice
    bool unterminated = false;     // every text field filled to its end, no terminator
    int short_payload = -1;        // >= 0: the search answer carries only this many bytes
    bool wrong_reply_key = false;  // change answers begin with another key
    bool refuse_change = false;    // change answers carry AckFlag 1 whatever the account
};

/* One datagram as the LAN side received it. */
struct LanRequest {
    std::string from;     // "a.b.c.d:port"
    std::string to;       // destination address
    bool broadcast = false;
    size_t length = 0;    // bytes received
    uint16_t type = 0, sub = 0;
    uint32_t size = 0, seq = 0;
    std::vector<uint8_t> payload;
    // Change records, decoded from the device's view.
    struct Change {
        std::string key, user, password;
        std::string current_ip, new_ip, netmask, gateway, dns1, dns2, mac;
        uint64_t device_type_number = 0;
        uint32_t media_port = 0, web_port = 0;
        int mode = 0, marker1 = 0, marker2 = 0, point_to_point = 0;
        bool short_record = false;
    };
    bool is_change = false;
    Change change;
    std::vector<int> answered_by; // identities that answered, by index
    bool accepted = false;        // a change that was applied
    std::chrono::steady_clock::time_point at;
};

class LanSide {
public:
    // Throws when the socket cannot be bound.
    explicit LanSide(const std::string& bind_address = "0.0.0.0", uint16_t port = 9333);
    ~LanSide();
    LanSide(const LanSide&) = delete;
    LanSide& operator=(const LanSide&) = delete;

    int add(const LanIdentity& identity); // its index
    LanIdentity identity(int index) const; // as it is now (after changes)
    size_t size() const;
    void set_faults(int index, const LanFaults& f);

    std::vector<LanRequest> requests() const;
    void clear_requests();
    bool wait_for_requests(size_t n, std::chrono::milliseconds timeout) const;

    struct Impl;
private:
    std::unique_ptr<Impl> d_;
};

} // namespace zt_devsim
