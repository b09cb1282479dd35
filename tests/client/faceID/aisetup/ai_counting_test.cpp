// The cross-counting, heat-map and pedestrian and vehicle pages of the AI
// setup tab and the scene counting-rule editor: forms and Set bodies from
// fixture replies, the drawing under real mouse events on the pages and
// read back from their pixels and value maps, and the scene editor against
// the simulated recorder on loopback.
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
#include "ztdevbase.h"
#include "ztequipmentmodel.h"
#include "ztrulegeometry.h"
#include "ztsceneccountwidget.h"
#include "ztsetupccountwidget.h"
#include "ztsetuphmwidget.h"
#include "ztsetuppvdwidget.h"

#include "ZTPlay.h"
#include "zt_devsim/devsim.h"
#include "zt_devsim/face_api.h"

#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimeEdit>

#include <gtest/gtest.h>

// Named so that the helpers do not meet those of the other files of the
// same unity source.
namespace aicount {

namespace {

// Text that is not a JSON object yields an empty object, so later lookups give default values and
// the comparison fails there rather than here.
QJsonObject parsed(const std::string& text)
{
    return QJsonDocument::fromJson(QByteArray::fromStdString(text)).object();
}

// The form in which a range reply states the limits of a number or a coordinate.
QJsonObject span(int lo, int hi)
{
    return QJsonObject{{"min", lo}, {"max", hi}};
}

// The form in which a range reply lists the words allowed for a setting. The order matters, since
// the selection boxes are checked by index.
QJsonObject words(QStringList items)
{
    return QJsonObject{{"items", QJsonArray::fromStringList(items)}};
}

// Gives the limits for n points, x1, y1 up to xn, yn. An extent of 0 or less leaves the keys in
// place but without limits.
QJsonObject extents(int n, int extent)
{
    QJsonObject items;
    for (int i = 1; i <= n; ++i) {
        items.insert(QStringLiteral("x%1").arg(i), extent > 0 ? span(0, extent) : QJsonObject());
        items.insert(QStringLiteral("y%1").arg(i), extent > 0 ? span(0, extent) : QJsonObject());
    }
    return QJsonObject{{"items", items}};
}

// Range replies wrap the channel list and each channel once more in "items". The value replies
// made by getReply() do not, so the two builders cannot stand in for each other.
QJsonObject rangeReply(const QMap<QString, QJsonObject>& channels)
{
    QJsonObject items;
    for (auto it = channels.begin(); it != channels.end(); ++it)
        items.insert(it.key(), QJsonObject{{"items", it.value()}});
    return QJsonObject{{"data", QJsonObject{{"channel_info", QJsonObject{{"items", items}}}}}};
}

// The limits of a rule sit under "rule_number1", with one more "items" level above and below it.
QJsonObject ruleRange(const QJsonObject& rule)
{
    return QJsonObject{{"items", QJsonObject{{"rule_number1", QJsonObject{{"items", rule}}}}}};
}

// A cross-counting channel's range: line and area extents of their own.
QJsonObject ccRange(int lineExtent = 1000, int areaExtent = 1000)
{
    // The limits are chosen to be missed by the fixtures: alarm numbers begin at 1 while ccValue()
    // stores 0, and the sensitivities end at 5 while one test stores 9. "Bicycle" is a word for
    // which the page has no text of its own.
    return QJsonObject{{"switch", QJsonObject()},
                       {"iva_lines", QJsonObject()},
                       {"reset_count", QJsonObject()},
                       {"type", words({"Person", "Vehicle", "Bicycle"})},
                       {"sensitivity", QJsonObject{{"items", QJsonArray{1, 2, 3, 4, 5}}}},
                       {"alarm_num", span(1, 100)},
                       {"start_time", QJsonObject()},
                       {"end_time", QJsonObject()},
                       {"rule_info", ruleRange(QJsonObject{{"rule_type", words({"A->B", "B->A"})},
                                                           {"rule_line", extents(2, lineExtent)},
                                                           {"rule_rect", extents(4, areaExtent)}})}};
}

// The list runs x1, y1, x2, y2 and so on. QList::value() returns 0 past the end, so rect({}) gives
// eight zeros, the form in which a missing area is stored.
QJsonObject rect(QList<int> v)
{
    QJsonObject r;
    for (int i = 0; i < 4; ++i) {
        r.insert(QStringLiteral("x%1").arg(i + 1), v.value(2 * i));
        r.insert(QStringLiteral("y%1").arg(i + 1), v.value(2 * i + 1));
    }
    return r;
}

QJsonObject line(int x1, int y1, int x2, int y2)
{
    return QJsonObject{{"x1", x1}, {"y1", y1}, {"x2", x2}, {"y2", y2}};
}

// Two members are unknown to the page at different depths: "unknown_key" beside the settings must
// be absent from a Set body, while "extra" inside the rule must be carried through.
QJsonObject ccValue(const QJsonObject& ruleLine, const QJsonObject& ruleRect, const char* type = "Person")
{
    return QJsonObject{{"switch", true},         {"iva_lines", false},       {"reset_count", false},
                       {"type", type},           {"sensitivity", 3},          {"alarm_num", 0},
                       {"start_time", "08:30:00"}, {"end_time", "18:00:00"}, {"unknown_key", 7},
                       {"rule_info", QJsonObject{{"rule_number1", QJsonObject{{"rule_switch", true},
                                                                               {"rule_type", "A->B"},
                                                                               {"rule_line", ruleLine},
                                                                               {"rule_rect", ruleRect},
                                                                               {"extra", "kept"}}}}}};
}

QJsonObject getReply(const QJsonObject& channels)
{
    return QJsonObject{{"data", QJsonObject{{"channel_info", channels}}}};
}

// The pages key their value maps and channel boxes by this translated text, whereas the JSON
// bodies use "CH1", "CH2" and so on. Tests need the right one of the two for each side.
QString label(int n)
{
    return LoadStringFromID(1573) + QString::number(n);
}

// Qt emits textActivated only for a choice made by the user, not for setCurrentIndex(), so the
// signal is emitted by hand to run the page's handler. A text that is not in the box gives index
// -1 and clears the selection.
void choose(QComboBox* box, const QString& text)
{
    box->setCurrentIndex(box->findText(text));
    emit box->textActivated(text);
}

// Counts pixels whose three channels each differ from the wanted colour by less than tol. The area
// is clipped to the picture, so a strip that reaches beyond the edge is allowed.
int countColour(const QImage& img, const QRect& area, QColor want, int tol = 40)
{
    int n = 0;
    for (int y = qMax(0, area.top()); y <= qMin(img.height() - 1, area.bottom()); ++y)
        for (int x = qMax(0, area.left()); x <= qMin(img.width() - 1, area.right()); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (qAbs(c.red() - want.red()) < tol && qAbs(c.green() - want.green()) < tol &&
                qAbs(c.blue() - want.blue()) < tol)
                ++n;
        }
    return n;
}

// Yellow lines over the gray picture, antialiased across two pixel rows.
int yellowish(const QImage& img, const QRect& area)
{
    int n = 0;
    for (int y = qMax(0, area.top()); y <= qMin(img.height() - 1, area.bottom()); ++y)
        for (int x = qMax(0, area.left()); x <= qMin(img.width() - 1, area.right()); ++x) {
            const QColor c = img.pixelColor(x, y);
            // A yellow line pixel half mixed with a gray of 128 is about (191, 191, 64) and still
            // counts. Pure gray never does, since its equal channels cannot be above 180 and below
            // 130 at once.
            n += c.red() > 180 && c.green() > 180 && c.blue() < 130;
        }
    return n;
}

// Real mouse events on a shown page, in picture pixels.
template <class Page>
struct Mouse {
    // Events go to the window, not to a child widget, so Qt finds the target as it would for a
    // real mouse. The page must therefore be a shown top-level window.
    Page& page;
    // Tests state positions relative to the picture's corner; this adds where the picture lies in
    // the page.
    QPoint at(QPoint p) const { return p + page.pictureOffset(); }
    void press(QPoint p) { QTest::mousePress(page.windowHandle(), Qt::LeftButton, Qt::NoModifier, at(p)); }
    void release(QPoint p) { QTest::mouseRelease(page.windowHandle(), Qt::LeftButton, Qt::NoModifier, at(p)); }
    void move(QPoint p) { QTest::mouseMove(page.windowHandle(), at(p)); }
    void click(QPoint p)
    {
        press(p);
        release(p);
        // Paints at once instead of waiting for the event loop, so the next step starts from a
        // page already painted in its new state.
        page.repaint();
    }
    void drag(QPoint from, QPoint to, int steps = 8)
    {
        press(from);
        // The last step, i == steps, lands exactly on the end point, so the release does not add a
        // move of its own.
        for (int i = 1; i <= steps; ++i)
            move(from + (to - from) * i / steps);
        release(to);
        page.repaint();
    }
};

// The window must be exposed before any mouse event is sent, as windowHandle() has no usable
// window earlier. The fixed size keeps the layout the same from test to test.
template <class Page>
void showPage(Page& page)
{
    page.resize(1000, 650);
    page.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&page));
    page.repaint();
}

