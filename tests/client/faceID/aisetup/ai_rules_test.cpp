// The line-crossing and intrusion pages of the AI setup tab: replies read
// from fixtures, the Set bodies they build, the drawing under real mouse
// input, and the whole road through the tab to the simulated recorder.
#include "cxmllanguage.h"
#include "face_sim_device.h"
#include "fake_devices.h"
#include "inprocess_test.h"
#include "model_servicelocator.h"
#include "model_test_env.h"
#include "popup_spy.h"
#include "ztalarmconfigbtn.h"
#include "ztrulegeometry.h"
#include "ztsetuplcdwidget.h"
#include "ztsetuppidwidget.h"
#include "ztsetupwidget.h"

#include "zt_devsim/devsim.h"
#include "zt_devsim/face_api.h"

#include <QComboBox>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Text that is not a JSON object gives an empty object rather than an error, because fromJson()
// then returns a null document and object() of that is empty. A typo in a fixture therefore shows
// up as a failed comparison later on.
QJsonObject parse(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// Takes the std::string that the simulator's stored() hands back; string literals still pick the
// const char* overload by exact match.
QJsonObject parse(const std::string& text)
{
    return QJsonDocument::fromJson(QByteArray::fromStdString(text)).object();
}

// Builds the limits for n corners, numbered from 1 as in the replies: pts(2, 10000) gives x1, y1,
// x2 and y2, each from 0 to 10000.
QJsonObject pts(int n, int extent)
{
    QJsonObject items;
    for (int i = 1; i <= n; ++i) {
        items.insert(QStringLiteral("x%1").arg(i), QJsonObject{{"min", 0}, {"max", extent}});
        items.insert(QStringLiteral("y%1").arg(i), QJsonObject{{"min", 0}, {"max", extent}});
    }
    return QJsonObject{{"items", items}};
}

// Range reply: channels by key, `rules` rule numbers each, extents 10000.
QJsonObject ruleRange(const QStringList& keys, bool area, int rules = 4, int extent = 10000)
{
    // Rule keys count from 1, while the page's ruleBoxShown, ruleBoxRect and ruleSelected arrays
    // used below count from 0, so rule_number2 goes with index 1.
    QJsonObject numbers;
    for (int n = 1; n <= rules; ++n)
        numbers.insert(QStringLiteral("rule_number%1").arg(n),
                       QJsonObject{{"items", QJsonObject{{"rule_type", QJsonObject{{"items", QJsonArray{"A->B", "B->A", "A<-->B"}}}},
                                                         {area ? "rule_rect" : "rule_line", pts(area ? 4 : 2, extent)}}}});
    // The limits that scale mouse positions sit deep in here, under rule_info, then the rule
    // number, then rule_line with two points or rule_rect with four. The channels below all
    // receive the same items.
    const QJsonObject items{{"switch", QJsonObject()},
                            {"iva_lines", QJsonObject()},
                            {"sensitivity", QJsonObject{{"items", QJsonArray{1, 2, 3}}}},
                            {"scene", QJsonObject{{"items", QJsonArray{"Indoor", "Outdoor"}}}},
                            {"detection_type", QJsonObject{{"items", QJsonArray{"Off", "Pedestrian"}}}},
                            {"not_known", QJsonObject()},
                            {"rule_info", QJsonObject{{"items", numbers}}}};
    // QJsonObject keeps its keys sorted as text, so the order of the caller's list is lost: CH1,
    // CH2, CH10 is stored as CH1, CH10, CH2.
    QJsonObject channels;
    for (const QString& k : keys)
        channels.insert(k, QJsonObject{{"items", items}});
    return QJsonObject{{"data", QJsonObject{{"channel_info", QJsonObject{{"items", channels}}}}}};
}

// A line whose four numbers are all 0 stands for a rule without a line, whatever its switch says.
QJsonObject lineRule(int x1, int y1, int x2, int y2, const char* type = "A->B", bool on = true)
{
    return QJsonObject{{"rule_switch", on},
                       {"rule_type", type},
                       {"rule_line", QJsonObject{{"x1", x1}, {"y1", y1}, {"x2", x2}, {"y2", y2}}}};
}

// Takes x and y in turn for corners 1 to 4. QList::value() gives 0 beyond the end, so areaRule({})
// is an area with all corners at 0, which the tests use as the empty area.
QJsonObject areaRule(QList<int> v, const char* type = "A->B")
{
    QJsonObject r;
    for (int i = 0; i < 4; ++i) {
        r.insert(QStringLiteral("x%1").arg(i + 1), v.value(2 * i));
        r.insert(QStringLiteral("y%1").arg(i + 1), v.value(2 * i + 1));
    }
    return QJsonObject{{"rule_switch", true}, {"rule_type", type}, {"rule_rect", r}};
}

// A full channel as Get returns it. It carries extra_key on purpose: the key has no entry in the
// range reply, and the tests expect it to be left out of the Set body.
QJsonObject channelValue(const QJsonObject& rules, const char* scene = "Indoor", const char* kind = "Pedestrian")
{
    return QJsonObject{{"switch", true},       {"iva_lines", false},  {"sensitivity", 2},
                       {"scene", scene},       {"detection_type", kind}, {"extra_key", 5},
                       {"rule_info", rules}};
}

// One rule of each kind the tests need: 1 is a one-way diagonal, 2 is empty and switched off, 3 is
// two-way at half height, and 4 is empty but switched on.
QJsonObject fourLines()
{
    return QJsonObject{{"rule_number1", lineRule(0, 0, 10000, 10000)},
                       {"rule_number2", lineRule(0, 0, 0, 0, "B->A", false)},
                       {"rule_number3", lineRule(1000, 5000, 9000, 5000, "A<-->B")},
                       {"rule_number4", lineRule(0, 0, 0, 0)}};
}

QJsonObject getReply(const QJsonObject& channels)
{
    return QJsonObject{{"data", QJsonObject{{"channel_info", channels}}}};
}

QStringList entries(QComboBox* box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

// Acts as an operator's choice. QComboBox does not emit textActivated when the index is set from
// code, so the signal is sent by hand after the index has changed. The text must be in the list:
// findText() gives -1 otherwise, which clears the box while the signal still carries the text.
void choose(QComboBox* box, const QString& text)
{
    box->setCurrentIndex(box->findText(text));
    emit box->textActivated(text);
}

// The channel name as the page shows it. It is also the key of valuesByChannel, whereas the
// replies and the Set body use CH1, CH2 and so on.
QString label(int n)
{
    return LoadStringFromID(1573) + QString::number(n);
}

// A page loaded from fixtures and shown offscreen.
template <class Page>
struct Shown {
    // Declared before page, so it is constructed first and destroyed last; members are built in
    // order of declaration.
    modeltest::Registry r;
    Page page;
    // Feeds the page in the order the other tests use too: range, then data, then
    // updateInterface(). The window check is an EXPECT because gtest's fatal assertions return
    // from the function, which a constructor does not allow.
    Shown(const QJsonObject& range, const QJsonObject& get)
    {
        page.resize(900, 600);
        page.analysisRange(range);
        page.analysisData(get);
        page.updateInterface(QString());
        page.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&page));
        // repaint() paints at once instead of queuing an update, so whatever a test reads next
        // comes after a finished paint.
        page.repaint();
    }
    // Tests give positions in picture pixels; adding pictureOrigin makes them page pixels. The
    // page is its own window here, so these are window positions as well.
    QPoint at(QPoint picture) const { return picture + page.pictureOrigin; }
    // The event goes to the window, not straight to the widget, so Qt finds the receiver from the
    // position as it does for a real mouse.
    void press(QPoint p) { QTest::mousePress(page.windowHandle(), Qt::LeftButton, Qt::NoModifier, at(p)); }
    void release(QPoint p) { QTest::mouseRelease(page.windowHandle(), Qt::LeftButton, Qt::NoModifier, at(p)); }
    void move(QPoint p) { QTest::mouseMove(page.windowHandle(), at(p)); }
    void click(QPoint p)
    {
        press(p);
        release(p);
        page.repaint();
    }
    // Moves in equal steps and reaches the target before the release, so the release adds no
    // movement of its own. The number of steps matters to callers: from (200, 50) to (328, 50) in
    // 8 steps, the pointer advances 16 pixels a move and passes through x = 312 just before the
    // end.
    void drag(QPoint from, QPoint to, int steps = 8)
    {
        press(from);
        for (int i = 1; i <= steps; ++i)
            move(from + (to - from) * i / steps);
        release(to);
        page.repaint();
    }
    // Without a channel name it reads the channel now shown. An unknown channel or rule gives an
    // empty object, so a missing rule and an empty one look the same to the caller.
    QJsonObject rule(int n, const QString& ch = QString()) const
    {
        return page.valuesByChannel.value(ch.isEmpty() ? page.currentChannel : ch)
            .value(QStringLiteral("rule_number%1").arg(n))
            .toJsonObject();
    }
    // The shape of the page decides which key holds the points, so the same helper serves lines
    // and areas.
    QJsonObject geometry(int n) const
    {
        return rule(n).value(page.shape() == ztSetupRulePage::Shape::Line ? "rule_line" : "rule_rect").toObject();
    }
    // The image covers the whole page, not just the picture, so areas to be searched in it must
    // have pictureOrigin added.
    QImage grab()
    {
        page.repaint();
        return page.grab().toImage();
    }
};

