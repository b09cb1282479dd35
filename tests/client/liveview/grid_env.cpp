/*
 * Builds the fixtures the live-view tests run on: a bare grid in a stack, a device tree with
 * channels, and the whole live page. Grid and Page show their widget and wait for its exposure in
 * the constructor, so visibility and geometry checks start from a window on screen. Channels fills
 * the registry's shared tree top down: the top group, then one group per device, then that
 * device's channels. The lookups read the grid's tile list afresh on every call, because opening
 * channels or changing the layout can lengthen it.
 */
#include "grid_env.h"

#include "deviceiteminfo.h"
#include "model_servicelocator.h"
#include "previewvideo.h"
#include "previewvideoframe.h"
#include "ztchanneldata.h"
#include "ztgroupdata.h"
#include "ztpreview.h"
#include "zttreemodel.h"
#include "zttreemodelproxy.h"
#include "ztvideoscreen.h"
#include "ztvideoscreen_tile.h"
#include "ztvideoscreenlayout.h"

#include <QAbstractButton>
#include <QTest>

#include <gtest/gtest.h>

namespace gridtest {

Grid::Grid(int layout, QSize size) : m_stack(std::make_unique<QStackedWidget>())
{
    // The stack is the grid's parent and deletes it, so m_grid is a plain pointer that must not be
    // used once m_stack is gone.
    m_grid = new ZTVideoScreen(m_stack.get());
    m_stack->addWidget(m_grid);
    m_stack->resize(size);
    setLayout(layout);
    m_stack->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(m_stack.get()));
}

Grid::~Grid() = default;

void Grid::setLayout(int number)
{
    m_grid->setLayout(*ZTVideoScreenLayoutManager::instance()->getLayout(number));
}

PreviewVideoFrame* Grid::tile(int i) const
{
    // An index past the last tile gives nullptr rather than an assertion, so a caller that
    // dereferences the result must know the tile exists.
    return m_grid->videoList().value(i);
}

int Grid::tileOf(ztChannelData* channel) const
{
    const auto& list = m_grid->videoList();
    for (int i = 0; i < list.size(); ++i)
        if (ztgrid::channel(list.at(i)) == channel)
            return i;
    return -1;
}

QList<int> Grid::busy() const
{
    QList<int> out;
    const auto& list = m_grid->videoList();
    for (int i = 0; i < list.size(); ++i)
        if (ztgrid::channel(list.at(i)))
            out << i;
    return out;
}

QList<int> Grid::visible() const
{
    QList<int> out;
    const auto& list = m_grid->videoList();
    for (int i = 0; i < list.size(); ++i)
        if (list.at(i)->isVisible())
            out << i;
    return out;
}

int Grid::selected() const
{
    // Gives -1 when no tile is selected, since a null current tile is not found in the list.
    return m_grid->videoList().indexOf(m_grid->curVideo());
}

Channels::Channels(int deviceCount, int channelsPerDevice, int vendor)
{
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    top = fakes.addGroup(1, QStringLiteral("All"));
    top->setTreeItemType(1);
    fakes.attach(tree->getRoot(), top);
    for (int d = 1; d <= deviceCount; ++d) {
        zt_fake::DeviceSpec spec;
        spec.id = d;
        spec.name = QStringLiteral("NVR %1").arg(d);
        spec.groupId = quint64(d + 100);
        spec.vendor = vendor;
        DeviceIteminfo* device = fakes.addDevice(spec);
        devices << device;
        ztGroupData* g = fakes.addGroup(quint64(d + 100), spec.name);
        g->setTreeItemType(2);
        fakes.attach(top, g);
        groups << g;
        for (int c = 0; c < channelsPerDevice; ++c) {
            // Ids are d * 1000 + c with c from 0, while names count from 1: the fourth channel of
            // device 2 has id 2003 and is called "D2 C4". Ids stay unique up to 1000 channels per
            // device.
            ztChannelData* ch = fakes.addChannel(quint64(d * 1000 + c), device, c, g->m_id,
                                                 QStringLiteral("D%1 C%2").arg(d).arg(c + 1));
            ch->setTreeItemType(3);
            fakes.attach(g, ch);
            all << ch;
        }
    }
}

Page::Page()
{
    page = std::make_unique<ZTPreview>(nullptr);
    page->resize(1375, 754);
    page->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(page.get()));
}

Page::~Page() = default;

QWidget* Page::pageWidget() const
{
    return page.get();
}

ZTVideoScreen* Page::grid() const
{
    return page->videoScreen();
}

QAbstractButton* Page::streamButton(int type) const
{
    return find("frame")->findChildren<QAbstractButton*>(QStringLiteral("streamBtn")).value(type);
}

int Page::tileOf(ztChannelData* c) const
{
    const auto& list = grid()->videoList();
    for (int i = 0; i < list.size(); ++i)
        if (list.at(i)->channel() == c)
            return i;
    return -1;
}

QModelIndex Page::treeIndex(ztItemData* node) const
{
    return page->treeProxy()->mapFromSource(Model_ServiceLocator::getGroupModel()->getModelIndex(node));
}

void markPlaying(PreviewVideoFrame* tile)
{
    tile->video()->m_bPlaying = true;
}

} // namespace gridtest
