// The remote settings window on a device logged in to the simulator: the
// landed pages only, the device's values in the form, edits kept across a
// channel switch and saved to only their bytes, defaults shown unsaved, the
// leave question, refusals as messages with the form untouched, the busy
// indicator.
#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "inprocess_test.h"
#include "waitingdialog.h"
#include "ztparamforms.h"
#include "ztparamview.h"
#include "ztrectareaeditor.h"
#include "ztwebpage.h"
#include "param_window_util.h"

#include "ZTNet.h"
#include "ZTPlay.h"
#include "zt_devsim/devsim.h"
#include "zt_devsim/features.h"
#include "zt_devsim/param_records.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QRadioButton>
#include <QTabBar>
#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

// Declared by hand here rather than through a header, so its parameter list has to be kept in step
// with the definition; a difference shows up only when the test program is linked.
DeviceObjectHost* registryDeviceHost(); // ztdevicehost.cpp

// The selector names the channels as the tree does, from the device's
// channel 0 (an analog first half on a hybrid recorder).
TEST(ParamWindow, TheSelectorNamesEachChannelAsTheTreeDoes)
{
    // Puts 2 into the analog byte of the login reply, so of the four channels 0 and 1 are analog
    // and 2 and 3 are IP channels. The comparison of items 0 and 2 below depends on this split.
    Online o(2);
    // The host is a static shared by all device objects in the process. Its old value is kept and
    // put back at the end so that later tests run with the host they expect.
    DeviceObjectHost* was = DeviceIteminfo::s_host;
    DeviceIteminfo::s_host = registryDeviceHost();
    {
        // The inner block destroys the window before the old host is put back, so the window is
        // built, filled and torn down under the registry host.
        ztWebPage w(nullptr);
        w.resize(960, 640);
        w.setDev(o.d.get());
        w.startPage(0, QString(), QString(), -1);
        w.show();
        ASSERT_TRUE(settled(w.paramView()));
        auto* channel = w.findChild<QComboBox*>(QStringLiteral("paramChannel"));
        ASSERT_EQ(channel->count(), 4);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(channel->itemText(i), o.d->channelDisplayName(i)) << i;
        // The loop would also pass if channelDisplayName() gave the same text for all channels.
        // These two checks pin the names themselves: analog and IP channels must differ, and index
        // 0 must be shown with number 1, not 0.
        EXPECT_NE(channel->itemText(0), channel->itemText(2)) << "analog, then IP channels";
        EXPECT_TRUE(channel->itemText(0).endsWith(QLatin1Char('1'))) << channel->itemText(0).toStdString();
    }
    DeviceIteminfo::s_host = was;
}

// One window and one device go through the life of an edit, and the steps build on each other:
// read, edit channel 1, refuse to leave, save, load defaults, leave with agreement. A step
// inserted in between must leave the selected channel, the unsaved state and the device records as
// the next step expects them.
TEST(ParamWindow, MotionShowsEditsAndSavesTheDevice)
{
    Online o;
    ztWebPage w(nullptr);
    w.resize(960, 640);
    w.setDev(o.d.get());
    w.startPage(0, QString(), QString(), -1);
    w.show();
    ZtParamView* v = w.paramView();
    // Has to be checked before settled(), which waits until the answer is in and the view is idle
    // again.
    ASSERT_TRUE(v->isBusy()) << "the first page is asked at once";
    ASSERT_TRUE(settled(v));
    auto* nav = w.findChild<QListWidget*>(QStringLiteral("paramNav"));
    int entries = 0;
    QSet<int> groups;
    // The expected length of the list is worked out from the form table, so a new page in an
    // existing group needs no change here. A new group does, because the number 9 below is fixed.
    // Group 0 stands for no group and adds no heading.
    for (const paramform::Form& f : paramform::forms()) {
        entries += f.tabOf ? 0 : 1; // a tab is not an entry
        if (f.group)
            groups.insert(f.group);
    }
    ASSERT_EQ(groups.size(), 9) << "Image, Channel, Schedules, Snapshot, Recorder, Network, System, Alarm and Smart Analysis";
    ASSERT_EQ(nav->count(), entries + groups.size()) << "landed pages only, with their group headings";
    EXPECT_EQ(nav->item(0)->text(), LoadStringFromID(6001));
    auto* channel = w.findChild<QComboBox*>(QStringLiteral("paramChannel"));
    ASSERT_EQ(channel->count(), 4) << w.findChild<QLabel*>(QStringLiteral("paramMessage"))->text().toStdString();
    auto* sens = editor<QComboBox>(&w, "Sensitivity");
    ASSERT_NE(sens, nullptr);
    // Taken before any edit, these two copies are what the later byte comparisons measure against:
    // r1 for the channel that is edited, r0 for the neighbour that must stay as it was.
    const std::vector<uint8_t> r0 = o.store().record(516, 0), r1 = o.store().record(516, 1);
    // In record 516 byte 8 carries the sensitivity and byte 9 the switch. The form must show what
    // the device holds, so the expected values come from the store and not from constants.
    EXPECT_EQ(sens->currentData().toInt(), r0[8]);
    EXPECT_EQ(editor<QCheckBox>(&w, "ChnSwitch")->isChecked(), r0[9] != 0);
    QWidget* grid = w.findChild<QWidget*>(QStringLiteral("paramAreaGrid"));
    ASSERT_NE(grid, nullptr);
    const QImage shot = w.grab().toImage();
    shot.save(clienttest::outputDir() + QStringLiteral("/param_motion.png"));
    // The lower half of the grid is the device's area (red), the upper not.
    const QImage area = grid->grab().toImage();
    // Turns a cell of the 22 by 18 grid into the pixel at its middle; the added half keeps the
    // sample away from the cell borders. On an image 220 wide and 180 high, row 13 and column 11
    // give x = 11.5 * 220 / 22 = 115 and y = 13.5 * 180 / 18 = 135.
    auto cellCentre = [&area](int row, int col) {
        return area.pixelColor(int((col + 0.5) * area.width() / 22), int((row + 0.5) * area.height() / 18));
    };
    // Row 13 lies in the lower nine rows and row 4 in the upper nine. The limits 150 and 100 leave
    // a gap between them, so the test tells red from not red without fixing an exact shade.
    const QColor low = cellCentre(13, 11);
    const QColor high = cellCentre(4, 11);
    EXPECT_GT(low.red(), 150);
    EXPECT_LT(high.red(), 100);

    // An edit on channel 1 survives a switch to channel 2 and back.
    channel->setCurrentIndex(1);
    // Looked up again after the switch, as the form is set up for the shown channel and a pointer
    // taken for channel 0 must not be relied on for channel 1.
    sens = editor<QComboBox>(&w, "Sensitivity");
    // Chosen to differ from what the device has: 6 becomes 1, any other value becomes 6. With an
    // equal value there would be no edit to keep, and the save would prove nothing.
    const int want = r1[8] == 6 ? 1 : 6;
    sens->setCurrentIndex(sens->findData(want));
    channel->setCurrentIndex(2);
    channel->setCurrentIndex(1);
    EXPECT_EQ(editor<QComboBox>(&w, "Sensitivity")->currentData().toInt(), want);
    EXPECT_TRUE(v->hasUnsavedEdits());

    // Leaving asks; refused, the page stays with its edits.
    int asked = 0;
    // The static hook stands in for the dialog, which would block the test. This one captures a
    // local by reference, so it must be replaced before the test returns.
    ZtParamView::s_askLeave = [&asked](QWidget*) { ++asked; return false; };
    nav->setCurrentRow(1);
    // Exactly one question: putting the selection back to row 0 after the refusal is itself a row
    // change and must not ask a second time.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(nav->currentRow(), 0);
    EXPECT_EQ(editor<QComboBox>(&w, "Sensitivity")->currentData().toInt(), want);

    // Save: only the sensitivity byte of channel 1 changes.
    QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("paramSave")), Qt::LeftButton);
    ASSERT_TRUE(settled(v));
    ASSERT_TRUE(settled(v)); // the read after the save
    const std::vector<uint8_t> s1 = o.store().record(516, 1);
    for (size_t k = 0; k < s1.size(); ++k)
        if (k != 8)
            EXPECT_EQ(s1[k], r1[k]) << "byte " << k;
    EXPECT_EQ(s1[8], want);
    EXPECT_EQ(o.store().record(516, 0), r0);
    EXPECT_FALSE(v->hasUnsavedEdits());

    // Defaults fill the form and stay unsaved.
    QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("paramDefaults")), Qt::LeftButton);
    // The defaults are fetched through the device, hence the wait. They are then checked on
    // channel 0, whose record was neither edited nor saved before, so a default value shown there
    // can only come from this button.
    ASSERT_TRUE(settled(v));
    channel->setCurrentIndex(0);
    EXPECT_EQ(editor<QComboBox>(&w, "Sensitivity")->currentData().toInt(), o.store().default_record(516, 0)[8]);
    EXPECT_TRUE(v->hasUnsavedEdits());
    EXPECT_EQ(o.store().record(516, 0), r0) << "nothing saved";
    EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("paramMessage"))->text(), LoadStringFromID(6092));

    // Leaving with agreement drops them and reads the main stream.
    ZtParamView::s_askLeave = [](QWidget*) { return true; };
    // The form's index is used directly as its list row. This holds only while no heading and no
    // tab comes before the page; openForm() goes through rowOfForm() and has no such condition.
    int mainStream = -1;
    for (int i = 0; i < paramform::forms().size(); ++i)
        if (paramform::forms().at(i).page == 570)
            mainStream = i;
    nav->setCurrentRow(mainStream);
    ASSERT_TRUE(settled(v));
    auto* res = editor<QComboBox>(&w, "ResolutionsetIndex");
    ASSERT_NE(res, nullptr);
    EXPECT_EQ(res->count(), 3) << "resolutions from the record's capabilities";
    EXPECT_EQ(res->itemText(0), QStringLiteral("1920x1080"));
    auto* enc = editor<QComboBox>(&w, "VideoEncType");
    ASSERT_NE(enc, nullptr);
    EXPECT_EQ(enc->count(), 3) << "H.264, H.265 and MJPEG";
    // The hook is static and outlives this test; cleared, it does not hand its ready answer to the
    // next one.
    ZtParamView::s_askLeave = nullptr;
}

