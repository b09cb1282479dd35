// The alarm and backup forms of the remote settings window against the
// simulator: the PIR page with its sensor check and rectangles, the alarm
// inputs, sensor names and alarm stream, and the configuration backup.
#include "cxmllanguage.h"
#include "param_window_util.h"
#include "ztparamforms.h"
#include "ztparamrects.h"
#include "ztpolygoneditor.h"
#include "ztrectareaeditor.h"
#include "ztwebpage.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <unistd.h>

#include <set>

namespace {

using Window = PageWindow;

// Opens the settings window at a page code, edits its widgets as a user would, saves, and compares
// the records the simulator keeps before and after. changed() gives the offsets of the bytes that
// differ and span() builds the offsets an edit may touch, so a form that writes into a
// neighbouring field is caught. Copies of the records have to be taken before save(). Where a test
// only demands that the changes lie within the allowed set, it also compares the values, because
// an unchanged record would pass the first check.
std::set<size_t> changed(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    std::set<size_t> out;
    // Compares the common length; bytes beyond the shorter record are not reported.
    for (size_t k = 0; k < a.size() && k < b.size(); ++k)
        if (a[k] != b[k])
            out.insert(k);
    return out;
}

// span(12, 4) is {12, 13, 14, 15}; a count of 0 gives an empty set.
std::set<size_t> span(size_t from, size_t n)
{
    std::set<size_t> out;
    for (size_t k = 0; k < n; ++k)
        out.insert(from + k);
    return out;
}

} // namespace

