// The AI setup tab and its face detection page: the page's form and Set
// body from fixture replies, its rule editor driven by real mouse events
// on the page and read back from its pixels, and the tab against the
// simulator's AI recorders on loopback (device list, one request at a time
// under the wait box, failures, the live snapshot and the copy to devices).
#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "face_sim_device.h"
#include "fake_devices.h"
#include "fake_param_facade.h"
#include "inprocess_test.h"
#include "model_servicelocator.h"
#include "model_test_env.h"
#include "popup_spy.h"
#include "ztalarmconfigbtn.h"
#include "ztaifunctions.h"
#include "ztaisetupcodec.h"
#include "ztalarmwidget.h"
#include "ztalarmcopywidget.h"
#include "ztdevbase.h"
#include "ztequipmentmodel.h"
#include "ztfacedevbtn.h"
#include "ztsetupfdwidget.h"
#include "ztsetuplcdwidget.h"
#include "ztsetuppidwidget.h"
#include "ztsetupwidget.h"

#include "ZTPlay.h"
#include "zt_devsim/devsim.h"
#include "zt_devsim/face_api.h"
#include "dialog_base.h"
#include "widget_confirmbox.h"

#include <QBuffer>
#include <cmath>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Text that is not JSON, or whose top level is not an object, comes back as an empty object. A bad
// simulator body therefore fails the comparison on the members it lacks instead of stopping the
// test.
QJsonObject asJson(const std::string& text)
{
    return QJsonDocument::fromJson(QByteArray::fromStdString(text)).object();
}

QJsonObject asJson(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// The value at a path of members.
QJsonValue at(const QJsonObject& o, QStringList path)
{
    // Each step goes through toObject(), which yields an empty object for anything that is not
    // one. A wrong path ends in an undefined value, whose toString() is empty and whose toObject()
    // has no members. An empty path returns the object itself.
    QJsonValue v = o;
    for (const QString& k : path)
        v = v.toObject().value(k);
    return v;
}

QJsonObject span(int lo, int hi)
{
    return QJsonObject{{"min", lo}, {"max", hi}};
}

QJsonObject words(QStringList items)
{
    return QJsonObject{{"items", QJsonArray::fromStringList(items)}};
}

// A face detection Range reply with the given channel keys; every channel
// has the whole form, extents 1000 x 1000 (or none when extent is 0).
QJsonObject fdRange(const QStringList& keys, int extent = 1000)
{
    QJsonObject points;
    // The area and the line share these eight names, though a line uses only the first two points.
    // With extent 0 the names are still there but carry neither min nor max, which is the case of
    // a device that gives no scale for its coordinates.
    for (const char* a : {"x1", "y1", "x2", "y2", "x3", "y3", "x4", "y4"})
        points.insert(a, extent ? span(0, extent) : QJsonObject());
    const QJsonObject rule{{"rule_kind", words({"Rect", "Line"})},
                           {"detection_range", words({"FullScreen", "Customize"})},
                           {"rule_type", words({"A->B", "B->A"})},
                           {"rule_rect", QJsonObject{{"items", points}}},
                           {"rule_line", QJsonObject{{"items", points}}}};
    // The page shows a row when its key is present here, so the empty objects for switch and
    // iva_lines matter by their names alone. The yaw maximum of 40 is below the 90 of roll and
    // pitch, so that clamping of the default angles can be seen on one control.
    QJsonObject items{{"switch", QJsonObject()},
                      {"iva_lines", QJsonObject()},
                      {"snap_mode", words({"RealTimeMode", "IntervalMode", "Burst"})},
                      {"snap_num", words({"1", "Unlimited"})},
                      {"snap_frequency", span(1, 10)},
                      {"apply_mode", words({"FrontalView", "Customize"})},
                      {"roll_range", span(0, 90)},
                      {"pitch_range", span(0, 90)},
                      {"yaw_range", span(0, 40)},
                      {"picture_quality", span(1, 100)},
                      {"min_pixel", span(32, 1080)},
                      {"max_pixel", span(32, 1080)},
                      {"detection_mode", words({"StaticMode", "MotionMode"})},
                      {"rule_info", QJsonObject{{"items", QJsonObject{{"rule_number1", QJsonObject{{"items", rule}}}}}}}};
    QJsonObject channels;
    for (const QString& k : keys)
        channels.insert(k, QJsonObject{{"items", items}});
    return QJsonObject{{"data", QJsonObject{{"channel_info", QJsonObject{{"items", channels}}}}}};
}

// Takes x and y in turn, so {100, 100, 900, 100, ...} gives x1 = 100, y1 = 100, x2 = 900, y2 =
// 100. QList::value() returns 0 past the end, so an empty list gives an object of eight zeros,
// which the tests use for "no area drawn yet".
QJsonObject fdRectObject(QList<int> v)
{
    QJsonObject r;
    for (int i = 0; i < 4; ++i) {
        r.insert(QStringLiteral("x%1").arg(i + 1), v.value(2 * i));
        r.insert(QStringLiteral("y%1").arg(i + 1), v.value(2 * i + 1));
    }
    return r;
}

// One channel of a Get reply in the device's own words. All values lie within fdRange(),
// not_a_form_key is a member that range does not list, and the line is stored as zeros, meaning
// none is drawn. The callers vary only the area, the rule kind and the detection range.
QJsonObject fdChannel(const QJsonObject& rect, const QString& kind = "Rect", const QString& range = "Customize")
{
    return QJsonObject{{"switch", true},
                       {"iva_lines", false},
                       {"snap_mode", "IntervalMode"},
                       {"snap_num", "Unlimited"},
                       {"snap_frequency", 3},
                       {"apply_mode", "FrontalView"},
                       {"roll_range", 30},
                       {"pitch_range", 30},
                       {"yaw_range", 30},
                       {"picture_quality", 80},
                       {"min_pixel", 64},
                       {"max_pixel", 640},
                       {"detection_mode", "MotionMode"},
                       {"not_a_form_key", 7},
                       {"rule_info", QJsonObject{{"rule_number1", QJsonObject{{"rule_kind", kind},
                                                                              {"detection_range", range},
                                                                              {"rule_type", "A->B"},
                                                                              {"rule_rect", rect},
                                                                              {"rule_line", QJsonObject{{"x1", 0},
                                                                                                        {"y1", 0},
                                                                                                        {"x2", 0},
                                                                                                        {"y2", 0}}}}}}}};
}

QJsonObject fdGet(const QJsonObject& channels)
{
    return QJsonObject{{"data", QJsonObject{{"channel_info", channels}}}};
}

// A page loaded with one channel "CH1" and shown at 1000 x 700 offscreen.
struct FdPage {
    // Members are built from top to bottom and destroyed in reverse, so the registry and the popup
    // spy are there before the page is made and outlive it.
    modeltest::Registry r;
    zt_fake::PopupSpy popups;
    ztSetupFDWidget page;
    // Ranges go in before the values, in the order in which the tab requests them, and
    // updateInterface() then fills the form from both. The page must be shown before any mouse
    // helper is used, because windowHandle() is null until the native window exists. The final
    // repaint lets a test ask at once for what the painting leaves behind, such as rectPresent().
    explicit FdPage(const QJsonObject& channel, int extent = 1000)
    {
        page.resize(1000, 700);
        page.analysisRange(fdRange({"CH1"}, extent));
        page.analysisData(fdGet(QJsonObject{{"CH1", channel}}));
        page.updateInterface(QString());
        page.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&page));
        page.repaint();
    }
    // Tests give points in picture pixels, from (0, 0) to (320, 240), and this adds the picture's
    // place on the page. The page is a top-level widget, so page and window coordinates are the
    // same.
    QPoint at(QPoint picture) const { return picture + page.pictureOffset(); }
    // Through the page's window, as the platform delivers input (the
    // widget overload of a move only sets the cursor).
    void click(QPoint picture) { QTest::mouseClick(page.windowHandle(), Qt::LeftButton, Qt::NoModifier, at(picture)); }
    void press(QPoint picture) { QTest::mousePress(page.windowHandle(), Qt::LeftButton, Qt::NoModifier, at(picture)); }
    void release(QPoint picture)
    {
        QTest::mouseRelease(page.windowHandle(), Qt::LeftButton, Qt::NoModifier, at(picture));
    }
    void move(QPoint picture) { QTest::mouseMove(page.windowHandle(), at(picture)); }
    // In the page's map the rule's members lie directly under rule_info. The device's replies and
    // the Set body have a rule_number1 level in between, so the tests that look into a body use a
    // longer path than this one.
    QJsonObject rule() const
    {
        return page.valueMap().value("CH1").value("rule_info").toJsonObject();
    }
    QJsonObject rect() const { return rule().value("rule_rect").toObject(); }
    QJsonObject line() const { return rule().value("rule_line").toObject(); }
    // setCurrentText() does not emit textActivated, which Qt sends only for a choice made by the
    // user. The signal is therefore emitted by hand, after the text is set, so that a slot reading
    // the combo sees the new kind.
    void chooseKind(const QString& text)
    {
        page.m_CombFDruleKind->setCurrentText(text);
        emit page.m_CombFDruleKind->textActivated(text);
    }
    QImage grab()
    {
        page.repaint();
        return page.grab().toImage();
    }
};

