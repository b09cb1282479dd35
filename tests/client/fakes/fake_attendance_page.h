// The face attendance page's playback of a detail row, until the page lands:
// a widget with the page's playVideo slot that keeps what it was asked to
// play (the row is the detail model's, so its fields are copied).
#pragma once

#include "ztattendancedetailtablemodel.h"

#include <QList>
#include <QWidget>

namespace zt_fake {

class FakeAttendancePage : public QWidget
{
    Q_OBJECT
public:
    explicit FakeAttendancePage(QWidget* parent = nullptr) : QWidget(parent) {}
    QList<ZTAttendanceDetailObj> played;

public slots:
    void playVideo(ZTAttendanceDetailObj* record)
    {
        if (record)
            played.append(*record);
    }
};

} // namespace zt_fake
