// Texts bound for fixed-width device fields: cut by bytes, never inside a
// character.
#pragma once

#include <QByteArray>
#include <QString>

// The longest UTF-8 prefix of text of at most maxBytes bytes, in whole characters.
inline QByteArray ztUtf8Prefix(const QString& text, int maxBytes)
{
    const QByteArray all = text.toUtf8();
    if (all.size() <= maxBytes)
        return all;
    int cut = maxBytes > 0 ? maxBytes : 0;
    // Back off continuation bytes (10xxxxxx) to the start of a character.
    while (cut > 0 && (uchar(all.at(cut)) & 0xC0) == 0x80)
        --cut;
    return all.left(cut);
}
