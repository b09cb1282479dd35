/*
 * Builds the surroundings of a remote playback test: the constructor hangs one top group under the
 * shared tree model, recorder() adds a device with its own group and channels below it, and page()
 * creates the window on first use. The tree comes from the service locator and not from the rig,
 * so the destructor clears its selection while the channels still exist. Add recorders before
 * asking for the page, and wait with online() after adding one with a port, since its login may
 * still be running.
 */
#include "playback_rig.h"

#include "deviceiteminfo.h"
#include "globalarg.h"
#include "model_servicelocator.h"
#include "widget_playback.h"
#include "ztchanneldata.h"
#include "ztdevparamwrap.h"
#include "ztgroupdata.h"
#include "zttreemodel.h"

#include <QGuiApplication>
#include <QImage>
#include <QModelIndex>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace pbtest {

Rig::Rig(bool superUser) : user(superUser)
{
    // The shell sets the window count at start-up.
    GlobalArg::supportPlayBackWnd() = 16;
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    top = fakes.addGroup(1, QStringLiteral("All"));
    top->setTreeItemType(1);
    fakes.attach(tree->getRoot(), top);
}

Rig::~Rig()
{
    // Windows stop their sessions while devices and facades still exist.
    m_page.reset();
    // The tree's selection forgets the channels before they go.
    if (ztTreeModel* tree = Model_ServiceLocator::getGroupModel())
        tree->resetPlaybackCheckLs();
    // Runs what the teardown above has queued while the rig's members still exist; they are
    // destroyed after this body ends.
    QCoreApplication::processEvents();
}

Recorder Rig::recorder(qint64 id, int channels, quint16 port)
{
    Recorder r;
    zt_fake::DeviceSpec spec;
    spec.id = id;
    spec.name = QStringLiteral("Recorder %1").arg(id);
    spec.groupId = quint64(100 + id);
    spec.wired = true;
    r.device = fakes.addDevice(spec);
    r.group = fakes.addGroup(spec.groupId, spec.name);
    r.group->setTreeItemType(2);
    fakes.attach(top, r.group);
    DeviceIteminfo* d = r.device;
    d->m_Address = QStringLiteral("127.0.0.1");
    // Port 0 still leaves a filled-in address, but the login below is skipped.
    d->m_Port = port ? port : 9000;
    d->m_MediaPort = d->m_Port;
    d->m_User = QStringLiteral("admin");
    d->m_Password = QStringLiteral("123456");
    d->m_ChannelNum = channels;
    d->m_AnalogNum = channels;
    d->m_EnableHttpCheck = false;
    for (int c = 0; c < channels; ++c) {
        // Recorder 2 gets channel ids 2000, 2001 and so on, so ids stay distinct up to 1000
        // channels per recorder.
        ztChannelData* ch = fakes.addChannel(quint64(id * 1000 + c), d, c, spec.groupId,
                                             QStringLiteral("R%1 C%2").arg(id).arg(c + 1));
        ch->setTreeItemType(3);
        fakes.attach(r.group, ch);
        r.channels << ch;
    }
    if (port)
        d->login(false, false, QString());
    return r;
}

bool Rig::online(DeviceIteminfo* d, int ms)
{
    return clienttest::waitFor([d] { return d->isOnlineDev() && d->m_pParamWrap; }, ms);
}

bool Rig::check(ztChannelData* channel, bool on)
{
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    const QModelIndex i = tree->indexFromObject(channel);
    // A channel the tree doesn't hold gives an invalid index, and the result is false with nothing
    // set.
    return i.isValid() && tree->setData(i, on ? 2 : 0, 359);
}

Widget_Playback* Rig::page()
{
    if (!m_page) {
        m_page = std::make_unique<Widget_Playback>(nullptr);
        m_page->resize(1400, 860);
        m_page->show();
        // An ASSERT can't be used in a function that returns a value, so an unexposed page is
        // reported and still returned.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_page.get()));
    }
    return m_page.get();
}

QImage screenShot(QWidget* w)
{
    QScreen* s = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    const QPoint p = w->mapToGlobal(QPoint(0, 0));
    return s->grabWindow(0, p.x(), p.y(), w->width(), w->height()).toImage();
}

} // namespace pbtest
