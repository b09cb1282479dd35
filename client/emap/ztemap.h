// One e-map: its picture and the view the map view saved last. The saved
// view (CoordinateX/Y, Width, Height) is in the units of the overview's
// 210 x 180 frame; ZoomRate is screen pixels per picture pixel.
#pragma once

#include <QObject>
#include <QString>

class ZTEmap : public QObject
{
public:
    explicit ZTEmap(QObject* parent = nullptr);
    ZTEmap(const QString& name, const QString& path, QObject* parent = nullptr);
    // A copy never takes the parent of its source.
    ZTEmap(const ZTEmap& other);
    ZTEmap& operator=(const ZTEmap& other);

    quint64 ID = 0;
    QString Name;
    QString Path;
    double ZoomRate = 0;
    double CoordinateX = 0;
    double CoordinateY = 0;
    double Width = 0;
    double Height = 0;
};
