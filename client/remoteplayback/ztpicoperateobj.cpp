#include "ztpicoperateobj.h"

#include "ztdevevents.h"

void ZTPicOperateObj::customEvent(QEvent* event)
{
    if (int(event->type()) != DevEvent_FaceParam)
        return;
    auto* e = static_cast<QDevDataEvent*>(event);
    m_sessionEvents.append(QByteArray(e->GetData() ? e->GetData() : ""));
}
