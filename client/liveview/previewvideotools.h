// The tools of a live tile (snapshot, recording, proportion, user tags) as
// the window frame and the control bar relay them. The tile's own tools are
// installed whenever a tile is made and no others are; tests may install
// their own meanwhile.
#pragma once

class PreviewVideo;

class PreviewVideoTools
{
public:
    virtual ~PreviewVideoTools() = default;
    virtual void capture(PreviewVideo* tile) = 0;
    virtual void record(PreviewVideo* tile) = 0;
    virtual void displayScale(PreviewVideo* tile, int mode) = 0;
    virtual void addTag(PreviewVideo* tile) = 0;
    // Whether addTag does something (the tag entries show only then).
    virtual bool tagsAvailable() const { return true; }

    static PreviewVideoTools* s_tools;
    // Installs the tile's own tools (with the bar's zoom and the grid's
    // talk) where none is installed.
    static void installBuiltIn();
};
