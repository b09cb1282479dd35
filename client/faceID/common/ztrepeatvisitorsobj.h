// One repeat visitor (the snapshots counted as its visits, the representative
// snapshot's record and times, the matched library face) and one visit
// record of the visit table. Plain values; the page owns the visitors.
#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QVariant>

#include "ztrepeatvisitorstablemodel.h" // ZTRepeatVisitorsBaseObj

class ZTRepeatVisitorsObj
{
public:
    quint32 m_nListType = 0xFFFFFFFFu; // 0 "Allow", else "Deny" (detail dialog)
    bool m_bStranger = true;           // not tied to a library face
    qint64 m_nFaceId = -1;             // matched library face, -1 none
    QVariant m_UUId;                   // the representative snapshot (first of m_UUIds)
    qint64 m_nSnapId = -1;
    QDateTime m_StartTime;             // the representative's times, UTC
    QDateTime m_EndTime;
    QJsonObject m_SnapInfo;            // the representative's whole record with its pictures
    QJsonObject m_FaceInfo;            // the library face's record, empty when none
    QJsonArray m_UUIds;                // every snapshot counted as a visit, in the order received
};
