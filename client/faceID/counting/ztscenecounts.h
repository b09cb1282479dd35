// The live counts of one counting channel or one channel group, as the device
// reports them; the client counts nothing itself.
#pragma once

#include "ztjsonnumber.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QWidget>
#include <QtGlobal>

// The counts come many times a second and mostly leave a label's colour as
// it was: setting a style sheet polishes the widget again even when it is
// the same text, so only a changed one is set.
inline void setSceneStyle(QWidget* w, const QString& style)
{
    if (w->styleSheet() != style)
        w->setStyleSheet(style);
}

struct displayNumbar {
    qint64 AvailableCnt = 0;
    qint64 EnterCnt = 0;
    qint64 ExitCnt = 0;
    qint64 StayCnt = 0;
    qint32 ObjType = 0; // 1 persons, 2 vehicles
    quint64 ChnId = 0;  // 0-based channel number, or the group id

    // Counts pass 2^31 on a busy entrance over the years: read whole (missing
    // or non-numeric values as 0); the id is widened with its sign.
    static displayNumbar fromJson(const QJsonObject& o, const QString& idKey)
    {
        displayNumbar r;
        r.AvailableCnt = jsonWhole(o.value(QStringLiteral("AvailableCnt")));
        r.EnterCnt = jsonWhole(o.value(QStringLiteral("EnterCnt")));
        r.ExitCnt = jsonWhole(o.value(QStringLiteral("ExitCnt")));
        r.StayCnt = jsonWhole(o.value(QStringLiteral("StayCnt")));
        r.ObjType = o.value(QStringLiteral("ObjType")).toInt();
        r.ChnId = quint64(jsonWhole(o.value(idKey)));
        return r;
    }

    bool operator==(const displayNumbar& o) const
    {
        return AvailableCnt == o.AvailableCnt && EnterCnt == o.EnterCnt && ExitCnt == o.ExitCnt &&
               StayCnt == o.StayCnt && ObjType == o.ObjType && ChnId == o.ChnId;
    }
    bool operator!=(const displayNumbar& o) const { return !(*this == o); }
};
