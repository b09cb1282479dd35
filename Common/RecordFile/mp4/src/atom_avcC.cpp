/*
 * Turns the track's saved first frame into a configuration box through a builder callback.
 */
#include "atom_avcC.h"

#include "atom_trak.h"
#include "zt_extra_data.h"

void mp4_write_config_box(atom_basic& box, buffer_base& buf, const atom_trak& trak, mp4_record_builder build)
{
    // Cleared first, so a failed build leaves a box of size 0, for which write_to_file() emits
    // nothing.
    box.data_ = nullptr;
    box.data_size_ = 0;
    uint8_t record[1024];
    int n = build(trak.first_frame_.data(), trak.first_frame_.size(), trak.first_frame_cut_, record, sizeof record - 8);
    if (n <= 0)
        return;
    buf.clear();
    buf.u32(uint32_t(8 + n));
    buf.fourcc(box.type_);
    buf.put(record, size_t(n));
    box.data_ = buf.data();
    box.data_size_ = uint32_t(buf.size());
}

void atom_avcC::write() { mp4_write_config_box(*this, buf_, *trak_, zt_extra_data_h264); }
