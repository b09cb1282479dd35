#include "private_proto/frame_assembler.h"

#include <cstring>

using namespace ztnet;

void FrameAssembler::reset()
{
    need_new_ = true;
    wait_key_ = true;
    done_valid_ = false;
    frame_len_ = 0;
}

bool FrameAssembler::add(const PackBuf& pack, bool check)
{
    const PackHead& h = pack.head;
    if (h.PackType != 0) {
        reset();
        return false;
    }
    // Not a pack of any frame (the pack layer refuses these already).
    if (h.PackNum == 0 || h.PackNo >= h.PackNum || h.PackSize > kPackData)
        return false;
    const uint32_t unit = (h.flags & 3) == 0 ? kSendPack : kPackData;
    if (need_new_ || h.FrameNo != frame_no_) {
        // A late repeat of a pack of the frame just completed (still in the
        // buffer). Audio and video count their frames apart, so the number
        // alone does not tell: the bytes must be the same.
        if (need_new_ && done_valid_ && h.FrameNo == done_no_ && h.PackNum == pack_num_ && unit == unit_ &&
            have_[h.PackNo] && size_t(h.PackNo) * unit + h.PackSize <= buf_.size() &&
            memcmp(buf_.data() + size_t(h.PackNo) * unit, pack.data(), h.PackSize) == 0)
            return false;
        // The frame before lost packs: only a lost key frame holds delivery
        // back. Its kind is that of its head; when the head never came, the
        // kind last seen stands in (what the frame buffer still holds).
        if (!need_new_ && missing_ > 0 && (kind_ == 'V' || kind_ == 'I'))
            wait_key_ = true;
        need_new_ = false;
        done_valid_ = false;
        frame_no_ = h.FrameNo;
        pack_num_ = h.PackNum;
        missing_ = h.PackNum;
        unit_ = unit;
        received_ = 0;
        held_ = false;
        // Room for a pack of up to 8192 bytes at every index; a frame above
        // the largest message is never allocated.
        const uint64_t span = uint64_t(h.PackNum) * unit;
        const uint64_t need = uint64_t(h.PackNum - 1u) * unit + kPackData;
        if (span <= uint64_t(kMsgMax) + 40) {
            const size_t want = size_t((need + 65535) / 65536 * 65536);
            held_ = true;
            if (buf_.size() < want) {
                try {
                    std::vector<uint8_t>().swap(buf_);
                    buf_.resize(want);
                } catch (...) {
                    std::vector<uint8_t>().swap(buf_);
                    held_ = false;
                }
            }
            if (held_)
                have_.assign(h.PackNum, false);
        }
    }
    if (!held_) {
        if (h.PackNo == 0 && h.PackSize > 4)
            kind_ = pack.data()[4];
        return false; // lost: its packs are not kept
    }
    const size_t off = size_t(h.PackNo) * unit;
    if (h.PackNo >= pack_num_ || unit != unit_ || have_[h.PackNo] || off + h.PackSize > buf_.size())
        return false; // does not belong, or came before: ignored, the frame goes on
    memcpy(buf_.data() + off, pack.data(), h.PackSize);
    have_[h.PackNo] = true;
    if (h.PackNo == 0 && h.PackSize > 4)
        kind_ = buf_[4];
    received_ += h.PackSize;
    if (--missing_ > 0)
        return false;

    need_new_ = true;
    done_valid_ = true;
    done_no_ = frame_no_;
    frame_len_ = received_;
    if (received_ >= 40)
        frame_len_ = 40 + size_t(rd32(buf_.data() + 12));
    // Packs that overlap can add up to more than the buffer holds: the
    // frame must lie inside what was written.
    const bool fits = frame_len_ <= received_ && frame_len_ <= buf_.size();
    if (!check)
        return fits;
    if (received_ <= 40 || !fits) {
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
