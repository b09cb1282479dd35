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
    explicit Online(int analog = 0)
    {
        startSdks();
        zt_devsim::DeviceConfig cfg;
        cfg.name = "params";
        cfg.channels = 4;
        // Four alarm outputs in the login reply ("AlarmOutNum").
        cfg.info_overlay = [analog](zt_devsim::Bytes& block) {
            if (block.size() > 169)
                block[169] = 4;
            // A hybrid recorder: its first channels analog ("AnalogChNum").
            if (analog && block.size() > 245)
                block[245] = uint8_t(analog);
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
    ASSERT_EQ(nav->count(), paramform::forms().size() + 2) << "landed pages only, with the Image and Channel headings";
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

namespace {

// Opens the form of a page in the window and waits for its answer.
void openForm(ztWebPage& w, int page)
{
    ZtParamView* v = w.paramView();
    ASSERT_TRUE(settled(v));
    int form = -1;
    for (int i = 0; i < paramform::forms().size(); ++i)
        if (paramform::forms().at(i).page == page)
            form = i;
    ASSERT_GE(form, 0) << page;
    w.findChild<QListWidget*>(QStringLiteral("paramNav"))->setCurrentRow(v->rowOfForm(form));
    ASSERT_TRUE(settled(v));
}

void showChannel(ztWebPage& w, int channel)
{
    w.findChild<QComboBox*>(QStringLiteral("paramChannel"))->setCurrentIndex(channel);
}

std::vector<uint8_t> readFile(const std::string& path)
{
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray b = f.readAll();
    return std::vector<uint8_t>(b.begin(), b.end());
}

} // namespace

TEST(ParamWindowChannelForms, ControlsFollowTheirFlags)
{
    const paramform::Form* img = paramform::formOf(587);
    ASSERT_NE(img, nullptr);
    auto shown = [img](const QJsonObject& rec, const char* key, paramform::Editor e) {
        for (const paramform::Key& k : img->keys)
            if (k.key == QLatin1String(key) && k.editor == e && paramform::shownFor(k, rec))
                return true;
        return false;
    };
    using E = paramform::Editor;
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
    EXPECT_EQ(paramform::dynamicChoices(paramform::Dynamic::AudioEncoding, QJsonObject{{"AdecEncodingSupport", 0}}).size(), 7);
}

TEST(ParamWindowChannelForms, ImageColourAndMasksAgainstTheDevice)
{
    Online o;
    ztWebPage w(nullptr);
    w.resize(960, 720);
    w.setDev(o.d.get());
    w.startPage(0, QString(), QString(), -1);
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
    openForm(w, 508);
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
    size_t sets = 0;
    auto countSets = [&o] {
        size_t n = 0;
        for (const auto& m : o.dev->messages())
            n += m.type == 216;
        return n;
    };
    sets = countSets();
    int asked = 0;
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
    grid = w.findChild<QWidget*>(QStringLiteral("paramMaskGrid"));
    ASSERT_NE(grid, nullptr);
    QCoreApplication::processEvents();
    w.grab().save(clienttest::outputDir() + QStringLiteral("/param_privacy_mask_form.png"));
    const QImage mask = grid->grab().toImage();
    mask.save(clienttest::outputDir() + QStringLiteral("/param_privacy_mask.png"));
    // Row 0, column 0 is masked (red), the last column of row 0 is not.
    const QColor on = mask.pixelColor(mask.width() / 16, mask.height() / 12);
    const QColor off = mask.pixelColor(mask.width() - mask.width() / 16, mask.height() / 12);
    EXPECT_GT(on.red(), 150);
    EXPECT_LT(off.red(), 100);
    // A cell clicked and saved reaches the grid bytes only.
    const std::vector<uint8_t> m0 = o.store().record(509, 1);
    QTest::mouseClick(grid, Qt::LeftButton, {}, QPoint(grid->width() - 2, 2));
    QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("paramSave")), Qt::LeftButton);
    ASSERT_TRUE(settled(v));
    const std::vector<uint8_t> m1 = o.store().record(509, 1);
    EXPECT_EQ(m1[12], uint8_t(m0[12] | 0x80));
    for (size_t k = 13; k < m1.size(); ++k)
        EXPECT_EQ(m1[k], m0[k]) << "byte " << k;
    ZtParamView::s_askLeave = nullptr;
    ZtParamView::s_askQuestion = nullptr;
}

TEST(ParamWindowChannelForms, ChannelNameSavedAndShownOnReopen)
{
    Online o;
    {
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
    const QString want = QStringLiteral("Gate ") + QString(11, QChar(0x95E8)); // 5 + 33 bytes of 40
    const std::vector<uint8_t> dumped = readFile(o.store().dump_file(573, 0));
    ASSERT_EQ(dumped.size(), 1696u);
    EXPECT_EQ(QString::fromUtf8(reinterpret_cast<const char*>(&dumped[16]), int(want.toUtf8().size())), want);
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
    o.d->m_ChNameDoc = QJsonDocument();
    o.d->queryChName(true);
    ASSERT_TRUE(clienttest::waitFor([&] { return o.d->m_ChNameDoc.isArray(); }, 30000));
    const QJsonArray names = o.d->m_ChNameDoc.array();
    ASSERT_EQ(names.size(), 4);
    EXPECT_EQ(names.at(0).toObject().value(QStringLiteral("ChnName")).toString(), QStringLiteral("Camera 1"));
    EXPECT_EQ(names.at(1).toObject().value(QStringLiteral("ChnName")).toString(), QString(40, QLatin1Char('A')));
}

TEST(ParamWindowChannelForms, AnalogSaveAsksFirst)
{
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
    EXPECT_EQ(countSets(), sets + 1);
    const std::vector<uint8_t> after = o.store().record(597, 0);
    for (size_t k = 0; k < after.size(); ++k)
        EXPECT_EQ(after[k], k == 28 ? uint8_t(before[28] ^ 1) : before[k]) << "byte " << k;
    ZtParamView::s_askQuestion = nullptr;
}
