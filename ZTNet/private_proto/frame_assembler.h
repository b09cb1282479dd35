// Turns received packs back into whole media frames.
//
// Recovery: a frame whose packs did not all arrive is lost, and only the
// loss of a key frame ('I' or 'V'; for a frame whose head never came, the
// kind last seen) makes delivery wait for the next key frame; a lost 'P'
// frame costs that frame alone. A completed frame shorter than its head
// says is dropped and waits for a key frame too.
//
// Every size in a pack head comes from the network, so nothing here writes
// where a head says without checking: the frame buffer holds any pack of up
// to 8192 bytes at any index below the frame's pack count, a frame above
// the message cap is never allocated, and a pack that does not fit (an index
// past the frame's count, a repeat, another slot size than the frame's first
// pack, a slot outside the buffer) is ignored
// without costing the frame.
#pragma once
#include "private_proto/msg_head.h"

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
    std::vector<uint8_t> buf_;
    std::vector<bool> have_;
    bool need_new_ = true;
    bool wait_key_ = false;
    bool held_ = false;      // the current frame has a buffer (not above the cap)
    bool done_valid_ = false;
    uint32_t frame_no_ = 0;
    uint32_t done_no_ = 0;   // the frame completed last: late repeats of its packs are ignored
    uint32_t last_key_no_ = 0;
    uint16_t pack_num_ = 0;
    uint32_t unit_ = 1400;   // slot size of the current frame, from its first pack
    uint32_t missing_ = 0;
    uint8_t kind_ = 0;       // kind byte of the last frame head seen
    size_t received_ = 0;
    size_t frame_len_ = 0;
};
