/*
 * Puts lambdas into the static ZTVideoScreen::s_tools that append to one shared list.
 */
#include "fake_tile_tools.h"

#include "ztvideoscreen.h"

namespace zt_fake {

QList<QPair<QString, PreviewVideo*>> FakeTileTools::s_calls;

FakeTileTools::FakeTileTools()
{
    s_calls.clear();
    ZTVideoScreen::s_tools.openTalk = [](PreviewVideo* v) { s_calls << qMakePair(QStringLiteral("talk"), v); };
    ZTVideoScreen::s_tools.openFisheye = [](PreviewVideo* v) { s_calls << qMakePair(QStringLiteral("fisheye"), v); };
    ZTVideoScreen::s_tools.openLightAndRGBSetting = [](PreviewVideo* v) {
        s_calls << qMakePair(QStringLiteral("light"), v);
    };
}

FakeTileTools::~FakeTileTools()
{
    // The hooks go back to a default-made set, not to what stood there before, so two such objects
    // must not overlap.
    ZTVideoScreen::s_tools = ZTVideoScreen::TileTools();
}

} // namespace zt_fake