// One page takes three forms by channel: a grid on channel 0, a notice on channel 1, rectangles on
// channel 2. The rectangle part then changes one drawn area and one sensitivity and checks that
// nothing else in the record moves.
TEST(ParamWindowAlarmForms, PirSensorCheckRectanglesAndLevels)
{
    Online o;
    Window win(o.d.get(), 723);
    ASSERT_EQ(win.channel->count(), 4) << win.message().toStdString();
    // Channel 0: the grid, the sensitivity as levels 8 down to 1.
    auto* sens = editor<QComboBox>(&win.w, "Sensitivity");
    ASSERT_NE(sens, nullptr);
    EXPECT_EQ(sens->count(), 8);
    EXPECT_EQ(sens->itemText(0), QStringLiteral("8"));
    // The item's text is the level, its data the raw byte as the record has it at offset 8.
    EXPECT_EQ(sens->currentData().toInt(), o.store().record(723, 0)[8]);
    EXPECT_NE(win.w.findChild<QWidget*>(QStringLiteral("paramAreaGrid")), nullptr);
    EXPECT_EQ(win.w.findChild<ZtParamRectArea*>(), nullptr) << "the grid channel has no rectangles";
    // Channel 1 has no sensor: said, no editors.
    win.channel->setCurrentIndex(1);
    auto* absent = win.w.findChild<QLabel*>(QStringLiteral("paramAbsent"));
    ASSERT_NE(absent, nullptr);
    EXPECT_EQ(absent->text(), LoadStringFromID(6116));
    EXPECT_EQ(editor<QComboBox>(&win.w, "Sensitivity"), nullptr);
    // Channel 2 uses rectangles with their sensitivities ("MbRow" 200).
    win.channel->setCurrentIndex(2);
    auto* rects = win.w.findChild<ZtParamRectArea*>();
    ASSERT_NE(rects, nullptr);
    EXPECT_EQ(win.w.findChild<QWidget*>(QStringLiteral("paramAreaGrid")), nullptr);
    EXPECT_EQ(rects->rectOf(1), QRect(360, 40, 200, 160));
    auto* sens1 = rects->findChild<QSpinBox*>(QStringLiteral("paramRectSens1"));
    ASSERT_NE(sens1, nullptr);
    // isHidden() asks for the widget's own flag, so the answer does not depend on whether its
    // parents are shown.
    EXPECT_FALSE(sens1->isHidden());
    EXPECT_EQ(sens1->value(), 4);
    rects->grab().save(clienttest::outputDir() + QStringLiteral("/param_pir_rects.png"));
    // A drag on the picture draws the third rectangle in the device's frame.
    rects->findChild<QRadioButton*>(QStringLiteral("paramRectPick2"))->setChecked(true);
    QWidget* pic = rects->picture();
    // The picture is drawn at half the device's scale. From (10, 20) to (60, 100) is 50 by 80
    // pixels, which makes the rectangle at (20, 40) with the size 100 by 160.
    QTest::mousePress(pic, Qt::LeftButton, {}, QPoint(10, 20));
    QTest::mouseMove(pic, QPoint(60, 100));
    QTest::mouseRelease(pic, Qt::LeftButton, {}, QPoint(60, 100));
    EXPECT_EQ(rects->rectOf(2), QRect(20, 40, 100, 160));
    // Drawing a rectangle also switches it on; its box was not clicked.
    EXPECT_TRUE(rects->findChild<QCheckBox*>(QStringLiteral("paramRectOn2"))->isChecked());
    // The drawn rectangle shows in its colour where it lies.
    const QImage shown = pic->grab().toImage();
    // (35, 60) lies inside the drawn area, (150, 260) outside it. The margin of 30 asks for a
    // clear tint rather than an exact colour, since the picture beneath may show through.
    EXPECT_GT(shown.pixelColor(35, 60).blue(), shown.pixelColor(150, 260).blue() + 30);
    sens1->setValue(6);
    // The record of channel 0 is kept as well, to show that saving channel 2 leaves it alone.
    const std::vector<uint8_t> before = o.store().record(723, 2), other = o.store().record(723, 0);
    win.save();
    EXPECT_EQ(win.message(), LoadStringFromID(6090));
    const std::vector<uint8_t> after = o.store().record(723, 2);
    // Offsets for rectangle 2, counted from 0: its switch at 72 + 2 = 74 and its 8 bytes from 76 +
    // 2 * 8 = 92 to 99. The sensitivity edited above belongs to rectangle 1, hence 108 + 1 = 109.
    std::set<size_t> allowed = span(72 + 2, 1);
    for (size_t k : span(76 + 16, 8))
        allowed.insert(k);
    allowed.insert(108 + 1);
    for (size_t k : changed(before, after))
        EXPECT_TRUE(allowed.count(k)) << "byte " << k;
    EXPECT_EQ(after[74], 1);
    EXPECT_EQ(after[109], 6);
    // Coordinates are 16 bits wide with the low byte first: x at 92 and 93, the width at 96 and
    // 97. The shift binds tighter than the or, so no brackets are needed.
    EXPECT_EQ(after[92] | after[93] << 8, 20);
    EXPECT_EQ(after[96] | after[97] << 8, 100);
    EXPECT_EQ(o.store().record(723, 0), other);
    // Read again, the window shows what the device keeps.
    win.channel->setCurrentIndex(2);
    // Looked up again, because the earlier pointer need not outlast a new reading of the page.
    rects = win.w.findChild<ZtParamRectArea*>();
    ASSERT_NE(rects, nullptr);
    EXPECT_EQ(rects->rectOf(2), QRect(20, 40, 100, 160));
}

// The same rectangle editor on another page, with a channel whose sensitivities are not offered.
// They must be hidden and also come back from a save unchanged.
TEST(ParamWindowAlarmForms, MotionRectanglesWithoutTheirSensitivities)
{
    Online o;
    Window win(o.d.get(), 516);
    win.channel->setCurrentIndex(3); // "MbRow" 201
    auto* rects = win.w.findChild<ZtParamRectArea*>();
    ASSERT_NE(rects, nullptr);
    EXPECT_TRUE(rects->findChild<QSpinBox*>(QStringLiteral("paramRectSens0"))->isHidden());
    EXPECT_EQ(rects->rectOf(0), QRect(100, 80, 300, 200));
    // The frame is 704 wide, so a width of 800 is cut to 704, which is stored as the bytes 192 and
    // 2: 192 + 2 * 256 = 704.
    rects->setRect(0, QRect(0, 0, 800, 100)); // cut to the frame
    const std::vector<uint8_t> before = o.store().record(516, 3);
    win.save();
    const std::vector<uint8_t> after = o.store().record(516, 3);
    // Only the 8 bytes of rectangle 0, 76 to 83, may change. Its switch at byte 72 is outside, so
    // moving the rectangle must not alter it.
    for (size_t k : changed(before, after))
        EXPECT_TRUE(span(76, 8).count(k)) << "byte " << k;
    EXPECT_EQ(after[80] | after[81] << 8, 704);
    EXPECT_EQ(after[108], before[108]) << "an unshown sensitivity is kept";
}