// Counts pixels whose red, green and blue each differ from the wanted value by less than tol,
// which lets antialiased edges count in part. With red 80 and the default 40, a red of 41 to 119
// passes. The area is clipped to the image, so one that lies partly outside is allowed.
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

// Kept for looking at by eye. The result of save() is ignored, so a temp directory that cannot be
// written does not fail a test.
void saveGrab(const QImage& img, const char* name)
{
    img.save(QDir::temp().filePath(QString::fromLatin1(name)));
}

} // namespace

TEST(LineRulePage, ChannelAndRuleOrder)
{
    modeltest::Registry r;
    ztSetupLcdWidget page;
    page.analysisRange(ruleRange({"CH1", "CH2", "CH10"}, false));
    page.analysisData(getReply({{"CH1", channelValue(fourLines())},
                                 {"CH2", channelValue(fourLines())},
                                 {"CH10", channelValue(fourLines())}}));
    page.updateInterface(QString());
    // Text order, not number order: channel 10 stands before channel 2, just as the keys are
    // sorted in the fixture.
    EXPECT_EQ(entries(page.m_ComboxChannel), (QStringList{label(1), label(10), label(2)}));
    EXPECT_EQ(page.currentChannel, label(1));
    EXPECT_EQ(entries(page.m_ComboxRNumber), (QStringList{"1", "2", "3", "4"}));
    EXPECT_EQ(page.m_ComboxRType->currentText(), QStringLiteral("A->B"));

    // Rule 3 chosen, then another channel and back: 3 comes first.
    choose(page.m_ComboxRNumber, "3");
    EXPECT_EQ(page.m_ComboxRType->currentText(), QStringLiteral("A<-->B"));
    choose(page.m_ComboxChannel, label(2));
    // The choice of rule is remembered per channel: channel 2 has not been touched and still
    // starts with rule 1, although rule 3 was chosen on channel 1.
    EXPECT_EQ(entries(page.m_ComboxRNumber), (QStringList{"1", "2", "3", "4"}));
    choose(page.m_ComboxChannel, label(1));
    EXPECT_EQ(entries(page.m_ComboxRNumber), (QStringList{"3", "1", "2", "4"}));
    EXPECT_EQ(page.m_ComboxRType->currentText(), QStringLiteral("A<-->B"));
    EXPECT_TRUE(page.m_BtnRSwitch->getBtnStatus());

    // Rule switch written back when another rule is chosen, without Save.
    page.m_BtnRSwitch->setBtnStatus(false);
    choose(page.m_ComboxRNumber, "1");
    // Read from the page's stored values, since rule 1 is now shown and the switch button no
    // longer speaks for rule 3.
    EXPECT_FALSE(page.valuesByChannel.value(label(1)).value("rule_number3").toJsonObject().value("rule_switch").toBool());
    choose(page.m_ComboxRType, "B->A");
    // The type is stored as soon as it is chosen, with no change of rule needed.
    EXPECT_EQ(page.valuesByChannel.value(label(1)).value("rule_number1").toJsonObject().value("rule_type").toString(),
              QStringLiteral("B->A"));

    // A channel whose range offers two rules; a new Get starts on rule 1.
    page.analysisRange(ruleRange({"CH1"}, false, 2));
    page.analysisData(getReply({{"CH1", channelValue(fourLines())}}));
    page.updateInterface(QString());
    // The data still holds four rules, so the length of this list comes from the range and not
    // from the data. The rule 3 remembered earlier is gone as well.
    EXPECT_EQ(entries(page.m_ComboxRNumber), (QStringList{"1", "2"}));
}