// The registry is declared first, so it exists before the page is built and is still there when
// the page is destroyed.
struct CCPage {
    modeltest::Registry r;
    ztSetupCCountWidget page;
    Mouse<ztSetupCCountWidget> mouse{page};
    CCPage(const QJsonObject& range, const QJsonObject& get)
    {
        // The order matters: limits first, then values, then the form, which is filled from both.
        // An empty channel name selects the first channel.
        page.analysisRange(range);
        page.analysisData(get);
        page.updateInterface(QString());
        showPage(page);
    }
    // In the value map "rule_info" holds the rule itself, without the "rule_number1" level that
    // the JSON bodies have.
    QJsonObject rule() const
    {
        return page.valueMap().value(page.currentChannel()).value("rule_info").toJsonObject();
    }
    QJsonObject ruleLine() const { return rule().value("rule_line").toObject(); }
    QJsonObject ruleRect() const { return rule().value("rule_rect").toObject(); }
};

QJsonObject oneChannel(const QJsonObject& value)
{
    return getReply(QJsonObject{{"CH1", value}});
}

} // namespace

// ---- cross-counting form

TEST(CrossCountingPage, FormRoundTripAndSetBody)
{
    // Channel 1 is edited through the form, channel 2 carries values the form cannot show as they
    // are, and channel 3 reports only a reason. The Set body at the end must hold the first two as
    // corrected by the form and leave out the third.
    modeltest::Registry r;
    ztSetupCCountWidget page;
    page.analysisRange(rangeReply({{"CH1", ccRange()}, {"CH2", ccRange()}, {"CH3", ccRange()}}));
    QJsonObject ch2 = ccValue(line(0, 0, 0, 0), rect({0, 0, 0, 0, 0, 0, 0, 0}), "Bicycle");
    // Not among the listed 1 to 5. The box then shows its first entry, and that 1 is what goes out
    // later.
    ch2.insert("sensitivity", 9);
    page.analysisData(getReply(QJsonObject{
        {"CH1", ccValue(line(200, 500, 800, 500), rect({725, 575, 275, 575, 275, 425, 725, 425}), "Vehicle")},
        {"CH2", ch2},
        {"CH3", QJsonObject{{"reason", "offline"}}}}));
    page.updateInterface(QString());
    EXPECT_EQ(page.currentChannel(), label(1));
    // Kinds shown by their texts, the device's word kept where none exists.
    QStringList kinds;
    for (int i = 0; i < page.m_CombCCtype->count(); ++i)
        kinds << page.m_CombCCtype->itemText(i);
    // The first two kinds appear as translated texts, the third as the device's word. Its position
    // still matches the range reply, so index 1 is the vehicle stored for channel 1.
    EXPECT_EQ(kinds, (QStringList{LoadStringFromID(1507), LoadStringFromID(1007), "Bicycle"}));
    EXPECT_EQ(page.m_CombCCtype->currentIndex(), 1);
    EXPECT_EQ(page.m_CombCCsensitivity->currentText(), QStringLiteral("3"));
    // Alarm number 0 in a 1..100 range shows 1.
    EXPECT_EQ(page.m_SpinbCCalarmNumber->value(), 1);
    EXPECT_EQ(page.m_LabCCalarmNumberRange->text(), QStringLiteral("(1~100)"));
    EXPECT_EQ(page.m_TimeCCstartTime->text(), QStringLiteral("08:30:00"));
    // The direction goes into the value map at once; the switch only on Save.
    choose(page.m_CombCCruleType, "B->A");
    EXPECT_EQ(page.valueMap().value(label(1)).value("rule_info").toJsonObject().value("rule_type").toString(),
              QStringLiteral("B->A"));
    // Only the button changes here. The value map must still say true on the next line, in
    // contrast to the direction, which was written at once.
    page.m_BtnCCruleSwitch->setBtnStatus(false);
    EXPECT_TRUE(page.valueMap().value(label(1)).value("rule_info").toJsonObject().value("rule_switch").toBool());
    // Leaving the channel writes the form; channel 2's unknown kind and an
    // out-of-list sensitivity come back as shown.
    choose(page.m_CombCCchannel, label(2));
    EXPECT_FALSE(page.valueMap().value(label(1)).value("rule_info").toJsonObject().value("rule_switch").toBool());
    EXPECT_EQ(page.m_CombCCtype->currentText(), QStringLiteral("Bicycle"));
    EXPECT_EQ(page.m_CombCCsensitivity->currentText(), QStringLiteral("1"));
    // Channel 2 is now the current one, so this writes its form. Channel 1 was already written
    // when it was left.
    page.m_BtnCCsave->click();

    const QJsonObject body = page.getJsonObject();
    // The expected body is built from the same fixture that was read in, with only the intended
    // differences applied: the unknown key gone, the alarm number raised from 0 to 1, the edited
    // direction and switch, and the rule's own name added.
    QJsonObject expectCh1 = ccValue(line(200, 500, 800, 500), rect({725, 575, 275, 575, 275, 425, 725, 425}), "Vehicle");
    expectCh1.remove("unknown_key");
    expectCh1.insert("alarm_num", 1);
    QJsonObject rule1 = expectCh1["rule_info"].toObject()["rule_number1"].toObject();
    rule1.insert("rule_type", "B->A");
    rule1.insert("rule_switch", false);
    // The page adds the rule's key as a member of the rule; the fixture does not contain it.
    rule1.insert("rule_number", "rule_number1");
    expectCh1.insert("rule_info", QJsonObject{{"rule_number1", rule1}});
    QJsonObject expectCh2 = ch2;
    expectCh2.remove("unknown_key");
    expectCh2.insert("sensitivity", 1);
    expectCh2.insert("alarm_num", 1);
    QJsonObject rule2 = expectCh2["rule_info"].toObject()["rule_number1"].toObject();
    rule2.insert("rule_number", "rule_number1");
    expectCh2.insert("rule_info", QJsonObject{{"rule_number1", rule2}});
    const QJsonObject expect{{"version", "1.0"},
                             {"data", QJsonObject{{"page_type", "ChannelConfig"},
                                                  {"channel_info", QJsonObject{{"CH1", expectCh1}, {"CH2", expectCh2}}}}}};
    // QJsonObject keeps its keys sorted, so the two texts are equal exactly when the contents are,
    // whatever the order of insertion. Comparing text also makes a failure readable.
    EXPECT_EQ(QJsonDocument(body).toJson(), QJsonDocument(expect).toJson());
}

