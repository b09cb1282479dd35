#include "private_proto/msg_head.h"

namespace ztnet {
namespace {
std::atomic<uint32_t> g_msg_seq{0};
std::atomic<uint32_t> g_frame_seq{0};
} // namespace
uint32_t next_msg_seq() { return ++g_msg_seq; }
uint32_t next_frame_seq() { return ++g_frame_seq; }
} // namespace ztnet

bool MsgBuf::copy_from(const MsgBuf& o)
{
    clear();
    head = o.head;
    memcpy(inline_area, o.inline_area, o.head.ext_len());
    if (o.heap) {
        heap = static_cast<uint8_t*>(malloc(o.heap_size ? o.heap_size : 1));
        if (!heap)
            return false;
        heap_size = o.heap_size;
        memcpy(heap, o.heap, o.head.MsgSize);
    } else {
        memcpy(inline_area + o.head.ext_len(), o.inline_area + o.head.ext_len(), o.head.MsgSize);
    }
    return true;
}
