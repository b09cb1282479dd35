/*
 * Copies an object's data field by field, since QObject cannot be copied; the ID goes along, so a
 * copy passed to modifyEmapObject updates the same row as its source.
 */
#include "ztemapobject.h"

ZTEmapObject::ZTEmapObject(QObject* parent) : QObject(parent) {}

ZTEmapObject::ZTEmapObject(const ZTEmapObject& other) : QObject(nullptr)
{
    *this = other;
}

ZTEmapObject& ZTEmapObject::operator=(const ZTEmapObject& other)
{
    if (this == &other)
        return *this;
    ID = other.ID;
    CoordinateX = other.CoordinateX;
    CoordinateY = other.CoordinateY;
    Type = other.Type;
    EmapID = other.EmapID;
    ChannelID = other.ChannelID;
    LinkMapID = other.LinkMapID;
    Name = other.Name;
    ColorName = other.ColorName;
    picType = other.picType;
    Reserve4 = other.Reserve4;
    return *this;
}
