// The tools of a live tile (snapshot, recording, proportion,
// user tags) as the window frame relays them. The tools themselves are not
// built yet: no implementation is installed and the frame's requests reach
// nothing; tests install one.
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

    // Null until the tools are built.
    static PreviewVideoTools* s_tools;
};
