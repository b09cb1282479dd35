// The channel pickers: the pop-up list with its select-all box (the three
// numberings, restoring a choice, closing keeps the checks) and the grid of
// "CH<n>" boxes (placement, the partly checked select-all box).
#include "face_test_support.h"

#include "deviceiteminfo.h"
#include "fake_devices.h"
#include "inprocess_test.h"
#include "previewdevlist.h"
#include "selchannelwidget.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// One device has four channels, numbered from 0 and named "Gate 1" to "Gate 4", so names count
// from 1 and channel numbers from 0. The other has no channels at all.
struct PickerWorld {
    modeltest::Registry r;
    zt_fake::FakeDevices devices;
    DeviceIteminfo* nvr = nullptr;
    DeviceIteminfo* empty = nullptr;
    PickerWorld()
    {
        zt_fake::DeviceSpec s;
        s.id = 81;
        s.name = QStringLiteral("Gate NVR");
        nvr = devices.addDevice(s);
        for (int ch = 0; ch < 4; ++ch)
            devices.addChannel(8100 + ch, nvr, ch, 0, QStringLiteral("Gate %1").arg(ch + 1));
        s.id = 82;
        s.name = QStringLiteral("Spare");
        empty = devices.addDevice(s);
    }
};

// The item's rectangle is in viewport coordinates and the click goes to the viewport, because an
// item view gets its mouse events there and not on its outer frame.
void clickRow(SelChannelWidget& w, int row)
{
    QListWidgetItem* item = w.m_pListCh->item(row);
    const QRect r = w.m_pListCh->visualItemRect(item);
    // The check indicator sits at the row's left.
    QTest::mouseClick(w.m_pListCh->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(r.left() + 10, r.center().y()));
}

} // namespace

TEST(ChannelPicker, ListSelectAllAndTheThreeNumberings)
{
    PickerWorld world;
    QWidget host;
    // The host is declared first, so the picker is destroyed before its parent and the parent does
    // not try to delete an object on the stack.
    SelChannelWidget w(&host);
    w.initChsList(world.nvr, false);
    ASSERT_EQ(w.m_pListCh->count(), 4);
    EXPECT_EQ(w.m_pListCh->item(2)->text(), QStringLiteral("Gate 3"));
    EXPECT_EQ(w.m_pListCh->item(2)->type(), 3);
    // Filling the list checks all rows, and the select-all box with them.
    EXPECT_TRUE(w.m_pChkChAll->isChecked());
    EXPECT_EQ(w.m_pChkChAll->text(), QStringLiteral("Select all"));
    w.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));

    // Unchecking a row by the mouse unchecks the select-all box, checking it again checks it.
    int clicks = 0;
    // The connection lasts to the end of the test, so the lambda would also fail if a later step
    // sent channelCheck for a row other than 1.
    QObject::connect(&w, &SelChannelWidget::channelCheck, [&](QListWidgetItem* item) {
        ++clicks;
        EXPECT_EQ(item, w.m_pListCh->item(1));
    });
    clickRow(w, 1);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(w.m_pListCh->item(1)->checkState(), Qt::Unchecked);
    EXPECT_FALSE(w.m_pChkChAll->isChecked());
    clickRow(w, 1);
    EXPECT_TRUE(w.m_pChkChAll->isChecked());
    // The box is checked at this point, so the first click clears all rows and the second one,
    // below, checks them again.
    w.m_pChkChAll->click();
    QList<int> out;
    w.getChkChannels(out);
    EXPECT_TRUE(out.isEmpty());
    w.m_pChkChAll->click();

    // Rows go in counted from 0. getChkChannels() gives them back the same way and
    // getChkChannelinfo() counts from 1, so {0, 2} comes back as {0, 2} and {1, 3}.
    const struct {
        QList<int> rows;
        QList<int> zeroBased, oneBased;
        bool all;
    } cases[] = {{{0, 2}, {0, 2}, {1, 3}, false},
                 {{0, 1, 2, 3}, {0, 1, 2, 3}, {1, 2, 3, 4}, true},
                 // Beyond the last row: nothing for them, the box follows the list size.
                 {{1, 7, 9, 12}, {1}, {2}, false},
                 {{}, {}, {}, false}};
    for (const auto& c : cases) {
        w.setChkChannels(c.rows);
        // This has to be read before the getters. {1, 7, 9, 12} has four entries like the list, so
        // the box is checked at first although just row 1 exists; reading the channels back then
        // sets the box by the rows really checked, and it ends unchecked.
        EXPECT_EQ(w.m_pChkChAll->isChecked(), c.rows.size() == 4) << "follows the list's size first";
        QList<int> zero, one;
        w.getChkChannels(zero);
        w.getChkChannelinfo(one);
        EXPECT_EQ(zero, c.zeroBased);
        EXPECT_EQ(one, c.oneBased);
        EXPECT_EQ(w.m_pChkChAll->isChecked(), c.all);
    }

    // Channel numbers from 1: exactly the listed ones stay checked.
    w.initChsList(world.nvr, false);
    // setChsList() counts from 1, so {2, 4} means rows 1 and 3. The refill before it checked all
    // rows, so the call must also uncheck the ones not listed.
    w.setChsList({2, 4});
    out.clear();
    w.getChkChannels(out);
    EXPECT_EQ(out, (QList<int>{1, 3}));
    w.setChsList({});
    out.clear();
    w.getChkChannels(out);
    EXPECT_TRUE(out.isEmpty());
    EXPECT_FALSE(w.m_pChkChAll->isChecked());

    // Closing hides and keeps the checks.
    w.setChkChannels({0, 3});
    w.close();
    EXPECT_FALSE(w.isVisible());
    w.show();
    out.clear();
    w.getChkChannels(out);
    EXPECT_EQ(out, (QList<int>{0, 3}));

    // Default names; a device with no channels.
    w.initChsList(world.nvr, true);
    // With true the stored names are passed over: row 0 shows "CH1" and not "Gate 1".
    EXPECT_EQ(w.m_pListCh->item(0)->text(), QStringLiteral("CH1"));
    w.initChsList(world.empty, false);
    EXPECT_EQ(w.m_pListCh->count(), 0);
    out.clear();
    w.getChkChannels(out);
    EXPECT_TRUE(out.isEmpty());
    // With no rows the box stays checked while the list of channels is empty, so the box alone
    // does not tell that something is chosen.
    EXPECT_TRUE(w.m_pChkChAll->isChecked());
}

