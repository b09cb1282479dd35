// What the log tests share: an account logged in, a receiver of searches.
#pragma once

#include "inprocess_test.h"

#include "model_servicelocator.h"
#include "qlogevent.h"
#include "ztaccounttablemodel.h"
#include "ztpasswordhash.h"
#include "ztuser.h"
#include "ztusertable.h"

#include <QObject>

#include <gtest/gtest.h>

#include <memory>

namespace logtest {

inline qint64 addAccount(const QString& name, int type)
{
    ZTUser u;
    u.Name = name;
    u.Type = quint8(type);
    u.Password = ZTPasswordHash::make(QStringLiteral("pw-") + name);
    EXPECT_TRUE(ZTUserTable().addUser(&u));
    return u.ID;
}

inline void become(const QString& name)
{
    std::unique_ptr<ZTUser> u(ZTUserTable().getUser(name));
    ASSERT_TRUE(u);
    Model_ServiceLocator::setCurUser(u.get());
    Model_ServiceLocator::getUsers()->Init();
}

// Takes the records of the searches addressed to it.
class LogReceiver : public QObject
{
public:
    ~LogReceiver() override { clear(); }
    void clear()
    {
        qDeleteAll(logs);
        logs.clear();
        events = 0;
    }
    // Spins until one more search answered; false after ms.
    bool wait(int ms = 10000)
    {
        const int before = events;
        return clienttest::waitFor([&] { return events > before; }, ms);
    }
    QList<ZTLogBaseClass*> logs;
    int events = 0;

protected:
    void customEvent(QEvent* e) override
    {
        if (e->type() != QlogEvent::kType)
            return;
        auto* le = static_cast<QlogEvent*>(e);
        EXPECT_EQ(le->m_receiver, this);
        logs += le->takeLogs();
        ++events;
    }
};

} // namespace logtest
