// The box base: one object per box, a tree of them per file. Writing,
// each box serialises itself into its bytes (header included), the tree is
// sized and then written in tree order; reading, each box reads its payload
// and stores what it finds in itself and in the track being read.
#pragma once
#include <cstdint>
#include <vector>

#include "mp4file.h"
#include "small_buffer.h"

class atom_trak;

class atom_basic {
public:
    atom_basic(mp4file& file, const char* type = nullptr);
    virtual ~atom_basic();
    atom_basic(const atom_basic&) = delete;
    atom_basic& operator=(const atom_basic&) = delete;

    // Serialises the box into data_, then its children.
    virtual void write();
    // Reads the payload of `size` bytes at the current file position.
    // 0, or -1 when the box cannot be used.
    virtual int read(long long size, atom_trak* trak);

    void set_type(const char* type);
    void add_child(atom_basic* child);
    // Box size with the children; patched into the first four bytes.
    uint32_t update_size();
    // Writes the box and its children once; -1 when a write failed.
    int write_to_file();
    atom_basic* find_child_atom(const char* type);
    void find_all_child_atom(const char* type, std::vector<atom_basic*>& out);
    // Destroys all descendants; the caller destroys the box itself next.
    void delete_child_atom();

    mp4file& file_;
    char type_[5] = {0};
    uint8_t* data_ = nullptr;
    uint32_t data_size_ = 0;
    uint64_t file_pos_ = 0;
    bool fragmented_ = false;
    bool written_ = false;
    uint32_t total_size_ = 0;
    atom_basic* parent_ = nullptr;
    std::vector<atom_basic*> children_;

protected:
    // Points data_ at a serialised buffer.
    void take(buffer_base& b)
    {
        data_ = b.data();
        data_size_ = uint32_t(b.size());
    }
};

// The unity transformation matrix of 'mvhd' and 'tkhd'.
void mp4_write_unity_matrix(buffer_base& b);

// Big-endian readers over bytes in memory.
inline uint16_t mp4_rb16(const uint8_t* p) { return uint16_t((p[0] << 8) | p[1]); }
inline uint32_t mp4_rb32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
inline uint64_t mp4_rb64(const uint8_t* p) { return (uint64_t(mp4_rb32(p)) << 32) | mp4_rb32(p + 4); }

// The u32 that 'tkhd' and 'mdhd' keep behind their version, flags and
// times (track ID, time scale); false when the payload is too short.
bool mp4_read_after_times(mp4file& file, long long size, uint32_t& value);

// Reads a whole payload into memory; false when it is implausibly large or
// cannot be read.
bool mp4_read_payload(mp4file& file, long long size, std::vector<uint8_t>& out);