TEST(LineRulePage, EnableSwitchGreysTheRules)
{
    modeltest::Registry r;
    ztSetupLcdWidget page;
    QJsonObject off = channelValue(fourLines());
    off.insert("switch", false);
    page.analysisRange(ruleRange({"CH1", "CH2"}, false));
    page.analysisData(getReply({{"CH1", channelValue(fourLines())}, {"CH2", off}}));
    page.updateInterface(QString());
    EXPECT_TRUE(page.m_ComboxSensitivity->isEnabled());
    // Greying must follow the switch at once, before any Save or change of channel.
    page.m_BtnEnable->setBtnStatus(false);
    for (QComboBox* c : {page.m_ComboxSensitivity, page.m_ComboxScene, page.m_ComboxDType, page.m_ComboxRNumber,
                         page.m_ComboxRType})
        EXPECT_FALSE(c->isEnabled()) << c->objectName().toStdString();
    // The channel box and Save must stay usable, or a channel that has been switched off could
    // neither be left nor sent in that state.
    EXPECT_TRUE(page.m_ComboxChannel->isEnabled());
    EXPECT_TRUE(page.m_BtnSave->isEnabled());
    page.m_BtnEnable->setBtnStatus(true);
    EXPECT_TRUE(page.m_ComboxRType->isEnabled());
    // A channel stored switched off shows greyed.
    choose(page.m_ComboxChannel, label(2));
    EXPECT_FALSE(page.m_ComboxScene->isEnabled());
}

