/*
 * Encoding is left to Qt, while decoding walks the text by hand through a reverse table. Each
 * alphabet character carries six bits, and the bits that do not yet fill a byte wait in pending
 * for the next one.
 */
#include "base64.h"

#include <array>

const QByteArray Base64::_base64_table =
    QByteArrayLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");

namespace {

// Outside the range 0 to 63 of real values, so a lookup can tell a skipped byte from the value 0.
constexpr signed char kNotBase64 = -1;

std::array<signed char, 256> reverseTable()
{
    std::array<signed char, 256> t{};
    t.fill(kNotBase64);
    for (int i = 0; i < 64; ++i)
        t[static_cast<unsigned char>(Base64::_base64_table.at(i))] = static_cast<signed char>(i);
    return t;
}

} // namespace

QByteArray Base64::Encode(const unsigned char* data, int length)
{
    if (!data || length <= 0)
        return QByteArray();
    // The raw data is only borrowed for the call; toBase64 returns an array of its own.
    return QByteArray::fromRawData(reinterpret_cast<const char*>(data), length).toBase64();
}

QByteArray Base64::Decode(const char* text, int length)
{
    static const std::array<signed char, 256> reverse = reverseTable();
    QByteArray out;
    if (!text || length <= 0)
        return out;
    out.reserve(length / 4 * 3 + 3);
    int place = 0; // place of the next alphabet character in its group
    unsigned char pending = 0;
    for (int i = 0; i < length && text[i] != '\0'; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '=') {
            // A lone first character holds just six bits, too few for a byte.
            if (place == 1)
                return QByteArray();
            continue;
        }
        const signed char v = reverse[c];
        if (v == kNotBase64)
            continue;
        // "TWFu" has the values 19, 22, 5, 46: 76 waits, then 76|1 gives 77, 96|1 gives 97 and
        // 64|46 gives 110, which is "Man".
        switch (place) {
        case 0:
            pending = static_cast<unsigned char>(v << 2);
            break;
        case 1:
            out.append(char(pending | (v >> 4)));
            pending = static_cast<unsigned char>((v & 0x0f) << 4);
            break;
        case 2:
            out.append(char(pending | (v >> 2)));
            pending = static_cast<unsigned char>((v & 0x03) << 6);
            break;
        case 3:
            out.append(char(pending | v));
            break;
        }
        place = (place + 1) % 4;
    }
    return out;
}
