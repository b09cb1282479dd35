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
#include "ztwebpage.h"

#include "ZTNet.h"
#include "ZTPlay.h"
#include "zt_devsim/devsim.h"
#include "zt_devsim/features.h"
#include "zt_devsim/param_records.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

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
    Online()
    {
        startSdks();
        zt_devsim::DeviceConfig cfg;
        cfg.name = "params";
        cfg.channels = 4;
        // Four alarm outputs in the login reply ("AlarmOutNum").
        cfg.info_overlay = [](zt_devsim::Bytes& block) {
            if (block.size() > 169)
                block[169] = 4;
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

bool settled(ZtParamView* v) { return clienttest::waitFor([v] { return !v->isBusy(); }, 30000); }

} // namespace

TEST(ParamWindow, MotionShowsEditsAndSavesTheDevice)
{
    Online o;
    ztWebPage w(nullptr);
    w.resize(960, 640);
    w.setDev(o.d.get());
    w.startPage(0, QString(), QString(), -1);
    w.show();
    ZtParamView* v = w.paramView();
    ASSERT_TRUE(v->isBusy()) << "the first page is asked at once";
    ASSERT_TRUE(settled(v));
    auto* nav = w.findChild<QListWidget*>(QStringLiteral("paramNav"));
    ASSERT_EQ(nav->count(), paramform::forms().size()) << "landed pages only";
    EXPECT_EQ(nav->item(0)->text(), LoadStringFromID(6001));
    auto* channel = w.findChild<QComboBox*>(QStringLiteral("paramChannel"));
    ASSERT_EQ(channel->count(), 4) << w.findChild<QLabel*>(QStringLiteral("paramMessage"))->text().toStdString();
    auto* sens = editor<QComboBox>(&w, "Sensitivity");
    ASSERT_NE(sens, nullptr);
    const std::vector<uint8_t> r0 = o.store().record(516, 0), r1 = o.store().record(516, 1);
    EXPECT_EQ(sens->currentData().toInt(), r0[8]);
    EXPECT_EQ(editor<QCheckBox>(&w, "ChnSwitch")->isChecked(), r0[9] != 0);
    QWidget* grid = w.findChild<QWidget*>(QStringLiteral("paramAreaGrid"));
    ASSERT_NE(grid, nullptr);
    const QImage shot = w.grab().toImage();
    shot.save(clienttest::outputDir() + QStringLiteral("/param_motion.png"));
    // The lower half of the grid is the device's area (red), the upper not.
    const QImage area = grid->grab().toImage();
    auto cellCentre = [&area](int row, int col) {
        return area.pixelColor(int((col + 0.5) * area.width() / 22), int((row + 0.5) * area.height() / 18));
    };
    const QColor low = cellCentre(13, 11);
    const QColor high = cellCentre(4, 11);
    EXPECT_GT(low.red(), 150);
    EXPECT_LT(high.red(), 100);

    // An edit on channel 1 survives a switch to channel 2 and back.
    channel->setCurrentIndex(1);
    sens = editor<QComboBox>(&w, "Sensitivity");
    const int want = r1[8] == 6 ? 1 : 6;
    sens->setCurrentIndex(sens->findData(want));
    channel->setCurrentIndex(2);
    channel->setCurrentIndex(1);
    EXPECT_EQ(editor<QComboBox>(&w, "Sensitivity")->currentData().toInt(), want);
    EXPECT_TRUE(v->hasUnsavedEdits());

    // Leaving asks; refused, the page stays with its edits.
    int asked = 0;
    ZtParamView::s_askLeave = [&asked](QWidget*) { ++asked; return false; };
    nav->setCurrentRow(1);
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
    ASSERT_TRUE(settled(v));
    channel->setCurrentIndex(0);
    EXPECT_EQ(editor<QComboBox>(&w, "Sensitivity")->currentData().toInt(), o.store().default_record(516, 0)[8]);
    EXPECT_TRUE(v->hasUnsavedEdits());
    EXPECT_EQ(o.store().record(516, 0), r0) << "nothing saved";
    EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("paramMessage"))->text(), LoadStringFromID(6092));

    // Leaving with agreement drops them and reads the main stream.
    ZtParamView::s_askLeave = [](QWidget*) { return true; };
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
    ZtParamView::s_askLeave = nullptr;
}

TEST(ParamWindow, AbnormityKindsInTheSelector)
{
    Online o;
    ztWebPage w(nullptr);
    w.setDev(o.d.get());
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
    ASSERT_EQ(sel->count(), 6);
    EXPECT_EQ(sel->itemText(0), LoadStringFromID(6101));
    // Element 0 is the device's record 2 (disk full).
    EXPECT_EQ(editor<QCheckBox>(&w, "Enable")->isChecked(), o.store().record(517, 2)[8] != 0);
    auto* outputs = w.findChild<QWidget*>(QStringLiteral("paramOutputs"));
    ASSERT_NE(outputs, nullptr);
    const QList<QCheckBox*> boxes = outputs->findChildren<QCheckBox*>();
    ASSERT_FALSE(boxes.isEmpty());
    boxes.at(0)->setChecked(!boxes.at(0)->isChecked());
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
    EXPECT_EQ(chn->currentData().toInt(), 2);
    EXPECT_EQ(pre->count(), 5) << "none and presets 1 to 4";
    EXPECT_EQ(pre->currentData().toInt(), 1);
    pre->setCurrentIndex(pre->findData(4));
    const std::vector<uint8_t> before = o.store().record(814, 1);
    QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("paramSave")), Qt::LeftButton);
    ASSERT_TRUE(settled(v));
    ASSERT_TRUE(settled(v));
    const std::vector<uint8_t> after = o.store().record(814, 1);
    for (size_t k = 0; k < after.size(); ++k)
        EXPECT_EQ(after[k], k == 48 ? 4 : before[k]) << "byte " << k;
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
    EXPECT_EQ(editor<QComboBox>(&w, "Sensitivity")->currentData().toInt(), shown) << "never zeros";
    o.dev->features().clear_scripts();
    // After a refused read the page holds nothing to save: it fails unsent.
    const size_t sets = [&] { size_t n = 0; for (const auto& m : o.dev->messages()) n += m.type == 216; return n; }();
    QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("paramSave")), Qt::LeftButton);
    ASSERT_TRUE(settled(v));
    EXPECT_EQ(msg->text(), LoadStringFromID(6082));
    const size_t after = [&] { size_t n = 0; for (const auto& m : o.dev->messages()) n += m.type == 216; return n; }();
    EXPECT_EQ(after, sets);
}

TEST(ParamWindow, FormsExportAndTextCap)
{
    const QJsonObject j = paramform::formsAsJson();
    const QJsonArray pages = j.value(QStringLiteral("pages")).toArray();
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
    for (const Case& c : cases)
        EXPECT_EQ(paramform::capUtf8(c.text, c.bytes), c.want) << c.text.toStdString();
}
