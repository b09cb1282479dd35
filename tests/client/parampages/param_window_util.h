// The remote settings window's tests: a device of the simulator with its
// record store, logged in through the device object, and form look-ups.
#pragma once

#include "deviceiteminfo.h"
#include "inprocess_test.h"
#include "ztparamview.h"
#include "ztwebpage.h"

#include "ZTNet.h"
#include "ZTPlay.h"
#include "zt_devsim/devsim.h"
#include "zt_devsim/features.h"
#include "zt_devsim/param_records.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace {

void startSdks()
{
    static const bool started = [] {
        ZTNetInit();
        ZTPlayInitPlayLib(4, 0, nullptr);
        return true;
    }();
    (void)started;
}

struct Online {
    std::unique_ptr<zt_devsim::Device> dev;
    std::unique_ptr<DeviceIteminfo> d;
    // `reply` changes the login reply further (offset, byte), then `overlay`.
    explicit Online(int analog = 0, std::vector<std::pair<size_t, uint8_t>> reply = {}, int channels = 4,
                    std::function<void(zt_devsim::Bytes&)> overlay = {})
    {
        startSdks();
        zt_devsim::DeviceConfig cfg;
        cfg.name = "params";
        cfg.channels = channels;
        // Four alarm outputs in the login reply ("AlarmOutNum").
        cfg.info_overlay = [analog, reply, overlay](zt_devsim::Bytes& block) {
            if (block.size() > 169)
                block[169] = 4;
            // A hybrid recorder: its first channels analog ("AnalogChNum").
            if (analog && block.size() > 245)
                block[245] = uint8_t(analog);
            for (const auto& b : reply)
                if (b.first < block.size())
                    block[b.first] = b.second;
            if (overlay)
                overlay(block);
        };
        dev = std::make_unique<zt_devsim::Device>(cfg);
        dev->features().records().enable(true);
        d = std::make_unique<DeviceIteminfo>(true, nullptr);
        d->m_ID = 1;
        d->m_Name = QStringLiteral("params");
        d->m_Address = QStringLiteral("127.0.0.1");
        d->m_Port = dev->port();
        d->m_WebPort = dev->port();
        d->m_User = QString::fromStdString(cfg.user);
        d->m_Password = QString::fromStdString(cfg.password);
        d->m_EnableHttpCheck = false; // the private protocol, which carries the parameter records
        d->login(false, false, QString());
        EXPECT_TRUE(clienttest::waitFor([&] { return d->m_LoginStatus == DevLogin_Online; }, 60000)) << d->m_LoginStatus;
    }
    ~Online()
    {
        d->logout();
        d.reset();
    }
    zt_devsim::ParamRecords& store() { return dev->features().records(); }
};

template <class T>
T* editor(QWidget* w, const char* key)
{
    return w->findChild<T*>(QStringLiteral("param_") + QLatin1String(key));
}

// Lets the window's layouts settle, so that points computed on a widget
// are where its mouse events land.
void settleLayout(QWidget* w)
{
    QRect last;
    for (int still = 0, i = 0; still < 3 && i < 100; ++i) {
        QTest::qWait(10);
        const QRect now(w->mapTo(w->window(), QPoint(0, 0)), w->size());
        still = now == last ? still + 1 : 0;
        last = now;
    }
}

// Also waits for the background check of the pages, which asks the device too.
bool settled(ZtParamView* v)
{
    return clienttest::waitFor([v] { return !v->isBusy() && !v->isProbing(); }, 30000);
}

// The navigation row of a page's form.
inline int rowOf(ZtParamView* v, int page)
{
    for (int i = 0; i < paramform::forms().size(); ++i)
        if (paramform::forms().at(i).page == page)
            return v->rowOfForm(i);
    return -1;
}

// The window on the page, read.
struct PageWindow {
    ztWebPage w{nullptr};
    ZtParamView* v = nullptr;
    QListWidget* nav = nullptr;
    QComboBox* channel = nullptr;
    PageWindow(DeviceIteminfo* d, int page)
    {
        w.resize(960, 700);
        w.setDev(d);
        w.startPage(0, QString(), QString(), -1);
        w.show();
        v = w.paramView();
        EXPECT_TRUE(settled(v));
        nav = w.findChild<QListWidget*>(QStringLiteral("paramNav"));
        channel = w.findChild<QComboBox*>(QStringLiteral("paramChannel"));
        const int row = rowOf(v, page);
        EXPECT_GE(row, 0) << page;
        nav->setCurrentRow(row);
        EXPECT_TRUE(settled(v));
    }
    QString message() { return w.findChild<QLabel*>(QStringLiteral("paramMessage"))->text(); }
    void save()
    {
        QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("paramSave")), Qt::LeftButton);
        EXPECT_TRUE(settled(v));
        EXPECT_TRUE(settled(v)); // the read after it
    }
};

} // namespace
