// The live tile's talk, fisheye and video-settings tools the grid's menu
// offers, until they are built: installed while the object lives, each call
// recorded with the tile it was for.
#pragma once

#include <QList>
#include <QPair>
#include <QString>

class PreviewVideo;

namespace zt_fake {

class FakeTileTools
{
public:
    FakeTileTools();
    ~FakeTileTools();
    FakeTileTools(const FakeTileTools&) = delete;
    FakeTileTools& operator=(const FakeTileTools&) = delete;

    // ("talk" | "fisheye" | "light", tile) in call order.
    static QList<QPair<QString, PreviewVideo*>> s_calls;
};

} // namespace zt_fake
