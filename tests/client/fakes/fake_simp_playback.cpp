/*
 * Keeps one process-wide search log and plants a factory in simpPlayback::s_make, so players
 * created through that hook append to the log.
 */
#include "fake_simp_playback.h"

namespace zt_fake {

QList<FakeSimpPlayback::Search>& FakeSimpPlayback::searches()
{
    static QList<Search> list;
    return list;
}

void FakeSimpPlayback::startSearch(PreviewVideoFrame* frame, ztChannelData* channel, const QDateTime& begin,
                                   const QDateTime& end)
{
    searches() << Search{frame, channel, begin, end};
    m_playing = true;
}

FakeSimpPlaybackMaker::FakeSimpPlaybackMaker()
{
    // Searches logged under an earlier maker are dropped.
    FakeSimpPlayback::searches().clear();
    simpPlayback::s_make = [](QWidget* parent) -> simpPlayback* { return new FakeSimpPlayback(parent); };
}

FakeSimpPlaybackMaker::~FakeSimpPlaybackMaker()
{
    simpPlayback::s_make = nullptr;
}

} // namespace zt_fake
