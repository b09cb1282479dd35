// What the grid asks of its tiles, in one place: the tile's video, its
// channel, its grid and its playing state.
#pragma once

#include "previewvideo.h"
#include "previewvideoframe.h"

class ZTVideoScreen;

namespace ztgrid {

inline PreviewVideo* video(const PreviewVideoFrame* tile)
{
    return tile ? tile->m_pVideo : nullptr;
}

inline ztChannelData* channel(const PreviewVideoFrame* tile)
{
    return tile ? tile->m_pChannel : nullptr;
}

inline bool playing(const PreviewVideoFrame* tile)
{
    const PreviewVideo* v = video(tile);
    return v && v->m_bPlaying;
}

inline void setGrid(PreviewVideoFrame* tile, ZTVideoScreen* grid)
{
    if (PreviewVideo* v = video(tile))
        v->m_pVideoScreenGrid = grid;
}

inline ZTVideoScreen* grid(const PreviewVideo* v)
{
    return v ? v->m_pVideoScreenGrid : nullptr;
}

} // namespace ztgrid