// The Set body against the shape the device takes, for both pages.
TEST(RulePages, SetBodies)
{
    modeltest::Registry r;
    {
        ztSetupLcdWidget page;
        page.analysisRange(ruleRange({"CH1", "CH2"}, false));
        page.analysisData(getReply({{"CH1", channelValue(QJsonObject{{"rule_number1", lineRule(1, 2, 3, 4)}})},
                                     {"CH2", channelValue(QJsonObject{{"rule_number1", lineRule(5, 6, 7, 8)}})},
                                     {"CH3", parse(R"({"reason":"channel offline"})")}}));
        page.updateInterface(QString());
        // Changes the shown channel, CH1, alone. The expected body has 3 there and still 2 for
        // CH2, so a value that leaks between channels is caught.
        choose(page.m_ComboxSensitivity, "3");
        // Save comes before getJsonObject() throughout, and the body is compared as it stands
        // after the click.
        page.m_BtnSave->click();
        // Beyond the values read, each channel gains page, chn_index and a "rule" copy of its
        // current rule, and each rule gains its own rule_number. extra_key is gone, and CH3, which
        // answered with a reason instead of values, is absent. Key order does not matter in the
        // comparison.
        const QJsonObject want = parse(R"({"version":"1.0","data":{"page_type":"ChannelConfig","channel_info":{
          "CH1":{"switch":true,"iva_lines":false,"sensitivity":3,"scene":"Indoor","detection_type":"Pedestrian",
                 "page":"chn_lcd","chn_index":"CH1",
                 "rule":{"rule_switch":true,"rule_type":"A->B","rule_line":{"x1":1,"y1":2,"x2":3,"y2":4},"rule_number":"rule_number1"},
                 "rule_info":{"rule_number1":{"rule_switch":true,"rule_type":"A->B","rule_line":{"x1":1,"y1":2,"x2":3,"y2":4},"rule_number":"rule_number1"}}},
          "CH2":{"switch":true,"iva_lines":false,"sensitivity":2,"scene":"Indoor","detection_type":"Pedestrian",
                 "page":"chn_lcd","chn_index":"CH2",
                 "rule":{"rule_switch":true,"rule_type":"A->B","rule_line":{"x1":5,"y1":6,"x2":7,"y2":8},"rule_number":"rule_number1"},
                 "rule_info":{"rule_number1":{"rule_switch":true,"rule_type":"A->B","rule_line":{"x1":5,"y1":6,"x2":7,"y2":8},"rule_number":"rule_number1"}}}}}})");
        EXPECT_EQ(page.getJsonObject(), want) << QJsonDocument(page.getJsonObject()).toJson().toStdString();
    }
    {
        // Intrusion: a bow tie goes out cleared in the list and as stored in "rule".
        ztSetupPidWidget page;
        // Corners joined in order: the side from (0, 0) to (100, 100) crosses the side from (100,
        // 0) to (0, 100) at (50, 50). The square below has the same four corners in an order
        // without a crossing.
        const QList<int> bowTie{0, 0, 100, 100, 100, 0, 0, 100};
        const QList<int> square{0, 0, 100, 0, 100, 100, 0, 100};
        page.analysisRange(ruleRange({"CH1"}, true));
        page.analysisData(getReply({{"CH1", channelValue(QJsonObject{{"rule_number1", areaRule(bowTie)},
                                                                      {"rule_number2", areaRule(square)},
                                                                      {"rule_number3", areaRule({})}})}}));
        page.updateInterface(QString());
        page.m_BtnSave->click();
        const QJsonObject ch = page.getJsonObject()["data"].toObject()["channel_info"].toObject()["CH1"].toObject();
        EXPECT_EQ(ch["page"].toString(), QStringLiteral("chn_pid"));
        const QJsonObject info = ch["rule_info"].toObject();
        // Clearing touches the corners alone; the switch stays on and the type stays A->B, just as
        // areaRule({}) builds them.
        QJsonObject cleared = areaRule({});
        cleared.insert("rule_number", "rule_number1");
        EXPECT_EQ(info["rule_number1"].toObject(), cleared);
        QJsonObject kept = areaRule(square);
        kept.insert("rule_number", "rule_number2");
        EXPECT_EQ(info["rule_number2"].toObject(), kept);
        // Rule 1 is the current rule, so the same bow tie appears twice in one body: zeroed under
        // rule_info and with its real corners under "rule".
        QJsonObject asStored = areaRule(bowTie);
        asStored.insert("rule_number", "rule_number1");
        EXPECT_EQ(ch["rule"].toObject(), asStored);
        // The page still holds the failed corners.
        EXPECT_EQ(page.valuesByChannel.value(label(1)).value("rule_number1").toJsonObject(), areaRule(bowTie));
    }
}

TEST(RulePages, EmptyWordsAreShownAsNotSetAndGoBackEmpty)
{
    modeltest::Registry r;
    ztSetupLcdWidget page;
    page.analysisRange(ruleRange({"CH1"}, false));
    page.analysisData(getReply({{"CH1", channelValue(fourLines(), "", "")}}));
    page.updateInterface(QString());
    // The text for "not set" exists on screen alone and must not reach the device, which is
    // checked after Save below.
    EXPECT_EQ(page.m_ComboxScene->currentText(), LoadStringFromID(10304));
    EXPECT_EQ(page.m_ComboxDType->currentText(), LoadStringFromID(10304));
    // Both still offer the device's words.
    EXPECT_GE(page.m_ComboxScene->findText(LoadStringFromID(1634)), 0);
    EXPECT_GE(page.m_ComboxDType->findText(LoadStringFromID(1628)), 0);
    page.m_BtnSave->click();
    QJsonObject ch = page.getJsonObject()["data"].toObject()["channel_info"].toObject()["CH1"].toObject();
    // Compared as a QJsonValue holding a string, because toString() would also give an empty text
    // if the key were missing.
    EXPECT_EQ(ch["scene"], QJsonValue(QString()));
    EXPECT_EQ(ch["detection_type"], QJsonValue(QString()));
    // A word the operator picks goes out.
    choose(page.m_ComboxDType, LoadStringFromID(1626));
    page.m_BtnSave->click();
    ch = page.getJsonObject()["data"].toObject()["channel_info"].toObject()["CH1"].toObject();
    EXPECT_EQ(ch["detection_type"].toString(), QStringLiteral("Pedestrian"));
    // Choosing a detection type must not fill in the scene; each of the two fields keeps its own
    // empty state.
    EXPECT_EQ(ch["scene"], QJsonValue(QString()));
}