TEST(ChannelPicker, GridOfBoxesPlacementAndPartlyCheckedAll)
{
    PickerWorld world;
    for (int n : {20, 16, 0}) {
        // The number of boxes follows m_ChannelNum, not the four channels the device was given,
        // and it has to be set before setDev() builds the grid.
        world.nvr->m_ChannelNum = n;
        CreatChkBoxForDevWidget g;
        g.setDev(world.nvr);
        ASSERT_EQ(g.m_chkBoxes.size(), n);
        int row = -1, col = -1, rs, cs;
        auto place = [&](QWidget* w) {
            g.m_pGridLayout->getItemPosition(g.m_pGridLayout->indexOf(w), &row, &col, &rs, &cs);
            return std::make_pair(row, col);
        };
        EXPECT_EQ(place(g.m_pSelAllBox), std::make_pair(0, 0));
        // The select-all box takes the first cell and the rest run on in rows of 16: box 14 is
        // cell 15, the end of row 0, box 15 starts row 1 and box 19 is cell 20, row 1 column 4.
        if (n == 20) {
            EXPECT_EQ(place(g.m_chkBoxes[0]), std::make_pair(0, 1));
            EXPECT_EQ(place(g.m_chkBoxes[14]), std::make_pair(0, 15));
            EXPECT_EQ(place(g.m_chkBoxes[15]), std::make_pair(1, 0));
            EXPECT_EQ(place(g.m_chkBoxes[19]), std::make_pair(1, 4));
            EXPECT_EQ(g.m_chkBoxes[19]->text(), QStringLiteral("CH20"));
        } else if (n == 16) {
            // With 16 channels the boxes stand in one column under the select-all box: box i is in
            // row i + 1.
            EXPECT_EQ(place(g.m_chkBoxes[0]), std::make_pair(1, 0));
            EXPECT_EQ(place(g.m_chkBoxes[15]), std::make_pair(16, 0));
        }
        if (n == 0)
            continue;
        EXPECT_EQ(g.m_pSelAllBox->checkState(), Qt::Unchecked);
        for (int i = 0; i < n; ++i) {
            g.m_chkBoxes[i]->setChecked(true);
            // The select-all box is partly checked from the first box on and turns checked with
            // the last one.
            EXPECT_EQ(g.m_pSelAllBox->checkState(), i + 1 == n ? Qt::Checked : Qt::PartiallyChecked) << i;
        }
        g.m_chkBoxes[3]->setChecked(false);
        QList<int> out;
        g.getChNo(out);
        EXPECT_EQ(out.size(), n - 1);
        // getChNo() counts from 0: box 3, labelled CH4, is number 3.
        EXPECT_FALSE(out.contains(3));
        // The click is to start from unchecked, not from the partly checked state that unchecking
        // box 3 left.
        g.m_pSelAllBox->setCheckState(Qt::Unchecked);
        g.m_pSelAllBox->click();
        out.clear();
        g.getChNo(out);
        EXPECT_EQ(out.size(), n) << "the select-all box checks every box";
        EXPECT_EQ(g.m_pSelAllBox->checkState(), Qt::Checked);
    }
}
