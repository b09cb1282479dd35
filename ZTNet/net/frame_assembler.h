// Turns received packs back into whole media frames. Every size in a pack
// head comes from the network, so nothing here trusts one: packs larger than
// their unit, packs that change the pack count of a frame, repeated packs and
// frames above the message cap are dropped, never copied.
#pragma once
#include "net/msg_head.h"

#include <cstdint>
#include <vector>

class FrameAssembler {
public:
    // true when this pack completed a frame that may be delivered (frame()).
    bool add(const PackBuf& pack, bool check);
    void reset();

    const uint8_t* frame() const { return buf_.data(); }
    // 40 + the payload length of the completed frame.
    size_t frame_len() const { return frame_len_; }
    bool waiting_for_key() const { return wait_key_; }

private:
    void drop_frame();

    std::vector<uint8_t> buf_;
    std::vector<bool> have_;
    bool need_new_ = true;
    bool wait_key_ = false;
    bool broken_ = false;
    uint32_t frame_no_ = 0;
    uint32_t last_key_no_ = 0;
    uint16_t pack_num_ = 0;
    uint32_t missing_ = 0;
    uint32_t unit_ = 1400;
    size_t received_ = 0;
    size_t frame_len_ = 0;
    int last_pack_size_ = -1;
};
