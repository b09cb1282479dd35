#include "message_head.h"

namespace zt {

const char* net_error_text(int code)
{
    switch (code) {
    case 0: return "success";
    case -1: return "fail";
    case -2: return "unknown";
    case -3: return "encript_error";
    case -4: return "decript_error";
    case -5: return "unknown";
    case -6: return "parse_json_head_error";
    case -7: return "parse_json_body_error";
    case -8: return "buffer_resize_error";
    case -9: return "buffer_append_error";
    case -10: return "alloc_error";
    case -11: return "head_size_too_big";
    case -12: return "frame_tag_error_or_size_too_big";
    case -13: return "frame_body_size_error";
    case -14: return "frame_head_size_incorrect";
    case -15: return "device version error";
    case -16: return "need openssl";
    default: return "unknown";
    }
}

} // namespace zt