// Counts strong red within an area given in the image's pixels, both borders included since
// QRect::bottom() and right() are the last row and column. The limits of 200 and 60 leave out pale
// or mixed colours at the edge of a shape.
int redPixels(const QImage& img, const QRect& area)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (c.red() > 200 && c.green() < 60 && c.blue() < 60)
                ++n;
        }
    return n;
}

} // namespace

// One page is taken through loading, the visibility of its rows, the default buttons, a channel
// change and the Set body. The steps build on one another: the values checked in the body are
// those left by the edits before it.
TEST(FdRulePage, ChannelsRowsAndSetBody)
{
    modeltest::Registry r;
    ztSetupFDWidget page;
    page.analysisRange(fdRange({"CH1", "CH2", "CH10"}));
    const QJsonObject ch = fdChannel(fdRectObject({100, 100, 900, 100, 900, 900, 100, 900}));
    page.analysisData(fdGet(QJsonObject{{"CH1", ch}, {"CH10", ch}, {"CH2", QJsonObject{{"reason", "offline"}}}}));
    QSignalSpy shown(&page, &ztRulePageBase::channelChange);
    page.updateInterface(QString());
    QStringList listed;
    for (int i = 0; i < page.m_CombFDchannel->count(); ++i)
        listed << page.m_CombFDchannel->itemText(i);
    const QString w = LoadStringFromID(1573);
    // The channels come in the order of their keys as text, hence 10 before 2. CH2 is listed
    // although its entry holds only a reason; it is left out later, when the body is built.
    EXPECT_EQ(listed, (QStringList{w + "1", w + "10", w + "2"}));
    ASSERT_EQ(shown.count(), 1);
    EXPECT_EQ(shown.at(0).at(0).toString(), w + "1");

    // Rows by the range keys and the three mode rules.
    const struct {
        QWidget* control;
        bool visible;
    } rows[] = {{page.m_BtnFDenable, true},          {page.m_BtnFDdynamic, true},
                {page.m_BtnFDenhance, false},        {page.m_CombFDsnapMode, true},
                {page.m_CombFDsnapNum, true},        {page.m_SpinbFDsnapFrequency, true}, // interval mode
                {page.m_SpinbFDrollRange, false},    {page.m_BtnFDfrontalDefault, false}, // frontal apply mode
                {page.m_SpinbFDminPixel, true},      {page.m_CombFDruleKind, true},
                {page.m_CombFDdetectionRange, true}, {page.m_CombFDruleType, false}};   // area kind
    // The page itself is not shown in this test, so isVisible() would be false for all the
    // controls. isVisibleTo() tells whether a control would appear once the page does.
    for (const auto& row : rows)
        EXPECT_EQ(row.control->isVisibleTo(&page), row.visible) << row.control->objectName().toStdString();
    EXPECT_EQ(page.m_LabFDminPixelRange->text(), QStringLiteral("(32~1080)"));
    page.m_CombFDsnapMode->setCurrentText(LoadStringFromID(1614));
    emit page.m_CombFDsnapMode->textActivated(LoadStringFromID(1614));
    // Real-time mode needs neither a count nor an interval, so both rows go. In the interval mode
    // loaded from the fixture both were visible.
    EXPECT_FALSE(page.m_CombFDsnapNum->isVisibleTo(&page));
    EXPECT_FALSE(page.m_SpinbFDsnapFrequency->isVisibleTo(&page));
    page.m_CombFDapplyMode->setCurrentText(LoadStringFromID(1061));
    emit page.m_CombFDapplyMode->textActivated(LoadStringFromID(1061));
    EXPECT_TRUE(page.m_SpinbFDyawRange->isVisibleTo(&page));
    EXPECT_TRUE(page.m_BtnFDmultiDefault->isVisibleTo(&page));
    // Defaults are clamped to the loaded ranges (yaw goes to 40 at most).
    page.m_BtnFDmultiDefault->click();
    // Quality and pitch land on their range maxima of 100 and 90, while yaw stops at 40 because
    // fdRange() allows no more. The values are set through the spin boxes, so a smaller range from
    // a device limits the defaults too.
    EXPECT_EQ(page.m_SpinbFDpictureQuality->value(), 100);
    EXPECT_EQ(page.m_SpinbFDpitchRange->value(), 90);
    EXPECT_EQ(page.m_SpinbFDyawRange->value(), 40);
    page.m_BtnFDfrontalDefault->click();
    EXPECT_EQ(page.m_SpinbFDrollRange->value(), 30);
    EXPECT_EQ(page.m_SpinbFDyawRange->value(), 40);
    // Only the signal is sent here, without setting the combo's text, so the two rows below must
    // follow the text the signal carries. A line has a crossing direction but no detection range;
    // an area is the reverse.
    emit page.m_CombFDruleKind->textActivated(LoadStringFromID(1623));
    EXPECT_TRUE(page.m_CombFDruleType->isVisibleTo(&page));
    EXPECT_FALSE(page.m_CombFDdetectionRange->isVisibleTo(&page));

    // The edits of the channel left behind are kept in its own entry.
    page.m_SpinbFDyawRange->setValue(12);
    emit page.m_CombFDchannel->textActivated(w + "10");
    // Changing the channel first stores the form under the channel being left and then loads the
    // next one. Without that order the 12 typed above would be lost or would land in channel 10.
    EXPECT_EQ(page.currentChannel(), w + "10");
    EXPECT_EQ(page.valueMap().value(w + "1").value("yaw_range").toInt(), 12);
    EXPECT_EQ(page.valueMap().value(w + "1").value("apply_mode").toString(), QStringLiteral("Customize"));

    const QJsonObject body = page.getJsonObject();
    EXPECT_EQ(body.value("version").toString(), QStringLiteral("1.0"));
    const QJsonObject data = body.value("data").toObject();
    EXPECT_EQ(data.value("page_type").toString(), QStringLiteral("ChannelConfig"));
    const QJsonObject info = data.value("channel_info").toObject();
    // The page's map is keyed by the shown channel name, the word of text 1573 plus the number,
    // while the body uses the device's CH keys.
    EXPECT_EQ(info.keys(), (QStringList{"CH1", "CH10"})); // CH2 reported an error
    const QJsonObject sent = info.value("CH1").toObject();
    EXPECT_FALSE(sent.contains("not_a_form_key"));
    EXPECT_EQ(sent.value("yaw_range").toInt(), 12);
    // The rule comes back wrapped in rule_number1 as the device expects, and the area, which no
    // mouse event touched, keeps its exact coordinates without passing through picture pixels.
    EXPECT_EQ(sent.value("rule_info").toObject().value("rule_number1").toObject().value("rule_rect").toObject(),
              fdRectObject({100, 100, 900, 100, 900, 900, 100, 900}));
}

