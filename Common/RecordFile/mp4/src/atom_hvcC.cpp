#include "atom_hvcC.h"

#include "atom_trak.h"
#include "zt_extra_data.h"

void atom_hvcC::write()
{
    data_ = nullptr;
    data_size_ = 0;
    uint8_t record[1024];
    int n = zt_extra_data_h265(trak_->first_frame_.data(), trak_->first_frame_.size(), trak_->first_frame_cut_, record,
                               sizeof record - 8);
    if (n <= 0)
        return;
    buf_.clear();
    buf_.u32(uint32_t(8 + n));
    buf_.fourcc(type_);
    buf_.put(record, size_t(n));
    take(buf_);
}
