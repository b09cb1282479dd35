// The records the attendance board hands to its tiles and cards (the board
// owns them; the widgets copy what they show), and the board's colour set.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QTime>

// One face group on the board.
struct AttendanceStruct {
    QString name;
    int total = 0;
    int present = 0;
    int absent = 0;
    int colourIndex = 0;
};

// One person recognised today.
struct AttendancePicInfo {
    QString name;
    QString groupName;
    qint64 groupId = 0;
    qint64 faceId = 0;
    QTime onDutyTime;
    QTime offDutyTime;
    QByteArray picture; // an encoded image file
    // The picture decoded ahead by the board; a card shows it as it is.
    QImage image;
    bool decoded = false;
};

// A person's picture from the device, through the bounded decoder; false
// (and an empty image) when the bytes are no picture within the bounds.
bool decodeCardPicture(const QByteArray& picture, QImage* image);

// The board's colour set by the edition switches: the light board colours
// first, then the green ones, else the standard set.
enum class BoardLook { Light, Green, Standard };
BoardLook boardLook();
// The value of a look: light, green, standard.
inline const char* byLook(const char* light, const char* green, const char* standard)
{
    switch (boardLook()) {
    case BoardLook::Light: return light;
    case BoardLook::Green: return green;
    default: return standard;
    }
}

// A themed drawing scaled to a size, without keeping its proportions
// (transparent when the drawing is missing).
QPixmap boardBackground(const QString& name, const QSize& size);