TEST(CrossCountingPage, ResetCountGoesOutOnce)
{
    modeltest::Registry r;
    ztSetupCCountWidget page;
    page.analysisRange(rangeReply({{"CH1", ccRange()}, {"CH2", ccRange()}}));
    page.analysisData(oneChannel(ccValue(line(0, 0, 0, 0), rect({}))));
    // Opens the page directly on channel 2, which has limits but no values, as the reply holds
    // channel 1 alone.
    page.updateInterface(label(2));
    QList<QJsonObject> sent;
    // The body is taken inside the signal, at the moment a listener would fetch it. The reset
    // request belongs to that one body, so asking later would miss it.
    QObject::connect(&page, &ztSetupCCountWidget::saveReq, [&] { sent << page.getJsonObject(); });
    // Channel 2 has no values: the reset alone goes out for it.
    page.m_BtnCCresetCount->click();
    ASSERT_EQ(sent.size(), 1);
    const QJsonObject info = sent[0]["data"].toObject()["channel_info"].toObject();
    // Nothing but the reset may be sent for this channel; there are no stored values to go with
    // it.
    EXPECT_EQ(info["CH2"].toObject(), (QJsonObject{{"reset_count", true}}));
    EXPECT_FALSE(info["CH1"].toObject()["reset_count"].toBool());
    page.m_BtnCCsave->click();
    ASSERT_EQ(sent.size(), 2);
    // A plain save after the reset must not ask for it again.
    EXPECT_FALSE(sent[1]["data"].toObject()["channel_info"].toObject()["CH2"].toObject()["reset_count"].toBool());
}

TEST(CrossCountingPage, AResetTheDeviceReportsIsNotAskedAgainBySave)
{
    modeltest::Registry r;
    ztSetupCCountWidget page;
    page.analysisRange(rangeReply({{"CH1", ccRange()}}));
    QJsonObject reported = ccValue(line(0, 0, 0, 0), rect({}));
    // The device itself reports true. Passing that value back unchanged would clear the counters
    // with every save.
    reported.insert("reset_count", true);
    page.analysisData(oneChannel(reported));
    page.updateInterface(label(1));
    QList<QJsonObject> sent;
    QObject::connect(&page, &ztSetupCCountWidget::saveReq, [&] { sent << page.getJsonObject(); });
    page.m_BtnCCsave->click();
    ASSERT_EQ(sent.size(), 1);
    // The default of true makes a missing key fail too: the member must be present and false.
    EXPECT_FALSE(sent[0]["data"].toObject()["channel_info"].toObject()["CH1"].toObject()["reset_count"].toBool(true));
    // The button still resets, once.
    page.m_BtnCCresetCount->click();
    ASSERT_EQ(sent.size(), 2);
    EXPECT_TRUE(sent[1]["data"].toObject()["channel_info"].toObject()["CH1"].toObject()["reset_count"].toBool());
}

// ---- cross-counting editor

TEST(CrossCountingEditor, LineDrawnAtReleaseKeptOrDiscarded)
{
    // Extents 3200 x 2400 on a 320 x 240 picture: ten device units a pixel.
    const struct {
        // With ten units per pixel, 100 to 120 is 200 units and just long enough, while 100 to 119
        // is 190 and too short. In the last case the line lies at 2350 and its area reaches 75
        // units to each side, so the lower corners would be at 2425, beyond 2400.
        QPoint from, to;
        bool kept;
        const char* why;
    } cases[] = {
        {{100, 120}, {300, 120}, true, "a level line of 2000 units gets its area"},
        {{100, 120}, {120, 120}, true, "exactly 200 units stays"},
        {{100, 120}, {119, 120}, false, "190 units (under 200) are discarded"},
        {{0, 120}, {250, 120}, false, "an end on the left edge (x = 0) is discarded"},
        {{100, 235}, {300, 235}, false, "the derived area would leave the picture at the bottom"},
    };
    for (const auto& c : cases) {
        // Starts from limits of 3200 in both directions; they are replaced just below, before
        // anything is drawn.
        CCPage w(rangeReply({{"CH1", ccRange(3200, 3200)}}), oneChannel(ccValue(line(0, 0, 0, 0), rect({}))));
        // y extents follow the same grid as x here.
        w.page.analysisRange(rangeReply({{"CH1", [] {
                                                  QJsonObject r = ccRange();
                                                  QJsonObject rule{{"rule_type", words({"A->B", "B->A"})}};
                                                  QJsonObject li, ri;
                                                  for (int i = 1; i <= 4; ++i) {
                                                      ri.insert(QStringLiteral("x%1").arg(i), span(0, 3200));
                                                      ri.insert(QStringLiteral("y%1").arg(i), span(0, 2400));
                                                      // A line has two end points and an area four
                                                      // corners, so only the first two rounds add limits
                                                      // for the line.
                                                      if (i <= 2) {
                                                          li.insert(QStringLiteral("x%1").arg(i), span(0, 3200));
                                                          li.insert(QStringLiteral("y%1").arg(i), span(0, 2400));
                                                      }
                                                  }
                                                  rule.insert("rule_line", QJsonObject{{"items", li}});
                                                  rule.insert("rule_rect", QJsonObject{{"items", ri}});
                                                  r.insert("rule_info", ruleRange(rule));
                                                  return r;
                                              }()}}));
        // The page was already filled with the earlier limits, so the form and the editor are set
        // up again from the new ones.
        w.page.updateInterface(QString());
        w.page.repaint();
        w.mouse.drag(c.from, c.to);
        const QJsonObject l = w.ruleLine();
        if (c.kept) {
            EXPECT_EQ(l, line(c.from.x() * 10, c.from.y() * 10, c.to.x() * 10, c.to.y() * 10)) << c.why;
            EXPECT_TRUE(w.page.editor().present) << c.why;
        } else {
            // A refused line must leave nothing behind: line, area and the editor's own state all
            // return to empty.
            EXPECT_EQ(l, line(0, 0, 0, 0)) << c.why;
            EXPECT_EQ(w.ruleRect(), rect({0, 0, 0, 0, 0, 0, 0, 0})) << c.why;
            EXPECT_FALSE(w.page.editor().present) << c.why;
        }
    }
    // The worked example: (1000, 2000)-(3000, 2000) gives (2750, 2075), (1250, 2075),
    // (1250, 1925), (2750, 1925).
    CCPage w(rangeReply({{"CH1", ccRange(1000, 1000)}}), oneChannel(ccValue(line(0, 0, 0, 0), rect({}))));
    // Here the geometry is called directly, without a page. The area object starts empty and is
    // filled by release(), which derives the four corners from the line.
    QJsonObject l = line(1000, 2000, 3000, 2000), ar;
    ZtLineAreaCore core;
    ZtLineAreaCore::Frame f{4000, 4000, 4000, 4000, 320, 240};
    // Set by hand because no press came before the release.
    core.dragMode = 0;
    ASSERT_TRUE(core.release(ar, l, f));
    EXPECT_EQ(ar, rect({2750, 2075, 1250, 2075, 1250, 1925, 2750, 1925}));
    // The offsets are the corners measured from the middle of the line, (2000, 2000): corner 1 at
    // (2750, 2075) gives (750, 75), and corner 3 opposite it gives the same with both signs
    // turned.
    EXPECT_EQ(core.offsets[0], QPoint(750, 75));
    EXPECT_EQ(core.offsets[2], QPoint(-750, -75));
}