TEST(RulePages, OfflineChannelAndDeviceWords)
{
    modeltest::Registry r;
    ztSetupLcdWidget page;
    page.analysisRange(ruleRange({"CH1", "CH2"}, false));
    page.analysisData(getReply({{"CH1", channelValue(fourLines(), "Tunnel", "Animal")},
                                 {"CH2", parse(R"({"reason":"channel offline"})")}}));
    page.updateInterface(QString());
    // Neither Tunnel nor Animal is in the range's lists. They are shown as the device wrote them,
    // and must go back the same way below.
    EXPECT_EQ(page.m_ComboxScene->currentText(), QStringLiteral("Tunnel"));
    EXPECT_EQ(page.m_ComboxDType->currentText(), QStringLiteral("Animal"));
    page.m_BtnSave->click();
    QJsonObject ch = page.getJsonObject()["data"].toObject()["channel_info"].toObject();
    // CH2 has a range but no values, so having a range is not enough for a channel to be sent.
    EXPECT_FALSE(ch.contains("CH2"));
    EXPECT_EQ(ch["CH1"].toObject()["scene"].toString(), QStringLiteral("Tunnel"));
    EXPECT_EQ(ch["CH1"].toObject()["detection_type"].toString(), QStringLiteral("Animal"));
    EXPECT_FALSE(ch["CH1"].toObject().contains("extra_key"));
    EXPECT_FALSE(ch["CH1"].toObject().contains("current RNumber"));
    // The offline channel shown, then left: still not sent.
    choose(page.m_ComboxChannel, label(2));
    // With no values to show, the page falls back to switched off, not set and an empty type list.
    // Saving now must not turn these fallbacks into a setting for CH2.
    EXPECT_FALSE(page.m_BtnEnable->getBtnStatus());
    EXPECT_EQ(page.m_ComboxScene->currentText(), LoadStringFromID(10304));
    EXPECT_EQ(page.m_ComboxDType->currentText(), LoadStringFromID(10304));
    EXPECT_EQ(page.m_ComboxRType->count(), 0);
    page.m_BtnSave->click();
    choose(page.m_ComboxChannel, label(1));
    ch = page.getJsonObject()["data"].toObject()["channel_info"].toObject();
    EXPECT_FALSE(ch.contains("CH2"));
    // A known word chosen replaces the device's own.
    choose(page.m_ComboxScene, LoadStringFromID(1635));
    page.m_BtnSave->click();
    EXPECT_EQ(page.getJsonObject()["data"].toObject()["channel_info"].toObject()["CH1"].toObject()["scene"].toString(),
              QStringLiteral("Indoor"));
    // No ranges: the hint, only Refresh.
    page.clearData();
    // With the ranges gone the page can offer no choices, so the hint takes over and Save is
    // hidden; Refresh stays as the way to ask again.
    page.updateInterface(QString());
    EXPECT_EQ(page.m_LabResHint->text(), LoadStringFromID(1147));
    EXPECT_TRUE(page.m_BtnSave->isHidden());
    EXPECT_FALSE(page.m_BtnRefresh->isHidden());
}