TEST(ParamWindow, AbnormityKindsInTheSelector)
{
    Online o;
    ztWebPage w(nullptr);
    w.setDev(o.d.get());
    // The window is not shown in this test: reading, editing and saving work on the hidden form,
    // and only tests that check visibility or grab pictures need show().
    w.startPage(0, QString(), QString(), -1);
    ZtParamView* v = w.paramView();
    ASSERT_TRUE(settled(v));
    int row = -1;
    for (int i = 0; i < paramform::forms().size(); ++i)
        if (paramform::forms().at(i).page == 517)
            row = i;
    ASSERT_GE(row, 0);
    w.findChild<QListWidget*>(QStringLiteral("paramNav"))->setCurrentRow(row);
    ASSERT_TRUE(settled(v));
    auto* sel = w.findChild<QComboBox*>(QStringLiteral("paramChannel"));
    // On this page the selector lists kinds of abnormity, not channels, so the count is 6 although
    // the device has four channels. The position in the list is not the record number either:
    // entry 0 belongs to record 2.
    ASSERT_EQ(sel->count(), 6);
    EXPECT_EQ(sel->itemText(0), LoadStringFromID(6101));
    // Element 0 is the device's record 2 (disk full).
    EXPECT_EQ(editor<QCheckBox>(&w, "Enable")->isChecked(), o.store().record(517, 2)[8] != 0);
    auto* outputs = w.findChild<QWidget*>(QStringLiteral("paramOutputs"));
    ASSERT_NE(outputs, nullptr);
    const QList<QCheckBox*> boxes = outputs->findChildren<QCheckBox*>();
    ASSERT_FALSE(boxes.isEmpty());
    // Flips the box whatever its state is. The first output is bit 0 of byte 16, so the expected
    // byte is the old one XOR 1, for example 0x05 to 0x04, which also proves that the bits of the
    // other outputs stay.
    boxes.at(0)->setChecked(!boxes.at(0)->isChecked());
    // Reading the store after the click is still early enough, because the edit stays in the form
    // until the save.
    const std::vector<uint8_t> before = o.store().record(517, 2);
    QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("paramSave")), Qt::LeftButton);
    ASSERT_TRUE(settled(v));
    const std::vector<uint8_t> after = o.store().record(517, 2);
    for (size_t k = 0; k < after.size(); ++k)
        EXPECT_EQ(after[k], k == 16 ? uint8_t(before[16] ^ 1) : before[k]) << "byte " << k;
}

TEST(ParamWindow, PtzLinkagePresetsFromTheTable)
{
    Online o;
    ztWebPage w(nullptr);
    w.setDev(o.d.get());
    w.startPage(0, QString(), QString(), -1);
    ZtParamView* v = w.paramView();
    ASSERT_TRUE(settled(v));
    int row = -1;
    for (int i = 0; i < paramform::forms().size(); ++i)
        if (paramform::forms().at(i).page == 814)
            row = i;
    // As in the motion test, the table index serves as the row, which is valid only for pages
    // ahead of the first heading and the first tab.
    w.findChild<QListWidget*>(QStringLiteral("paramNav"))->setCurrentRow(row);
    ASSERT_TRUE(settled(v));
    auto* sel = w.findChild<QComboBox*>(QStringLiteral("paramChannel"));
    ASSERT_EQ(sel->count(), 4);
    EXPECT_NE(editor<QCheckBox>(&w, "IOLinkage"), nullptr);
    sel->setCurrentIndex(1);
    EXPECT_EQ(editor<QCheckBox>(&w, "IOLinkage"), nullptr) << "255: the channel has no I/O alarm";
    // Row 0 moves PTZ channel 2 (index 2), which has presets 1 to 4.
    auto* chn = w.findChild<QComboBox*>(QStringLiteral("paramPtzChannel0"));
    auto* pre = w.findChild<QComboBox*>(QStringLiteral("paramPtzPreset0"));
    ASSERT_TRUE(chn && pre);
    // The choice carries the zero-based channel index as its data, so 2 here is the third channel.
    // Selections in this test go by data and not by list position, because the two need not agree.
    EXPECT_EQ(chn->currentData().toInt(), 2);
    EXPECT_EQ(pre->count(), 5) << "none and presets 1 to 4";
    EXPECT_EQ(pre->currentData().toInt(), 1);
    pre->setCurrentIndex(pre->findData(4));
    const std::vector<uint8_t> before = o.store().record(814, 1);
    QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("paramSave")), Qt::LeftButton);
    // The first wait covers the save and the second the read that follows it; the form is edited
    // again below and should then hold the device's new bytes.
    ASSERT_TRUE(settled(v));
    ASSERT_TRUE(settled(v));
    const std::vector<uint8_t> after = o.store().record(814, 1);
    for (size_t k = 0; k < after.size(); ++k)
        EXPECT_EQ(after[k], k == 48 ? 4 : before[k]) << "byte " << k;

    // Two rows in use sending PTZ channel 2 to presets 4 and 2: refused, nothing sent.
    sel->setCurrentIndex(1);
    // The number in the object name is the row of the linkage table. The widgets are searched for
    // at each use instead of being kept.
    auto on = [&w](int r) { return w.findChild<QCheckBox*>(QStringLiteral("paramPtzEnable%1").arg(r)); };
    auto rowChannel = [&w](int r) { return w.findChild<QComboBox*>(QStringLiteral("paramPtzChannel%1").arg(r)); };
    auto rowPreset = [&w](int r) { return w.findChild<QComboBox*>(QStringLiteral("paramPtzPreset%1").arg(r)); };
    on(0)->setChecked(true);
    on(1)->setChecked(true);
    // The channel is set before the preset because the presets on offer belong to the channel. On
    // a list without preset 2, findData(2) would give -1, and setting that index would clear the
    // selection instead of making the conflict.
    rowChannel(1)->setCurrentIndex(rowChannel(1)->findData(2));
    rowPreset(1)->setCurrentIndex(rowPreset(1)->findData(2));
    ASSERT_EQ(rowPreset(0)->currentData().toInt(), 4);
    // Taken after the first save, so it already holds preset 4 in row 0.
    const std::vector<uint8_t> kept = o.store().record(814, 1);
    QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("paramSave")), Qt::LeftButton);
    // There is no wait between the click and this check: the conflict is found in the window
    // itself, before anything is sent, so the message has to be there at once.
    EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("paramMessage"))->text(), LoadStringFromID(9951));
    EXPECT_EQ(o.store().record(814, 1), kept);
    // One preset for both: saved.
    rowPreset(1)->setCurrentIndex(rowPreset(1)->findData(4));
    QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("paramSave")), Qt::LeftButton);
    ASSERT_TRUE(settled(v));
    ASSERT_TRUE(settled(v));
    const std::vector<uint8_t> both = o.store().record(814, 1);
    // The record keeps three parallel byte arrays indexed by row: the PTZ channel from byte 16,
    // the preset from byte 48 and the switch from byte 80. Row 1 is therefore bytes 17, 49 and 81.
    EXPECT_EQ(both[16 + 1], 2);
    EXPECT_EQ(both[48 + 1], 4);
    EXPECT_EQ(both[80], 1);
    EXPECT_EQ(both[80 + 1], 1);
}

