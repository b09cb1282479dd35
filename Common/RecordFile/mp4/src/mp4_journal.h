// The sample journal of an MP4 being written: "<file>.journal" beside it.
// The samples reach the disk as they come, but the tables that name them
// with their frame heads ('moov' and the private 'free' box) only at close
// (the interim index for other players has no frame heads); so after each
// sample whose bytes are in the file (writing behind: each second of media
// time and each key frame) the writer appends to the journal what it added
// to its tables. A
// writer that dies (killed, power loss, full disk) leaves the journal, from
// which a reader rebuilds the tables of every journaled sample
// (mp4_muxer::recover). A file closed in order has no journal.
//
// Records: "ZTJR", kind (u32), payload length (u32), payload, CRC-32 of the
// kind, length and payload (u32); big-endian. A torn or damaged record ends
// the journal.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct mp4_journal_sample {
    uint64_t pos = 0;      // the sample's offset in the file
    uint32_t written = 0;  // its bytes in the file
    uint64_t time = 0;     // frame time, microseconds
    uint8_t kind = 0;      // frame kind (ZT_FRAME_KIND_*)
    int32_t codec = 0;
    std::vector<uint8_t> head; // what the private record keeps of the frame
};

struct mp4_journal_first_frame {
    uint8_t video = 0;
    uint8_t cut = 0;
    std::vector<uint8_t> bytes;
};

// One step of the journal: a sample, or the first frame a track keeps for
// its codec configuration.
struct mp4_journal_entry {
    bool is_sample = true;
    mp4_journal_sample sample;
    mp4_journal_first_frame first;
};

class mp4_journal {
public:
    mp4_journal() = default;
    ~mp4_journal();
    mp4_journal(const mp4_journal&) = delete;
    mp4_journal& operator=(const mp4_journal&) = delete;

    static std::string path_of(const char* file) { return std::string(file) + ".journal"; }

    // Starts an empty journal for `file`. 0 or -1 (the recording goes on
    // without one).
    int open(const char* file);
    void add(const mp4_journal_sample& s);
    void add(const mp4_journal_first_frame& f);
    // Appends what was added since the last flush.
    void flush();
    // The file was closed in order: the journal goes.
    void remove();
    // Ends the journal and leaves it for a later repair.
    void abandon();

    // Every intact entry of the journal of `file`; false without a journal.
    static bool read(const char* file, std::vector<mp4_journal_entry>& out);
    static void remove_of(const char* file);

private:
    void record(uint32_t kind, const std::vector<uint8_t>& payload);

    FILE* fp_ = nullptr;
    std::string path_;
    std::vector<uint8_t> pending_;
};