TEST(LineRuleDrawing, MouseEditing)
{
    // The numbers below rest on a picture of 320 by 240 pixels and extents of 10000. A pixel
    // becomes a device value by integer arithmetic, x * 10000 / 320 and y * 10000 / 240.
    Shown<ztSetupLcdWidget> f(ruleRange({"CH1", "CH2"}, false),
                              getReply({{"CH1", channelValue(fourLines())}, {"CH2", channelValue(fourLines())}}));
    // Rule 1 drawn across, rule 3 across the middle; rules 2 and 4 empty.
    EXPECT_TRUE(f.page.ruleBoxShown[0]);
    // Rule 2 has both ends at (0, 0), which counts as no line, so it gets no box.
    EXPECT_FALSE(f.page.ruleBoxShown[1]);
    EXPECT_TRUE(f.page.ruleBoxShown[2]);
    const QImage both = f.grab();
    saveGrab(both, "lines_two_way.png");
    // Rule 3 is two-way: arrow colour on both sides of its line (y = 120).
    const QPoint o = f.page.pictureOrigin;
    const QColor arrow(80, 241, 241);
    // Rule 3 runs from x = 32 to x = 288, so its middle is at 160. The two areas stop 2 pixels
    // short of the line on either side, which keeps the line's own pixels out of the count.
    EXPECT_GT(countColour(both, QRect(o + QPoint(150, 90), o + QPoint(170, 118)), arrow), 3);
    EXPECT_GT(countColour(both, QRect(o + QPoint(150, 122), o + QPoint(170, 150)), arrow), 3);

    // A new line only into a rule without one: rule 1 already has a line.
    f.drag(QPoint(100, 200), QPoint(200, 220));
    EXPECT_EQ(f.geometry(1), (QJsonObject{{"x1", 0}, {"y1", 0}, {"x2", 10000}, {"y2", 10000}}));
    choose(f.page.m_ComboxRNumber, "2");
    f.drag(QPoint(100, 50), QPoint(200, 50));
    // 100 * 10000 / 320 is 3125 and 50 * 10000 / 240 is 2083.3, cut to 2083.
    EXPECT_EQ(f.geometry(2)["x1"].toInt(), 3125);
    EXPECT_EQ(f.geometry(2)["y1"].toInt(), 2083);
    EXPECT_EQ(f.geometry(2)["x2"].toInt(), 6250);
    EXPECT_TRUE(f.page.ruleBoxShown[1]);
    // A press and release in place into an empty rule leaves it empty.
    choose(f.page.m_ComboxRNumber, "4");
    f.click(QPoint(60, 200));
    EXPECT_EQ(f.geometry(4), (QJsonObject{{"x1", 0}, {"y1", 0}, {"x2", 0}, {"y2", 0}}));

    // Select by box: rule 2's box is beside its first end (100, 50).
    const QRect box2 = f.page.ruleBoxRect[1];
    ASSERT_TRUE(box2.isValid());
    // Box rectangles are in picture pixels, since click() adds the origin to their centre.
    f.click(box2.center());
    EXPECT_TRUE(f.page.ruleSelected[1]);
    // Selecting one rule drops the other, so at this point a single rule is selected; a second
    // click on the same box clears the selection.
    f.click(f.page.ruleBoxRect[0].center());
    EXPECT_TRUE(f.page.ruleSelected[0]);
    EXPECT_FALSE(f.page.ruleSelected[1]);
    f.click(f.page.ruleBoxRect[0].center());
    EXPECT_FALSE(f.page.ruleSelected[0]);
    // While a rule is selected a press elsewhere draws nothing.
    f.click(f.page.ruleBoxRect[1].center());
    f.drag(QPoint(30, 200), QPoint(90, 210));
    // Rule 4 is the one in the rule box and is still empty, so without the selection of rule 2
    // this drag would have drawn a line into it.
    EXPECT_EQ(f.geometry(4)["x2"].toInt(), 0);

    // Second end dragged past the right edge stays at the last place inside.
    f.drag(QPoint(200, 50), QPoint(328, 50));
    // The moves come in 16 pixel steps: 312 is the last inside, giving 9750, and the final one at
    // 328 is ignored rather than cut to the edge.
    EXPECT_EQ(f.geometry(2)["x2"].toInt(), 10000 * 312 / 320);
    f.drag(QPoint(312, 50), QPoint(320, 50), 1);
    // The edge itself, x = 320, still counts as inside and gives the full extent.
    EXPECT_EQ(f.geometry(2)["x2"].toInt(), 10000);
    // Whole line dragged down by 8 moves of 5 pixels (grabbed 6 below its
    // middle): each move's device step is truncated once.
    const int y1 = f.geometry(2)["y1"].toInt();
    f.drag(QPoint(200, 56), QPoint(200, 96));
    // Each move adds 10000 * 5 / 240 = 208, so 8 moves add 1664; converting the 40 pixels in one
    // go would give 1666. The line now lies at 3747, about y = 90 in the picture, which is why the
    // next drags take hold there.
    EXPECT_EQ(f.geometry(2)["y1"].toInt(), y1 + 8 * (10000 * 5 / 240));
    // A whole-line move that would bring an end to x = 0 is not applied.
    const int x1 = f.geometry(2)["x1"].toInt();
    // One step of 100 pixels is 3125 device units, exactly the line's x1, so the end would land on
    // 0. A single step is used because smaller ones would each be judged alone.
    f.drag(QPoint(200, 90), QPoint(100, 90), 1);
    EXPECT_EQ(f.geometry(2)["x1"].toInt(), x1);
    f.drag(QPoint(200, 90), QPoint(150, 90), 1);
    // 50 pixels are 1562 units after truncation, which leaves x1 at 1563.
    EXPECT_EQ(f.geometry(2)["x1"].toInt(), x1 - 10000 * 50 / 320);

    // Delete with nothing selected deletes nothing; Delete deletes the selected one.
    f.click(f.page.ruleBoxRect[1].center());
    // Rule 2 was still selected from before the drags, so this click clears the selection. The
    // check is fatal because the next Delete would otherwise test something else.
    ASSERT_FALSE(f.page.ruleSelected[1]);
    f.page.m_BtnDelete->click();
    EXPECT_NE(f.geometry(2)["x2"].toInt(), 0);
    f.click(f.page.ruleBoxRect[0].center());
    f.page.m_BtnDelete->click();
    // Delete sets the points to 0 but keeps the rule's entry, so the rule can be drawn again.
    EXPECT_EQ(f.geometry(1), (QJsonObject{{"x1", 0}, {"y1", 0}, {"x2", 0}, {"y2", 0}}));
    EXPECT_NE(f.geometry(2)["x2"].toInt(), 0);
    // Delete All asks first; cancelled, nothing goes.
    {
        // Must exist before the click, because the question is modal and the click does not return
        // until it is answered. The braces end this answerer before the one that confirms is set
        // up.
        clienttest::ModalAnswerer no([](Dialog_Base*, QWidget* content) { clienttest::answerConfirm(content, false); });
        f.page.m_BtnDeleteAll->click();
        EXPECT_EQ(no.seen(), 1);
        EXPECT_NE(f.geometry(2)["x2"].toInt(), 0);
    }
    // Confirmed, it clears the shown channel only.
    clienttest::ModalAnswerer yes([](Dialog_Base*, QWidget* content) { clienttest::answerConfirm(content, true); });
    f.page.m_BtnDeleteAll->click();
    EXPECT_EQ(yes.seen(), 1);
    for (int n = 1; n <= 4; ++n)
        EXPECT_EQ(f.geometry(n)["x2"].toInt(), 0) << n;
    // Channel 2 was loaded with the same lines, so its untouched rule 3 shows that the other
    // channel kept its data.
    EXPECT_EQ(f.rule(3, label(2))["rule_line"].toObject()["x2"].toInt(), 9000);
}