// Goes through export, a cancelled choice, an oversized file and an import, in that order: the
// import at the end uses the file written by the export.
TEST(ParamWindowAlarmForms, BackupExportsAndRefusesDamagedImports)
{
    Online o;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The device's configuration blob: 40-byte head, then its data.
    QByteArray data(3000, '\0');
    // The values wrap and repeat after 256 bytes, so a block that is shifted or cut short does not
    // compare equal.
    for (int i = 0; i < data.size(); ++i)
        data[i] = char(i * 7);
    // The head starts with the total size, 3040, and the data length, 3000; its other 32 bytes
    // stay zero.
    QByteArray blob(40, '\0');
    const quint32 total = quint32(40 + data.size()), len = quint32(data.size());
    std::memcpy(blob.data(), &total, 4);
    std::memcpy(blob.data() + 4, &len, 4);
    blob += data;
    const QString deviceBlob = dir.filePath(QStringLiteral("device.bin"));
    {
        // The inner scope closes the file, which writes it out before the simulator is told to use
        // it.
        QFile f(deviceBlob);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(blob);
    }
    o.dev->features().set_export_file(deviceBlob.toStdString());
    Window win(o.d.get(), 161121);
    // This page has no fields to save, and works through its export and import buttons instead.
    EXPECT_FALSE(win.w.findChild<QPushButton*>(QStringLiteral("paramSave"))->isVisible());
    auto* ex = win.w.findChild<QPushButton*>(QStringLiteral("paramExport"));
    auto* im = win.w.findChild<QPushButton*>(QStringLiteral("paramImport"));
    ASSERT_NE(ex, nullptr);
    ASSERT_NE(im, nullptr);
    win.w.grab().save(clienttest::outputDir() + QStringLiteral("/param_backup.png"));
    // The hook below holds this string by reference, so assigning to it decides what the next
    // dialog returns. An empty string stands for a cancelled dialog.
    QString chosen;
    ZtParamView::s_chooseFile = [&chosen](QWidget*, bool) { return chosen; };
    // Export through the save dialog: the device's data, owner-only.
    chosen = dir.filePath(QStringLiteral("exported.cfg"));
    QTest::mouseClick(ex, Qt::LeftButton);
    ASSERT_TRUE(settled(win.v));
    EXPECT_EQ(win.message(), LoadStringFromID(6123));
    QFile out(chosen);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    // The 40-byte head is taken off: the device sends 3040 bytes and the file holds 3000.
    EXPECT_EQ(out.readAll(), data);
    // The result is 0 when neither the group nor others may read or write the file.
    EXPECT_EQ(out.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther), 0);
    // A cancelled dialog sends nothing.
    chosen.clear();
    QTest::mouseClick(im, Qt::LeftButton);
    // Checked straight after the click, without settling: a started transfer would show as busy
    // here.
    EXPECT_FALSE(win.v->isBusy());
    // An oversized file is refused before anything is sent.
    const QString big = dir.filePath(QStringLiteral("big.cfg"));
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // 0x60001 is 393217 bytes, one more than 0x60000.
        f.write(QByteArray(0x60001, 'x'));
    }
    // The path where the simulator puts what it receives. Any old file there is removed first, so
    // that its absence after the click shows that nothing arrived.
    const std::string sent = o.dev->features().import_file();
    ::unlink(sent.c_str());
    chosen = big;
    QTest::mouseClick(im, Qt::LeftButton);
    ASSERT_TRUE(settled(win.v));
    EXPECT_EQ(win.message(), LoadStringFromID(6126));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(sent)));
    // The exported file goes back whole, named after itself.
    chosen = dir.filePath(QStringLiteral("exported.cfg"));
    QTest::mouseClick(im, Qt::LeftButton);
    ASSERT_TRUE(settled(win.v));
    EXPECT_EQ(win.message(), LoadStringFromID(6125));
    QFile in(QString::fromStdString(sent));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray got = in.readAll();
    // The import puts a 40-byte head in front again, so 3000 bytes of file arrive as 3040.
    ASSERT_EQ(got.size(), 40 + data.size());
    // The name follows the two 4-byte sizes, at offset 8: 12 characters and the closing zero. The
    // length 13 is given because a literal without it would end before the zero.
    EXPECT_EQ(got.mid(8, 13), QByteArray("exported.cfg\0", 13));
    EXPECT_EQ(got.mid(40), data);
    // The hook is static and refers to the local string, so it is cleared before the string goes
    // out of scope.
    ZtParamView::s_chooseFile = nullptr;
}