TEST(ParamWindow, RefusalsShowMessagesAndKeepTheForm)
{
    Online o;
    ztWebPage w(nullptr);
    w.setDev(o.d.get());
    w.startPage(0, QString(), QString(), -1);
    ZtParamView* v = w.paramView();
    ASSERT_TRUE(settled(v));
    const int shown = editor<QComboBox>(&w, "Sensitivity")->currentData().toInt();
    auto* msg = w.findChild<QLabel*>(QStringLiteral("paramMessage"));

    const std::vector<uint8_t> before = o.store().record(516, 0);
    // Type 216 is the message that saves a record and 211 the one that reads it. The script sets
    // the code the device answers with; 50 and 1 must lead to two different messages. No edit is
    // made first, since a save is sent for an unchanged page too.
    o.dev->features().script(216, zt_devsim::Script{50});
    QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("paramSave")), Qt::LeftButton);
    ASSERT_TRUE(settled(v));
    EXPECT_EQ(msg->text(), LoadStringFromID(6081));
    o.dev->features().script(216, zt_devsim::Script{1});
    QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("paramSave")), Qt::LeftButton);
    ASSERT_TRUE(settled(v));
    EXPECT_EQ(msg->text(), LoadStringFromID(6082));
    EXPECT_EQ(o.store().record(516, 0), before);
    o.dev->features().clear_scripts();

    // The delay of 300 ms leaves time to look at the busy indicator and the disabled save button
    // before the refusal arrives.
    zt_devsim::Script refuse;
    refuse.ack = 50;
    refuse.delay_ms = 300;
    o.dev->features().script(211, refuse);
    QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("paramRefresh")), Qt::LeftButton);
    auto* busy = w.findChild<WaitingDialog*>(QStringLiteral("paramBusy"));
    ASSERT_NE(busy, nullptr);
    EXPECT_FALSE(busy->isStopped()) << "busy while the device answers";
    EXPECT_FALSE(w.findChild<QPushButton*>(QStringLiteral("paramSave"))->isEnabled());
    ASSERT_TRUE(settled(v));
    EXPECT_TRUE(busy->isStopped());
    EXPECT_EQ(msg->text(), LoadStringFromID(6080));
    // The refused refresh must leave the old value in the editor instead of filling the form from
    // an empty answer.
    EXPECT_EQ(editor<QComboBox>(&w, "Sensitivity")->currentData().toInt(), shown) << "never zeros";
    o.dev->features().clear_scripts();
    // After a refused read the page holds nothing to save: it fails unsent.
    const size_t sets = [&] { size_t n = 0; for (const auto& m : o.dev->messages()) n += m.type == 216; return n; }();
    // Whether something was sent is judged by the count of save messages. Comparing the record
    // would not do, as a save of unchanged bytes leaves the store looking the same.
    QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("paramSave")), Qt::LeftButton);
    ASSERT_TRUE(settled(v));
    EXPECT_EQ(msg->text(), LoadStringFromID(6082));
    const size_t after = [&] { size_t n = 0; for (const auto& m : o.dev->messages()) n += m.type == 216; return n; }();
    EXPECT_EQ(after, sets);
}

// Moving on while a page is still being read: the late answer of the page
// left is not taken for the next one, which is read itself; its save sends
// the device's own bytes back.
TEST(ParamWindow, ALateAnswerOfAPageLeftIsNotTakenForTheNext)
{
    Online o;
    // The window starts on page 516, so both pages used below still have to be read when they are
    // selected.
    PageWindow p(o.d.get(), 516);
    const int network = rowOf(p.v, 511), mainStream = rowOf(p.v, 570);
    ASSERT_GE(network, 0);
    ASSERT_GE(mainStream, 0);
    // Both records are needed: the save at the end must give the main stream its own bytes back
    // and must not touch the network record.
    const std::vector<uint8_t> net = o.store().record(511, 0), stream = o.store().record(570, 0);
    zt_devsim::Script late;
    // The delay applies to each read, so the first answer is still outstanding when the next row
    // is chosen. The two row changes follow each other without the event loop running in between,
    // which puts the late answer of page 511 into the time of page 570.
    late.delay_ms = 600;
    o.dev->features().script(211, late);
    p.nav->setCurrentRow(network);
    p.nav->setCurrentRow(mainStream);
    ASSERT_TRUE(settled(p.v));
    o.dev->features().clear_scripts();
    auto* res = editor<QComboBox>(&p.w, "ResolutionsetIndex");
    ASSERT_NE(res, nullptr);
    // The three resolutions come from the capabilities in record 570; a form filled from the
    // network record would not give them.
    EXPECT_EQ(res->count(), 3) << "the main stream's own record";
    const auto sets = [&] { size_t n = 0; for (const auto& m : o.dev->messages()) n += m.type == 216; return n; };
    const size_t before = sets();
    // Saved without an edit on purpose: the window sends what it holds for the page, so bytes
    // taken from the wrong answer would now appear in record 570.
    p.save();
    EXPECT_EQ(sets(), before + 1);
    EXPECT_EQ(o.store().record(570, 0), stream);
    EXPECT_EQ(o.store().record(511, 0), net);
}

TEST(ParamWindow, FormsExportAndTextCap)
{
    const QJsonObject j = paramform::formsAsJson();
    const QJsonArray pages = j.value(QStringLiteral("pages")).toArray();
    // Tabs count here as well: the export has one page for each form in the table, in table order,
    // unlike the navigation list, which leaves tabs out.
    ASSERT_EQ(pages.size(), paramform::forms().size());
    EXPECT_EQ(pages.at(0).toObject().value(QStringLiteral("page")).toInt(), 516);
    struct Case {
        QString text;
        int bytes;
        QString want;
    } cases[] = {
        {QStringLiteral("abcdef"), 4, QStringLiteral("abcd")},
        {QString::fromUtf8("h\xC3\xA9llo"), 2, QStringLiteral("h")},     // é is two bytes
        {QString::fromUtf8("h\xC3\xA9llo"), 3, QString::fromUtf8("h\xC3\xA9")},
        {QString::fromUtf8("\xF0\x9F\x98\x80x"), 3, QString()},          // a four-byte character
        {QString::fromUtf8("\xF0\x9F\x98\x80x"), 5, QString::fromUtf8("\xF0\x9F\x98\x80x")},
    };
    // The limit counts UTF-8 bytes, and a character that does not fit whole is dropped. In the
    // second case "h" takes byte 1 and the next letter would end at byte 3, over the limit of 2,
    // so only "h" stays; with a limit of 3 both fit. A first character longer than the limit
    // leaves an empty string.
    for (const Case& c : cases)
        EXPECT_EQ(paramform::capUtf8(c.text, c.bytes), c.want) << c.text.toStdString();
}