TEST(LineRuleDrawing, RangeWithoutMaximaIsHarmless)
{
    // An extent of 0 gives nothing to scale by: the stored lines cannot be placed in the picture,
    // and a mouse position has no device value.
    Shown<ztSetupLcdWidget> f(ruleRange({"CH1"}, false, 4, 0), getReply({{"CH1", channelValue(fourLines())}}));
    f.grab();
    for (int n = 0; n < 4; ++n)
        EXPECT_FALSE(f.page.ruleBoxShown[n]);
    choose(f.page.m_ComboxRNumber, "2");
    f.drag(QPoint(10, 10), QPoint(100, 100));
    EXPECT_EQ(f.geometry(2)["x2"].toInt(), 0);
    // A value map without the rule's object: nothing drawn or created.
    Shown<ztSetupPidWidget> g(ruleRange({"CH1"}, true), getReply({{"CH1", channelValue(QJsonObject())}}));
    g.click(QPoint(10, 10));
    g.click(QPoint(100, 10));
    // The clicks must not add a rule_number1 that the device never sent.
    EXPECT_TRUE(g.rule(1).isEmpty());
}

TEST(AreaRuleDrawing, FourClicksDragsAndWarning)
{
    Shown<ztSetupPidWidget> f(ruleRange({"CH1"}, true), getReply({{"CH1", channelValue(QJsonObject{
                                                                {"rule_number1", areaRule({})},
                                                                {"rule_number2", areaRule({})}})}}));
    // Four clicks place the corners; the next corner rides on the mouse.
    const QPoint c[4] = {{50, 50}, {150, 50}, {150, 150}, {50, 150}};
    f.click(c[0]);
    f.move(QPoint(120, 60));
    // Corner 2 follows the pointer before its click: 120 * 10000 / 320 = 3750. The click at x =
    // 150 then fixes it.
    EXPECT_EQ(f.geometry(1)["x2"].toInt(), 10000 * 120 / 320);
    f.click(c[1]);
    f.click(c[2]);
    // Three corners do not make an area yet, so the box has to wait for the fourth.
    EXPECT_FALSE(f.page.ruleBoxShown[0]);
    f.click(c[3]);
    f.grab();
    EXPECT_TRUE(f.page.ruleBoxShown[0]);
    EXPECT_EQ(f.geometry(1)["x3"].toInt(), 10000 * 150 / 320);
    EXPECT_EQ(f.geometry(1)["y4"].toInt(), 10000 * 150 / 240);
    // The fourth click ends the placing; -1 means no edit is going on.
    EXPECT_EQ(f.page.editMode, -1);
    // Valid area: no warning text in the band above the picture.
    const QPoint o = f.page.pictureOrigin;
    // The strip of 30 pixels directly above the picture, where the warning appears in black. It is
    // checked empty first, so that dark pixels found later must come from the warning.
    const QRect band(o + QPoint(0, -30), o + QPoint(499, -1));
    EXPECT_EQ(countColour(f.grab(), band, QColor(0, 0, 0), 60), 0);

    // Select; the whole area dragged down from inside it, away from the handles.
    f.click(f.page.ruleBoxRect[0].center());
    ASSERT_TRUE(f.page.ruleSelected[0]);
    const int y1 = f.geometry(1)["y1"].toInt();
    f.drag(QPoint(100, 100), QPoint(100, 140));
    // All moves go through the same truncation as for lines: 8 times 208.
    EXPECT_EQ(f.geometry(1)["y1"].toInt(), y1 + 8 * (10000 * 5 / 240));
    // Corner 3 dragged above corner 2: a bow tie, warned above the picture.
    const QPoint c3(ZtRuleGeometry::toPicture(f.geometry(1)["x3"].toInt(), 10000, 320),
                    ZtRuleGeometry::toPicture(f.geometry(1)["y3"].toInt(), 10000, 240));
    // The start is worked out from the stored values because the area has just moved. The top side
    // now lies near y = 90 from x = 50 to 150, and with corner 3 at (100, 20) the side to corner 4
    // cuts through it near x = 79.
    f.drag(c3, QPoint(100, 20));
    EXPECT_EQ(f.geometry(1)["y3"].toInt(), 10000 * 20 / 240);
    const QImage warned = f.grab();
    saveGrab(warned, "area_warning.png");
    EXPECT_GT(countColour(warned, band, QColor(0, 0, 0), 60), 10);
    // Delete of the selected area; area 2 untouched.
    f.page.m_BtnDelete->click();
    // The area is still selected after both drags, so Delete applies to it without another click.
    EXPECT_EQ(f.geometry(1)["x1"].toInt(), 0);
    EXPECT_FALSE(f.page.ruleBoxShown[0]);
}