// Three pages in turn, each in its own block, so that a window is destroyed before the next one
// opens on the same device.
TEST(ParamWindowAlarmForms, AlarmInputsSensorNamesAndCameraInputs)
{
    Online o;
    {
        Window win(o.d.get(), 518);
        ASSERT_EQ(win.channel->count(), 4) << win.message().toStdString();
        auto* contact = editor<QComboBox>(&win.w, "IoAlarmSet");
        ASSERT_NE(contact, nullptr);
        EXPECT_EQ(contact->currentData().toInt(), o.store().record(518, 0)[8]);
        // Chosen by its data value, not by its row, so the order of the items does not matter.
        contact->setCurrentIndex(contact->findData(1));
        const std::vector<uint8_t> before = o.store().record(518, 0);
        win.save();
        // An exact set, stricter than a range: byte 8 must have changed, and no other byte may.
        EXPECT_EQ(changed(before, o.store().record(518, 0)), std::set<size_t>{8});
    }
    {
        Window win(o.d.get(), 818);
        auto* name = editor<QLineEdit>(&win.w, "SensorName.0");
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->text(), QStringLiteral("Front door"));
        // This name takes up the field's whole 64 bytes, which leaves no room for a closing zero.
        // Reading must stop at the field's length.
        EXPECT_EQ(editor<QLineEdit>(&win.w, "SensorName.5")->text(), QString(64, QLatin1Char('N')));
        auto* second = editor<QLineEdit>(&win.w, "SensorName.1");
        // Typed text is held to the field's 64 bytes on a character boundary.
        second->selectAll();
        // The character U+00E9 takes two bytes in UTF-8, so 31 of them use 62. Of the "xyz" typed
        // next, x and y fill the field to 64 and z finds no room.
        for (int i = 0; i < 31; ++i) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(0x00E9)));
            QCoreApplication::sendEvent(second, &press);
        }
        QTest::keyClicks(second, QStringLiteral("xyz"));
        EXPECT_EQ(second->text().toUtf8().size(), 64);
        editor<QCheckBox>(&win.w, "ChangeDispatched.7")->setChecked(true);
        const std::vector<uint8_t> before = o.store().record(818, 0);
        win.save();
        const std::vector<uint8_t> after = o.store().record(818, 0);
        // The second name lies in bytes 96 to 159, and the box ticked above is byte 23.
        std::set<size_t> allowed = span(96, 64);
        allowed.insert(23);
        for (size_t k : changed(before, after))
            EXPECT_TRUE(allowed.count(k)) << "byte " << k;
        EXPECT_EQ(after[23], 1);
        // The first 30 characters, 60 bytes, are compared; the total length was checked in the
        // editor above.
        EXPECT_EQ(QString::fromUtf8(reinterpret_cast<const char*>(after.data() + 96), 64).left(30),
                  QString(30, QChar(0x00E9)).left(30));
    }
    {
        Window win(o.d.get(), 808);
        ASSERT_EQ(win.channel->count(), 12);
        EXPECT_EQ(win.channel->itemText(1), LoadStringFromID(6138).arg(2));
        EXPECT_NE(win.channel->itemText(5), win.channel->itemText(9));
        win.channel->setCurrentIndex(5); // the first camera input of channel 2
        QWidget* bits = win.w.findChild<QWidget*>(QStringLiteral("paramBits_RecordChannel"));
        ASSERT_NE(bits, nullptr);
        const QList<QCheckBox*> boxes = bits->findChildren<QCheckBox*>();
        // One box for each of the four channels, so box 1 stands for channel 2 and box 3 for
        // channel 4.
        ASSERT_EQ(boxes.size(), 4);
        EXPECT_TRUE(boxes.at(1)->isChecked());
        EXPECT_FALSE(boxes.at(3)->isChecked());
        boxes.at(3)->setChecked(true);
        const std::vector<uint8_t> before = o.store().record(808, 1);
        win.save();
        const std::vector<uint8_t> after = o.store().record(808, 1);
        // Box 3 is bit 3, 1 << 3 = 0x08, in byte 168. The other bits of that byte must stay as
        // they were, which the next check proves by or-ing the bit into the old value.
        EXPECT_EQ(changed(before, after), std::set<size_t>{152 + 16});
        EXPECT_EQ(after[152 + 16], before[152 + 16] | 0x08);
        // The camera input's PTZ actions: channel 2's preset as the device has it, channel 4's set.
        win.channel->setCurrentIndex(5);
        auto* preset2 = win.w.findChild<QSpinBox*>(QStringLiteral("paramPtz0_1"));
        auto* preset4 = win.w.findChild<QSpinBox*>(QStringLiteral("paramPtz0_3"));
        ASSERT_NE(preset2, nullptr);
        ASSERT_NE(preset4, nullptr);
        // One byte for each channel from 560 + 256 = 816 on, so channel 2 is byte 817 and channel
        // 4 is byte 819.
        EXPECT_EQ(preset2->value(), after[560 + 256 + 1]);
        preset4->setValue(7);
        // The action is aimed at channel 4 but belongs to an input of channel 2. It has to go into
        // record 1, and record 3, that of channel 4 itself, must stay as it is.
        const std::vector<uint8_t> r3 = o.store().record(808, 3);
        win.save();
        EXPECT_EQ(o.store().record(808, 3), r3) << "record 3 untouched";
        const std::vector<uint8_t> moved = o.store().record(808, 1);
        EXPECT_EQ(changed(after, moved), std::set<size_t>{560 + 256 + 3});
        EXPECT_EQ(moved[560 + 256 + 3], 7);
    }
}

