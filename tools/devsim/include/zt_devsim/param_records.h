/*
 * The simulated device's parameter records, from the device's view: per
 * parameter type a record of the device's own size per channel, seeded from
 * the device's own table with plausible settings (bytes the device reserves
 * carry a pattern), and the factory defaults apart.
 *
 * - A query (211) answers the records of the channels its input block's mask
 *   selects, a default query (217) the defaults, as a list.
 * - A set (216) stores each list item in the channel its channel field names
 *   (bit c, or 0xFFFF0000 + c), cut or widened to the device's size; an item
 *   naming no channel of the device refuses the whole set (result 1).
 * - Device-wide records (the network pages) answer their struct alone; the
 *   IP filter answers its struct and its entry list, as long as the device
 *   keeps it, whatever mask the query sends (each query's input is logged).
 * - Every record has a dump file, rewritten after every set.
 * - Refusal, silence and delay: Features::script by main type.
 * Off until enabled; while off, the per-type files of Features answer.
 */
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zt_devsim {

using RecordBytes = std::vector<uint8_t>;

class ParamRecords {
public:
    ParamRecords(int channels, std::string dir);

    void enable(bool on);
    bool enabled() const;
    // The types the device keeps records of.
    bool has_type(uint32_t type) const;
    // The device's record size of a type (re-seeds its records).
    void set_record_size(uint32_t type, uint32_t size);
    // A firmware without this page: its queries fail.
    void remove_type(uint32_t type);
    uint32_t record_size(uint32_t type) const;

    RecordBytes record(uint32_t type, int channel) const;
    void set_record(uint32_t type, int channel, const RecordBytes& bytes);
    void set_default_record(uint32_t type, int channel, const RecordBytes& bytes);
    RecordBytes default_record(uint32_t type, int channel) const;
    int channels() const { return channels_; }
    // "<dir>/<type>/<channel>.bin".
    std::string dump_file(uint32_t type, int channel) const;
    // The device-wide struct a page answers before its list (empty: none),
    // and for a page whose sets carry it, its dump "<dir>/<type>/struct.bin".
    RecordBytes head(uint32_t type) const;
    std::string head_file(uint32_t type) const;
    // Writes every record's dump file.
    void dump_all() const;
    // Dumps go to `dir` from now on; records dumped there before (of the
    // device's size) replace the seeded ones, the others are dumped.
    void keep_in(const std::string& dir);

    // The reply body of a query; false when the type is not kept.
    bool answer(uint32_t type, bool defaults, const std::vector<uint8_t>& input, std::vector<uint8_t>& body) const;
    // Applies a set's payload; false (nothing stored) when it is malformed
    // or names a channel the device does not have.
    bool store(uint32_t type, const std::vector<uint8_t>& payload);

    // A device-wide record answered alone (current values and defaults).
    void add_struct_page(uint32_t type, const RecordBytes& current, const RecordBytes& defaults);
    // Records of `size` per channel after a device-wide struct that a set's
    // struct replaces (its defaults apart); the records seeded, set_record
    // fills them.
    void add_head_page(uint32_t type, uint32_t size, const RecordBytes& head, const RecordBytes& headDefaults);
    // A device-wide record with a list of entries of its own length.
    // Empty defaults answer the current ones; an empty head: the list alone.
    void add_entry_page(uint32_t type, const RecordBytes& head, const std::vector<RecordBytes>& entries,
                        const RecordBytes& headDefaults = {}, const std::vector<RecordBytes>& entryDefaults = {});
    std::vector<RecordBytes> entries(uint32_t type) const;
    // Answers of this type's queries (set false) or sets with this result
    // code (50: no right) instead; 0 answers again.
    void refuse(uint32_t type, bool set, uint16_t ack);
    uint16_t refusal(uint32_t type, bool set) const;
    // The input of every query received, in order, with its type.
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> query_inputs() const;

    // The cameras the recorder's search (main type 310) finds, bound or not,
    // in answer order; none answers the nothing-found reply (one record of
    // address 0.0.0.0).
    void set_camera_search(const std::vector<RecordBytes>& found);
    std::vector<RecordBytes> camera_search() const;
    // The search's reply body.
    std::vector<uint8_t> camera_search_reply() const;
    // A camera network change (set 848, one 832-byte record): kept, and
    // applied to the search entry of the camera at its old address; false
    // for a malformed set.
    bool change_camera_network(const std::vector<uint8_t>& payload);
    std::vector<RecordBytes> network_changes() const;
    // After a set of IP channels: the device resolves each bound channel's
    // address text into its address bytes and connects it (state 2); a
    // freed channel is not connected.
    void settle_ip_channels();

private:
    struct Page {
        uint32_t size = 0;
        int count = 0; // of the whole device; 0: one per channel
        RecordBytes head; // a device-wide struct before the list (PTZ presets)
        bool struct_only = false; // the struct alone (sensor names): record(type, 0)
        bool stores_head = false; // a set's struct replaces `head` (e-mail device events)
        RecordBytes head_defaults;    // of a struct alone, when it has defaults of its own
        bool entry_list = false;      // the struct and `entries` (the IP filter)
        std::vector<RecordBytes> entries;
        std::vector<RecordBytes> entry_defaults; // of an entry list, when it has defaults of its own
        std::vector<RecordBytes> current, defaults;
    };
    void seed(uint32_t type, Page& p) const;
    void dump(uint32_t type, int channel, const RecordBytes& r) const;
    void dump_head(uint32_t type, const RecordBytes& r) const;

    int channels_;
    std::string dir_;
    mutable std::mutex mu_;
    bool enabled_ = false;
    std::map<uint32_t, Page> pages_;
    std::map<std::pair<uint32_t, bool>, uint16_t> refusals_;
    mutable std::vector<std::pair<uint32_t, std::vector<uint8_t>>> inputs_;
    std::vector<RecordBytes> search_;
    std::vector<RecordBytes> net_changes_;
};

// The network pages of a simulated recorder: basic network, IPv6, RTSP,
// DDNS, both e-mail layouts, the three address filters (the IP filter's list
// with an empty entry between used ones), HTTPS, certificates, 802.1X, SNMP,
// Wi-Fi and the PoE switch. `modern`: with IPv6 and the newer e-mail layout;
// otherwise the device answers neither the IPv6 nor the RTSP query and only
// the older e-mail layout. Without `allFilters` the device answers one
// address filter of its generation: the IP filter list (modern) or the
// table of 16 rows; else all three.
void add_network_records(ParamRecords& records, bool modern, bool allFilters = true);
// The system pages of a simulated recorder: the general system record with
// its clock (an older firmware, not `modern`, keeps a 200-byte record), the
// device information named `name` with the P2P id `p2p` (empty: one every
// such device shares; the older one's id holds a forbidden character, and
// it has no extended record), two disks, automatic
// maintenance, the FTP upload with three list entries, a PTZ link per channel
// (channels 0 and 2 cruising, channel 0 with two tours) and the serial port.
void add_system_records(ParamRecords& records, bool modern, const std::string& name = "Recorder",
                        const std::string& p2p = "");
// The secrets the system records hold (the cloud records' among them).
std::vector<std::string> system_secrets();
// The platform pages of a simulated recorder: the maker's platform, a
// power-grid platform, GB/T 28181 access (ids for all channels but the last)
// and the centre report (offered types with the top bit set), each with
// defaults of its own.
void add_platform_records(ParamRecords& records);
// The passwords those records hold.
std::vector<std::string> platform_secrets();
// The custom stream protocols (four entries), and either the cloud drive
// upload with its mail account or, with `edition_cloud`, one edition's cloud
// record with an entry per channel; defaults apart.
void add_cloud_records(ParamRecords& records, bool edition_cloud, const std::string& name = "Recorder");
std::vector<std::string> cloud_secrets();
// The secrets those records hold, one per page and kind.
std::vector<std::string> network_secrets();

// The IP channels of a simulated recorder (530): the first `poe` channels
// belong to its PoE ports and are reserved for them; channel 0 (a PoE
// camera) and channel 2 (192.168.1.20:9000, a device type with bit 31 of its
// low half set) are bound and connected, the others free. Its camera search
// finds both bound cameras, the same address on port 9001, an unbound camera
// on PoE port 1, an ONVIF camera and a recorder. With them: the record
// configuration (519, its header kept from sets) and the record status
// (702, channel 2 without status), the video outputs (807), the zero channel
// (601), the HTTP alarm push (804), the VPN (872), the push registration
// (596) and the pushed alarm kinds (728).
void add_recorder_records(ParamRecords& records, int poe = 2);
// The passwords and keys those records hold.
std::vector<std::string> recorder_secrets();

// The smart analysis records of a simulated camera or recorder: face, human
// and cross counting, line crossing and zones, the tuning records, object
// left and lost, the snapshot area, a meter and a flood light, with rules on
// several channels in the 704 x 576 frame, and the face page's defaults of
// its two modes (873, 874). `aiChannel`: the channel holding the analysis
// engine, -1 none.
void add_smart_records(ParamRecords& records, int aiChannel = 1);
// The sound alarm and lens occlusion records.
void add_sound_occlusion_records(ParamRecords& records);

// A device with PIR sensors on `channels` only: its login reply announces
// them (bit 12 of "PageControl2", `announce_pir` over the information
// block) and the sensor flag of its PIR records (723, byte 280) says which
// channels have one.
void set_pir_channels(ParamRecords& records, const std::vector<int>& channels);
void announce_pir(std::vector<uint8_t>& loginBlock);

} // namespace zt_devsim