TEST(CrossCountingEditor, DragsStopAtTheirLimits)
{
    // Device units equal to pixels x 10 (3200 x 2400 on 320 x 240).
    auto range = [] {
        QJsonObject r = ccRange();
        QJsonObject li, ri;
        for (int i = 1; i <= 4; ++i) {
            ri.insert(QStringLiteral("x%1").arg(i), span(0, 3200));
            ri.insert(QStringLiteral("y%1").arg(i), span(0, 2400));
        }
        li = QJsonObject{{"x1", span(0, 3200)}, {"y1", span(0, 2400)}, {"x2", span(0, 3200)}, {"y2", span(0, 2400)}};
        r.insert("rule_info", ruleRange(QJsonObject{{"rule_type", words({"A->B", "B->A"})},
                                                   {"rule_line", QJsonObject{{"items", li}}},
                                                   {"rule_rect", QJsonObject{{"items", ri}}}}));
        return rangeReply({{"CH1", r}});
    };
    // Line (1000, 1200)-(2000, 1200): half-length 500, corners +-375 along, +-75 across.
    const QJsonObject stored = ccValue(line(1000, 1200, 2000, 1200), rect({1875, 1275, 1125, 1275, 1125, 1125, 1875, 1125}));
    const struct {
        const char* what;
        // Picture position of the part to take hold of: corner 1 at (1875, 1275) is near (187,
        // 127), line end 2 at (2000, 1200) is (200, 120), and (150, 120) is the middle of the
        // line.
        QPoint grab;
        QList<QPoint> path;
        // A corner goes to the pointer itself: 195 becomes 1950, not 1875 plus 80. Moving line end
        // 2 to 2200 shifts the middle from 1500 to 1600, so each corner moves by 100. Ending at
        // 1700 would leave a half-length of 350, less than the corners' 375, and is refused.
        // Moving up by 115 pixels would put the upper corners at 1125 - 1150 = -25, so that whole
        // step is refused.
        QJsonObject wantLine, wantRect;
    } cases[] = {
        {"corner 1 follows inside its quarter", {187, 127}, {{195, 135}},
         line(1000, 1200, 2000, 1200), rect({1950, 1350, 1125, 1275, 1125, 1125, 1875, 1125})},
        {"corner 1 stops before the line (v < 50)", {187, 127}, {{187, 122}},
         line(1000, 1200, 2000, 1200), rect({1875, 1275, 1125, 1275, 1125, 1125, 1875, 1125})},
        {"corner 1 stops past the line's end (u > half)", {187, 127}, {{205, 127}},
         line(1000, 1200, 2000, 1200), rect({1875, 1275, 1125, 1275, 1125, 1125, 1875, 1125})},
        {"line end 2 lengthens the line and carries the area", {200, 120}, {{220, 120}},
         line(1000, 1200, 2200, 1200), rect({1975, 1275, 1225, 1275, 1225, 1125, 1975, 1125})},
        {"line end 2 cannot shorten below the corners' reach", {200, 120}, {{170, 120}},
         line(1000, 1200, 2000, 1200), rect({1875, 1275, 1125, 1275, 1125, 1125, 1875, 1125})},
        {"whole rule moves by the step", {150, 120}, {{160, 130}},
         line(1100, 1300, 2100, 1300), rect({1975, 1375, 1225, 1375, 1225, 1225, 1975, 1225})},
        {"whole rule stops at the top edge", {150, 120}, {{150, 5}},
         line(1000, 1200, 2000, 1200), rect({1875, 1275, 1125, 1275, 1125, 1125, 1875, 1125})},
    };
    for (const auto& c : cases) {
        // Each case gets a new page with the stored rule, so no result depends on an earlier drag.
        CCPage w(range(), oneChannel(stored));
        // Select with the box at line end 1 (100, 120), in the lower half:
        // it reaches right and up.
        w.mouse.click({105, 115});
        // The drag below takes hold of parts of a selected rule, so going on without the selection
        // would only give misleading failures.
        ASSERT_TRUE(w.page.editor().selected) << c.what;
        w.mouse.press(c.grab);
        for (QPoint p : c.path)
            w.mouse.move(p);
        w.mouse.release(c.path.last());
        EXPECT_EQ(w.ruleLine(), c.wantLine) << c.what;
        EXPECT_EQ(w.ruleRect(), c.wantRect) << c.what;
    }
}