// The alarm stream has settings like the main stream's, but in records of its own. The test edits
// the one and checks that the other is neither shown nor written.
TEST(ParamWindowAlarmForms, AlarmStreamHasItsOwnChoices)
{
    Online o;
    Window win(o.d.get(), 815);
    ASSERT_EQ(win.channel->count(), 4) << win.message().toStdString();
    auto* fps = editor<QSpinBox>(&win.w, "AlarmStream.Fps");
    ASSERT_NE(fps, nullptr);
    // Both records are copied before the edit; the main stream's is there to prove at the end that
    // it was left alone.
    const std::vector<uint8_t> alarm = o.store().record(815, 0), main = o.store().record(570, 0);
    EXPECT_EQ(fps->value(), alarm[17]);
    auto* res = editor<QComboBox>(&win.w, "AlarmStream.ResolutionsetIndex");
    ASSERT_NE(res, nullptr);
    EXPECT_EQ(res->count(), 3) << "the alarm stream's own resolutions";
    EXPECT_EQ(editor<QComboBox>(&win.w, "ResolutionsetIndex"), nullptr) << "the main stream has its own page";
    // The new value always differs from the stored one: 5 becomes 6, anything else becomes 5.
    // Otherwise byte 17 might not change and the exact comparison below would fail.
    fps->setValue(alarm[17] == 5 ? 6 : 5);
    win.save();
    EXPECT_EQ(changed(alarm, o.store().record(815, 0)), std::set<size_t>{17});
    EXPECT_EQ(o.store().record(570, 0), main);
}