TEST(FdRulePage, SaveRefusalsAndInvalidAreas)
{
    modeltest::Registry r;
    zt_fake::PopupSpy popups;
    ztSetupFDWidget page;
    page.analysisRange(fdRange({"CH1"}));
    // Joined in order, the corners (0, 0), (100, 100), (100, 0), (0, 100) give two sides that
    // cross at (50, 50), so this is no simple four-sided area.
    const QJsonObject crossed = fdRectObject({0, 0, 100, 100, 100, 0, 0, 100});
    page.analysisData(fdGet(QJsonObject{{"CH1", fdChannel(crossed)}}));
    page.updateInterface(QString());
    QSignalSpy saved(&page, &ztSetupFDWidget::saveReq);
    // The minimum must be strictly below the maximum: 640 with 640 is refused, 639 with 640 is
    // taken. The accepted row has to stay last, since the refused rows expect the stored minimum
    // to be still the fixture's 64 and an accepted save replaces it with 639.
    const struct {
        int min, max;
        bool accepted;
    } limits[] = {{640, 640, false}, {700, 640, false}, {639, 640, true}};
    for (const auto& l : limits) {
        popups.clear();
        saved.clear();
        page.m_SpinbFDminPixel->setValue(l.min);
        page.m_SpinbFDmaxPixel->setValue(l.max);
        page.m_BtnFDsave->click();
        EXPECT_EQ(saved.count(), l.accepted ? 1 : 0) << l.min << " " << l.max;
        EXPECT_EQ(popups.showedText(1853), !l.accepted) << l.min << " " << l.max;
        EXPECT_EQ(page.valueMap().value("CH1").value("min_pixel").toInt(), l.accepted ? l.min : 64);
    }
    // A crossed area goes out as zeros; the page keeps what was drawn.
    const QJsonObject sent = at(page.getJsonObject(), {"data", "channel_info", "CH1", "rule_info", "rule_number1"}).toObject();
    // The zeroing is done while the body is built, not in the page's map, so the operator still
    // sees the crossed area and can correct it.
    EXPECT_EQ(sent.value("rule_rect").toObject(), fdRectObject({0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(page.valueMap().value("CH1").value("rule_info").toJsonObject().value("rule_rect").toObject(), crossed);
    // A channel the device reported an error for: the save stores and sends nothing.
    page.analysisData(fdGet(QJsonObject{{"CH1", QJsonObject{{"reason", "offline"}}}}));
    page.updateInterface(QString());
    saved.clear();
    page.m_BtnFDsave->click();
    EXPECT_EQ(saved.count(), 0);
    EXPECT_TRUE(at(page.getJsonObject(), {"data", "channel_info"}).toObject().isEmpty());
    // No ranges at all: only the hint and refresh.
    page.analysisRange(QJsonObject{{"data", 1}});
    // In the reply just above, data is a number instead of an object, so no channel has any range.
    // The page then leaves only the hint and a way to ask again, with no save button for a form
    // that has no limits.
    page.updateInterface(QString());
    EXPECT_TRUE(page.m_LabFDResHint->isVisibleTo(&page));
    EXPECT_EQ(page.m_LabFDResHint->text(), LoadStringFromID(1147));
    EXPECT_TRUE(page.m_BtnFDrefresh->isVisibleTo(&page));
    EXPECT_FALSE(page.m_BtnFDsave->isVisibleTo(&page));
}

TEST(FdRulePage, DeviceWordsRoundTrip)
{
    modeltest::Registry r;
    const struct {
        const char* word;
        int text; // 0: shown unchanged
    } cases[] = {{"RealTimeMode", 1614}, {"OptimalMode", 1615}, {"IntervalMode", 1616}, {"Unlimited", 1617},
                 {"FrontalView", 1618},  {"MultiiView", 1619},  {"Customize", 1061},    {"StaticMode", 1620},
                 {"MotionMode", 1621},   {"Burst", 0},          {"3", 0}};
    for (const auto& c : cases) {
        const QString shown = ztSetupFDWidget::shownText(c.word);
        EXPECT_EQ(shown, c.text ? LoadStringFromID(c.text) : QString(c.word)) << c.word;
        // The comparison above takes its expected text from the same lookup, so it would also pass
        // on a placeholder in brackets. This line rejects one.
        EXPECT_FALSE(shown.startsWith('[')) << c.word;
        // modeWord() has to undo shownText() exactly, because a save turns the combo's text back
        // into the device's word. Words without a text, such as Burst, pass unchanged both ways.
        EXPECT_EQ(ztSetupFDWidget::modeWord(shown), QLatin1String(c.word)) << c.word;
    }
    // A word without a text is shown and sent unchanged by a save.
    ztSetupFDWidget page;
    page.analysisRange(fdRange({"CH1"}));
    QJsonObject ch = fdChannel(fdRectObject({}));
    // Burst is among fdRange()'s snapshot modes but has no text of its own, so it must survive the
    // full path from reply to combo to stored value to Set body.
    ch.insert("snap_mode", "Burst");
    page.analysisData(fdGet(QJsonObject{{"CH1", ch}}));
    page.updateInterface(QString());
    EXPECT_EQ(page.m_CombFDsnapMode->currentText(), QStringLiteral("Burst"));
    page.m_BtnFDsave->click();
    EXPECT_EQ(at(page.getJsonObject(), {"data", "channel_info", "CH1", "snap_mode"}).toString(), QStringLiteral("Burst"));
}

// Follows one area through its whole life: four clicks place the corners, a press in the selection
// box turns on edit mode, and then first a corner and then the whole area is dragged. Each step
// starts from the coordinates the previous one left.
TEST(FdRuleEditor, FourClicksDrawAnAreaThenEditModeDrags)
{
    FdPage f(fdChannel(fdRectObject({})));
    EXPECT_EQ(f.page.pictureOffset().y(), 30);
    const QPoint corners[] = {{40, 40}, {280, 40}, {280, 200}, {40, 200}};
    for (int i = 0; i < 4; ++i) {
        f.move(corners[i] + QPoint(-10, 10)); // the side follows the pointer between clicks
        f.click(corners[i]);
        // drawing() stays true after the first three clicks; the fourth closes the area and ends
        // the drawing.
        EXPECT_EQ(f.page.drawing(), i < 3) << i;
    }
    // The picture is 320 x 240 and the extents are 1000 x 1000, with fractions cut off: x 40 gives
    // 40 * 1000 / 320 = 125, y 40 gives 40 * 1000 / 240 = 166, x 280 gives 875 and y 200 gives
    // 833.
    EXPECT_EQ(f.rect(), fdRectObject({125, 166, 875, 166, 875, 833, 125, 833}));
    f.grab();
    EXPECT_TRUE(f.page.rectPresent());
    // Converting back also cuts: 166 * 240 / 1000 is 39.84, drawn at 39. The box spans x 40 to 56
    // and y 39 to 55, so the click at (48, 48) below falls inside it.
    EXPECT_EQ(f.page.rectSelectionBox(), QRect(40, 39, 17, 17)); // 166 of 1000 is drawn at y 39
    // Edit mode: a press in the box toggles it; the handles show in red.
    const QImage before = f.grab();
    f.click({48, 48});
    EXPECT_TRUE(f.page.rectSelected());
    const QImage after = f.grab();
    // A square of 12 x 12 page pixels around corner 3, which is drawn at about (280, 199). Looking
    // at this small place only, before and after the toggle, shows that the handle is what turned
    // red.
    const QRect handle(f.at({280, 200}) - QPoint(6, 6), QSize(12, 12));
    EXPECT_EQ(redPixels(before, handle), 0);
    EXPECT_GT(redPixels(after, handle), 20);
    // Corner 3 dragged to the picture's corner.
    f.press({280, 200});
    EXPECT_EQ(f.page.dragMode(), 3);
    f.move({320, 240});
    f.release({320, 240});
    EXPECT_EQ(f.rect().value("x3").toInt(), 1000);
    EXPECT_EQ(f.rect().value("y3").toInt(), 1000);
    // The whole area moves only while every corner stays inside.
    f.press({150, 120});
    // A press well inside the area, away from its corners and the selection box, starts mode 5,
    // the move of the whole area. A press on corner 3 gave mode 3.
    EXPECT_EQ(f.page.dragMode(), 5);
    // Corner 3 sits at x 320 after the drag above, so 20 pixels to the right would put it at 340,
    // outside the picture. The move is refused as a whole; letting the other corners follow would
    // change the shape.
    f.move({170, 120});
    f.release({170, 120});
    EXPECT_EQ(f.rect().value("x1").toInt(), 125); // corner 3 would leave: refused
    f.press({150, 120});
    f.move({150, 100});
    f.release({150, 100});
    // The step is converted and then added to the stored value: 20 pixels up are 20 * 1000 / 240 =
    // 83 units, and 166 - 83 = 83. Converting the new pixel position 19 instead would give 79 and
    // change the area's size a little with each move.
    EXPECT_EQ(f.rect().value("y1").toInt(), 166 - 83);
    EXPECT_EQ(f.page.dragMode(), -1);
}

// The face detection area is moved whole right up to every edge of the
// picture, the top and left ones included, and refused one pixel beyond.
TEST(FdRuleEditor, WholeAreaMovesOntoEachEdgeOfThePicture)
{
    // Corners drawn at picture (40, 39), (280, 39), (280, 199), (40, 199).
    const QList<int> area{125, 166, 875, 166, 875, 833, 125, 833};
    // The limit is checked on drawn pixels, the stored value moves by converted units. Moving left
    // by 40 takes x1 from 125 to 0. Moving up by 39 takes the drawn corner to 0 but is worth 162
    // units, so y1 becomes 166 - 162 = 4. One pixel more is refused and the old value stays.
    const struct {
        const char* what;
        QPoint step;
        const char* key;
        int stored;
    } rows[] = {
        {"corner 1 onto the left edge", {-40, 0}, "x1", 0},
        {"one pixel beyond the left edge", {-41, 0}, "x1", 125},
        {"corner 1 onto the top edge", {0, -39}, "y1", 166 - 162},
        {"one pixel beyond the top edge", {0, -40}, "y1", 166},
        {"corner 2 onto the right edge", {40, 0}, "x2", 1000},
        {"one pixel beyond the right edge", {41, 0}, "x2", 875},
        {"corner 3 onto the bottom edge", {0, 41}, "y3", 833 + 170},
        {"one pixel beyond the bottom edge", {0, 42}, "y3", 833},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        // A new page for each row, so every step is measured from the same loaded area and edit
        // mode has to be turned on again.
        FdPage f(fdChannel(fdRectObject(area)));
        ASSERT_TRUE(f.page.rectPresent());
        f.click({48, 48}); // edit mode
        ASSERT_TRUE(f.page.rectSelected());
        const QPoint from(150, 120);
        f.press(from);
        ASSERT_EQ(f.page.dragMode(), 5);
        f.move(from + r.step);
        f.release(from + r.step);
        EXPECT_EQ(f.rect().value(QLatin1String(r.key)).toInt(), r.stored);
    }
}

// Three pages in turn: the line's own drawing and editing, the full-screen setting that blocks the
// area but not the line, and a range that gives no scale at all.
TEST(FdRuleEditor, LinesFullScreenAndMissingExtents)
{
    {
        FdPage f(fdChannel(fdRectObject({}), "Line"));
        // Too short to keep.
        f.press({100, 100});
        f.move({102, 102});
        f.release({102, 102});
        // Two pixels each way is taken for an accidental press, so the line keeps the zeros that
        // mean none is drawn.
        EXPECT_EQ(f.line(), (QJsonObject{{"x1", 0}, {"y1", 0}, {"x2", 0}, {"y2", 0}}));
        f.press({100, 100});
        EXPECT_EQ(f.page.dragMode(), 6);
        f.move({200, 100});
        f.release({200, 100});
        // The x values are 100 * 1000 / 320 = 312 and 200 * 1000 / 320 = 625; y is 100 * 1000 /
        // 240 = 416 for both ends.
        EXPECT_EQ(f.line(), (QJsonObject{{"x1", 312}, {"y1", 416}, {"x2", 625}, {"y2", 416}}));
        f.grab();
        EXPECT_TRUE(f.page.linePresent());
        f.click({105, 105}); // the selection box at end 1
        EXPECT_TRUE(f.page.lineSelected());
        // A press on end 1 lands in its selection box, which wins: edit mode off and on again.
        f.click({100, 100});
        EXPECT_FALSE(f.page.lineSelected());
        f.click({100, 100});
        // End 2 dragged onto end 1 is moved off it by one device unit.
        f.press({200, 100});
        EXPECT_EQ(f.page.dragMode(), 8);
        f.move({100, 100});
        f.release({100, 100});
        // Both ends would be (312, 416), a line without length or direction. End 2 is stored one
        // unit further on in x and y, at (313, 417).
        EXPECT_EQ(f.line(), (QJsonObject{{"x1", 312}, {"y1", 416}, {"x2", 313}, {"y2", 417}}));
        // Outside the picture nothing is taken.
        f.press({321, 100});
        EXPECT_EQ(f.page.dragMode(), -1);
    }
    {
        // Full screen: an area press does nothing, the line kind still draws.
        FdPage f(fdChannel(fdRectObject({}), "Rect", "FullScreen"));
        // The detection range is checked for the area kind only. Full screen means there is no
        // area to place, so this press starts nothing, while the line drawn after chooseKind()
        // below is stored.
        f.click({40, 40});
        EXPECT_FALSE(f.page.drawing());
        EXPECT_EQ(f.rect(), fdRectObject({}));
        f.chooseKind(LoadStringFromID(1623));
        f.press({50, 50});
        f.move({150, 150});
        f.release({150, 150});
        EXPECT_NE(f.line().value("x2").toInt(), 0);
    }
    {
        // A range without maxima: the picture alone, and the mouse changes nothing.
        FdPage f(fdChannel(fdRectObject({100, 100, 900, 100, 900, 900, 100, 900})), 0);
        // Without maxima there is no scale between picture pixels and device units, so nothing can
        // be drawn or dragged and the stored area must stay exactly as loaded. The centre pixel
        // checked at the end is grey because no snapshot has arrived.
        const QImage img = f.grab();
        for (QPoint p : {QPoint(40, 40), QPoint(300, 200), QPoint(0, 0)}) {
            f.press(p);
            f.move(p + QPoint(30, 30));
            f.release(p + QPoint(30, 30));
        }
        EXPECT_EQ(f.rect(), fdRectObject({100, 100, 900, 100, 900, 900, 100, 900}));
        EXPECT_FALSE(f.page.drawing());
        EXPECT_EQ(img.pixelColor(f.at({160, 120})), QColor(Qt::gray));
    }
}

// ---- the tab against the simulator

namespace {

// The simulated devices take the device list by reference, so it must be declared before them and
// so outlive them. Ids 71 and 72 are what the tests use when they report a status or remove a
// device.
struct SetupWorld {
    modeltest::Registry r;
    zt_fake::FakeDevices devices;
    zt_fake::FaceSimDevice a{devices, 71, QStringLiteral("AI NVR A")};
    zt_fake::FaceSimDevice b{devices, 72, QStringLiteral("AI NVR B")};
    zt_fake::PopupSpy popups;
    zt_devsim::FaceApi& api(zt_fake::FaceSimDevice& d) { return d.sim->face_api(); }
    QStringList paths(zt_fake::FaceSimDevice& d)
    {
        QStringList out;
        // Keeps only the AI setup and AI schedule requests; rfind() with position 0 tests for the
        // prefix. Other traffic of the device would otherwise disturb the exact lists the tests
        // compare.
        for (const zt_devsim::FaceRequest& q : api(d).requests())
            if (q.path.rfind("/API/AI/Setup/", 0) == 0 || q.path.rfind("/API/Schedules/AI/", 0) == 0)
                out << QString::fromStdString(q.path);
        return out;
    }
};

// The ASSERT leaves only this helper, not the test that called it. The checks that follow in the
// test then run without a chosen device and fail in their turn.
void setupClick(ztSetupWidget& tab, const QString& name)
{
    const QList<QListWidgetItem*> items = tab.m_pListGroup->findItems(name, Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1);
    tab.OnSingleClicked(items.at(0));
}

// Makes a complete BMP in memory, headers included, as the picture callback expects. Its 64 x 48
// pixels differ from the page's 320 x 240 on purpose, so that the scaling shows in the test.
QByteArray bmpOf(QColor c)
{
    QImage img(64, 48, QImage::Format_RGB888);
    img.fill(c);
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "BMP");
    return out;
}

// The snapshot stream's session of the tab, as the facade registered it.
_Session_Context_* setupSession(ztSetupWidget* tab)
{
    // The preview table is shared with the streaming code, hence its own mutex. The lock ends with
    // this function, so the pointer is good only while that stream runs and must be looked up
    // again after a restart.
    std::lock_guard<std::mutex> lock(devBase::m_mutex);
    for (const auto& e : devBase::m_previews)
        if (e.first->receiver == tab)
            return e.first;
    return nullptr;
}

} // namespace

// Goes from the choice of devices to what happens when their status changes. The devices are fakes
// without an HTTP client, so the tab's behaviour is tested without any request being possible.
TEST(AiSetupTab, ListsOnlineAiRecordersOnly)
{
    modeltest::Registry r;
    zt_fake::FakeDevices devices;
    // Each unlisted row differs from a usable recorder in one respect: no face support, an https
    // value of 2, a device type of 4, or a login status of 0. The two listed rows show that a
    // nonzero status other than 1, and a type of 3, are accepted.
    const struct {
        qint64 id;
        const char* name;
        bool face;
        int https, type, login;
        bool listed;
    } cases[] = {{9, "B recorder", true, 0, 0, 1, true},  {3, "A recorder", true, 1, 3, 14, true},
                 {4, "No face", false, 0, 0, 1, false},   {5, "No HTTP", true, 2, 0, 1, false},
                 {6, "A camera", true, 0, 4, 1, false},   {8, "Offline", true, 0, 0, 0, false}};
    QList<DeviceIteminfo*> made;
    for (const auto& c : cases) {
        zt_fake::DeviceSpec s;
        s.id = c.id;
        s.name = c.name;
        s.face = c.face;
        s.isHttps = c.https;
        DeviceIteminfo* d = devices.addDevice(s);
        d->m_SupportFaceOP = c.face;
        d->m_DevType = c.type;
        d->m_LoginStatus = c.login;
        made << d;
    }
    ztSetupWidget tab;
    QStringList listed;
    for (int i = 0; i < tab.m_pListGroup->count(); ++i)
        listed << tab.m_pListGroup->item(i)->text();
    EXPECT_EQ(listed, (QStringList{"A recorder", "B recorder"}));
    // Copying needs a source and at least one target, so the button is on with two recorders
    // listed and goes off at the end, when only one is left.
    EXPECT_TRUE(tab.m_pBtnCopyDev->isEnabled());
    EXPECT_TRUE(tab.m_functionButtons.at(0)->isSelectedEx());
    // No device: the function buttons do nothing.
    tab.btnLCDClicked();
    EXPECT_FALSE(tab.waiting());
    // A device without an HTTP client: nothing posted, no wait box that nothing would close.
    setupClick(tab, "A recorder");
    EXPECT_EQ(tab.currentDevice(), made.at(1));
    EXPECT_FALSE(tab.waiting());
    // Status 13 is still nonzero, so the device counts as online. The list is built anew on a
    // status signal, and the row and the current device must survive that without a new click.
    made.at(1)->m_LoginStatus = 13; // a status change keeps the current row
    Model_ServiceLocator::getDevicesModel()->sendDevConnectStatus(3);
    EXPECT_EQ(tab.currentDevice(), made.at(1));
    EXPECT_EQ(tab.m_pListGroup->currentItem()->text(), QStringLiteral("A recorder"));
    made.at(0)->m_LoginStatus = 0;
    Model_ServiceLocator::getDevicesModel()->sendDevConnectStatus(9);
    EXPECT_EQ(tab.m_pListGroup->count(), 1);
    EXPECT_FALSE(tab.m_pBtnCopyDev->isEnabled());
}

// The first part follows a working read and save, the second runs the failures through the same
// tab. The order matters for the count of stored Sets near the end, which relies on exactly one
// save having worked.
TEST(AiSetupTab, ExchangeSaveAndFailures)
{
    SetupWorld w;
    ASSERT_TRUE(w.a.ok);
    ztSetupWidget tab;
    tab.show();
    setupClick(tab, "AI NVR A");
    EXPECT_FALSE(tab.waiting());
    // Both requests are already there when the click returns: the tab asks for Range, waits for
    // the answer, and only then sends Get, because the values are read into a form built from the
    // ranges.
    EXPECT_EQ(w.paths(w.a), (QStringList{"/API/AI/Setup/FD/Range", "/API/AI/Setup/FD/Get"}));
    EXPECT_EQ(asJson(w.api(w.a).requests().front().body),
              asJson(R"({"version":"1.0","data":{"page_type":"ChannelConfig"}})"));
    // A read that works says nothing.
    EXPECT_FALSE(w.popups.showedText(1348));
    EXPECT_EQ(tab.stackedWidget->currentIndex(), 0);
    EXPECT_TRUE(tab.fdPage()->m_BtnFDsave->isVisible());
    // The device's area is drawn: its first corner's selection box exists.
    tab.fdPage()->repaint();
    EXPECT_TRUE(tab.fdPage()->rectPresent());

    // Save goes out with every channel; the device keeps it.
    tab.fdPage()->m_SpinbFDminPixel->setValue(100);
    w.popups.clear();
    tab.fdPage()->m_BtnFDsave->click();
    EXPECT_FALSE(tab.waiting());
    EXPECT_TRUE(w.popups.showedText(225));
    // The Set carries all channels, but only the one on the page was edited: channel 1 takes the
    // 100 and channel 2 keeps its 64.
    EXPECT_EQ(asJson(w.api(w.a).ai_setup().stored("FD", 1)).value("min_pixel").toInt(), 100);
    EXPECT_EQ(asJson(w.api(w.a).ai_setup().stored("FD", 2)).value("min_pixel").toInt(), 64);

    w.api(w.a).set_no_answer_ms(4000); // past the scaled 20 s
    // A failed read names the device (10621). A failed save tells an answer that could not be read
    // (378) from a refusal (1171), and a conflict lists the functions in the way: PD&VD becomes
    // text 1563, CC becomes 1583, and a name without a text, like Other, is shown as the device
    // sent it.
    const struct {
        const char* path;
        zt_devsim::FaceFault fault;
        std::vector<std::string> conflict;
        bool save;
        QString popup;
    } cases[] = {
        {"/API/AI/Setup/LCD/Get", zt_devsim::FaceFault::NoAnswer, {}, false, LoadStringFromID(10621).arg("AI NVR A")},
        {"/API/AI/Setup/LCD/Range", zt_devsim::FaceFault::NotJson, {}, false, LoadStringFromID(10621).arg("AI NVR A")},
        {"/API/AI/Setup/FD/Set", zt_devsim::FaceFault::NoAnswer, {}, true, LoadStringFromID(378)},
        {"/API/AI/Setup/FD/Set", zt_devsim::FaceFault::NotJson, {}, true, LoadStringFromID(378)},
        {"/API/AI/Setup/FD/Set", zt_devsim::FaceFault::ResultError, {}, true, LoadStringFromID(1171)},
        {"/API/AI/Setup/FD/Set", zt_devsim::FaceFault::None, {"PD&VD", "CC", "Other"}, true,
         LoadStringFromID(1645) + LoadStringFromID(1563) + "," + LoadStringFromID(1583) + ",Other"},
    };
    for (const auto& c : cases) {
        w.api(w.a).set_fault(c.path, c.fault);
        w.api(w.a).ai_setup().set_conflict("FD", c.conflict);
        w.popups.clear();
        if (c.save) {
            // The read rows leave the line crossing page open, so the save rows go back to face
            // detection first. The popups are cleared once more afterwards, so that only what the
            // save says is compared.
            tab.btnFDetectionClicked();
            w.popups.clear();
            tab.fdPage()->m_BtnFDsave->click();
        } else {
            tab.btnLCDClicked();
        }
        EXPECT_FALSE(tab.waiting()) << c.path;
        EXPECT_EQ(w.popups.lastText(), c.popup) << c.path;
        if (!c.save) {
            // The tab still switches to the chosen function after a failed read. The page then
            // explains itself with its hint in place of the form.
            EXPECT_EQ(tab.stackedWidget->currentIndex(), 3);
            EXPECT_EQ(tab.lcdPage()->m_LabResHint->text(), LoadStringFromID(378));
        }
        w.api(w.a).set_fault(c.path, zt_devsim::FaceFault::None);
    }
    w.api(w.a).ai_setup().set_conflict("FD", {});
    // Still the one save that worked: none of the four failed Sets above was stored by the device.
    EXPECT_EQ(w.api(w.a).ai_setup().sets(), 1);
    // After switching between functions, the tabs not shown still read as
    // usable: their names stand out from the tab's light background (a pale
    // grey-blue looked disabled).
    for (ZTFaceDevBtn* b : tab.findChildren<ZTFaceDevBtn*>()) {
        if (b->isSelectedEx())
            continue;
        // The style sheet reaches a label's palette only when the label is polished, which may not
        // have happened for one that was not painted yet. Without this call the colour read below
        // could be the default one.
        b->nameLabel()->ensurePolished();
        const QColor text = b->nameLabel()->palette().color(QPalette::WindowText);
        // Relative luminance as the WCAG define it: the sRGB channels are made linear and weighted
        // by how bright each looks to the eye. A contrast of 4.5 is the WCAG's AA limit for normal
        // text. The background is put on top of the fraction, so text lighter than it gives less
        // than 1 and fails too.
        const auto lum = [](const QColor& c) {
            const auto ch = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
            return 0.2126 * ch(c.redF()) + 0.7152 * ch(c.greenF()) + 0.0722 * ch(c.blueF());
        };
        const double contrast = (lum(QColor(0xf5, 0xf7, 0xf8)) + 0.05) / (lum(text) + 0.05);
        EXPECT_GE(contrast, 4.5) << qPrintable(b->objectName()) << " " << qPrintable(text.name());
        EXPECT_TRUE(b->isEnabled());
    }
    // A refused Set without details, or with an empty first element.
    EXPECT_EQ(ZtAiSetupCodec::analysisRes(asJson(R"({"result":"failed"})")), LoadStringFromID(1171));
    EXPECT_EQ(ZtAiSetupCodec::analysisRes(asJson(R"({"ch_error_code":[{}]})")), LoadStringFromID(1171));
    EXPECT_EQ(ZtAiSetupCodec::analysisRes(asJson(R"({"ch_error_code":[{"mutual_array":["PID","LCD"]}]})")),
              LoadStringFromID(1645) + LoadStringFromID(1567) + "," + LoadStringFromID(1566));
}

// The stream needs a logged-in device, so the fake facades are installed first, then the login
// creates the device's facade, and only then is the device chosen in the tab.
TEST(AiSetupTab, SnapshotStreamFollowsTheShownChannel)
{
    SetupWorld w;
    ASSERT_TRUE(w.a.ok);
    zt_fake::ParamFacades facades;
    facades.s_channels = 2;
    w.a.device->login(false, false, QString());
    ASSERT_NE(w.a.device->facade(), nullptr);
    ztSetupWidget tab;
    tab.show();
    setupClick(tab, "AI NVR A");
    ASSERT_TRUE(tab.streaming());
    EXPECT_EQ(tab.streamChannel(), 0);
    _Session_Context_* session = setupSession(&tab);
    ASSERT_NE(session, nullptr);
    // Pictures handed every 10 ms reach the page at the gate's rate, scaled.
    const QByteArray red = bmpOf(Qt::red);
    // The structure only points at the bytes of the array, so the array has to live as long as the
    // callback may read them. The const_cast is there because the field is not const.
    PICTURE_RENDER_INFO info{reinterpret_cast<unsigned char*>(const_cast<char*>(red.constData())), int(red.size()), 0};
    int delivered = 0;
    qint64 last = tab.fdPage()->snapshot().cacheKey();
    QElapsedTimer clock;
    clock.start();
    // The callback offers about a hundred pictures in a second, and qWait() lets the queued ones
    // reach the page. A new cacheKey means the page took a new pixmap, so counting the changes
    // counts the pictures let through.
    while (clock.elapsed() < 1000) {
        ztSetupWidget::pictureCb(&info, session);
        QTest::qWait(10);
        if (tab.fdPage()->snapshot().cacheKey() != last) {
            ++delivered;
            last = tab.fdPage()->snapshot().cacheKey();
        }
    }
    const qint64 spent = clock.elapsed();
    EXPECT_GE(delivered, 2);
    // The bound uses the time really spent, since a slow machine overruns the second. For 1000 ms
    // it is 1000 / 201 + 1 = 5 pictures: one at the start and one for each full gap between them.
    EXPECT_LE(delivered, spent / 201 + 1);
    EXPECT_EQ(tab.fdPage()->snapshot().size(), QSize(320, 240));
    EXPECT_EQ(tab.fdPage()->snapshot().toImage().pixelColor(10, 10), QColor(Qt::red));
    // The page announces another channel: the stream restarts on it.
    emit tab.fdPage()->m_CombFDchannel->textActivated(LoadStringFromID(1573) + "2");
    // Stream channels count from 0, the shown ones from 1. The restart registers a session anew,
    // so the pointer taken before the change must not be used any more; the code below looks it up
    // again.
    EXPECT_EQ(tab.streamChannel(), 1);
    ASSERT_TRUE(tab.streaming());
    EXPECT_NE(setupSession(&tab), nullptr);
    // The schedule page gets no picture.
    tab.btnScheduleClicked();
    ASSERT_EQ(tab.function(), 6);
    const QByteArray green = bmpOf(Qt::green);
    PICTURE_RENDER_INFO g{reinterpret_cast<unsigned char*>(const_cast<char*>(green.constData())), int(green.size()), 0};
    const qint64 key = tab.lcdPage()->snapshot.cacheKey();
    // Longer than the gap between two pictures, so the gate would let this one pass. If the page
    // still takes nothing, the reason is the function shown and not the rate limit.
    QTest::qWait(250);
    ztSetupWidget::pictureCb(&g, setupSession(&tab));
    QTest::qWait(50);
    EXPECT_EQ(tab.lcdPage()->snapshot.cacheKey(), key);
    // Deleting the device stops the stream at once.
    emit Model_ServiceLocator::getDevicesModel()->delDevForVMSOpReq(71);
    // No event loop runs between the signal and this check, so the stream has to be stopped within
    // the signal itself. A picture arriving later would otherwise still find a session for a
    // deleted device.
    EXPECT_FALSE(tab.streaming());
    EXPECT_EQ(setupSession(&tab), nullptr);
}

// Runs the copy three times: cancelled at the question, carried out to two devices of which one
// has only offline channels, and carried out to one device that refuses two of the functions.
TEST(AiSetupTab, CopyToTwoDevices)
{
    SetupWorld w;
    zt_fake::FaceSimDevice c{w.devices, 73, QStringLiteral("AI NVR C")};
    ASSERT_TRUE(w.a.ok && w.b.ok && c.ok);
    w.api(c).ai_setup().set_offline({1, 2, 3, 4}); // only offline channels: the schedule alone
    ztSetupWidget tab;
    tab.show();
    setupClick(tab, "AI NVR A");
    // The source's area is changed and saved first, so the copy carries it.
    tab.fdPage()->m_SpinbFDminPixel->setValue(120);
    tab.fdPage()->m_BtnFDsave->click();
    w.popups.clear();
    auto runCopy = [&](QStringList targets) {
        // The click below opens the chooser and does not return until it is closed, so the work
        // inside it has to be queued beforehand. The timer fires in the chooser's own event loop.
        // The list of targets is captured by value, as the tests pass temporaries.
        QTimer::singleShot(0, [&tab, targets] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                auto* chooser = top->findChild<ztAlarmCopyWidget*>();
                // Choosers of earlier copies may still exist hidden, so only one in a visible
                // window is filled in.
                if (!chooser || !top->isVisible())
                    continue;
                for (QCheckBox* box : chooser->itemBoxes())
                    if (targets.contains(box->text()))
                        box->setChecked(true);
                chooser->m_pBtnSave->click();
                return;
            }
        });
        QTest::mouseClick(tab.m_pBtnCopyDev, Qt::LeftButton);
    };
    // Overwriting other devices asks first: cancelled, nothing is read or sent.
    int asked = 0;
    bool answer = false;
    QStringList questionTexts;
    // The answer is read when the question appears, because the lambda holds it by reference.
    // Changing the variable between two copies is enough to switch from cancel to yes.
    clienttest::ModalAnswerer questions([&](Dialog_Base*, QWidget* content) {
        if (auto* box = qobject_cast<Widget_ConfirmBox*>(content)) {
            ++asked;
            if (auto* text = box->findChild<QLabel*>(QStringLiteral("m_pMsg")))
                questionTexts << text->text();
            QTest::mouseClick(answer ? box->yesButton() : box->cancelButton(), Qt::LeftButton);
        }
    });
    const int readsBefore = w.paths(w.a).size();
    runCopy({"AI NVR B", "AI NVR C"});
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(questionTexts, QStringList{LoadStringFromID(10309)});
    EXPECT_FALSE(tab.isCopying());
    // Asking comes before the source is read, so after a cancel neither recorder has seen a new
    // request.
    EXPECT_EQ(w.paths(w.a).size(), readsBefore);
    EXPECT_TRUE(w.paths(w.b).isEmpty());
    answer = true;
    runCopy({"AI NVR B", "AI NVR C"});
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(clienttest::waitFor([&] { return !tab.isCopying() && !tab.waiting(); }));
    // The end names every target and what it took, or what it did not and why.
    const QString fd = LoadStringFromID(1158), schedules = LoadStringFromID(1641);
    QStringList allB;
    // The texts are in the order in which the functions are copied, the same as the Set paths
    // listed below, with the schedule last. The message joins them in that order, so a changed
    // copy order fails here as well.
    for (int t : {1158, 1563, 1567, 1566, 1583, 1640, 1641})
        allB << LoadStringFromID(t);
    QStringList offlineC;
    for (int t : {1158, 1563, 1567, 1566, 1583, 1640})
        offlineC << LoadStringFromID(10320).arg(LoadStringFromID(t), LoadStringFromID(10319));
    // One heading, then a line per target: what it took and, after a semicolon, what it missed,
    // with a reason in each case. For C the reason is the same for all six functions, and only the
    // schedule, which needs no online channel, was taken.
    EXPECT_EQ(w.popups.lastText(),
              LoadStringFromID(10321) + "\n" + LoadStringFromID(10314).arg("AI NVR B", allB.join(", ")) + "\n" +
                  LoadStringFromID(10314).arg("AI NVR C", schedules) + "; " +
                  LoadStringFromID(10315).arg(offlineC.join(", ")))
        << w.popups.lastText().toStdString();
    const QStringList ai = {"/API/AI/Setup/FD/Set", "/API/AI/Setup/PVD/Set", "/API/AI/Setup/PID/Set",
                            "/API/AI/Setup/LCD/Set", "/API/AI/Setup/CrossCount/Set", "/API/AI/Setup/HeatMap/Set"};
    // The target is asked for its own face detection settings first, which tells the copy which
    // channels it has online. For C that one answer is enough: no function Set follows, just the
    // schedule.
    EXPECT_EQ(w.paths(w.b), QStringList{"/API/AI/Setup/FD/Get"} + ai + QStringList{"/API/Schedules/AI/Set"});
    EXPECT_EQ(w.paths(c), (QStringList{"/API/AI/Setup/FD/Get", "/API/Schedules/AI/Set"}));
    EXPECT_EQ(asJson(w.api(w.b).ai_setup().stored("FD", 1)).value("min_pixel").toInt(), 120);
    EXPECT_EQ(asJson(w.api(w.b).ai_setup().stored("FD", 1)).value("rule_info"),
              asJson(w.api(w.a).ai_setup().stored("FD", 1)).value("rule_info"));
    // The source was read once per function, Range before Get.
    QStringList reads;
    for (const QString& p : w.paths(w.a))
        if (!p.endsWith("/Set"))
            reads << p;
    // The first two reads come from opening the device in the tab. The 14 after them are Range and
    // Get for seven functions, which shows that two targets do not double the reads and that the
    // cancelled copy added none.
    EXPECT_EQ(reads.mid(2).size(), 14);
    EXPECT_EQ(reads.mid(2, 2), (QStringList{"/API/AI/Setup/FD/Range", "/API/AI/Setup/FD/Get"}));
    // The source device is shown again.
    EXPECT_TRUE(clienttest::waitFor([&] { return tab.currentDevice() == w.a.device && !tab.waiting(); }));

    // A refused write is named with its reason and the copy goes on to the
    // next functions and devices; the source is shown again.
    w.api(w.b).ai_setup().set_conflict("PID", {"LCD"});
    // Two kinds of refusal in one copy: line crossing blocks intrusion, so that reason carries a
    // function's name, while the heat map fails with the plain text 1171. The five other functions
    // must still be reported as written.
    w.api(w.b).set_fault("/API/AI/Setup/HeatMap/Set", zt_devsim::FaceFault::ResultError);
    w.popups.clear();
    runCopy({"AI NVR B"});
    EXPECT_TRUE(clienttest::waitFor([&] { return !tab.isCopying() && !tab.waiting(); }));
    QStringList written;
    for (int t : {1158, 1563, 1566, 1583, 1641})
        written << LoadStringFromID(t);
    const QString refused = LoadStringFromID(10320).arg(LoadStringFromID(1567), LoadStringFromID(1645) + LoadStringFromID(1566)) +
                            ", " + LoadStringFromID(10320).arg(LoadStringFromID(1640), LoadStringFromID(1171));
    EXPECT_EQ(w.popups.lastText(), LoadStringFromID(10321) + "\n" + LoadStringFromID(10314).arg("AI NVR B", written.join(", ")) +
                                       "; " + LoadStringFromID(10315).arg(refused))
        << w.popups.lastText().toStdString();
    EXPECT_TRUE(w.paths(w.b).contains("/API/Schedules/AI/Set")) << "the schedule still went after the refusals";
    w.api(w.b).set_fault("/API/AI/Setup/HeatMap/Set", zt_devsim::FaceFault::None);
    EXPECT_TRUE(clienttest::waitFor([&] { return tab.currentDevice() == w.a.device && !tab.waiting(); }));
}

