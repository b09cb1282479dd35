// Drops sent to a widget from outside the program: no drag of this process
// runs, so the events have no source. The target must refuse each.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>

#include <initializer_list>

namespace clienttest {

struct ForeignDrop {
    const char* name;
    QString format;
    QByteArray data;
};

inline void expectForeignDropsRefused(QWidget* target, std::initializer_list<ForeignDrop> drops)
{
    for (const ForeignDrop& d : drops) {
        SCOPED_TRACE(d.name);
        QMimeData data;
        data.setData(d.format, d.data);
        QDropEvent drop(QPointF(10, 10), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &drop);
        EXPECT_FALSE(drop.isAccepted());
    }
}

} // namespace clienttest