// The whole road: the tab, the line-crossing button, a new line for rule 2,
// Save, the simulated recorder's stored setting.
TEST(AiSetupTab, LineCrossingThroughTheTab)
{
    modeltest::Registry r;
    zt_fake::FakeDevices devices;
    // Takes a reference to devices, which must therefore be declared first and outlive it.
    zt_fake::FaceSimDevice a{devices, 71, QStringLiteral("AI NVR A")};
    zt_fake::PopupSpy popups;
    ASSERT_TRUE(a.ok);
    ztSetupWidget tab;
    tab.resize(1300, 800);
    tab.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&tab));
    const QList<QListWidgetItem*> items = tab.m_pListGroup->findItems("AI NVR A", Qt::MatchExactly);
    // Fatal, since items.at(0) is used next.
    ASSERT_EQ(items.size(), 1);
    tab.OnSingleClicked(items.at(0));
    tab.btnLCDClicked();
    // The reply has already been handled when the click handler returns, so the page can be
    // checked without waiting.
    EXPECT_FALSE(tab.waiting());
    ztSetupLcdWidget* page = tab.lcdPage();
    EXPECT_EQ(tab.stackedWidget->currentIndex(), 3);
    EXPECT_EQ(page->currentChannel, label(1));
    EXPECT_EQ(page->m_ComboxScene->currentText(), LoadStringFromID(1634));
    page->repaint();
    EXPECT_TRUE(page->ruleBoxShown[0]);
    EXPECT_TRUE(page->ruleBoxShown[2]);
    // Taken before any edit, so that the rules left alone can be compared with what is stored
    // after Save.
    const QJsonObject before = parse(a.sim->face_api().ai_setup().stored("LCD", 1));

    choose(page->m_ComboxRNumber, "2");
    const QPoint from = page->pictureOrigin + QPoint(40, 200);
    const QPoint to = page->pictureOrigin + QPoint(280, 60);
    QWindow* win = tab.windowHandle();
    // Here the page sits inside the tab, so a page position is not a window position and needs
    // this offset before it goes to the tab's window.
    const QPoint off = page->mapTo(&tab, QPoint());
    QTest::mousePress(win, Qt::LeftButton, Qt::NoModifier, from + off);
    for (int i = 1; i <= 10; ++i)
        QTest::mouseMove(win, from + off + (to - from) * i / 10);
    QTest::mouseRelease(win, Qt::LeftButton, Qt::NoModifier, to + off);
    choose(page->m_ComboxRType, "B->A");
    // Drops earlier popups, so the text checked below must come from Save.
    popups.clear();
    page->m_BtnSave->click();
    EXPECT_FALSE(tab.waiting());
    EXPECT_TRUE(popups.showedText(225));
    const QJsonObject after = parse(a.sim->face_api().ai_setup().stored("LCD", 1));
    const QJsonObject rule2 = after["rule_info"].toObject()["rule_number2"].toObject();
    // This recorder's extents are 1000, not the 10000 of the fixtures: the ends come out as (125,
    // 833) and (875, 250).
    EXPECT_EQ(rule2["rule_line"].toObject(),
              (QJsonObject{{"x1", 1000 * 40 / 320}, {"y1", 1000 * 200 / 240}, {"x2", 1000 * 280 / 320}, {"y2", 1000 * 60 / 240}}));
    EXPECT_EQ(rule2["rule_type"].toString(), QStringLiteral("B->A"));
    for (const char* kept : {"rule_number1", "rule_number3"}) {
        QJsonObject was = before["rule_info"].toObject()[kept].toObject();
        // A rule that was not edited comes back with its values unchanged and just the rule_number
        // that the Set body adds.
        was.insert("rule_number", kept);
        EXPECT_EQ(after["rule_info"].toObject()[kept].toObject(), was) << kept;
    }
    // The unknown scene of channel 4 went back unchanged.
    EXPECT_EQ(parse(a.sim->face_api().ai_setup().stored("LCD", 4))["scene"].toString(), QStringLiteral("Tunnel"));

    // Intrusion opens on the device's area.
    tab.btnPIDClicked();
    EXPECT_EQ(tab.stackedWidget->currentIndex(), 2);
    // Painted here before the flag is read, as was done for the line page.
    tab.pidPage()->repaint();
    EXPECT_TRUE(tab.pidPage()->ruleBoxShown[0]);
}