// The target passes the choice and the question and then disappears before anything is written to
// it. The copy has to notice that it is gone, end normally and still account for it by name.
TEST(AiSetupTab, CopyTargetGoneEndsTheCopy)
{
    SetupWorld w;
    ASSERT_TRUE(w.a.ok && w.b.ok);
    ztSetupWidget tab;
    tab.show();
    setupClick(tab, "AI NVR A");
    // The target leaves the device list while the source is read.
    bool deleted = false;
    // The device is removed from inside the source's own answer signal, so it happens in the
    // middle of the copy and not before or after it. The flag makes it happen once, as the signal
    // comes many times.
    QObject::connect(w.a.device, &DeviceIteminfo::sendHttpObjSigSetupWidget, [&](int index, QJsonObject, int) {
        if (index == 47 && !deleted) {
            deleted = true;
            Model_ServiceLocator::getDevicesModel()->removeDevice(72);
        }
    });
    w.popups.clear();
    QTimer::singleShot(0, [] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* chooser = top->findChild<ztAlarmCopyWidget*>()) {
                for (QCheckBox* box : chooser->itemBoxes())
                    if (box->isEnabled())
                        box->setChecked(true);
                chooser->m_pBtnSave->click();
                return;
            }
    });
    clienttest::ModalAnswerer yes([](Dialog_Base*, QWidget* content) {
        if (qobject_cast<Widget_ConfirmBox*>(content))
            clienttest::answerConfirm(content, true);
    });
    tab.copyDevToDevs();
    EXPECT_TRUE(clienttest::waitFor([&] { return !tab.isCopying() && !tab.waiting(); }));
    EXPECT_TRUE(deleted);
    // The gone target is named with every function it did not get.
    QStringList gone;
    for (int t : {1158, 1563, 1567, 1566, 1583, 1640, 1641})
        gone << LoadStringFromID(10320).arg(LoadStringFromID(t), LoadStringFromID(10318));
    // The first part, where a target's written functions would stand, holds text 10316 instead of
    // an empty list. The name AI NVR B must have been kept from the start, since the device can no
    // longer be asked for it.
    EXPECT_EQ(w.popups.lastText(), LoadStringFromID(10321) + "\n" + LoadStringFromID(10314).arg("AI NVR B", LoadStringFromID(10316)) +
                                       "; " + LoadStringFromID(10315).arg(gone.join(", ")));
    EXPECT_TRUE(w.paths(w.b).isEmpty());
}

