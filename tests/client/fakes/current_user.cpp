/*
 * Sets the logged-in user of the process through Model_ServiceLocator for as long as the object
 * lives. setRights() works on the rights object that is current when it is called, so it needs a
 * logged-in user first.
 */
#include "current_user.h"

#include "model_servicelocator.h"
#include "ztchanneldata.h"
#include "ztchannelright.h"
#include "ztcuruserright.h"
#include "ztuser.h"

namespace zt_fake {

CurrentUser::CurrentUser(bool superUser)
{
    ZTUser u;
    u.ID = superUser ? 1 : 2;
    u.Name = superUser ? QStringLiteral("admin") : QStringLiteral("operator");
    u.Type = superUser ? 0 : 1;
    Model_ServiceLocator::setCurUser(&u);
}

CurrentUser::~CurrentUser()
{
    Model_ServiceLocator::setCurUser(nullptr);
}

void CurrentUser::setRights(ztChannelData* channel, const ChannelRights& rights)
{
    ZTCurUserRight* current = Model_ServiceLocator::getCurUserRight();
    // Without a rights object or a channel nothing is allocated and nothing changes.
    if (!current || !channel)
        return;
    auto* r = new ZTChannelRight;
    // Defaults go in first, so the six flags below overwrite them. The fallback id 2 is the one
    // the constructor gives a sub user.
    r->initDefaultRight(current->user() ? current->user()->ID : 2, channel->m_id);
    r->LiveView = rights.liveView;
    r->Capture = rights.capture;
    r->Record = rights.record;
    r->Playback = rights.playback;
    r->PTZControl = rights.ptz;
    r->RemoteRecord = rights.localRecordSchedule;
    current->addRightsforChannel(channel->m_id, r);
}

} // namespace zt_fake
