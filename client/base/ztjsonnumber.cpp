#include "ztjsonnumber.h"

#include <QVariant>

bool jsonId(const QJsonValue& v, qint64* out)
{
    if (v.isString()) {
        bool ok = false;
        const qint64 n = v.toString().toLongLong(&ok);
        if (ok)
            *out = n;
        return ok;
    }
    if (!v.isDouble())
        return false;
    // A number written without a fraction or exponent is kept by Qt as a
    // 64-bit integer: every id whole.
    const QVariant exact = v.toVariant();
    if (exact.userType() == QMetaType::LongLong) {
        *out = exact.toLongLong();
        return true;
    }
    // Else whole numbers a double holds exactly: ids past 2^53 are not kept
    // under a neighbour's id.
    const double d = v.toDouble();
    if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) > 9.0e15)
        return false;
    *out = qint64(d);
    return true;
}
