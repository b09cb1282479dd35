/*
 * Copies an e-map's data by hand, ID included, because QObject itself cannot be copied; the copy
 * constructor starts without a parent and leaves the fields to the assignment operator.
 */
#include "ztemap.h"

ZTEmap::ZTEmap(QObject* parent) : QObject(parent) {}

ZTEmap::ZTEmap(const QString& name, const QString& path, QObject* parent)
    : QObject(parent), Name(name), Path(path)
{
}

ZTEmap::ZTEmap(const ZTEmap& other) : QObject(nullptr)
{
    *this = other;
}

ZTEmap& ZTEmap::operator=(const ZTEmap& other)
{
    if (this == &other)
        return *this;
    ID = other.ID;
    Name = other.Name;
    Path = other.Path;
    ZoomRate = other.ZoomRate;
    CoordinateX = other.CoordinateX;
    CoordinateY = other.CoordinateY;
    Width = other.Width;
    Height = other.Height;
    return *this;
}