namespace {

// Opens the form of a page in the window and waits for its answer.
void openForm(ztWebPage& w, int page)
{
    // The first page may still be on its way after startPage(). Waiting for it here makes the wait
    // at the end belong to the page opened by this call.
    ZtParamView* v = w.paramView();
    ASSERT_TRUE(settled(v));
    int form = -1;
    // Takes the first form of the page that is not a tab, because tabs have no row of their own.
    // Camera modes, for example, are reached through the tab bar of the image form.
    for (int i = 0; i < paramform::forms().size(); ++i)
        if (paramform::forms().at(i).page == page && !paramform::forms().at(i).tabOf && form < 0)
            form = i;
    // A failed ASSERT leaves only this helper, not the calling test, and needs a function that
    // returns void.
    ASSERT_GE(form, 0) << page;
    // Headings and tabs make list rows and form indices drift apart, so the index is translated by
    // the view.
    w.findChild<QListWidget*>(QStringLiteral("paramNav"))->setCurrentRow(v->rowOfForm(form));
    ASSERT_TRUE(settled(v));
}

// Needs no wait: the page has been read for all its channels by the time openForm() returns, and
// switching only shows another record. Edits made on the channel left are kept.
void showChannel(ztWebPage& w, int channel)
{
    w.findChild<QComboBox*>(QStringLiteral("paramChannel"))->setCurrentIndex(channel);
}

// Gives an empty vector when the file cannot be opened, so a caller has to check the size before
// it indexes into the bytes.
std::vector<uint8_t> readFile(const std::string& path)
{
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray b = f.readAll();
    return std::vector<uint8_t>(b.begin(), b.end());
}

} // namespace

// Works on the form table and hand-made records alone, with no window and no device. That lets
// each flag be tried separately, which the simulator's fixed records would not allow.
TEST(ParamWindowChannelForms, ControlsFollowTheirFlags)
{
    const paramform::Form* img = paramform::formOf(587);
    ASSERT_NE(img, nullptr);
    // Key and editor must both match, because one key can stand in the form twice with different
    // editors. BackLightLevel is there as a number and as a choice, and its flag decides which of
    // the two is shown.
    auto shown = [img](const QJsonObject& rec, const char* key, paramform::Editor e) {
        for (const paramform::Key& k : img->keys)
            if (k.key == QLatin1String(key) && k.editor == e && paramform::shownFor(k, rec))
                return true;
        return false;
    };
    using E = paramform::Editor;
    // All flags start at 0, so a change in what is shown comes from the one flag that a case sets.
    const QJsonObject base{{"IRCutMode", 0},        {"Rotate", 0},         {"HideRotate", 0},   {"BackLightLevel", 1},
                           {"BackLightLevelCheck", 0}, {"DwdrMode", 0},     {"WDRFlag", 0},      {"GainControlMode", 1},
                           {"AgcMode", 0},          {"AntiShakeLevel", 2}, {"AntiShakeLevelFlag", 0},
                           {"IRLEDStrength", 30},   {"IRLEDStrengthEx", 30}, {"IRLEDNum", 0},
                           {"StartTime", QJsonObject{{"Hour", 18}, {"Minute", 0}}}};
    struct Case {
        const char* name;
        const char* flag;
        int value;
        const char* key;
        E editor;
        bool before, after;
    } cases[] = {
        {"rotation hidden", "HideRotate", 1, "Rotate", E::Choice, true, false},
        {"backlight as a level", "BackLightLevelCheck", 1, "BackLightLevel", E::Number, false, true},
        {"backlight steps go", "BackLightLevelCheck", 1, "BackLightLevel", E::Choice, true, false},
        {"digital dynamic range", "WDRFlag", 1, "DwdrMode", E::Switch, false, true},
        {"gain as a level", "AgcMode", 1, "GainControlMode", E::Number, false, true},
        {"gain steps go", "AgcMode", 1, "GainControlMode", E::Choice, true, false},
        {"anti-shake level", "AntiShakeLevelFlag", 1, "AntiShakeLevel", E::Number, false, true},
        {"one LED group", "IRLEDNum", 1, "IRLEDStrength", E::Number, false, true},
        {"one LED group: not the second", "IRLEDNum", 1, "IRLEDStrengthEx", E::Number, false, false},
        {"two LED groups", "IRLEDNum", 2, "IRLEDStrengthEx", E::Number, false, true},
        {"schedule times", "IRCutMode", 5, "StartTime", E::Time, false, true},
        {"schedule times only for the schedule", "IRCutMode", 2, "StartTime", E::Time, false, false},
    };
    // Each case is asked twice, with the base record and with its flag set. For
    // BackLightLevelCheck the number goes from hidden to shown and the choice from shown to
    // hidden, so the two cases together prove a swap. Cases with false twice guard against a
    // control that appears for the wrong value, such as the second LED group when only one exists.
    // The record is copied afresh so that no flag carries over.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QJsonObject rec = base;
        EXPECT_EQ(shown(rec, c.key, c.editor), c.before);
        rec[QLatin1String(c.flag)] = c.value;
        EXPECT_EQ(shown(rec, c.key, c.editor), c.after);
    }
    // On-screen text: the long name by its flag, the formats unless bit 1 of "DisplayRule".
    const paramform::Form* osd = paramform::formOf(573);
    ASSERT_NE(osd, nullptr);
    auto osdShown = [osd](const QJsonObject& rec, const char* key) {
        for (const paramform::Key& k : osd->keys)
            if (k.key == QLatin1String(key) && paramform::shownFor(k, rec))
                return true;
        return false;
    };
    // DisplayRule 1 has bit 0 set and bit 1 clear, so the time format shows; the value 2 used
    // below sets bit 1 and hides it. Starting from 1 and not 0 proves that bit 1 is tested and not
    // just a value other than zero.
    QJsonObject o{{"ChnName", "a"}, {"NewChName", "b"}, {"NewNameFlag", 0}, {"TimeMode", 0}, {"DisplayRule", 1}};
    EXPECT_TRUE(osdShown(o, "ChnName"));
    EXPECT_FALSE(osdShown(o, "NewChName"));
    EXPECT_TRUE(osdShown(o, "TimeMode"));
    o["NewNameFlag"] = 1;
    o["DisplayRule"] = 2;
    EXPECT_FALSE(osdShown(o, "ChnName"));
    EXPECT_TRUE(osdShown(o, "NewChName"));
    EXPECT_FALSE(osdShown(o, "TimeMode"));
    // Audio: the encodings the support mask offers, all seven without a mask.
    EXPECT_EQ(paramform::dynamicChoices(paramform::Dynamic::AudioEncoding, QJsonObject{{"AdecEncodingSupport", 0x81}}).size(), 2);
    // A mask of 0 means that the device states no support, not that it supports nothing. With
    // 0x81, bits 0 and 7 are set and two encodings remain.
    EXPECT_EQ(paramform::dynamicChoices(paramform::Dynamic::AudioEncoding, QJsonObject{{"AdecEncodingSupport", 0}}).size(), 7);
}

