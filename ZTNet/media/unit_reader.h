// Reads the units of a recorded stream from a session socket: packs put
// together into frames, or whole V1 frames on AES-256-GCM connections; a
// unit of another kind (end mark, no data, acknowledgement) is its kind.
#pragma once
#include "private_proto/frame_assembler.h"
#include "private_proto/msg_types.h"
#include "private_proto/zt_sync_socket_wrapper.h"

#include <cerrno>
#include <memory>

namespace ztnet {

class UnitReader {
public:
    explicit UnitReader(ZTSyncSocketWrapper& s, bool v1) : sock_(s), v1_(v1), pack_(new PackBuf) {}

    // Next unit: true with kind 0 and a frame, or a non-zero kind; false on
    // a read failure (errno tells which, see recv_failure_kind).
    bool next(unsigned& kind, const uint8_t*& frame, size_t& len)
    {
        for (;;) {
            errno = 0;
            frame = nullptr;
            len = 0;
            if (v1_) {
                MsgHeadWrap ih{};
                if (!sock_.RecvFrameV1(fb_, &ih))
                    return false;
                kind = ih.MsgType;
                if (kind == msg::kUnitMedia && fb_.frame_len < 40)
                    continue;
                if (kind == msg::kUnitMedia) {
                    frame = fb_.frame();
                    len = fb_.frame_len;
                }
                return true;
            }
            if (!sock_.RecvPack(*pack_))
                return false;
            kind = pack_->head.PackType;
            if (kind != msg::kUnitMedia) {
                fa_.reset();
                return true;
            }
            if (fa_.add(*pack_, true)) {
                frame = fa_.frame();
                len = fa_.frame_len();
                return true;
            }
        }
    }
    void reset() { fa_.reset(); }

private:
    ZTSyncSocketWrapper& sock_;
    bool v1_;
    FrameAssembler fa_;
    std::unique_ptr<PackBuf> pack_;
    FrameBuf fb_;
};

} // namespace ztnet
