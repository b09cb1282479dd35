// The instant-replay player of a live window, until remote playback builds
// it: installed while the object lives, it records each search it is asked
// for and plays until stopped.
#pragma once

#include "simpplayback.h"

#include <QList>

namespace zt_fake {

class FakeSimpPlayback : public simpPlayback
{
public:
    using simpPlayback::simpPlayback;
    void startSearch(PreviewVideoFrame* frame, ztChannelData* channel, const QDateTime& begin,
                     const QDateTime& end) override;
    void stopPlayback() override { m_playing = false; }
    bool isPlaying() const override { return m_playing; }

    struct Search {
        PreviewVideoFrame* frame;
        ztChannelData* channel;
        QDateTime begin, end;
    };
    // Every search of every fake player, in order.
    static QList<Search>& searches();

private:
    bool m_playing = false;
};

// Installs the fake as the players' maker while it lives.
class FakeSimpPlaybackMaker
{
public:
    FakeSimpPlaybackMaker();
    ~FakeSimpPlaybackMaker();
    FakeSimpPlaybackMaker(const FakeSimpPlaybackMaker&) = delete;
    FakeSimpPlaybackMaker& operator=(const FakeSimpPlaybackMaker&) = delete;
};

} // namespace zt_fake