TEST(ParamWindowChannelForms, ImageColourAndMasksAgainstTheDevice)
{
    Online o;
    ztWebPage w(nullptr);
    w.resize(960, 720);
    w.setDev(o.d.get());
    w.startPage(0, QString(), QString(), -1);
    // The window has to be visible here, as the test asks isVisible() and compares pixels.
    w.show();
    openForm(w, 587);
    ZtParamView* v = w.paramView();
    // Channel 3 hides the rotation, channel 1 has backlight levels.
    showChannel(w, 3);
    EXPECT_EQ(editor<QComboBox>(&w, "Rotate"), nullptr);
    showChannel(w, 1);
    ASSERT_NE(editor<QComboBox>(&w, "Rotate"), nullptr);
    ASSERT_NE(editor<QSpinBox>(&w, "BackLightLevel"), nullptr);
    EXPECT_EQ(editor<QSpinBox>(&w, "BackLightLevel")->value(), o.store().record(587, 1)[15]);
    // Rows added to a shown form appear once the event loop has run.
    QCoreApplication::processEvents();
    ASSERT_TRUE(editor<QSpinBox>(&w, "BackLightLevel")->isVisible());
    const QImage shot = w.grab().toImage();
    shot.save(clienttest::outputDir() + QStringLiteral("/param_image.png"));
    // The level's box is drawn where the form places it (not the window's grey).
    QWidget* level = editor<QSpinBox>(&w, "BackLightLevel");
    // The middle of the box in window coordinates, so the sample can be taken from the picture of
    // the whole window.
    const QPoint at = level->mapTo(&w, QPoint(level->width() / 2, level->height() / 2));
    EXPECT_NE(shot.pixelColor(at), w.palette().color(QPalette::Window));
    // A mirror switched on reaches byte 11 of channel 1 only.
    const std::vector<uint8_t> before = o.store().record(587, 1), other = o.store().record(587, 2);
    auto* mirror = editor<QCheckBox>(&w, "Mirror");
    ASSERT_NE(mirror, nullptr);
    mirror->setChecked(!mirror->isChecked());
    QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("paramSave")), Qt::LeftButton);
    ASSERT_TRUE(settled(v));
    const std::vector<uint8_t> after = o.store().record(587, 1);
    for (size_t k = 0; k < after.size(); ++k)
        EXPECT_EQ(after[k], k == 11 ? uint8_t(before[11] ^ 1) : before[k]) << "byte " << k;
    EXPECT_EQ(o.store().record(587, 2), other);

    // Colour: the slider range by "ColorMode" (channel c has mode c % 3).
    ZtParamView::s_askLeave = [](QWidget*) { return true; };
    // The hook set just before agrees to leaving, so a page change in this test cannot stop at a
    // question.
    openForm(w, 508);
    // The highest slider value for modes 0, 1 and 2 in that order. Channels 0 to 2 have just these
    // modes, so the channel number can index the array.
    const int tops[] = {63, 255, 100};
    for (int c = 0; c < 3; ++c) {
        showChannel(w, c);
        auto* b = editor<QSpinBox>(&w, "Brightness");
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->maximum(), tops[c]) << c;
        EXPECT_EQ(w.findChild<QPushButton*>(QStringLiteral("paramRestore")) != nullptr, c == 1) << "restore where offered";
    }
    // The restore question: cancel sends nothing, yes restores the channel.
    showChannel(w, 1);
    // The simulator's message log goes back to the login, so only differences between two counts
    // mean something, not the count itself.
    size_t sets = 0;
    auto countSets = [&o] {
        size_t n = 0;
        for (const auto& m : o.dev->messages())
            n += m.type == 216;
        return n;
    };
    sets = countSets();
    int asked = 0;
    // The hook gets the text number of the question and returns the answer. Storing the number
    // shows both that a question was asked and that it was the right one.
    ZtParamView::s_askQuestion = [&asked](QWidget*, int text) {
        asked = text;
        return false;
    };
    QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("paramRestore")), Qt::LeftButton);
    EXPECT_EQ(asked, 8060);
    EXPECT_FALSE(v->isBusy());
    EXPECT_EQ(countSets(), sets);
    ZtParamView::s_askQuestion = [](QWidget*, int) { return true; };
    QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("paramRestore")), Qt::LeftButton);
    // Waits for the message and the end of the work together. Waiting for an idle view alone could
    // succeed before the restore has gone out, and the record would be read too early.
    ASSERT_TRUE(clienttest::waitFor([&] { return countSets() == sets + 1 && !v->isBusy(); }, 30000));
    EXPECT_EQ(o.store().record(508, 1)[12], 1) << "the restore flag sent for channel 1";

    // Privacy masks: the grid of channel 1 in the area editor.
    openForm(w, 509);
    showChannel(w, 1);
    QWidget* grid = w.findChild<QWidget*>(QStringLiteral("paramMaskGrid"));
    ASSERT_NE(grid, nullptr);
    showChannel(w, 0);
    EXPECT_EQ(w.findChild<QWidget*>(QStringLiteral("paramMaskGrid")), nullptr) << "rectangle mode has no grid";
    showChannel(w, 1);
    // Fetched again because the grid found earlier went away when channel 0 was shown in rectangle
    // mode.
    grid = w.findChild<QWidget*>(QStringLiteral("paramMaskGrid"));
    ASSERT_NE(grid, nullptr);
    QCoreApplication::processEvents();
    w.grab().save(clienttest::outputDir() + QStringLiteral("/param_privacy_mask_form.png"));
    const QImage mask = grid->grab().toImage();
    mask.save(clienttest::outputDir() + QStringLiteral("/param_privacy_mask.png"));
    // Row 0, column 0 is masked (red), the last column of row 0 is not.
    const QColor on = mask.pixelColor(mask.width() / 16, mask.height() / 12);
    // One byte holds the eight columns of a row, so a sixteenth of the width is the middle of the
    // first column and the same distance from the right edge the middle of the last. A twelfth of
    // the height falls in the top row.
    const QColor off = mask.pixelColor(mask.width() - mask.width() / 16, mask.height() / 12);
    EXPECT_GT(on.red(), 150);
    EXPECT_LT(off.red(), 100);
    // A cell clicked and saved reaches the grid bytes only.
    const std::vector<uint8_t> m0 = o.store().record(509, 1);
    // Two pixels in from the right and the top edge hit the last cell of row 0, which is bit 7 of
    // byte 12. The expected value is the old byte with 0x80 added, and the bytes after it must
    // stay equal.
    QTest::mouseClick(grid, Qt::LeftButton, {}, QPoint(grid->width() - 2, 2));
    QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("paramSave")), Qt::LeftButton);
    ASSERT_TRUE(settled(v));
    const std::vector<uint8_t> m1 = o.store().record(509, 1);
    EXPECT_EQ(m1[12], uint8_t(m0[12] | 0x80));
    for (size_t k = 13; k < m1.size(); ++k)
        EXPECT_EQ(m1[k], m0[k]) << "byte " << k;
    // Both hooks are static, so neither may stay set for the next test.
    ZtParamView::s_askLeave = nullptr;
    ZtParamView::s_askQuestion = nullptr;
}

TEST(ParamWindowChannelForms, ChannelNameSavedAndShownOnReopen)
{
    Online o;
    {
        // The first window is gone before the second one opens, so the name shown later must have
        // come back from the device and not from a form still in memory.
        ztWebPage w(nullptr);
        w.setDev(o.d.get());
        w.startPage(0, QString(), QString(), -1);
        openForm(w, 573);
        showChannel(w, 0);
        auto* name = w.findChild<QLineEdit*>(QStringLiteral("param_ChnName"));
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->text(), QStringLiteral("Camera 1"));
        // Longer than the field: cut on a whole character.
        name->setText(QStringLiteral("Gate ") + QString(20, QChar(0x95E8)));
        QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("paramSave")), Qt::LeftButton);
        ASSERT_TRUE(settled(w.paramView()));
    }
    // Each of these characters takes three bytes in UTF-8. After "Gate " 35 of the 40 bytes are
    // left: eleven characters take 33 of them, and a twelfth would end at byte 41, so it is
    // dropped whole.
    const QString want = QStringLiteral("Gate ") + QString(11, QChar(0x95E8)); // 5 + 33 bytes of 40
    // Checks the bytes in the simulator's dump of the record instead of what the window shows. An
    // unreadable file gives an empty vector and stops at the size check, before the bytes are
    // indexed.
    const std::vector<uint8_t> dumped = readFile(o.store().dump_file(573, 0));
    ASSERT_EQ(dumped.size(), 1696u);
    EXPECT_EQ(QString::fromUtf8(reinterpret_cast<const char*>(&dumped[16]), int(want.toUtf8().size())), want);
    // The name starts at byte 16 and is 38 bytes long, so byte 54 must be zero; otherwise the rest
    // of an older, longer text would be read as part of the name.
    EXPECT_EQ(dumped[16 + size_t(want.toUtf8().size())], 0);
    ztWebPage again(nullptr);
    again.setDev(o.d.get());
    again.startPage(0, QString(), QString(), -1);
    openForm(again, 573);
    showChannel(again, 0);
    EXPECT_EQ(again.findChild<QLineEdit*>(QStringLiteral("param_ChnName"))->text(), want);
}

TEST(ParamWindowChannelForms, DeviceObjectReadsTheChannelNames)
{
    Online o;
    // Emptied first so that the wait below can end only on a fresh answer and not on names stored
    // during the login.
    o.d->m_ChNameDoc = QJsonDocument();
    o.d->queryChName(true);
    ASSERT_TRUE(clienttest::waitFor([&] { return o.d->m_ChNameDoc.isArray(); }, 30000));
    const QJsonArray names = o.d->m_ChNameDoc.array();
    ASSERT_EQ(names.size(), 4);
    EXPECT_EQ(names.at(0).toObject().value(QStringLiteral("ChnName")).toString(), QStringLiteral("Camera 1"));
    // Forty letters fill the name field to its last byte, so the length has to come from the size
    // of the field and not from a closing zero.
    EXPECT_EQ(names.at(1).toObject().value(QStringLiteral("ChnName")).toString(), QString(40, QLatin1Char('A')));
}

