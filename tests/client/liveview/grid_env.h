// What the grid tests share: a grid in its page's stack on screen, devices,
// groups and channels in the registry's tree, the logged-in operator, and
// the pop-ups shown.
#pragma once

#include "client_databases.h"
#include "current_user.h"
#include "fake_devices.h"
#include "inprocess_test.h"
#include "popup_spy.h"

#include <QList>
#include <QStackedWidget>

#include <memory>

class DeviceIteminfo;
class PreviewVideoFrame;
class QAbstractButton;
class QModelIndex;
class ZTPreview;
class ZTVideoScreen;
class ztItemData;
class ztChannelData;
class ztGroupData;

namespace gridtest {

class Grid
{
public:
    // A grid of the given layout number in a stack of that size, shown.
    explicit Grid(int layout = 1, QSize size = QSize(800, 600));
    ~Grid();

    ZTVideoScreen* grid() const { return m_grid; }
    QStackedWidget* stack() const { return m_stack.get(); }
    void setLayout(int number);
    PreviewVideoFrame* tile(int i) const;
    // Index of the channel's tile in this grid, -1 when none shows it.
    int tileOf(ztChannelData* channel) const;
    // The indexes of the tiles that hold a channel / that are visible.
    QList<int> busy() const;
    QList<int> visible() const;
    int selected() const;

private:
    std::unique_ptr<QStackedWidget> m_stack;
    ZTVideoScreen* m_grid = nullptr;
};

// Devices and channels: device d (from 1) with its group d + 100 under one
// top group, n channels each.
class Channels
{
public:
    Channels(int devices, int channelsPerDevice, int vendor = 0);

    zt_fake::FakeDevices fakes;
    ztGroupData* top = nullptr;
    QList<ztGroupData*> groups;
    QList<DeviceIteminfo*> devices;
    QList<ztChannelData*> all;
};

// The live page, shown at its form size.
class Page
{
public:
    Page();
    ~Page();
    template <class T = QWidget>
    T* find(const char* name) const
    {
        return pageWidget()->findChild<T*>(QLatin1String(name));
    }
    ZTVideoScreen* grid() const;
    // The stream row's buttons share one style name: main, sub, mobile.
    QAbstractButton* streamButton(int type) const;
    int tileOf(ztChannelData* c) const;
    QModelIndex treeIndex(ztItemData* node) const;
    std::unique_ptr<ZTPreview> page;

private:
    QWidget* pageWidget() const;
};

// Marks a bound tile as playing, as a running stream would.
void markPlaying(PreviewVideoFrame* tile);

} // namespace gridtest
