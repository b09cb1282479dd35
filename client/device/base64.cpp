#include "base64.h"

#include <array>

const QByteArray Base64::_base64_table =
    QByteArrayLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");

namespace {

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
    QByteArray out;
    if (!data || length <= 0)
        return out;
    out.reserve((length + 2) / 3 * 4);
    const char* table = _base64_table.constData();
    int i = 0;
    for (; i + 2 < length; i += 3) {
        const unsigned v = (unsigned(data[i]) << 16) | (unsigned(data[i + 1]) << 8) | data[i + 2];
        out.append(table[(v >> 18) & 63]).append(table[(v >> 12) & 63]).append(table[(v >> 6) & 63]).append(table[v & 63]);
    }
    if (length - i == 1) {
        const unsigned v = unsigned(data[i]) << 16;
        out.append(table[(v >> 18) & 63]).append(table[(v >> 12) & 63]).append("==");
    } else if (length - i == 2) {
        const unsigned v = (unsigned(data[i]) << 16) | (unsigned(data[i + 1]) << 8);
        out.append(table[(v >> 18) & 63]).append(table[(v >> 12) & 63]).append(table[(v >> 6) & 63]).append('=');
    }
    return out;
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
            if (place == 1)
                return QByteArray();
            continue;
        }
        const signed char v = reverse[c];
        if (v == kNotBase64)
            continue;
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