// The device goes offline while the tab is waiting for it, so the wait, the stream, the current
// device and the form all have to be given up together, without the answer that the wait was for.
TEST(AiSetupTab, CurrentDeviceGoingOfflineEndsTheWaitAndTheStream)
{
    SetupWorld w;
    ASSERT_TRUE(w.a.ok);
    zt_fake::ParamFacades facades;
    facades.s_channels = 2;
    w.a.device->login(false, false, QString());
    ztSetupWidget tab;
    tab.show();
    setupClick(tab, "AI NVR A");
    ASSERT_TRUE(tab.streaming());
    // A read the device never answers, and the device leaves while it waits.
    w.api(w.a).set_no_answer_ms(4000);
    w.api(w.a).set_fault("/API/AI/Setup/PVD/Range", zt_devsim::FaceFault::NoAnswer);
    // btnPVDetectionClicked() below does not return while the tab waits, so this runs inside that
    // call. After 200 ms the request is out and unanswered, as the first check confirms, and the
    // status change then has to end the wait.
    QTimer::singleShot(200, [&] {
        EXPECT_TRUE(tab.waiting());
        w.a.device->m_LoginStatus = 0;
        Model_ServiceLocator::getDevicesModel()->sendDevConnectStatus(71);
    });
    tab.btnPVDetectionClicked();
    EXPECT_FALSE(tab.waiting());
    EXPECT_EQ(tab.currentDevice(), nullptr);
    EXPECT_FALSE(tab.streaming());
    EXPECT_EQ(setupSession(&tab), nullptr);
    // The tab returns to its first function with an empty form and no save button, so nothing of
    // the lost device can be edited or sent to another one.
    EXPECT_EQ(tab.function(), 0);
    EXPECT_EQ(tab.stackedWidget->currentIndex(), 0);
    EXPECT_TRUE(tab.fdPage()->rangeMap().isEmpty());
    EXPECT_FALSE(tab.fdPage()->m_BtnFDsave->isVisibleTo(tab.fdPage()));
    EXPECT_EQ(tab.m_pListGroup->count(), 1);
    // Its late answer reaches nothing.
    QTest::qWait(300);
    EXPECT_FALSE(tab.waiting());
}

