// A whole number out of a JSON value a device or a file sent. JSON numbers
// are doubles, and converting one beyond an integer's range is undefined
// behaviour, so every integer read from a reply goes through here.
#pragma once

#include <QJsonValue>
#include <QtGlobal>

#include <cmath>

// What is not a finite number reads as 0; the rest is bounded to the
// +-2^53 a double holds exactly and cut towards zero. Narrower fields
// (quint32 times, quint8 levels) take the result modulo their width.
inline qint64 jsonWhole(const QJsonValue& v)
{
    if (!v.isDouble())
        return 0;
    const double d = v.toDouble();
    if (!std::isfinite(d))
        return 0;
    constexpr double kExact = 9007199254740992.0; // 2^53
    return qint64(qBound(-kExact, d, kExact));
}

// An id or a count as a device sends it: a whole number (all 64 bits of one
// written as an integer; a double only up to 2^53, never taken for its
// neighbour) or its decimal text; false for a fraction, a number past that
// range or anything else, and *out is left as it was.
bool jsonId(const QJsonValue& v, qint64* out);