TEST(ParamWindowAlarmForms, NewerAlarmInputsTakeTheEntryWhereTheDeviceAnswersThem)
{
    // Whether the device keeps page 808, and which of the two entries shows.
    for (const bool has808 : {true, false}) {
        SCOPED_TRACE(has808 ? "808 answered" : "808 missing");
        Online o;
        // Removed before the window opens, as the window settles there which entries it shows.
        if (!has808)
            o.store().remove_type(808);
        // Opened on a third page, so that neither of the two entries is the one asked for.
        Window win(o.d.get(), 516);
        const int older = rowOf(win.v, 518), newer = rowOf(win.v, 808);
        ASSERT_GE(older, 0);
        // Both rows exist in either case; the choice between them is made by hiding one.
        ASSERT_GE(newer, 0);
        EXPECT_LT(newer, older) << "the newer inputs come first";
        // This and the next check together demand that exactly one of the two entries is visible,
        // never both and never none.
        EXPECT_EQ(win.nav->isRowHidden(newer), !has808);
        EXPECT_EQ(win.nav->isRowHidden(older), has808);
        // Whichever entry is visible has the same text, so the list reads alike on both kinds of
        // device.
        EXPECT_EQ(win.nav->item(has808 ? newer : older)->text(), LoadStringFromID(6128));
    }
}

// Covers the two ways this record stores choices: as bits within one byte for outputs and
// messages, and as one whole byte per channel for the PTZ enables.
TEST(ParamWindowAlarmForms, NewerAlarmInputsLocalOutputsMessageBitsAndPtzEnables)
{
    Online o;
    Window win(o.d.get(), 808);
    ASSERT_EQ(win.channel->count(), 12) << win.message().toStdString();
    // The recorder's first input: local outputs as many as the login reply's four.
    QWidget* outputs = win.w.findChild<QWidget*>(QStringLiteral("paramBits_AlarmOutManager.0"));
    ASSERT_NE(outputs, nullptr);
    QList<QCheckBox*> boxes = outputs->findChildren<QCheckBox*>();
    ASSERT_EQ(boxes.size(), 4);
    EXPECT_TRUE(boxes.at(0)->isChecked());
    EXPECT_FALSE(boxes.at(2)->isChecked());
    // "LinkFlag" 5: the message and full-screen bits, not the e-mail bit.
    auto* message = win.w.findChild<QCheckBox*>(QStringLiteral("param_LinkFlag_1"));
    auto* mail = win.w.findChild<QCheckBox*>(QStringLiteral("param_LinkFlag_2"));
    auto* full = win.w.findChild<QCheckBox*>(QStringLiteral("param_LinkFlag_4"));
    // The number in a box's name is the value of its bit. The stored 5 is 4 + 1, so boxes 1 and 4
    // are ticked and box 2 is not.
    ASSERT_TRUE(message && mail && full);
    EXPECT_TRUE(message->isChecked());
    EXPECT_FALSE(mail->isChecked());
    EXPECT_TRUE(full->isChecked());
    boxes.at(2)->setChecked(true);
    mail->setChecked(true);
    std::vector<uint8_t> before = o.store().record(808, 0);
    win.save();
    EXPECT_EQ(win.message(), LoadStringFromID(6090));
    std::vector<uint8_t> after = o.store().record(808, 0);
    // The mail box and the output box must alter one byte each, 13 and 48, and nothing besides.
    EXPECT_EQ(changed(before, after), (std::set<size_t>{13, 48}));
    // 5 with the mail bit 2 added is 7, so the two bits already set are kept.
    EXPECT_EQ(after[13], 7);
    // Output box 2 is bit 2, 1 << 2 = 0x04, added to the bits the byte already had.
    EXPECT_EQ(after[48], before[48] | 0x04);
    // The first camera input of channel 2: its PTZ enable bytes by channel.
    win.channel->setCurrentIndex(5);
    auto* on2 = win.w.findChild<QCheckBox*>(QStringLiteral("paramPtzOn_1"));
    auto* on4 = win.w.findChild<QCheckBox*>(QStringLiteral("paramPtzOn_3"));
    ASSERT_TRUE(on2 && on4);
    EXPECT_TRUE(on2->isChecked());
    EXPECT_FALSE(on4->isChecked());
    on2->setChecked(false);
    on4->setChecked(true);
    // before and after are filled again: this part concerns record 1, the one behind entry 5.
    before = o.store().record(808, 1);
    win.save();
    after = o.store().record(808, 1);
    // The enables start at 464 + 32 = 496 with a byte for each channel. Channel 2 is byte 497 and
    // goes to 0, channel 4 is byte 499 and goes to 1.
    EXPECT_EQ(changed(before, after), (std::set<size_t>{464 + 32 + 1, 464 + 32 + 3}));
    EXPECT_EQ(after[464 + 32 + 1], 0);
    EXPECT_EQ(after[464 + 32 + 3], 1);
    // Read again, the window shows what the device keeps.
    win.channel->setCurrentIndex(5);
    EXPECT_TRUE(win.w.findChild<QCheckBox*>(QStringLiteral("paramPtzOn_3"))->isChecked());
}

