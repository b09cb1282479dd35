/*
 * The simulated device's firmware upgrade receiver (message types 5139,
 * 729, 5140 and 730 on a socket whose request carries a session word the
 * device gave out).
 *
 * How it works
 * - Device firmware (5139, 729): the request carries the file head and the
 *   section table; the device answers with its want mask and the number of
 *   bytes it wants (both settable; by default every section and their sum),
 *   takes chunks (sub type 761) into received_file(), keeps its own CRC of
 *   them, and checks it against the client's CRC message (762). Then, as
 *   set: flash progress (764 with the percents, then 765), or another end.
 * - Camera firmware (5140): the same chunks and CRC, then camera progress
 *   records (u32 length, u32 channel, a result byte (0 under way, 1 done)
 *   and a percent byte at 8, u32 done at 32) for every
 *   channel of the request's nine mask words: one at 50, one at 100 done;
 *   or the test's own progress messages.
 * - SRP-6 devices' firmware (730): the file as bare bytes behind the
 *   request, then one answer with the result code set.
 * - refusal: the result code of the first answer (all kinds).
 */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zt_devsim {

using Bytes = std::vector<uint8_t>;

enum class UpgradeEnd {
    Flash,     // answer 762 with 1, flash progress, then 765
    Done,      // answer 762 without payload
    Failed,    // answer 762 with a first byte of 0
    Refused,   // answer 762 with end_ack
    OtherSub,  // answer 762 with 1, then a message of sub type 766
    Silent     // answer 762 with 1, then nothing more (the connection stays)
};

struct UpgradeConfig {
    uint16_t refusal = 0;                 // result code of the first answer
    std::optional<uint32_t> want_mask;    // device firmware: bits of the sections wanted
    std::optional<uint32_t> want_count;   // device firmware: bytes announced
    UpgradeEnd end = UpgradeEnd::Flash;
    uint16_t end_ack = 1;
    std::vector<uint8_t> flash_steps{25, 50, 75, 100};
    uint32_t camera_record_len = 40;      // at least 36
    std::vector<Bytes> camera_messages;   // non-empty: sent instead of the device's own progress
    uint16_t result = 0;                  // SRP-6 devices: the answer after the data
};

// What the device saw of one upgrade.
struct UpgradeRecord {
    int connection = 0;
    uint16_t type = 0;
    uint32_t request_seq = 0;
    Bytes request;
    bool word_known = false;
    std::string file_name;
    uint64_t announced_size = 0;          // camera and SRP-6 forms
    uint32_t mask[9] = {};                // camera form
    uint64_t received = 0;                // data bytes
    int chunks = 0;
    bool chunk_heads_ok = true;           // plain heads, result 0, sequence 1, 2, 3 ...
    bool data_end = false;                // 763 came
    bool crc_checked = false;             // 762 came
    uint32_t device_crc = 0;              // the device's CRC of the chunks
    uint32_t client_crc = 0;
};

class Device;

class Upgrades {
public:
    Upgrades();
    ~Upgrades();
    Upgrades(const Upgrades&) = delete;
    Upgrades& operator=(const Upgrades&) = delete;

    void configure(const UpgradeConfig& c);
    UpgradeConfig config() const;
    std::vector<UpgradeRecord> records() const;
    // The data of the last upgrade as received, in the order received.
    std::string received_file() const;
    // What the device said of each upgrade, also written to standard error:
    // "upgrade request kind=K type=T file=F result=R [channels=A,B]",
    // "upgrade taken kind=K type=T file=F size=N sha256=H [image.size=M
    // image.sha256=I] crc=match|mismatch" (device firmware: the image rebuilt
    // from the request's head and section table and the sections taken),
    // "upgrade camera ch=C result=R percent=P done=D" per progress record
    // and "upgrade flash done".
    std::vector<std::string> log() const;

    struct Impl;
    Impl& impl() { return *d_; }

private:
    std::unique_ptr<Impl> d_;
};

// The upgrade receiver of a simulated device.
Upgrades& upgrades_of(Device& d);

} // namespace zt_devsim
