/*
 * Holds a strategy's week plan as one flat buffer, row after row, and converts it to day texts and
 * back; cell 2 of row 1 is at 1 * 48 + 2 = 50.
 */
#include "ztlocalrecordstrategy.h"

#include <QStringList>

#include <cstring>

ZTLocalRecordStrategy::ZTLocalRecordStrategy() : plan(new quint8[kDays * kCells]())
{
}

ZTLocalRecordStrategy::~ZTLocalRecordStrategy()
{
    delete[] plan;
}

void ZTLocalRecordStrategy::setPlan(quint8* newPlan)
{
    // Passing the buffer already held must change nothing, or it would be deleted and then kept.
    if (!newPlan || newPlan == plan)
        return;
    delete[] plan;
    plan = newPlan;
}

QString ZTLocalRecordStrategy::QBitArray2String64(const quint8* plan, int row)
{
    QString text;
    if (!plan || row < 0 || row >= kDays)
        return text;
    for (int c = 0; c < kCells; ++c)
        text += QString::number(plan[row * kCells + c]) + QLatin1Char(',');
    return text;
}

quint8* ZTLocalRecordStrategy::quint642QbitArray(QList<QString> days)
{
    auto* out = new quint8[kDays * kCells]();
    for (int d = 0; d < days.size() && d < kDays; ++d) {
        const QStringList parts = days.at(d).split(QLatin1Char(','));
        for (int c = 0; c < parts.size() && c < kCells; ++c) {
            bool ok = false;
            const unsigned value = parts.at(c).toUShort(&ok);
            // Unreadable text gives 0 and 257 wraps to 1.
            out[d * kCells + c] = ok ? quint8(value % 256) : 0;
        }
    }
    return out;
}
