#include "zttimescale.h"

#include <QByteArray>
#include <QString>

int ZtTimeScale::divisor()
{
    static const int value = [] {
        bool ok = false;
        const int v = qEnvironmentVariable("ZT_TIME_SCALE").toInt(&ok);
        return ok && v > 0 ? v : 1;
    }();
    return value;
}

qint64 ZtTimeScale::ms(qint64 ms)
{
    if (ms <= 0)
        return ms;
    const qint64 scaled = ms / divisor();
    return scaled > 0 ? scaled : 1;
}
