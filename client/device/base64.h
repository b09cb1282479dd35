// Base64 (RFC 4648 alphabet, "=" padding) for the binary messages the web
// client's bridge exchanges with its page. Decoding is lenient the way the
// page's own encoder needs: bytes outside the alphabet are skipped.
#pragma once

#include <QByteArray>

class Base64
{
public:
    static QByteArray Encode(const unsigned char* data, int length);
    // Reads at most length characters, stopping early at a zero byte; a "="
    // in the second place of a group empties the result.
    static QByteArray Decode(const char* text, int length);

    static const QByteArray _base64_table;
};