TEST(ParamWindowChannelForms, AnalogSaveAsksFirst)
{
    // Two analog channels of four, which is why the selector of this page offers two entries.
    Online o(2);
    ztWebPage w(nullptr);
    w.setDev(o.d.get());
    w.startPage(0, QString(), QString(), -1);
    openForm(w, 597);
    ASSERT_EQ(w.findChild<QComboBox*>(QStringLiteral("paramChannel"))->count(), 2) << "the analog inputs only";
    auto* status = editor<QCheckBox>(&w, "Status");
    ASSERT_NE(status, nullptr);
    const std::vector<uint8_t> before = o.store().record(597, 0);
    status->setChecked(!status->isChecked());
    auto countSets = [&o] {
        size_t n = 0;
        for (const auto& m : o.dev->messages())
            n += m.type == 216;
        return n;
    };
    const size_t sets = countSets();
    int asked = 0;
    // The first answer is no: the edit must then stay in the form with nothing sent, so that the
    // second click, answered with yes, saves the same edit.
    ZtParamView::s_askQuestion = [&asked](QWidget*, int text) {
        asked = text;
        return false;
    };
    QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("paramSave")), Qt::LeftButton);
    EXPECT_EQ(asked, 8094) << "the device restarts";
    EXPECT_FALSE(w.paramView()->isBusy());
    EXPECT_EQ(countSets(), sets) << "cancel sends nothing";
    ZtParamView::s_askQuestion = [](QWidget*, int) { return true; };
    QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("paramSave")), Qt::LeftButton);
    ASSERT_TRUE(settled(w.paramView()));
    // The count has gone up by exactly one since before the cancelled try, so the agreed save went
    // out once and was not repeated.
    EXPECT_EQ(countSets(), sets + 1);
    const std::vector<uint8_t> after = o.store().record(597, 0);
    for (size_t k = 0; k < after.size(); ++k)
        EXPECT_EQ(after[k], k == 28 ? uint8_t(before[28] ^ 1) : before[k]) << "byte " << k;
    ZtParamView::s_askQuestion = nullptr;
}

namespace {

// Bytes of a record that differ, as offsets.
std::vector<size_t> changedBytes(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    // If the lengths differ, the offsets beyond the shorter vector count as changed, so a record
    // that grew or shrank cannot pass as equal. The list comes out in rising order, which lets
    // callers compare it with a written list.
    std::vector<size_t> out;
    for (size_t k = 0; k < std::max(a.size(), b.size()); ++k)
        if (k >= a.size() || k >= b.size() || a[k] != b[k])
            out.push_back(k);
    return out;
}

// Reads four bytes with the lowest first: 10 00 00 80 in hex gives 0x80000010. The caller must
// make sure that at + 3 is still inside the record.
uint32_t word(const std::vector<uint8_t>& r, size_t at)
{
    return uint32_t(r[at]) | uint32_t(r[at + 1]) << 8 | uint32_t(r[at + 2]) << 16 | uint32_t(r[at + 3]) << 24;
}

// Clicks the save button and waits until the view is idle, so the store can be read right after
// the call. It suits pages that save without a question.
void save(ztWebPage& w)
{
    QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("paramSave")), Qt::LeftButton);
    ASSERT_TRUE(settled(w.paramView()));
}

// Agrees to leaving for as long as the object lives, so tests can go from an edited page to the
// next one. The destructor clears the static hook even when a failed ASSERT ends the test early.
// The window holds a pointer to the device, so the Online object has to be declared first and
// outlive it.
struct Window {
    ztWebPage w{nullptr};
    explicit Window(Online& o)
    {
        ZtParamView::s_askLeave = [](QWidget*) { return true; };
        w.resize(1000, 760);
        w.setDev(o.d.get());
        w.startPage(0, QString(), QString(), -1);
        w.show();
    }
    ~Window() { ZtParamView::s_askLeave = nullptr; }
};

} // namespace

TEST(ParamWindowChannelForms, CameraModesAreATabOfTheImageFormAndSaveTheirOwnRecords)
{
    Online o;
    Window win(o);
    ztWebPage& w = win.w;
    openForm(w, 587);
    auto* tabs = w.findChild<QTabBar*>(QStringLiteral("paramTabs"));
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->count(), 2) << "the device answers the camera-mode records";
    EXPECT_TRUE(tabs->isVisible());
    // Besides the edited record these are the ones a wrong save would hit: the image record of the
    // same channel, whose fields look alike, and the mode record of the next channel.
    const std::vector<uint8_t> image1 = o.store().record(587, 1), modes1 = o.store().record(712, 1),
                               modes2 = o.store().record(712, 2);
    tabs->setCurrentIndex(1);
    ASSERT_TRUE(settled(w.paramView()));
    showChannel(w, 1);
    auto* mode = editor<QComboBox>(&w, "mode");
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->currentData().toInt(), 1) << "channel c is in mode c % 3";
    // Each mode's image settings follow that block's own flags: channel 1 has backlight levels.
    ASSERT_NE(editor<QSpinBox>(&w, "item.2.BackLightLevel"), nullptr);
    // The mode blocks are 104 bytes each and start at byte 24, so block 2 starts at 232 and its
    // backlight level is byte 247. Inside a block this field and the mirror have the same offsets
    // as in record 587, 15 and 11.
    EXPECT_EQ(editor<QSpinBox>(&w, "item.2.BackLightLevel")->value(), modes1[24 + 2 * 104 + 15]);
    mode->setCurrentIndex(mode->findData(2));
    auto* mirror = editor<QCheckBox>(&w, "item.2.Mirror");
    ASSERT_NE(mirror, nullptr);
    mirror->setChecked(!mirror->isChecked());
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    w.grab().save(clienttest::outputDir() + QStringLiteral("/param_camera_modes.png"));
    save(w);
    const std::vector<uint8_t> after = o.store().record(712, 1);
    // Two edits give two bytes: the mode at 8 and the mirror of block 2 at 24 + 208 + 11 = 243.
    EXPECT_EQ(changedBytes(modes1, after), (std::vector<size_t>{8, 24 + 2 * 104 + 11}));
    EXPECT_EQ(after[8], 2);
    EXPECT_EQ(o.store().record(712, 2), modes2);
    EXPECT_EQ(o.store().record(587, 1), image1) << "the image records are not touched";
    // The camera modes' defaults come from the device's own defaults and are only shown.
    const size_t sets = o.dev->messages().size();
    // The length of the message log taken just before serves as the starting point. Only messages
    // after it are searched for saves, as loading the defaults sends messages of its own.
    QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("paramDefaults")), Qt::LeftButton);
    ASSERT_TRUE(settled(w.paramView()));
    EXPECT_EQ(editor<QComboBox>(&w, "mode")->currentData().toInt(), 0);
    EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("paramMessage"))->text(), LoadStringFromID(6092));
    EXPECT_TRUE(w.paramView()->hasUnsavedEdits());
    size_t saved = 0;
    const auto messages = o.dev->messages();
    for (size_t i = sets; i < messages.size(); ++i)
        saved += messages[i].type == 216;
    EXPECT_EQ(saved, 0u) << "nothing saved";
    // The form now shows mode 0 while the device still has the mode 2 saved before, which proves
    // that the defaults exist in the window only.
    EXPECT_EQ(o.store().record(712, 1)[8], 2);
    // Back on the image tab the image records show again.
    tabs->setCurrentIndex(0);
    // The defaults are still unsaved here, so this change of tab relies on the leave hook that
    // Window has set.
    ASSERT_TRUE(settled(w.paramView()));
    EXPECT_EQ(editor<QComboBox>(&w, "mode"), nullptr);
    EXPECT_NE(editor<QComboBox>(&w, "IRCutMode"), nullptr);
}