TEST(ParamWindowAlarmForms, NoLocalOutputBoxesWithoutAlarmOutputs)
{
    // The list overrides bytes of the login reply by offset. With byte 169 at 0 the device
    // announces no alarm outputs.
    Online o(0, {{169, 0}});
    Window win(o.d.get(), 808);
    ASSERT_EQ(win.channel->count(), 12) << win.message().toStdString();
    EXPECT_EQ(win.w.findChild<QWidget*>(QStringLiteral("paramBits_AlarmOutManager.0")), nullptr);
    // The group with suffix 1 does not depend on the number of local outputs, so it must remain.
    EXPECT_NE(win.w.findChild<QWidget*>(QStringLiteral("paramBits_AlarmOutManager.1")), nullptr);
}

// Runs the same page with the mode announced and not announced. With mode 0 the loop ends early,
// after checking that no polygon editor exists.
TEST(ParamWindowAlarmForms, PirPolygonOnTheAnalogChannelsOfDevicesThatAnnounceIt)
{
    // Analog channels 0 and 1 ("AnalogChNum" 2); "PirAreaMode" at byte 461.
    for (const int mode : {1, 0}) {
        SCOPED_TRACE(mode);
        Online o(2, {{461, uint8_t(mode)}});
        Window win(o.d.get(), 723);
        ASSERT_EQ(win.channel->count(), 4) << win.message().toStdString();
        auto* poly = win.w.findChild<ZtPolygonEditor*>();
        if (!mode) {
            EXPECT_EQ(poly, nullptr);
            continue;
        }
        ASSERT_NE(poly, nullptr);
        // The pixel positions computed below depend on the editor's size, so its layout has to be
        // final first.
        settleLayout(poly);
        EXPECT_NE(win.w.findChild<QWidget*>(QStringLiteral("paramAreaGrid")), nullptr) << "beside the grid";
        EXPECT_EQ(poly->corner(2), QPoint(640, 288));
        EXPECT_EQ(poly->corner(5), QPoint(64, 288));
        // The hexagon is drawn where its corners lie: inside red, outside the frame's grey.
        const QImage shown = poly->grab().toImage();
        poly->grab().save(clienttest::outputDir() + QStringLiteral("/param_pir_polygon.png"));
        // (352, 288) is the middle between corners 2 and 5, as (640 + 64) / 2 = 352, and so lies
        // inside the hexagon.
        const QPoint inside = poly->toWidget(QPoint(352, 288)), outside = poly->toWidget(QPoint(20, 20));
        EXPECT_GT(shown.pixelColor(inside).red(), shown.pixelColor(outside).red() + 40);
        // A drag moves the corner under the press.
        const QPoint from = poly->toWidget(QPoint(640, 288)), to = poly->toWidget(QPoint(600, 200));
        QTest::mousePress(poly, Qt::LeftButton, {}, from);
        QTest::mouseMove(poly, to);
        QTest::mouseRelease(poly, Qt::LeftButton, {}, to);
        // Read back instead of assuming (600, 200): frame points and widget pixels do not match
        // one to one, so the corner may land a few units off. The saved bytes are compared with
        // this value.
        const QPoint moved = poly->corner(2);
        EXPECT_LE((moved - QPoint(600, 200)).manhattanLength(), 6);
        const std::vector<uint8_t> before = o.store().record(723, 0);
        win.save();
        const std::vector<uint8_t> after = o.store().record(723, 0);
        // A corner takes 4 bytes, so corner 2 lies at 440 + 2 * 4 = 448 to 451: first x, then y,
        // low byte first.
        for (size_t k : changed(before, after))
            EXPECT_TRUE(span(440 + 8, 4).count(k)) << "byte " << k;
        EXPECT_EQ(after[448] | after[449] << 8, moved.x());
        EXPECT_EQ(after[450] | after[451] << 8, moved.y());
        // Channel 2 is a network channel: no polygon.
        win.channel->setCurrentIndex(2);
        EXPECT_EQ(win.w.findChild<ZtPolygonEditor*>(), nullptr);
        win.channel->setCurrentIndex(0);
        // The editor was gone while channel 2 was shown, so the old pointer must not be used
        // again.
        poly = win.w.findChild<ZtPolygonEditor*>();
        ASSERT_NE(poly, nullptr);
        EXPECT_EQ(poly->corner(2), moved) << "read again";
    }
}

