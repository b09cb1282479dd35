// The fisheye panel's checked buttons as a live window keeps them between
// openings of its fisheye dialog: one index per button list of the panel.
#pragma once

#include <QtGlobal>

struct btnStatus_s {
    qint32 mount = 0;
    qint32 ceil = 0;
    qint32 wall = 0;
    qint32 desktop = 0;
    qint32 tilt = 0;
};