TEST(ParamWindowChannelForms, PrivacyMaskRectanglesAndMosaicAreDrawnOnThePicture)
{
    Online o;
    // Channel 0 without the 64-pixel blocks (bit 4), a colour of the fourth byte elsewhere.
    std::vector<uint8_t> r0 = o.store().record(509, 0);
    // The low four bits hold the block size in use, here 1, and bit 4 takes the 64-pixel blocks
    // off the list. The record is changed before the window is opened, so its first read already
    // has it.
    r0[11] = 0x11;
    o.store().set_record(509, 0, r0);
    Window win(o);
    ztWebPage& w = win.w;
    openForm(w, 509);
    showChannel(w, 0);
    QCoreApplication::processEvents();
    auto* area = w.findChild<ZtRectAreaEditor*>(QStringLiteral("paramRectArea_VideoCoverArea"));
    ASSERT_NE(area, nullptr);
    ASSERT_EQ(area->rects().size(), 4) << "VideoCoverNum 4";
    EXPECT_EQ(area->rects().at(0), QRect(100, 80, 150, 120));
    EXPECT_EQ(w.findChild<QWidget*>(QStringLiteral("paramMaskGrid")), nullptr);
    auto* mosaic = w.findChild<ZtRectAreaEditor*>(QStringLiteral("paramRectArea_VideoCoverArea2"));
    ASSERT_NE(mosaic, nullptr);
    // The frame counts blocks and not pixels: 1920 / 16 = 120, and 1080 / 16 = 67.5 is rounded
    // down to 67.
    EXPECT_EQ(mosaic->frame(), QSize(120, 67)) << "blocks of 16 pixels on 1920 x 1080";
    auto* blocks = editor<QComboBox>(&w, "mosaicLevel");
    ASSERT_NE(blocks, nullptr);
    EXPECT_EQ(blocks->count(), 3) << "64 withheld";
    EXPECT_EQ(blocks->currentData().toInt(), 1);
    // The mask is drawn where the device has it, in its colour; the rest is the dark picture.
    const QImage shot = area->grab().toImage();
    shot.save(clienttest::outputDir() + QStringLiteral("/param_privacy_rectangles.png"));
    // Points are given in picture coordinates and turned into widget pixels. (175, 140) is the
    // middle of the first area, 100 + 75 and 80 + 60, and (600, 500) is in the free picture. The
    // colour check compares red with blue because only the tint of the mask matters.
    const QPoint inside = area->toWidget(QPoint(175, 140)), outside = area->toWidget(QPoint(600, 500));
    EXPECT_GT(shot.pixelColor(inside).red(), shot.pixelColor(inside).blue() + 40);
    EXPECT_LT(shot.pixelColor(outside).red(), 80);
    // Area 3 drawn by a drag, area 1 moved by a drag inside it.
    w.findChild<QRadioButton*>(QStringLiteral("paramRectPick_VideoCoverArea_2"))->setChecked(true);
    ASSERT_EQ(area->selected(), 2);
    // The drag from (400, 300) to (560, 400) makes an area 160 wide. The widget is drawn to
    // another scale, so turning pixels back into picture coordinates rounds, and the checks allow
    // a few units.
    QTest::mousePress(area, Qt::LeftButton, {}, area->toWidget(QPoint(400, 300)));
    QTest::mouseMove(area, area->toWidget(QPoint(500, 350)));
    QTest::mouseRelease(area, Qt::LeftButton, {}, area->toWidget(QPoint(560, 400)));
    const QRect drawn = area->rects().at(2);
    EXPECT_NEAR(drawn.x(), 400, 2);
    EXPECT_NEAR(drawn.width(), 160, 4);
    QTest::mousePress(area, Qt::LeftButton, {}, area->toWidget(QPoint(350, 100)));
    EXPECT_EQ(area->selected(), 1) << "a press inside takes that area";
    QTest::mouseRelease(area, Qt::LeftButton, {}, area->toWidget(QPoint(380, 140)));
    // A press inside an area drags it as a whole: moving by 30 across and 40 down shifts its left
    // edge to about 330 and must leave the size at 150 by 120.
    const QRect moved = area->rects().at(1);
    EXPECT_EQ(moved.size(), QSize(150, 120));
    EXPECT_NEAR(moved.x(), 330, 3);
    blocks->setCurrentIndex(blocks->findData(2));
    save(w);
    const std::vector<uint8_t> after = o.store().record(509, 0);
    // The byte goes from 0x11 to 0x12: the new size replaces the low half, and the flag that
    // withholds the 64-pixel blocks survives the save.
    EXPECT_EQ(after[11], 0x12) << "only the low four bits of the block size";
    // Areas are 24 bytes each from byte 12 on, with the switch at +4, then x, y, width and height
    // as words from +8 to +20. Area 2 starts at 60, so its switch is at 64 and its x at 68; area 1
    // starts at 36.
    EXPECT_EQ(word(after, 12 + 48 + 4), word(r0, 12 + 48 + 4)) << "the area's switch as it was";
    EXPECT_EQ(int(word(after, 12 + 48 + 8)), drawn.x());
    EXPECT_EQ(int(word(after, 12 + 48 + 12)), drawn.y());
    EXPECT_EQ(int(word(after, 12 + 48 + 16)), drawn.width());
    EXPECT_EQ(int(word(after, 12 + 48 + 20)), drawn.height());
    EXPECT_EQ(int(word(after, 12 + 24 + 8)), moved.x());
    EXPECT_EQ(int(word(after, 12 + 24 + 12)), moved.y());
    // Lists the bytes that may change: the block size, x and y of the moved area at 44 to 51, and
    // all four values of the drawn one at 68 to 83. The comparison runs one way only, from the
    // changes found to this list.
    std::vector<size_t> expect = {11};
    for (size_t k = 12 + 24 + 8; k < 12 + 24 + 16; ++k)
        expect.push_back(k);
    for (size_t k = 12 + 48 + 8; k < 12 + 48 + 24; ++k)
        expect.push_back(k);
    std::vector<size_t> got = changedBytes(r0, after);
    // Bytes of a word that happen to keep their value are not in the change list.
    for (size_t k : got)
        EXPECT_NE(std::find(expect.begin(), expect.end(), k), expect.end()) << "byte " << k;
    // The grid channel shows the grid and no rectangles; a channel of neither mode only the mosaic.
    showChannel(w, 1);
    EXPECT_NE(w.findChild<QWidget*>(QStringLiteral("paramMaskGrid")), nullptr);
    EXPECT_EQ(w.findChild<QWidget*>(QStringLiteral("paramRectArea_VideoCoverArea")), nullptr);
    showChannel(w, 2);
    EXPECT_EQ(w.findChild<QWidget*>(QStringLiteral("paramMaskGrid")), nullptr);
    EXPECT_EQ(w.findChild<QWidget*>(QStringLiteral("paramRectArea_VideoCoverArea")), nullptr);
    EXPECT_NE(w.findChild<QWidget*>(QStringLiteral("paramRectArea_VideoCoverArea2")), nullptr);
}

TEST(ParamWindowChannelForms, RegionsOfInterestPerStreamKeepWhatIsNotEdited)
{
    Online o;
    Window win(o);
    ztWebPage& w = win.w;
    openForm(w, 591);
    auto* streams = w.findChild<QComboBox*>(QStringLiteral("paramChannel"));
    // The selector lists the streams on this page, not the channels.
    ASSERT_EQ(streams->count(), 3);
    EXPECT_EQ(streams->itemText(2), LoadStringFromID(8384));
    showChannel(w, 2);
    auto* area = w.findChild<ZtRectAreaEditor*>(QStringLiteral("paramRectArea_roi"));
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->rects().size(), 8);
    auto* fps = editor<QSpinBox>(&w, "roi.1.ROIBgFrameRate");
    ASSERT_NE(fps, nullptr);
    // The limit is taken from the shown record, so a stream with another highest frame rate would
    // give another maximum.
    EXPECT_EQ(fps->maximum(), 15) << "up to the stream's Maxfps";
    const std::vector<uint8_t> before = o.store().record(591, 2), main = o.store().record(591, 0);
    editor<QCheckBox>(&w, "roi.1.RoiSwitch")->setChecked(true);
    editor<QSpinBox>(&w, "roi.1.ROILevel")->setValue(5);
    save(w);
    const std::vector<uint8_t> after = o.store().record(591, 2);
    // Regions are 24 bytes each from byte 8 on, so region 1 starts at 32 and the edits land on 33
    // and 35. The frame rate is not touched and must not appear in the list.
    EXPECT_EQ(changedBytes(before, after), (std::vector<size_t>{8 + 24 + 1, 8 + 24 + 3}));
    // Byte 28 is the last word of region 0, its height. It is larger than the editor can show, so
    // a save that wrote the editors' values back for regions nobody touched would cut it down.
    EXPECT_EQ(word(after, 28), 0x80000010u) << "a height beyond the editor's range is kept";
    EXPECT_EQ(o.store().record(591, 0), main);
}

