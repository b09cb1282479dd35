// Reads the label the simulator draws into its labelled live pictures: a
// strip of twelve cells along the top eighth, black 0 or white 1 (a white
// marker, the channel in eight bits, the stream type in two, a black
// marker). The picture may be scaled to any size.
#pragma once

#include <QImage>

namespace tiletest {

struct StreamLabel {
    int channel = -1;
    int streamType = -1;
    bool operator==(const StreamLabel& o) const { return channel == o.channel && streamType == o.streamType; }
};

// channel -1 when the strip is not there (no picture yet, another picture).
inline StreamLabel readStreamLabel(const QImage& img)
{
    constexpr int kCells = 12;
    StreamLabel none;
    if (img.width() < kCells * 4 || img.height() < 32)
        return none;
    const int y = img.height() / 16;
    unsigned bits = 0;
    for (int k = 0; k < kCells; ++k) {
        const QRgb c = img.pixel((2 * k + 1) * img.width() / (2 * kCells), y);
        const int lum = (qRed(c) + qGreen(c) + qBlue(c)) / 3;
        const bool greyish = qAbs(qRed(c) - qGreen(c)) < 60 && qAbs(qGreen(c) - qBlue(c)) < 60;
        if (!greyish || (lum > 90 && lum < 170))
            return none;
        bits = (bits << 1) | (lum >= 170 ? 1u : 0u);
    }
    if (!(bits & (1u << (kCells - 1))) || (bits & 1u))
        return none;
    const unsigned code = (bits >> 1) & 0x3FF;
    return StreamLabel{int(code >> 2), int(code & 3)};
}

} // namespace tiletest
