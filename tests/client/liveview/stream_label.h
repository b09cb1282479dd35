// Reads the label the simulator draws into its labelled live pictures: a
// strip of twelve cells along the top eighth, black 0 or white 1 (a white
// marker, the channel in eight bits, the stream type in two, a black
// marker). The picture may be scaled to any size.
#pragma once

#include <QImage>

#include <cstdint>
#include <vector>

namespace tiletest {

// 0xRRGGBB pixels read back from a window, as an image.
inline QImage imageOf(const std::vector<uint32_t>& px, int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, 0xFF000000u | px[size_t(y) * size_t(w) + size_t(x)]);
    return img;
}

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
