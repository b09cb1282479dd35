// Texts bound for XML files of ours (device lists, spreadsheets): device
// names and other device texts may hold characters XML 1.0 cannot carry.
#pragma once

#include <QString>

// text without the characters XML 1.0 forbids: controls other than tab,
// line feed and carriage return, U+FFFE and U+FFFF, and UTF-16 surrogates
// that are not part of a pair. Pairs (characters past U+FFFF) stay.
inline QString ztXmlText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    const int n = text.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        const ushort u = c.unicode();
        if (c.isHighSurrogate()) {
            if (i + 1 < n && text.at(i + 1).isLowSurrogate()) {
                out.append(c);
                out.append(text.at(++i));
            }
            continue;
        }
        if (c.isLowSurrogate() || u == 0xFFFE || u == 0xFFFF)
            continue;
        if (u >= 0x20 || u == 0x9 || u == 0xA || u == 0xD)
            out.append(c);
    }
    return out;
}
