// How the plain view turns an OSD text entry into pixels. The player links
// no toolkit, so the painting itself lives in a library of its own
// (ztplay_osd_qt, over QtGui) that installs its painter when it is linked
// in; without one the view draws no texts.
#pragma once

#include <cstdint>

#include "ZTPlay.h"

// Paints the entry's text in its font, size and colour into a transparent
// width x height picture: `rgba` has width * height * 4 bytes, rows top
// first, colours premultiplied by alpha. False when nothing could be
// painted (the painter says why, once).
typedef bool (*zt_osd_text_painter)(const __osd_info_t& entry, int width, int height, uint8_t* rgba);

// Installs the painter (null removes it); returns the one before.
zt_osd_text_painter zt_osd_set_text_painter(zt_osd_text_painter painter);
zt_osd_text_painter zt_osd_text_painter_installed();
