// The live counts of one counting channel or one channel group, as the device
// reports them; the client counts nothing itself.
#pragma once

#include <QJsonObject>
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
    qint32 AvailableCnt = 0;
    qint32 EnterCnt = 0;
    qint32 ExitCnt = 0;
    qint32 StayCnt = 0;
    qint32 ObjType = 0; // 1 persons, 2 vehicles
    quint64 ChnId = 0;  // 0-based channel number, or the group id

    // Missing or non-numeric values read as 0; the id is widened with its sign.
    static displayNumbar fromJson(const QJsonObject& o, const QString& idKey)
    {
        displayNumbar r;
        r.AvailableCnt = o.value(QStringLiteral("AvailableCnt")).toInt();
        r.EnterCnt = o.value(QStringLiteral("EnterCnt")).toInt();
        r.ExitCnt = o.value(QStringLiteral("ExitCnt")).toInt();
        r.StayCnt = o.value(QStringLiteral("StayCnt")).toInt();
        r.ObjType = o.value(QStringLiteral("ObjType")).toInt();
        r.ChnId = quint64(qint64(o.value(idKey).toDouble()));
        return r;
    }
};