// Every write, read and copy of the AI setup tab against every form of
// answer its device speaks: what the operator is told (once), what the tab
// shows, that the wait ends, and what the device holds. One row per road,
// one column per form. "result-missing" is the device's own success for
// these settings (their answers carry no "Result"), carried out.
TEST(AiSetupAnswers, EveryRoadAgainstEveryForm)
{
    using zt_devsim::AnswerForm;
    const QString saved = LoadStringFromID(225), coded = LoadStringFromID(1171) + " (1)", unread = LoadStringFromID(378),
                  readFailed = LoadStringFromID(1527), written = LoadStringFromID(10496),
                  http500 = LoadStringFromID(10555).arg(500), notRead = LoadStringFromID(10621).arg("AI NVR A");
    // For Cut, Held and Sized the device has carried out the write but its answer could not be
    // read. A save then says just that (378), the copy gives text 10496 as the reason, and the
    // device's store does hold the new value. A refusal or an HTTP 500 leaves the store as it was.
    const struct {
        AnswerForm form;
        QString save, read, copied; // read, copied empty: nothing said, written
        bool carriedOut;
    } columns[] = {
        {AnswerForm::Success, saved, QString(), QString(), true},
        {AnswerForm::Failed, "refused", readFailed, "refused", false},
        {AnswerForm::ScalarResult, coded, readFailed, coded, false},
        {AnswerForm::ArrayResult, coded, readFailed, coded, false},
        {AnswerForm::NoResult, saved, QString(), QString(), true},
        {AnswerForm::Http500, http500, notRead, http500, false},
        {AnswerForm::Cut, unread, notRead, written, true},
        {AnswerForm::Held, unread, notRead, written, true},
        {AnswerForm::Twice, saved, QString(), QString(), true},
        {AnswerForm::Sized, unread, notRead, written, true},
    };
    // A form added to the simulator stops the test here until it has a column with its own
    // expected texts.
    ASSERT_EQ(std::size(columns), zt_devsim::all_answer_forms().size()) << "a column per form";
    for (const auto& col : columns) {
        const std::string form = zt_devsim::answer_form_name(col.form);
        zt_devsim::AnswerFormSpec spec;
        spec.form = col.form;
        spec.hold_ms = 7000;           // past the client's shortened time-out
        spec.bytes = 9u * 1024 * 1024; // past the reply cap
        // Each form gets its own recorders and tab, so a value stored or a popup shown under one
        // form cannot make the next one pass.
        SetupWorld w;
        ASSERT_TRUE(w.a.ok && w.b.ok);
        ztSetupWidget tab;
        tab.show();
        setupClick(tab, "AI NVR A");
        auto said = [&](const char* road) { return w.popups.lastText().toStdString() + " | " + form + " " + road; };

        // Row: face detection saved.
        tab.fdPage()->m_SpinbFDminPixel->setValue(100);
        w.api(w.a).set_answer_form("/API/AI/Setup/FD/Set", spec);
        w.popups.clear();
        tab.fdPage()->m_BtnFDsave->click();
        EXPECT_FALSE(tab.waiting()) << said("save");
        // The count matters as much as the text: one failure must not be reported twice, for
        // instance once by the request and once by the page.
        EXPECT_EQ(w.popups.count(), 1) << said("save");
        EXPECT_EQ(w.popups.lastText(), col.save) << said("save");
        // Both directions are checked by comparing two truths. The value must be stored when the
        // column says so and must be absent when it does not, which works because the fixture
        // holds 64 and not 100.
        EXPECT_EQ(asJson(w.api(w.a).ai_setup().stored("FD", 1)).value("min_pixel").toInt() == 100, col.carriedOut)
            << said("save");
        w.api(w.a).clear_answer_forms();

        // Row: line crossing read (its page opened).
        w.api(w.a).set_answer_form("/API/AI/Setup/LCD/Get", spec);
        w.popups.clear();
        tab.btnLCDClicked();
        EXPECT_FALSE(tab.waiting()) << said("read");
        EXPECT_EQ(w.popups.count(), col.read.isEmpty() ? 0 : 1) << said("read");
        if (!col.read.isEmpty()) {
            EXPECT_EQ(w.popups.lastText(), col.read) << said("read");
        }
        EXPECT_EQ(tab.stackedWidget->currentIndex(), 3) << said("read");
        w.api(w.a).clear_answer_forms();

        // Row: the copy from A to B, B answering its face detection write in the form.
        tab.btnFDetectionClicked();
        // A third value, different from the 64 of the fixture and the 100 of the save above, so
        // that finding it on B proves that this copy wrote it.
        tab.fdPage()->m_SpinbFDminPixel->setValue(120);
        w.popups.clear();
        tab.fdPage()->m_BtnFDsave->click();
        // An ASSERT, since the rest of the row depends on it: if A did not hold the 120, the check
        // of B's store at the end would say nothing about the copy.
        ASSERT_EQ(w.popups.lastText(), saved) << form;
        w.api(w.b).set_answer_form("/API/AI/Setup/FD/Set", spec);
        w.popups.clear();
        clienttest::ModalAnswerer yes([&](Dialog_Base*, QWidget* content) {
            if (auto* box = qobject_cast<Widget_ConfirmBox*>(content))
                QTest::mouseClick(box->yesButton(), Qt::LeftButton);
        });
        QTimer::singleShot(0, [] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* chooser = top->findChild<ztAlarmCopyWidget*>(); chooser && top->isVisible()) {
                    for (QCheckBox* box : chooser->itemBoxes())
                        if (box->text() == QLatin1String("AI NVR B"))
                            box->setChecked(true);
                    chooser->m_pBtnSave->click();
                    return;
                }
        });
        QTest::mouseClick(tab.m_pBtnCopyDev, Qt::LeftButton);
        EXPECT_TRUE(clienttest::waitFor([&] { return !tab.isCopying() && !tab.waiting(); })) << said("copy");
        EXPECT_EQ(w.popups.count(), 1) << said("copy");
        QStringList all;
        for (int t : {1158, 1563, 1567, 1566, 1583, 1640, 1641})
            all << LoadStringFromID(t);
        // With no failure the heading is text 1564 and the line lists all seven functions.
        // Otherwise the heading is 10321, and face detection moves from the written list to the
        // missed one with its reason, while the other six still go through.
        if (col.copied.isEmpty()) {
            EXPECT_EQ(w.popups.lastText(), LoadStringFromID(1564) + "\n" + LoadStringFromID(10314).arg("AI NVR B", all.join(", ")))
                << said("copy");
        } else {
            all.removeFirst();
            EXPECT_EQ(w.popups.lastText(),
                      LoadStringFromID(10321) + "\n" + LoadStringFromID(10314).arg("AI NVR B", all.join(", ")) + "; " +
                          LoadStringFromID(10315).arg(LoadStringFromID(10320).arg(LoadStringFromID(1158), col.copied)))
                << said("copy");
        }
        EXPECT_EQ(asJson(w.api(w.b).ai_setup().stored("FD", 1)).value("min_pixel").toInt() == 120, col.carriedOut)
            << said("copy");
        // The tab goes back to the source after a copy. Waiting for that keeps a request from
        // still being under way when this pass ends and its tab and recorders are destroyed.
        EXPECT_TRUE(clienttest::waitFor([&] { return tab.currentDevice() == w.a.device && !tab.waiting(); }))
            << said("copy");
    }
}

