#include "devmgmt_env.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "ztdevevents.h"
#include "ztsdkguard.h"

#include <QPushButton>
#include <QWidget>

namespace devmgmt {

void DbAnswers::customEvent(QEvent* event)
{
    if (int(event->type()) == DevEvent_DeviceTable)
        codes << static_cast<QDataBaseEvent*>(event)->GetCode();
}

DeviceIteminfo* make(const DevSpec& s)
{
    auto* d = new DeviceIteminfo(false, nullptr);
    d->m_ID = s.id;
    d->m_Name = s.name;
    d->m_Address = s.address;
    d->m_Port = quint16(s.port);
    d->m_P2PID = s.p2pId;
    d->m_HasP2PID = !s.p2pId.isEmpty();
    d->m_LoginType = s.p2pId.isEmpty() ? 0 : 2;
    d->m_User = QStringLiteral("admin");
    d->m_Password = QStringLiteral("secret1");
    d->m_GroupID = quint64(s.id) + 100;
    return d;
}

QPushButton* buttonWithText(QWidget* root, int text)
{
    const QString t = LoadStringFromID(text);
    for (QPushButton* b : root->findChildren<QPushButton*>())
        if (b->text() == t)
            return b;
    return nullptr;
}

void startSdksOnce()
{
    static const bool started = (ZtSdkGuard::initAll(), true);
    (void)started;
}

} // namespace devmgmt