// The form is opened from the stream page 572, but the area it edits is kept in the records of
// type 704. Both are compared around the save.
TEST(ParamWindowAlarmForms, ThirdStreamAreaDrawnInThePictureItNames)
{
    // "PageControl" bit 4: the third stream works on the area records.
    Online o(0, {{416, 0x10}});
    Window win(o.d.get(), 572);
    ASSERT_EQ(win.channel->count(), 4) << win.message().toStdString();
    auto* area = win.w.findChild<ZtRectAreaEditor*>(QStringLiteral("paramRectArea_rect"));
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->frame(), QSize(1920, 1080));
    ASSERT_EQ(area->rects().size(), 1);
    // Coordinates are those of the 1920 by 1080 picture; the stored area is its upper left
    // quarter.
    EXPECT_EQ(area->rects().at(0), QRect(0, 0, 960, 540));
    auto* only = editor<QCheckBox>(&win.w, "areaSwitch");
    ASSERT_NE(only, nullptr);
    EXPECT_FALSE(only->isChecked());
    // A drag inside the area moves it.
    settleLayout(area);
    const QPoint from = area->toWidget(QPoint(480, 270)), to = area->toWidget(QPoint(880, 470));
    // The press at (480, 270) is the middle of the area, so the drag moves it instead of resizing
    // it. The shift is about 400 by 200, which keeps the area within the frame: 400 + 960 = 1360
    // and 200 + 540 = 740.
    QTest::mousePress(area, Qt::LeftButton, {}, from);
    QTest::mouseMove(area, to);
    QTest::mouseRelease(area, Qt::LeftButton, {}, to);
    const QRect moved = area->rects().at(0);
    EXPECT_EQ(moved.size(), QSize(960, 540));
    // Well below the 400 aimed at, which leaves room for rounding to widget pixels.
    EXPECT_GT(moved.x(), 300);
    only->setChecked(true);
    const std::vector<uint8_t> before = o.store().record(704, 0), stream = o.store().record(572, 0);
    win.save();
    EXPECT_EQ(win.message(), LoadStringFromID(6090));
    const std::vector<uint8_t> after = o.store().record(704, 0);
    // Bytes 12 to 15 are x and y, two bytes each. The size is left out of the allowed set, because
    // a move must not alter it; byte 152 is the switch ticked above.
    std::set<size_t> allowed = span(12, 4);
    allowed.insert(152);
    for (size_t k : changed(before, after))
        EXPECT_TRUE(allowed.count(k)) << "byte " << k;
    EXPECT_EQ(after[12] | after[13] << 8, moved.x());
    EXPECT_EQ(after[14] | after[15] << 8, moved.y());
    EXPECT_EQ(after[152], 1);
    EXPECT_EQ(o.store().record(572, 0), stream) << "the stream records are not this form's";
}
