/*
 * Keeps the box tree and serialises it in three passes that must run in this order. write()
 * prepares each box's own bytes, update_size() adds up the subtrees and patches the sizes, and
 * write_to_file() emits parents before their children. Searching, deleting and two payload readers
 * work beside these passes.
 */
#include "atom_basic.h"

#include <cstring>

atom_basic::atom_basic(mp4file& file, const char* type) : file_(file) { set_type(type); }

atom_basic::~atom_basic() {}

void atom_basic::set_type(const char* type)
{
    std::memset(type_, 0, sizeof type_);
    if (type)
        std::strncpy(type_, type, 4);
}

void atom_basic::write()
{
    // A plain container counts 8 bytes for size and type but holds no buffer; write_to_file()
    // makes that header itself. An untyped node adds no header.
    if (type_[0])
        data_size_ = 8;
    for (atom_basic* c : children_)
        c->write();
}

int atom_basic::read(long long size, atom_trak* trak) { return 0; }

void atom_basic::add_child(atom_basic* child)
{
    child->parent_ = this;
    children_.push_back(child);
}

uint32_t atom_basic::update_size()
{
    uint32_t total = data_size_;
    for (atom_basic* c : children_)
        total += c->update_size();
    total_size_ = total;
    // The size field covers the children too: 36 own bytes and a 50-byte child store 86,
    // big-endian.
    if (data_ && data_size_ >= 4) {
        data_[0] = uint8_t(total >> 24);
        data_[1] = uint8_t(total >> 16);
        data_[2] = uint8_t(total >> 8);
        data_[3] = uint8_t(total);
    }
    return total_size_;
}

int atom_basic::write_to_file()
{
    // Guards against emitting a box twice. A box without own bytes never sets the flag and passes
    // each call on to its children.
    if (written_)
        return 0;
    int rc = 0;
    if (data_size_) {
        written_ = true;
        file_pos_ = uint64_t(file_.ftell());
        if (data_) {
            if (file_.write(reinterpret_cast<const char*>(data_), int(data_size_)) != int(data_size_))
                rc = -1;
        } else {
            uint8_t h[8] = {uint8_t(total_size_ >> 24), uint8_t(total_size_ >> 16), uint8_t(total_size_ >> 8),
                            uint8_t(total_size_)};
            std::memcpy(h + 4, type_, 4);
            if (file_.write(reinterpret_cast<const char*>(h), 8) != 8)
                rc = -1;
        }
    }
    for (atom_basic* c : children_)
        if (c->write_to_file() != 0)
            rc = -1;
    return rc;
}

atom_basic* atom_basic::find_child_atom(const char* type)
{
    for (atom_basic* c : children_) {
        if (std::strncmp(c->type_, type, 4) == 0)
            return c;
        // Depth first: a child's whole subtree is searched before its next sibling.
        if (atom_basic* f = c->find_child_atom(type))
            return f;
    }
    return nullptr;
}

void atom_basic::find_all_child_atom(const char* type, std::vector<atom_basic*>& out)
{
    for (atom_basic* c : children_) {
        if (std::strncmp(c->type_, type, 4) == 0)
            out.push_back(c);
        c->find_all_child_atom(type, out);
    }
}

// Frees the whole subtree, so children must come from new and have one parent; pointers kept
// elsewhere dangle afterwards.
void atom_basic::delete_child_atom()
{
    for (atom_basic* c : children_) {
        c->delete_child_atom();
        delete c;
    }
    children_.clear();
}

bool mp4_read_payload(mp4file& file, long long size, std::vector<uint8_t>& out)
{
    // Tables of a recording are megabytes at most; a larger size is a
    // damaged box, not something to allocate for.
    if (size < 0 || size > (1ll << 30))
        return false;
    out.resize(size_t(size));
    return size == 0 || file.read(reinterpret_cast<char*>(out.data()), int(size)) == 1;
}

bool mp4_read_after_times(mp4file& file, long long size, uint32_t& value)
{
    std::vector<uint8_t> p;
    if (!mp4_read_payload(file, size, p) || p.size() < 4)
        return false;
    // Skips version and flags, then two times of 8 bytes each in version 1, otherwise 4: the value
    // sits at offset 20 or 12.
    size_t at = 4 + (p[0] == 1 ? 16 : 8);
    if (p.size() < at + 4)
        return false;
    value = mp4_rb32(p.data() + at);
    return true;
}
