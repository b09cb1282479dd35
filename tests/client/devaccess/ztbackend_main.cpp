#include "zttsan.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {
// Qt calls this on the receiver's thread before it delivers an event: the
// acquiring half of the event's own release (zttsan.h).
bool acquireEvent(void** data)
{
    ZT_TSAN_ACQUIRE(data[1]);
    return false;
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QInternal::registerCallback(QInternal::EventNotifyCallback, acquireEvent);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
