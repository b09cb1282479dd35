// One object on an e-map: a channel hotspot (Type 0) or a hot region that
// links to another map (Type 1). Positions are in the map's frame units.
#pragma once

#include <QObject>
#include <QString>

class ZTEmapObject : public QObject
{
public:
    explicit ZTEmapObject(QObject* parent = nullptr);
    ZTEmapObject(const ZTEmapObject& other);
    ZTEmapObject& operator=(const ZTEmapObject& other);

    static constexpr quint64 kNoId = ~quint64(0);

    quint64 ID = 0;
    double CoordinateX = 0;
    double CoordinateY = 0;
    quint8 Type = 0;
    quint64 EmapID = 0;
    quint64 ChannelID = kNoId;
    quint64 LinkMapID = kNoId;
    QString Name = QStringLiteral("");
    QString ColorName = QStringLiteral("Black");
    quint8 picType = 0;
    QString Reserve4 = QStringLiteral("White");
};
