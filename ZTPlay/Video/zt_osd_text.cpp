#include "Video/zt_osd_text.h"

#include <atomic>

namespace {
// Constant-initialised, so a painter installed from another library's
// static initialiser is never overwritten by ours.
std::atomic<zt_osd_text_painter> g_painter{nullptr};
} // namespace

zt_osd_text_painter zt_osd_set_text_painter(zt_osd_text_painter painter) { return g_painter.exchange(painter); }

zt_osd_text_painter zt_osd_text_painter_installed() { return g_painter.load(); }