TEST(CrossCountingEditor, InvalidAreaWarnsAndGoesOutAsZeros)
{
    // The corners are joined in order, and this order makes two sides cross: the one from (750,
    // 550) to (250, 450) and the one from (250, 550) to (750, 450) meet at (500, 500).
    const QJsonObject crossed = rect({750, 550, 250, 450, 250, 550, 750, 450});
    CCPage w(rangeReply({{"CH1", ccRange()}}), oneChannel(ccValue(line(200, 500, 800, 500), crossed)));
    const QImage img = w.page.grab().toImage();
    img.save(QDir::temp().filePath("cc_invalid_area.png"));
    const QPoint o = w.page.pictureOffset();
    // Black text in the strip just above the picture.
    EXPECT_GT(countColour(img, QRect(o.x(), o.y() - 30, 500, 30), Qt::black, 60), 20);
    const QJsonObject sentRect = w.page.getJsonObject()["data"].toObject()["channel_info"].toObject()["CH1"]
                                     .toObject()["rule_info"].toObject()["rule_number1"].toObject()["rule_rect"].toObject();
    // The body and the value map part ways here on purpose: the device gets zeros, while the page
    // keeps the crossed corners so that the user can still see and correct them.
    EXPECT_EQ(sentRect, rect({0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(w.ruleRect(), crossed);
    // A valid area shows no warning.
    CCPage v(rangeReply({{"CH1", ccRange()}}),
             oneChannel(ccValue(line(200, 500, 800, 500), rect({725, 575, 275, 575, 275, 425, 725, 425}))));
    const QImage ok = v.page.grab().toImage();
    // A few dark pixels are tolerated, far fewer than the 20 that the warning must exceed.
    EXPECT_LT(countColour(ok, QRect(v.page.pictureOffset().x(), v.page.pictureOffset().y() - 30, 500, 30), Qt::black, 60), 5);
}

TEST(CrossCountingEditor, DifferingExtentsMoveTheLineByTheDragOnly)
{
    // The line on a 2000 grid, the area on 1000: line (400, 600)-(1600, 600)
    // lies at picture y 72 (area units 300).
    const QJsonObject stored = ccValue(line(400, 600, 1600, 600), rect({725, 375, 275, 375, 275, 225, 725, 225}));
    // The first point is the middle of the line, which moves the whole rule. The second is line
    // end 2, since 1600 of 2000 units on 320 pixels is 256, and moves that end alone.
    for (QPoint grab : {QPoint(160, 72), QPoint(256, 72)}) {
        CCPage w(rangeReply({{"CH1", ccRange(2000, 1000)}}), oneChannel(stored));
        // Line end 1 lies at 400 * 320 / 2000 = 64 and 600 * 240 / 2000 = 72. The click goes five
        // pixels inside the selection box beside it.
        w.mouse.click({64 + 5, 72 + 5});
        ASSERT_TRUE(w.page.editor().selected);
        w.mouse.press(grab);
        w.mouse.move(grab + QPoint(16, 0));
        w.mouse.release(grab + QPoint(16, 0));
        // 16 pixels are 100 line units: only the dragged amount.
        if (grab.x() == 160) {
            EXPECT_EQ(w.ruleLine(), line(500, 600, 1700, 600));
            // The same 16 pixels are 50 units on the area's coarser grid, so corner 1 goes from
            // 725 to 775 while the line moves by 100.
            EXPECT_EQ(w.ruleRect(), rect({775, 375, 325, 375, 325, 225, 775, 225}));
        } else {
            EXPECT_EQ(w.ruleLine(), line(400, 600, 1700, 600));
            // The area is carried with the new middle (525 in area units).
            EXPECT_EQ(w.ruleRect()["y1"].toInt(), 375);
            // The new line runs from 400 to 1700 with its middle at 1050, which is 525 on the
            // area's grid. Corner 1 was 225 to the right of the old middle at 500, so it ends at
            // 750.
            EXPECT_EQ(w.ruleRect()["x1"].toInt(), 750);
        }
    }
}

TEST(CrossCountingEditor, DeleteNeedsSelectionDeleteAllNot)
{
    CCPage w(rangeReply({{"CH1", ccRange()}}),
             oneChannel(ccValue(line(200, 500, 800, 500), rect({725, 575, 275, 575, 275, 425, 725, 425}))));
    // Nothing is selected yet, so the button must leave the rule alone.
    w.page.m_BtnDelete->click();
    EXPECT_EQ(w.ruleLine(), line(200, 500, 800, 500));
    {
        // Asked first: cancelled, the rule stays.
        clienttest::ModalAnswerer no([](Dialog_Base*, QWidget* content) { clienttest::answerConfirm(content, false); });
        // The question is modal and holds up this call until it is answered, so the answerer has
        // to exist before the click. The block around it ends its life before the second answerer
        // is made.
        w.page.m_BtnDeleteAll->click();
        EXPECT_EQ(no.seen(), 1);
    }
    EXPECT_EQ(w.ruleLine(), line(200, 500, 800, 500));
    clienttest::ModalAnswerer yes([](Dialog_Base*, QWidget* content) { clienttest::answerConfirm(content, true); });
    w.page.m_BtnDeleteAll->click();
    EXPECT_EQ(yes.seen(), 1);
    EXPECT_EQ(w.ruleLine(), line(0, 0, 0, 0));
    // Brings the page up to date after the deletion, before new mouse events arrive.
    w.page.repaint();
    // The next press starts a new line.
    w.mouse.drag({40, 60}, {200, 60});
    // The pixels convert to (125, 250) and (625, 250). That the new line is stored shows that the
    // deleted one no longer catches the press.
    EXPECT_EQ(w.ruleLine(), line(1000 * 40 / 320, 1000 * 60 / 240, 1000 * 200 / 320, 1000 * 60 / 240));
}

// ---- heat map and pedestrian and vehicle areas

namespace {

// A heat-map rule has only a switch and an area, without the line and direction of cross-counting.
QJsonObject hmRange()
{
    return QJsonObject{{"switch", QJsonObject()},
                       {"rule_info", ruleRange(QJsonObject{{"rule_switch", QJsonObject()}, {"rule_rect", extents(4, 1000)}})}};
}

// The lists fix what the form can show: a sensitivity above 100 has to be brought down, and a
// detection mode outside the two words has no entry of its own.
QJsonObject pvdRange()
{
    return QJsonObject{
        {"switch", QJsonObject()},
        {"sensitivity", span(1, 100)},
        {"iva_lines", QJsonObject()},
        {"snap_mode", words({"Default", "RealTimeMode", "IntervalMode"})},
        {"snap_num", words({"1", "2", "Unlimited"})},
        {"snap_frequency", span(1, 10)},
        {"min_pixel", span(32, 1080)},
        {"max_pixel", span(32, 1080)},
        {"detection_type", words({"Off", "Pedestrian", "Vehicle", "Pedestrian & Vehicle"})},
        {"detection_mode", words({"StaticMode", "MotionMode"})},
        {"rule_info", ruleRange(QJsonObject{{"detection_range", words({"FullScreen", "Customize"})},
                                            {"rule_rect", extents(4, 1000)}})}};
}

// Two values are outside the limits of pvdRange(): the sensitivity of 150 and the detection mode
// "Sleepy". "other" is a rule member that the page does not know but must pass on.
QJsonObject pvdValue(const QJsonObject& ruleRect, const char* range = "Customize")
{
    return QJsonObject{{"switch", true},
                       {"sensitivity", 150},
                       {"iva_lines", true},
                       {"snap_mode", "RealTimeMode"},
                       {"snap_num", "2"},
                       {"snap_frequency", 3},
                       {"min_pixel", 64},
                       {"max_pixel", 640},
                       {"detection_type", "Vehicle"},
                       {"detection_mode", "Sleepy"},
                       {"rule_info", QJsonObject{{"rule_number1", QJsonObject{{"detection_range", range},
                                                                               {"rule_rect", ruleRect},
                                                                               {"other", 1}}}}}};
}

// Reads the area stored for the channel now shown, so the result changes with the channel box.
template <class Page>
QJsonObject areaOf(const Page& page)
{
    return page.valueMap().value(page.currentChannel()).value("rule_info").toJsonObject().value("rule_rect").toObject();
}

} // namespace

TEST(HeatMapEditor, FourClicksDeleteAndDeleteAll)
{
    modeltest::Registry r;
    ztSetupHMWidget page;
    page.analysisRange(rangeReply({{"CH1", hmRange()}, {"CH2", hmRange()}}));
    page.analysisData(getReply(QJsonObject{
        {"CH1", QJsonObject{{"switch", true}, {"rule_info", QJsonObject{{"rule_number1", QJsonObject{{"rule_switch", true}, {"rule_rect", rect({})}}}}}}},
        {"CH2", QJsonObject{{"switch", false}, {"rule_info", QJsonObject{{"rule_number1", QJsonObject{{"rule_rect", rect({})}}}}}}}}));
    page.updateInterface(QString());
    showPage(page);
    Mouse<ztSetupHMWidget> m{page};
    // Each click sets one corner, and the fourth closes the area.
    const QList<QPoint> corners{{40, 40}, {200, 40}, {200, 180}, {40, 180}};
    for (QPoint c : corners)
        m.click(c);
    QJsonObject want;
    for (int i = 0; i < 4; ++i) {
        // Whole-number division cuts off the fraction: 40 pixels of 320 give 125, but 40 of 240
        // give 166 and not 167. The page must convert in the same way for the comparison to hold.
        want.insert(QStringLiteral("x%1").arg(i + 1), 1000 * corners[i].x() / 320);
        want.insert(QStringLiteral("y%1").arg(i + 1), 1000 * corners[i].y() / 240);
    }
    EXPECT_EQ(areaOf(page), want);
    EXPECT_TRUE(page.editor().present);
    const QImage img = page.grab().toImage();
    img.save(QDir::temp().filePath("hm_area.png"));
    const QPoint o = page.pictureOffset();
    // The upper side runs at y 40 from x 40 to 200. The strip is five pixels high and starts at x
    // 60, so it catches the antialiased line but stays away from the corners.
    EXPECT_GT(yellowish(img, QRect(o + QPoint(60, 38), QSize(100, 5))), 50);
    // Delete acts only on a selected area; Delete All always.
    page.m_BtnDelete->click();
    // No area was selected, so the click on Delete must have changed nothing.
    EXPECT_EQ(areaOf(page), want);
    // Near the first corner at (40, 40), which selects the finished area instead of starting a new
    // one.
    m.click({45, 45});
    ASSERT_TRUE(page.editor().selected);
    page.m_BtnDelete->click();
    EXPECT_EQ(areaOf(page), rect({0, 0, 0, 0, 0, 0, 0, 0}));
    for (QPoint c : corners)
        m.click(c);
    {
        // Asked first: cancelled, the area stays; confirmed, it goes.
        QStringList questions;
        // The question's text is read before answering, because the answer closes the dialog.
        clienttest::ModalAnswerer no([&](Dialog_Base*, QWidget* content) {
            if (auto* text = content->findChild<QLabel*>(QStringLiteral("m_pMsg")))
                questions << text->text();
            clienttest::answerConfirm(content, false);
        });
        QTest::mouseClick(page.m_BtnDeleteAll, Qt::LeftButton);
        EXPECT_EQ(no.seen(), 1);
        EXPECT_EQ(questions, QStringList{LoadStringFromID(10308)});
    }
    EXPECT_EQ(areaOf(page), want);
    {
        clienttest::ModalAnswerer yes([](Dialog_Base*, QWidget* content) { clienttest::answerConfirm(content, true); });
        QTest::mouseClick(page.m_BtnDeleteAll, Qt::LeftButton);
        EXPECT_EQ(yes.seen(), 1);
    }
    EXPECT_EQ(areaOf(page), rect({0, 0, 0, 0, 0, 0, 0, 0}));
    // A channel change mid-drawing leaves no half area behind.
    m.click({40, 40});
    // Two of four corners are set when the channel changes, so the drawing is broken off halfway.
    m.click({200, 40});
    choose(page.m_CombHMchannel, label(2));
    EXPECT_EQ(page.valueMap().value(label(1)).value("rule_info").toJsonObject().value("rule_rect").toObject(),
              rect({0, 0, 0, 0, 0, 0, 0, 0}));
    page.repaint();
    m.click({100, 100});
    // One corner, not three: the points started on channel 1 must not be carried over into the new
    // channel's drawing.
    EXPECT_EQ(page.editor().count, 1);
    // The Set body: switches as shown, an unfinished area as zeros.
    const QJsonObject info = page.getJsonObject()["data"].toObject()["channel_info"].toObject();
    EXPECT_TRUE(info["CH1"].toObject()["switch"].toBool());
    // Channel 2 has only the one corner just clicked, so its area is not yet complete.
    EXPECT_EQ(info["CH2"].toObject()["rule_info"].toObject()["rule_number1"].toObject()["rule_rect"].toObject(),
              rect({0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(PvdPage, FormWordsAndFullScreen)
{
    modeltest::Registry r;
    ztSetupPVDWidget page;
    page.analysisRange(rangeReply({{"CH1", pvdRange()}, {"CH2", pvdRange()}}));
    page.analysisData(getReply(QJsonObject{{"CH1", pvdValue(rect({100, 100, 600, 100, 600, 600, 100, 600}))},
                                              {"CH2", pvdValue(rect({}))}}));
    page.updateInterface(QString());
    // The page must really be shown, as the visibility checks below are false for any child of a
    // hidden window.
    showPage(page);
    // The stored 150 is above the upper limit, so the box holds 100, and that is what is saved
    // further down.
    EXPECT_EQ(page.m_SpinbPVDsensitivity->value(), 100);
    EXPECT_EQ(page.m_LabPVDsensitivityRange->text(), QStringLiteral("(1~100)"));
    EXPECT_EQ(page.m_CombPVDdetectionType->currentText(), LoadStringFromID(1007));
    EXPECT_EQ(page.m_CombPVDdetectionType->itemText(0), LoadStringFromID(70));
    EXPECT_FALSE(page.m_CombPVDsnapNum->isVisible());
    // The snap number matters only in some modes, so its box appears and disappears with the
    // choice. The mode chosen last here is the one that goes out as "Default".
    choose(page.m_CombPVDsnapMode, LoadStringFromID(1616));
    EXPECT_TRUE(page.m_CombPVDsnapNum->isVisible());
    choose(page.m_CombPVDsnapMode, LoadStringFromID(53));
    EXPECT_FALSE(page.m_CombPVDsnapNum->isVisible());
    page.repaint();
    EXPECT_TRUE(page.editor().present);
    // Full screen: the area is not drawn and a press takes nothing.
    const QPoint o = page.pictureOffset();
    // The area's upper side at 100 of 1000 units lies at picture y 24, from x 32 to 192. The strip
    // covers the rows 23 to 25 along part of it.
    const QRect top(o + QPoint(40, 23), QSize(100, 3));
    EXPECT_GT(yellowish(page.grab().toImage(), top), 30);
    choose(page.m_CombPVDdetectionRange, LoadStringFromID(1624));
    EXPECT_EQ(yellowish(page.grab().toImage(), top), 0);
    Mouse<ztSetupPVDWidget> m{page};
    // Close to the corner at (32, 24), where a press would otherwise select the area.
    m.click({35, 28});
    EXPECT_FALSE(page.editor().selected);
    page.m_BtnPVDsave->click();
    const QJsonObject ch1 = page.getJsonObject()["data"].toObject()["channel_info"].toObject()["CH1"].toObject();
    EXPECT_EQ(ch1["snap_mode"].toString(), QStringLiteral("Default"));
    // The box shows a translated text, but the body must carry the device's own word.
    EXPECT_EQ(ch1["detection_type"].toString(), QStringLiteral("Vehicle"));
    EXPECT_EQ(ch1["sensitivity"].toInt(), 100);
    EXPECT_EQ(ch1["rule_info"].toObject()["rule_number1"].toObject()["detection_range"].toString(),
              QStringLiteral("FullScreen"));
    EXPECT_EQ(ch1["rule_info"].toObject()["rule_number1"].toObject()["other"].toInt(), 1);
    // A drawing under way takes its clicks while full screen is chosen.
    choose(page.m_CombPVDchannel, label(2));
    page.repaint();
    choose(page.m_CombPVDdetectionRange, LoadStringFromID(1061));
    // Two corners are set while the custom range is chosen, and two after the change to full
    // screen. All four must count, giving (125, 166), (625, 166), (625, 750) and (125, 750).
    m.click({40, 40});
    m.click({200, 40});
    choose(page.m_CombPVDdetectionRange, LoadStringFromID(1624));
    m.click({200, 180});
    m.click({40, 180});
    EXPECT_EQ(areaOf(page), rect({1000 * 40 / 320, 1000 * 40 / 240, 1000 * 200 / 320, 1000 * 40 / 240,
                                  1000 * 200 / 320, 1000 * 180 / 240, 1000 * 40 / 320, 1000 * 180 / 240}));
    // -1 means that no drag is going on, so the fourth corner has ended the drawing.
    EXPECT_EQ(page.editor().dragMode, -1);
}

TEST(AreaPages, SetBodiesCarryEveryChannelOfTheGet)
{
    modeltest::Registry r;
    // Heat map: channel 2 reported "reason" is left out; a crossed area goes
    // out as zeros with its other members; only "rule_number1" is sent.
    ztSetupHMWidget hm;
    hm.analysisRange(rangeReply({{"CH1", hmRange()}, {"CH2", hmRange()}, {"CH3", hmRange()}}));
    // The sides from corner 1 to 2 and from corner 3 to 4 are the two diagonals of a square, so
    // they cross at (350, 350).
    const QJsonObject crossed = rect({100, 100, 600, 600, 600, 100, 100, 600});
    hm.analysisData(getReply(QJsonObject{
        {"CH1", QJsonObject{{"switch", true}, {"junk", 1},
                            {"rule_info", QJsonObject{{"rule_number1", QJsonObject{{"rule_switch", true}, {"rule_rect", crossed}, {"keep", "x"}}},
                                                      {"rule_number2", QJsonObject{{"rule_switch", true}}}}}}},
        {"CH2", QJsonObject{{"reason", "offline"}}},
        {"CH3", QJsonObject{{"switch", false}}}}));
    hm.updateInterface(QString());
    // The switch is changed in the form only; Save on the next line has to carry it into the body.
    hm.m_BtnHMruleSwitch->setBtnStatus(false);
    hm.m_BtnHMsave->click();
    // "junk" and the second rule are gone and "keep" stays inside the rule. Channel 3 came with a
    // switch alone and goes out the same way, without an invented rule.
    const QJsonObject hmWant{
        {"version", "1.0"},
        {"data", QJsonObject{{"page_type", "ChannelConfig"},
                             {"channel_info",
                              QJsonObject{{"CH1", QJsonObject{{"switch", true},
                                                              {"rule_info", QJsonObject{{"rule_number1",
                                                                                         QJsonObject{{"rule_switch", false},
                                                                                                     {"rule_rect", rect({0, 0, 0, 0, 0, 0, 0, 0})},
                                                                                                     {"keep", "x"}}}}}}},
                                          {"CH3", QJsonObject{{"switch", false}}}}}}}};
    EXPECT_EQ(QJsonDocument(hm.getJsonObject()).toJson(), QJsonDocument(hmWant).toJson());
    EXPECT_EQ(areaOf(hm), crossed) << "the value map keeps the crossed area";

    // Pedestrian and vehicle: every channel with exactly its known keys.
    ztSetupPVDWidget pvd;
    pvd.analysisRange(rangeReply({{"CH1", pvdRange()}, {"CH2", pvdRange()}}));
    QJsonObject v1 = pvdValue(rect({100, 100, 600, 100, 600, 600, 100, 600}));
    v1.insert("unknown", 3);
    pvd.analysisData(getReply(QJsonObject{{"CH1", v1}, {"CH2", pvdValue(rect({}), "FullScreen")}}));
    // The form was never filled or saved here, so the body comes straight from the stored values.
    // That is why the sensitivity of 150 and the mode "Sleepy" are expected unchanged, unlike in
    // the form test above.
    const QJsonObject body = pvd.getJsonObject();
    QJsonObject want1 = pvdValue(rect({100, 100, 600, 100, 600, 600, 100, 600}));
    // The reply for this channel was built from rect({}), which is the same eight zeros.
    QJsonObject want2 = pvdValue(rect({0, 0, 0, 0, 0, 0, 0, 0}), "FullScreen");
    const QJsonObject pvdWant{{"version", "1.0"},
                              {"data", QJsonObject{{"page_type", "ChannelConfig"},
                                                   {"channel_info", QJsonObject{{"CH1", want1}, {"CH2", want2}}}}}};
    EXPECT_EQ(QJsonDocument(body).toJson(), QJsonDocument(pvdWant).toJson());
}

// ---- scene counting-rule editor against the simulator

namespace {

// The simulated recorder is built on devices, so it must be declared after it; it is then also
// destroyed first.
struct SceneWorld {
    modeltest::Registry r;
    zt_fake::FakeDevices devices;
    zt_fake::FaceSimDevice a{devices, 81, QStringLiteral("Counting NVR")};
    zt_fake::PopupSpy popups;
    zt_devsim::FaceApi& api() { return a.sim->face_api(); }
    QStringList paths()
    {
        QStringList out;
        for (const zt_devsim::FaceRequest& q : api().requests())
            if (q.path.rfind("/API/AI/Setup/CrossCount/", 0) == 0)
                out << QString::fromStdString(q.path).mid(25);
        return out;
    }
};

// Finds the open preview whose pictures go to the given editor, or null if there is none. The lock
// covers only the search, so the result may be used only while that editor's stream is open, or
// afterwards as a bare value to compare.
_Session_Context_* sessionOf(QObject* receiver)
{
    std::lock_guard<std::mutex> lock(devBase::m_mutex);
    for (const auto& e : devBase::m_previews)
        if (e.first->receiver == receiver)
            return e.first;
    return nullptr;
}

QByteArray bmpOf(QColor c)
{
    QImage img(64, 48, QImage::Format_RGB888);
    img.fill(c);
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    // A memory buffer has no file name to tell the format from, so it is named here.
    img.save(&buf, "BMP");
    return out;
}

} // namespace

TEST(SceneCountingEditor, ReadsSavesAndRefuses)
{
    SceneWorld w;
    ASSERT_TRUE(w.a.ok);
    zt_fake::ParamFacades facades;
    facades.s_channels = 4;
    w.a.device->login(false, false, QString());
    ASSERT_NE(w.a.device->facade(), nullptr);
    // Declared outside the block because it is looked up again after the editor is gone.
    _Session_Context_* session = nullptr;
    {
        ztSceneCCountWidget editor(w.a.device, 0);
        editor.show();
        ASSERT_TRUE(clienttest::waitFor([&] { return editor.streaming(); }));
        // The limits must be asked for before the values, and each only once.
        EXPECT_EQ(w.paths(), (QStringList{"Range", "Get"}));
        session = sessionOf(&editor);
        EXPECT_NE(session, nullptr);
        EXPECT_TRUE(editor.m_BtnCCsave->isEnabled());
        EXPECT_EQ(editor.m_CombCCtype->currentText(), LoadStringFromID(1507));
        EXPECT_EQ(editor.m_CombCCdynamic->currentIndex(), 1);
        editor.repaint();
        EXPECT_TRUE(editor.editor().present);
        // Start after end: a message, nothing sent.
        editor.m_TimeCCstartTime->setTime(QTime(9, 0, 0));
        editor.m_TimeCCendTime->setTime(QTime(8, 0, 0));
        editor.m_BtnCCsave->click();
        EXPECT_TRUE(w.popups.showedText(484));
        // Gives a request sent by mistake time to reach the simulator; checking at once could miss
        // it.
        QTest::qWait(100);
        EXPECT_EQ(w.paths().count("Set"), 0);
        // A valid save: one Set, the saved message; the sensitivity as a number.
        editor.m_TimeCCstartTime->setTime(QTime(8, 0, 0));
        // The end time is still 08:00 from the refused attempt, so start and end are now equal.
        // Equal times count as valid; only a start after the end is refused.
        editor.m_CombCCsensitivity->setCurrentText("5");
        // Removes the earlier message, so the wait below can only be ended by the new one.
        w.popups.clear();
        editor.m_BtnCCsave->click();
        ASSERT_TRUE(clienttest::waitFor([&] { return w.popups.showedText(225); }));
        EXPECT_EQ(w.paths().count("Set"), 1);
        const QJsonObject stored = parsed(w.api().ai_setup().stored("CrossCount", 1));
        // toInt() gives 0 for a JSON string, so this also proves that the chosen text "5" was sent
        // as a number.
        EXPECT_EQ(stored["sensitivity"].toInt(), 5);
        EXPECT_EQ(stored["start_time"].toString(), QStringLiteral("08:00:00"));
        // The rule was not touched in this test, so the line in the device's store must come
        // through the save unchanged.
        EXPECT_EQ(stored["rule_info"].toObject()["rule_number1"].toObject()["rule_line"].toObject(),
                  line(200, 500, 800, 500));
        // A refusal names the conflicting functions.
        w.api().ai_setup().set_conflict("CrossCount", {"CC", "PID", "XY"});
        w.popups.clear();
        editor.m_BtnCCsave->click();
        ASSERT_TRUE(clienttest::waitFor([&] { return w.popups.count() > 0; }));
        // Known function codes become translated texts, and "XY", which has none, is shown as it
        // came. The names follow the lead text, joined by commas.
        EXPECT_EQ(w.popups.lastText(), LoadStringFromID(1645) + LoadStringFromID(1583) + "," +
                                           LoadStringFromID(1567) + ",XY");
        // Lifted again so that the next save gets an ordinary reply.
        w.api().ai_setup().set_conflict("CrossCount", {});
        // Closing with a reply outstanding: the late reply reaches nobody.
        editor.m_BtnCCsave->click();
    }
    {
        // The stream closed with the editor.
        std::lock_guard<std::mutex> lock(devBase::m_mutex);
        // The old pointer serves only as a key to look up and is never followed, as its session
        // may be gone by now.
        EXPECT_EQ(devBase::m_previews.count(session), 0u);
    }
    // Leaves time for the outstanding reply to arrive while the editor no longer exists.
    QTest::qWait(300);
    // A time-out hides the form with its hint.
    w.api().set_no_answer_ms(100);
    // Only the values stay unanswered; the limits still arrive, so the failure comes in the middle
    // of loading.
    w.api().set_fault("/API/AI/Setup/CrossCount/Get", zt_devsim::FaceFault::NoAnswer);
    ztSceneCCountWidget failed(w.a.device, 1);
    failed.show();
    // The limit is generous because the hint appears only once the client gives up waiting. A
    // normal run ends as soon as the hint is visible.
    ASSERT_TRUE(clienttest::waitFor([&] { return failed.m_labHint->isVisible(); }, 30000));
    EXPECT_EQ(failed.m_labHint->text(), LoadStringFromID(378));
    EXPECT_FALSE(failed.m_BtnCCsave->isVisible());
    EXPECT_FALSE(failed.streaming());
}

TEST(SceneCountingEditor, TwoEditorsShareThePictureRate)
{
    // Both editors are offered pictures far more often than they may show them, and the changes
    // are counted together. This shows that the limit applies to the two as a whole and not to
    // each one.
    SceneWorld w;
    ASSERT_TRUE(w.a.ok);
    zt_fake::ParamFacades facades;
    facades.s_channels = 4;
    w.a.device->login(false, false, QString());
    ztSceneCCountWidget one(w.a.device, 0), two(w.a.device, 1);
    one.show();
    two.show();
    ASSERT_TRUE(clienttest::waitFor([&] { return one.streaming() && two.streaming(); }));
    // Both editors hear every reply of the device: let the second round end.
    QTest::qWait(1000);
    one.repaint();
    two.repaint();
    _Session_Context_* s1 = sessionOf(&one);
    _Session_Context_* s2 = sessionOf(&two);
    ASSERT_TRUE(s1 && s2);
    const QByteArray red = bmpOf(Qt::red);
    // The structure only points at the bytes in red, which must stay alive and unchanged through
    // the whole loop. The cast is needed because the field is not const; nothing is copied at this
    // point.
    PICTURE_RENDER_INFO info{reinterpret_cast<unsigned char*>(const_cast<char*>(red.constData())), int(red.size()), 0};
    int delivered = 0;
    // The cache key of a pixmap changes when its content is replaced, so comparing keys reveals a
    // new picture without comparing pixels.
    qint64 k1 = one.snapshot().cacheKey(), k2 = two.snapshot().cacheKey();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 1000) {
        ztSceneCCountWidget::pictureCb(&info, s1);
        ztSceneCCountWidget::pictureCb(&info, s2);
        // Lets the event loop run, so that work queued for the editors is done before the keys are
        // read.
        QTest::qWait(10);
        if (one.snapshot().cacheKey() != k1) {
            ++delivered;
            k1 = one.snapshot().cacheKey();
        }
        if (two.snapshot().cacheKey() != k2) {
            ++delivered;
            k2 = two.snapshot().cacheKey();
        }
    }
    EXPECT_GE(delivered, 2);
    // One picture per 200 ms for both together, plus the one that may come at once: about 1000 /
    // 200 + 1 = 6. Two editors with separate limits could reach nearly twice that.
    EXPECT_LE(delivered, clock.elapsed() / 200 + 1);
    EXPECT_EQ(one.snapshot().toImage().pixelColor(10, 10), QColor(Qt::red));
    // The picture is scaled from 64 x 48 to fill the editor from the picture's left edge to the
    // right border and over the full height.
    EXPECT_EQ(one.snapshot().size(), QSize(one.width() - one.pictureOrigin().x(), one.height()));
}

} // namespace aicount
