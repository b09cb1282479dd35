// The live tile's snapshot, recording, tag and zoom tools, until they
// are built: installed while the object lives, each call recorded with the
// tile it was for.
#pragma once

#include "previewvideotools.h"

#include <QList>
#include <QPair>
#include <QString>

namespace zt_fake {

class FakeVideoTools : public PreviewVideoTools
{
public:
    FakeVideoTools();
    ~FakeVideoTools() override;
    FakeVideoTools(const FakeVideoTools&) = delete;
    FakeVideoTools& operator=(const FakeVideoTools&) = delete;

    void capture(PreviewVideo* tile) override { s_calls << qMakePair(QStringLiteral("capture"), tile); }
    // Toggles the tile's recording flag, as the recorder would.
    void record(PreviewVideo* tile) override;
    void displayScale(PreviewVideo* tile, int) override { s_calls << qMakePair(QStringLiteral("scale"), tile); }
    void addTag(PreviewVideo* tile) override { s_calls << qMakePair(QStringLiteral("tag"), tile); }

    // ("capture" | "record" | "scale" | "tag" | "zoom", tile) in call order.
    static QList<QPair<QString, PreviewVideo*>> s_calls;
};

} // namespace zt_fake
