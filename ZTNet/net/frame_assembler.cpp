#include "net/frame_assembler.h"

#include <cstring>

using namespace ztnet;

void FrameAssembler::reset()
{
    need_new_ = true;
    wait_key_ = true;
    broken_ = false;
    frame_len_ = 0;
}

void FrameAssembler::drop_frame()
{
    // The rest of this frame is ignored; only a later key frame restarts delivery.
    broken_ = true;
    wait_key_ = true;
}

bool FrameAssembler::add(const PackBuf& pack, bool check)
{
    const PackHead& h = pack.head;
    if (h.PackType != 0) {
        reset();
        return false;
    }
    if (h.PackNum == 0 || h.PackNo >= h.PackNum)
        return false;
    const uint32_t unit = (h.flags & 3) == 0 ? kSendPack : kPackData;
    if (need_new_ || h.FrameNo != frame_no_) {
        if (!need_new_ && missing_ > 0 && !broken_ && buf_.size() > 4 && (buf_[4] == 'V' || buf_[4] == 'I'))
            wait_key_ = true;
        need_new_ = false;
        broken_ = false;
        frame_no_ = h.FrameNo;
        pack_num_ = h.PackNum;
        missing_ = h.PackNum;
        unit_ = unit;
        received_ = 0;
        last_pack_size_ = -1;
        have_.assign(h.PackNum, false);
        // A frame may not be larger than the largest message; a pack head
        // claiming more is dropped before anything is allocated.
        const uint64_t need = uint64_t(h.PackNum) * unit;
        if (need > uint64_t(kMsgMax) + 40) {
            drop_frame();
            return false;
        }
        const size_t want = size_t((need + 65535) / 65536 * 65536);
        if (buf_.size() < want) {
            try {
                std::vector<uint8_t>().swap(buf_);
                buf_.resize(want);
            } catch (...) {
                std::vector<uint8_t>().swap(buf_);
                drop_frame();
                return false;
            }
        }
    }
    if (broken_)
        return false;
    // Every pack of one frame must agree on the pack count and the unit, fit
    // its slot, and come once.
    if (h.PackNum != pack_num_ || unit != unit_ || h.PackSize > unit_ || have_[h.PackNo]) {
        drop_frame();
        return false;
    }
    // Only the last pack may be short, or the frame would have a hole.
    if (h.PackNo + 1u < pack_num_ && h.PackSize != unit_) {
        drop_frame();
        return false;
    }
    memcpy(buf_.data() + size_t(h.PackNo) * unit_, pack.data(), h.PackSize);
    have_[h.PackNo] = true;
    received_ += h.PackSize;
    --missing_;
    if (missing_ > 0)
        return false;

    need_new_ = true;
    frame_len_ = received_;
    if (received_ >= 40)
        frame_len_ = 40 + size_t(rd32(buf_.data() + 12));
    if (!check)
        return frame_len_ <= received_;
    if (received_ <= 40 || received_ < frame_len_) {
        wait_key_ = true;
        return false;
    }
    const uint8_t kind = buf_[4];
    if (!wait_key_)
        return true;
    if (kind == 'V' || kind == 'I') {
        wait_key_ = false;
        last_key_no_ = frame_no_;
        return true;
    }
    return false;
}