// Both AI tabs follow the one AI function table: each function the table
// gives a tab is its button at the function's place in the table's order,
// named by the table, and a click on it asks the recorder at the table's
// path; so a function of both tabs has one name and one path on each, and
// a row added to the table is checked here on both.
TEST(AiFunctionTable, BothTabsShowTheTablesFunctionsByItsNamesAndPaths)
{
    SetupWorld w;
    ASSERT_TRUE(w.a.ok);
    DeviceIteminfo* d = w.a.device;
    // All the optional abilities are switched on before either tab is made, so that no function of
    // the table is left out because this recorder lacks it.
    d->m_SupportFaceAttribute = d->m_SupportAiPidLcd = d->m_SupportAiCC = d->m_SupportFaceAttendance = true;
    w.api(w.a).alarm_linkage().set_channels(4);
    ztSetupWidget setup;
    setup.show();
    setupClick(setup, "AI NVR A");
    ASSERT_TRUE(clienttest::waitFor([&] { return !setup.waiting(); }));
    ztAlarmWidget linkage;
    linkage.show();
    const QList<QListWidgetItem*> items = linkage.m_pListGroup->findItems("AI NVR A", Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1);
    linkage.OnSingleClicked(items.at(0));
    ASSERT_TRUE(clienttest::waitFor([&] { return !linkage.waiting(); }));
    // The path the recorder is asked at first after a click on the button.
    auto askedAfterClick = [&](ZTFaceDevBtn* button, const std::function<bool()>& waiting) {
        // Remembering how many requests there were lets the lambda look only at those caused by
        // this click. Alarm processing requests are skipped, and if nothing else was asked the
        // result is an empty string, which matches no path.
        const size_t before = w.api(w.a).requests().size();
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_TRUE(clienttest::waitFor([&] { return !waiting(); }));
        const auto requests = w.api(w.a).requests();
        for (size_t i = before; i < requests.size(); ++i)
            if (requests[i].path.rfind("/API/AI/processAlarm/", 0) != 0)
                return QString::fromStdString(requests[i].path);
        return QString();
    };
    // The places advance only for functions that the table gives to the tab in question, so each
    // tab's buttons must stand in the table's order with no gap. The two tabs are counted apart
    // because their sets of functions differ.
    int setupPlace = 0, linkagePlace = 0, both = 0;
    for (const ZtAiFunction& f : ZtAiFunctions::kAll) {
        const QString name = ZtAiFunctions::name(f);
        SCOPED_TRACE(name.toStdString());
        EXPECT_FALSE(name.isEmpty() || name.startsWith('['));
        if (f.setup) {
            // Stops the test if the table has more functions for this tab than there are buttons,
            // since at() must not be called past the end.
            ASSERT_LT(setupPlace, setup.m_functionButtons.size());
            ZTFaceDevBtn* b = setup.m_functionButtons.at(setupPlace++);
            EXPECT_EQ(b->name(), name);
            // The first function is already on show when its turn comes, so this also requires
            // that a click on the selected button reads the settings again.
            EXPECT_EQ(askedAfterClick(b, [&] { return setup.waiting(); }), ZtAiFunctions::path(f, "Range"));
        }
        if (ZtAiFunctions::onLinkage(f)) {
            ASSERT_LT(linkagePlace, linkage.m_functionButtons.size());
            ZTFaceDevBtn* b = linkage.m_functionButtons.at(linkagePlace++);
            EXPECT_EQ(b->name(), name);
            // The policies are read as face groups; every other function at its own path.
            const QString path = f.linkage == ZtAiLinkage::Policies ? QStringLiteral("/API/AI/FDGroup/Get")
                                                                    : ZtAiFunctions::path(f, "Range");
            EXPECT_EQ(askedAfterClick(b, [&] { return linkage.waiting(); }), path);
            // The linkage tab numbers its functions by button place, counted from 0; the place was
            // already advanced above, hence the minus one.
            EXPECT_EQ(linkage.currentFunction(), linkagePlace - 1);
            EXPECT_TRUE(b->isSelectedEx());
        }
        both += f.setup && ZtAiFunctions::onShared(f) ? 1 : 0;
    }
    // The loop has shown that the table's functions all have their button; equal counts show the
    // reverse, that no button is left over.
    EXPECT_EQ(setup.m_functionButtons.size(), setupPlace) << "no button of the setup tab outside the table";
    EXPECT_EQ(linkage.m_functionButtons.size(), linkagePlace) << "no button of the linkage tab outside the table";
    EXPECT_GE(both, 4) << "pedestrian and vehicle, intrusion, line crossing and cross counting are on both";
}
