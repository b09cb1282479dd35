/*
 * Puts shared client state back after a case, edits the capability data held by a device's
 * parameter wrapper, and drives a drag out of an item view to report what it carried. setAbility
 * goes through capsOf, so a channel's record exists before a bit is set in it, and records stay in
 * the wrapper's list until clearCaps frees them. dragFrom combines an event filter that collects
 * new children, a polling timer and synthetic mouse events; both of its reading points end in
 * readDrag, where the first successful read wins.
 */
#include "controls_env.h"

#include "deviceiteminfo.h"
#include "model_servicelocator.h"
#include "previewvideo.h"
#include "ztdevparamwrap.h"
#include "ztpreview.h"

#include <QAbstractItemView>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <cstring>

namespace controlstest {

void ControlsTest::TearDown()
{
    // Process-wide states a case may have set.
    Model_ServiceLocator::zt_nLoginType = 0;
    PreviewVideo::m_nOpenTalk = 0;
    ZTPreview::s_bOpenDevTalk = false;
}

ChnStatusInfo* capsOf(DeviceIteminfo* device, int channel)
{
    ZTDevParamWrap* w = device->m_pParamWrap;
    // Fills the list up to the index: asking for channel 3 on an empty list appends four records.
    // The channel must not be negative.
    while (w->m_chnStatus.size() <= channel) {
        auto* r = new ChnStatusInfo;
        std::memset(r, 0, sizeof *r);
        r->chState = 2;
        w->m_chnStatus << r;
    }
    return w->m_chnStatus[channel];
}

void clearCaps(DeviceIteminfo* device)
{
    // The list holds raw pointers, so the records are deleted before it is emptied; a pointer got
    // from capsOf earlier dangles afterwards.
    qDeleteAll(device->m_pParamWrap->m_chnStatus);
    device->m_pParamWrap->m_chnStatus.clear();
}

void setAbility(DeviceIteminfo* device, int channel, int bit)
{
    capsOf(device, channel)->abilityBits |= 1u << bit;
}

void setLoginBit(DeviceIteminfo* device, const char* word, int bit)
{
    QJsonObject& rsp = device->m_pParamWrap->m_LoginRsp;
    const QString key = QString::fromLatin1(word);
    // ORs into the old value, with a missing key counting as 0: bit 3 on a stored 5 gives 13.
    rsp.insert(key, qint64(rsp.value(key).toVariant().toLongLong() | (qint64(1) << bit)));
}

namespace {

// Keeps the objects made as children of a view (the drag is one).
class ChildCatcher : public QObject
{
public:
    QList<QPointer<QObject>> children;
    bool eventFilter(QObject*, QEvent* e) override
    {
        // ChildAdded arrives while the child is still being constructed, so it is kept as a plain
        // QObject and cast to QDrag only later, by dragFrom.
        if (e->type() == QEvent::ChildAdded)
            children << static_cast<QChildEvent*>(e)->child();
        return false;
    }
};

void readDrag(QDrag* drag, DragSeen& seen)
{
    // A drag is caught before it has its data; one without data is passed over and can still be
    // read at a later tick.
    if (seen.started || !drag->mimeData())
        return;
    seen.started = true;
    seen.payload = drag->mimeData()->data(QStringLiteral("grouptree-drag"));
    seen.text = drag->mimeData()->text();
    seen.pictureWidth = drag->pixmap().width();
}

} // namespace

DragSeen dragFrom(QAbstractItemView* view, const QRect& row, int distance)
{
    DragSeen seen;
    ChildCatcher catcher;
    view->installEventFilter(&catcher);
    auto made = [&] {
        for (const QPointer<QObject>& c : catcher.children)
            if (auto* d = qobject_cast<QDrag*>(c.data()))
                return d;
        return static_cast<QDrag*>(nullptr);
    };
    // A drag that runs its own event loop is read from there; one that the
    // platform cannot run returns at once and is read before it is deleted.
    QTimer probe;
    probe.setInterval(10);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (QDrag* d = made()) {
            readDrag(d, seen);
            // Ends the drag's own event loop, so that the sendEvent below returns.
            QDrag::cancel();
        }
    });
    probe.start();
    QWidget* vp = view->viewport();
    const QPoint from = row.center(), to = from + QPoint(distance, 0);
    QTest::mousePress(vp, Qt::LeftButton, Qt::NoModifier, from);
    QMouseEvent move(QEvent::MouseMove, to, vp->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(vp, &move);
    if (QDrag* d = made())
        readDrag(d, seen);
    QTest::mouseRelease(vp, Qt::LeftButton, Qt::NoModifier, to);
    view->removeEventFilter(&catcher);
    return seen;
}

} // namespace controlstest
