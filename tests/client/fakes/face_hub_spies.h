// What a device's face request hub tells the pages that are not built yet:
// the people-counting scene page (scene reports, QueryFaceScene) and the live
// attendance board (each stored face record, UpdataAttendancePic).
#pragma once

#include "faceoperateobj.h"

#include <QSignalSpy>

namespace zt_fake {

struct FaceBoardSpies {
    explicit FaceBoardSpies(FaceOperateObj* hub)
        : scene(hub, &FaceOperateObj::QueryFaceScene), board(hub, &FaceOperateObj::UpdataAttendancePic)
    {
    }
    QSignalSpy scene;
    QSignalSpy board;
};

} // namespace zt_fake