TEST(ParamWindowChannelForms, OnScreenTextLinesPositionsAndColours)
{
    Online o;
    std::vector<uint8_t> r1 = o.store().record(573, 1);
    // Written to the device before the window reads it. The colour editor sets only three bytes,
    // so a value other than zero in the fourth shows whether the save keeps it.
    r1[1552 + 4 + 3] = 0x7F; // the fourth byte of the name's colour
    o.store().set_record(573, 1, r1);
    Window win(o);
    ztWebPage& w = win.w;
    openForm(w, 573);
    showChannel(w, 0);
    EXPECT_EQ(w.findChild<QLineEdit*>(QStringLiteral("param_MulitRowOsdContent.4")), nullptr) << "no free text offered";
    showChannel(w, 1);
    auto* line5 = w.findChild<QLineEdit*>(QStringLiteral("param_MulitRowOsdContent.4"));
    auto* line20 = w.findChild<QLineEdit*>(QStringLiteral("param_MulitRowOsdContent2.8"));
    ASSERT_NE(line5, nullptr);
    ASSERT_NE(line20, nullptr);
    line5->setText(QStringLiteral("Dock 5"));
    line20->setText(QStringLiteral("Last"));
    auto* x = editor<QSpinBox>(&w, "ChnNamePos_X");
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->value(), 16);
    x->setValue(120);
    auto* name = w.findChild<QPushButton*>(QStringLiteral("param_ColorArr.1"));
    ASSERT_NE(name, nullptr);
    // The button carries its colour in this property, and setting it takes the place of the colour
    // dialog.
    name->setProperty("paramColour", QColor(10, 20, 30));
    ASSERT_NE(editor<QCheckBox>(&w, "ShowChnAlarmFlag"), nullptr);
    save(w);
    const std::vector<uint8_t> after = o.store().record(573, 1);
    // Lines take 64 bytes each, so the fifth starts at 264 + 256 = 520, and index 8 of the second
    // block at 976 + 512 = 1488. Building a string from the pointer stops at the first zero, so a
    // text without its closing zero would fail here.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&after[264 + 4 * 64])), "Dock 5");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&after[976 + 8 * 64])), "Last");
    // The position has two bytes, the low one first. Both 16 and 120 fit in the low byte, so only
    // byte 8 may appear among the changes below.
    EXPECT_EQ(after[8] | after[9] << 8, 120);
    EXPECT_EQ(std::vector<uint8_t>(after.begin() + 1556, after.begin() + 1560), (std::vector<uint8_t>{10, 20, 30, 0x7F}));
    // Any byte inside an edited line may change, since the rest of the line may be cleared. The
    // colour ends before byte 1559, whose value 0x7F has to stay.
    for (size_t k : changedBytes(r1, after)) {
        const bool expected = k == 8 || (k >= 264 + 4 * 64 && k < 264 + 5 * 64) || (k >= 976 + 8 * 64 && k < 976 + 9 * 64) ||
                              (k >= 1556 && k < 1559);
        EXPECT_TRUE(expected) << "byte " << k;
    }
}

TEST(ParamWindowChannelForms, FisheyeViewsAndFocusPowerUpSaveOnlyTheirBytes)
{
    Online o;
    Window win(o);
    ztWebPage& w = win.w;
    openForm(w, 711);
    const std::vector<uint8_t> fish = o.store().record(711, 0);
    auto* y = editor<QSpinBox>(&w, "pos.2.y");
    ASSERT_NE(y, nullptr);
    // A negative position must be read as a signed number.
    EXPECT_EQ(y->value(), -5);
    auto* width = editor<QSpinBox>(&w, "pos.2.w");
    ASSERT_NE(width, nullptr);
    width->setValue(400);
    auto* shown = editor<QSpinBox>(&w, "show_mode_1");
    ASSERT_NE(shown, nullptr) << "dewarped by the camera";
    EXPECT_EQ(shown->value(), 3);
    EXPECT_EQ(editor<QSpinBox>(&w, "show_mode_0"), nullptr);
    auto* mount = editor<QComboBox>(&w, "mount_mode_1");
    mount->setCurrentIndex(mount->findData(3));
    save(w);
    const std::vector<uint8_t> after = o.store().record(711, 0);
    // Views are 8 bytes each from byte 48 on, so view 2 starts at 64 and its width is at 68. 320
    // is 0x0140 and 400 is 0x0190: the high byte is the same in both, which leaves 68 and the
    // mount mode at 32 as the only changes.
    EXPECT_EQ(changedBytes(fish, after), (std::vector<size_t>{32, 48 + 16 + 4})) << "320 to 400 changes the low byte";
    EXPECT_EQ(after[32], 3) << "sloped wall";
    EXPECT_EQ(after[48 + 16 + 4] | after[48 + 16 + 5] << 8, 400);

    openForm(w, 714);
    showChannel(w, 1);
    const std::vector<uint8_t> focus = o.store().record(714, 1);
    auto* power = editor<QComboBox>(&w, "PowerMode");
    ASSERT_NE(power, nullptr);
    EXPECT_EQ(power->currentData().toInt(), 1);
    power->setCurrentIndex(power->findData(2));
    save(w);
    EXPECT_EQ(changedBytes(focus, o.store().record(714, 1)), (std::vector<size_t>{9}));
}

TEST(ParamWindowChannelForms, GroupsOnlyWithThePagesTheDeviceAnswers)
{
    Online o;
    // Taken out before the window is opened, so that it meets a device that does not answer these
    // record types when it decides which rows to show.
    for (uint32_t type : {712u, 591u, 597u, 701u, 581u})
        o.store().remove_type(type);
    Window win(o);
    ztWebPage& w = win.w;
    ZtParamView* v = w.paramView();
    ASSERT_TRUE(settled(v));
    auto* nav = w.findChild<QListWidget*>(QStringLiteral("paramNav"));
    // Gives false for a page without a form of its own as well as for a hidden row, so a true
    // result proves that the page is in the table and visible.
    auto rowShown = [&](int page) {
        for (int i = 0; i < paramform::forms().size(); ++i)
            if (paramform::forms().at(i).page == page && !paramform::forms().at(i).tabOf)
                return !nav->isRowHidden(v->rowOfForm(i));
        return false;
    };
    EXPECT_TRUE(rowShown(587));
    EXPECT_TRUE(rowShown(509));
    EXPECT_FALSE(rowShown(591));
    EXPECT_FALSE(rowShown(597));
    EXPECT_FALSE(rowShown(701));
    EXPECT_TRUE(rowShown(516)) << "pages outside the groups are not checked";
    // The heading of a group without pages goes, the other stays.
    for (int row = 0; row < nav->count(); ++row) {
        // A negative form index marks a heading; the loop goes on only with those.
        if (v->formOfRow(row) >= 0)
            continue;
        // A heading carries no group number itself, so the group is taken from the row below. This
        // needs at least one page row after each heading, even if that row is hidden.
        const int group = paramform::forms().at(v->formOfRow(row + 1)).group;
        // A device without IP channels or its own recording has no Recorder group, nor
        // this one the sound, occlusion and smart analysis pages.
        EXPECT_EQ(nav->isRowHidden(row), group == 8001 || group == 6700 || group == 6300 || group == 6301)
            << "heading " << group;
    }
    // The image form keeps its tab bar as a widget even when there is nothing to switch to, so the
    // test asks for visibility and not for a null pointer.
    openForm(w, 587);
    EXPECT_FALSE(w.findChild<QTabBar*>(QStringLiteral("paramTabs"))->isVisible()) << "no camera modes";
}
