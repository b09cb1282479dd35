// One repeat visitor as the repeat-visitor pages hand it to the picture grid:
// its snapshot, its library face (empty when none) and its visits.
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QVariant>

class ZTRepeatVisitorsObj
{
public:
    QJsonObject m_snapObj;  // picture under "Image1" or "FaceImage", and "UUId"
    QJsonObject m_faceObj;  // the library face ("Name"), empty when none
    QJsonArray m_visits;    // one entry per visit
    qint64 m_faceId = -1;   // library face id, -1 when none
    bool m_bStranger = true; // false once matched to a library face
    QVariant m_id;
};
