// The pan and zoom panel, the map object widget with its alarm icons, and
// the overview with its view rectangle (offscreen).
#include "emap_env.h"

#include "alarm_modelitem.h"
#include "devmsgdistributor.h"
#include "client_databases.h"
#include "inprocess_test.h"
#include "sstoolbutton.h"
#include "widget_emap_movepanel.h"
#include "widget_emap_object.h"
#include "widget_emap_thumbnails_preview.h"
#include "zteditemapwidget.h"
#include "ztemapobject.h"
#include "ztemapobjecttable.h"
#include "ztlabelforalarm.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>

#include <QFontInfo>
#include <QHBoxLayout>
#include <QSet>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

// The slider holds the zoom in whole percent, cut off rather than rounded and kept within 33 to
// 330. These cases pin the conversion in setSliderValue() together with what the panel relays when
// the slider moves.
TEST(EmapPanel, SliderBoundsTruncationAndRelay)
{
    Widget_emap_movePanel panel;
    QSignalSpy relayed(&panel, &Widget_emap_movePanel::valueChangedReq);
    QSlider* s = panel.getSlider();
    EXPECT_EQ(s->minimum(), 33);
    EXPECT_EQ(s->maximum(), 330);
    EXPECT_EQ(s->focusPolicy(), Qt::NoFocus);
    // Worked through: 1.239 is 123.9 percent and becomes 123, where rounding would give 124; 0.1
    // is 10 percent and is raised to 33; 5.0 is 500 percent and is lowered to 330. Neighbouring
    // cases differ in slider value, so each one moves the slider.
    struct Case {
        double zoom;
        int slider;
    } cases[] = {{1.0, 100}, {0.1, 33}, {5.0, 330}, {1.239, 123}, {0.999, 99}};
    for (const Case& c : cases) {
        panel.setSliderValue(c.zoom);
        EXPECT_EQ(s->value(), c.slider) << c.zoom;
    }
    // Only real changes are relayed, each with the new value.
    ASSERT_EQ(relayed.size(), 5);
    EXPECT_EQ(relayed.at(0).at(0).toInt(), 100);
    // 0.991 also cuts down to 99, where the last case left the slider. The value does not change,
    // so the count must stay at five.
    panel.setSliderValue(0.991);
    EXPECT_EQ(relayed.size(), 5);
    EXPECT_EQ(panel.findChildren<SSToolButton*>(QStringLiteral("emapmovepanelbutton")).size(), 7);
    EXPECT_EQ(s->objectName(), "movePanelSlider");
}

TEST(EmapPanel, EachButtonItsSignalAndAHeldButtonRepeats)
{
    Widget_emap_movePanel panel;
    panel.show();
    // The test relies on the order of buttons(): index i here and index i in spies below must
    // belong to the same direction. Reordering either list alone breaks the test.
    const QList<SSToolButton*> b = panel.buttons();
    QSignalSpy up(&panel, &Widget_emap_movePanel::forwordToUp), left(&panel, &Widget_emap_movePanel::forwordToLeft),
        full(&panel, &Widget_emap_movePanel::fullScreen), right(&panel, &Widget_emap_movePanel::forwordToRight),
        down(&panel, &Widget_emap_movePanel::forwordToDown), larger(&panel, &Widget_emap_movePanel::larger),
        smaller(&panel, &Widget_emap_movePanel::smaller);
    QSignalSpy* spies[] = {&up, &left, &full, &right, &down, &larger, &smaller};
    for (int i = 0; i < 7; ++i) {
        QTest::mouseClick(b[i], Qt::LeftButton);
        // Every click is checked against all seven spies, so a button wired to a second signal
        // fails as well as one wired to the wrong signal.
        for (int j = 0; j < 7; ++j)
            EXPECT_EQ(spies[j]->size(), i == j ? 1 : 0) << i << " " << j;
        // Emptied so that the next button's round again expects zero here. It also leaves the left
        // spy at zero for the held press further down.
        spies[i]->clear();
        EXPECT_TRUE(b[i]->autoRepeat());
        EXPECT_EQ(b[i]->autoRepeatInterval(), 150);
    }
    // Held: the first repeat after the button's delay, then every 150 ms.
    QTest::mousePress(b[1], Qt::LeftButton);
    QElapsedTimer t;
    t.start();
    // Three signals take at least the initial delay and one more interval, even if the press
    // itself already counts as the first of them.
    ASSERT_TRUE(clienttest::waitFor([&] { return left.size() >= 3; }, 5000));
    const qint64 held = t.elapsed();
    QTest::mouseRelease(b[1], Qt::LeftButton);
    // The clock starts just after the press and timers may fire slightly early, hence the
    // allowance of 20 ms.
    EXPECT_GE(held, b[1]->autoRepeatDelay() + 150 - 20);
}

namespace {

// The widgets are built on the address of such a record and write changes back through it, as
// setPicType() shows, so the caller must keep the record alive as long as its widget.
ZTEmapObject record(quint8 type, const QString& name)
{
    ZTEmapObject o;
    o.Type = type;
    o.Name = name;
    return o;
}

// A non-zero begun stands for a running alarm and 0 for an ended one. The caller owns the item;
// the widget only gets a plain pointer.
std::unique_ptr<alarm_modelitem> alarm(int type, int begun)
{
    auto item = std::make_unique<alarm_modelitem>(nullptr, AlarmCache{});
    item->type = type;
    item->begun = begun;
    return item;
}

// A common pixel format lets two pictures be compared with == pixel by pixel. grab() renders the
// widget itself, so this also works for widgets that were never shown.
QImage shot(QWidget* w)
{
    return w->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

TEST(EmapObject, NameColoursAndSelectionMarks)
{
    // Names that fit the 60-pixel strip are drawn whole, those a little wider
    // in a smaller font (five Chinese characters were cut to "前…机"); longer
    // ones are cut in the middle so that their ends, which tell hotspots
    // apart, stay.
    struct Case {
        QString name;
        bool whole;
    } names[] = {{"Gate 1", true}, {"", true}, {"Analog Camera 1", false}, {"Analog Camera 2", false},
                 {"IP Camera 1", false}, {"IP Camera 2", false}, {"Parking lot A", false},
                 {QString::fromUtf8("前门摄像机"), true}, {QString::fromUtf8("前门摄像机二号"), false}};
    QStringList drawn;
    QWidget row;
    QHBoxLayout* line = new QHBoxLayout(&row);
    // The records live on the heap so that their addresses stay the same when the vector grows;
    // the widgets made earlier in the loop still point to them.
    std::vector<std::unique_ptr<ZTEmapObject>> records;
    for (const Case& c : names) {
        records.push_back(std::make_unique<ZTEmapObject>(record(0, c.name)));
        // The row becomes the parent and deletes the widget, so nothing here frees it.
        auto* w = new Widget_emap_Object(records.back().get(), &row);
        line->addWidget(w);
        const QFont font = w->nameFont();
        const QFont base = w->iconArea()->font();
        // The fitted font may not fall below three fifths of the base font. With a base of 20
        // pixels, 12 is still accepted (60 against 60) and 11 is not (55). Multiplying both sides
        // keeps the check in whole numbers.
        EXPECT_GE(QFontInfo(font).pixelSize() * 5, QFontInfo(base).pixelSize() * 3) << qPrintable(c.name) << ": still readable";
        EXPECT_EQ(w->drawnName() == c.name, c.whole) << qPrintable(c.name) << " drawn " << qPrintable(w->drawnName());
        EXPECT_LE(QFontMetrics(font).horizontalAdvance(w->drawnName()), 60) << qPrintable(c.name);
        EXPECT_EQ(w->iconArea()->toolTip(), c.name) << qPrintable(c.name);
        if (!c.whole) {
            // A cut name needs the ellipsis character (U+2026), the last character of the full
            // name and at least four characters in all, so that a cut down to little more than the
            // ellipsis fails.
            EXPECT_TRUE(w->drawnName().contains(QChar(0x2026))) << qPrintable(c.name);
            EXPECT_EQ(w->drawnName().right(1), c.name.right(1)) << qPrintable(c.name) << ": the end stays";
            EXPECT_GE(w->drawnName().size(), 4) << qPrintable(c.name) << " drawn " << qPrintable(w->drawnName());
        }
        if (!c.name.isEmpty())
            drawn << w->drawnName();
    }
    // A set drops duplicates, so equal sizes mean that no two drawn names coincide. "Analog Camera
    // 1" and "Analog Camera 2" would collide if the cut removed their ends.
    EXPECT_EQ(QSet<QString>(drawn.begin(), drawn.end()).size(), drawn.size()) << qPrintable(drawn.join(" | "));
    row.grab().save(QDir(clienttest::outputDir()).filePath("emap_hotspot_names.png"));

    // The text colour comes from ColorName and the background from Reserve4. The third case spells
    // the names with capitals, which must give the same colours as lower case.
    struct Colours {
        const char* text;
        const char* back;
        QColor paint, background;
    } colours[] = {
        {"red", "yellow", QColor("red"), QColor("yellow")},
        // An empty text colour means black on white, whatever the back says.
        {"", "blue", QColor("black"), QColor("white")},
        {"Black", "White", QColor("black"), QColor("white")},
    };
    for (const Colours& c : colours) {
        ZTEmapObject o = record(0, "Door");
        o.ColorName = QLatin1String(c.text);
        o.Reserve4 = QLatin1String(c.back);
        Widget_emap_Object w(&o, nullptr);
        EXPECT_EQ(w.paintColor(), c.paint) << c.text;
        EXPECT_EQ(w.backgroundColor(), c.background) << c.text;
        const QImage img = shot(w.iconArea());
        // The strip under the picture is the background colour.
        EXPECT_EQ(img.pixelColor(2, 60), c.background) << c.text;
    }

    ZTEmapObject o = record(0, "Door");
    o.ColorName = QStringLiteral("red");
    o.Reserve4 = QStringLiteral("white");
    Widget_emap_Object w(&o, nullptr);
    // Taken before the press as the reference: the marks are looked for in a second picture, and
    // after clearing, the widget must match this one exactly.
    const QImage plain = shot(w.iconArea());
    w.mousePress();
    // The points checked below work out as (10, 0), (44, 0), (10, 51) and (44, 51), one for each
    // corner mark.
    const QImage marked = shot(w.iconArea());
    marked.save(QDir(clienttest::outputDir()).filePath("emap_object_selected.png"));
    // The four corner marks in the paint colour.
    for (QPoint p : {QPoint(10, 0), QPoint(60 - 16, 0), QPoint(10, 76 - 25), QPoint(60 - 16, 76 - 25)})
        EXPECT_EQ(marked.pixelColor(p), QColor("red")) << p.x() << "," << p.y();
    w.clearMousePress();
    // Full equality, not just the four points: clearing may leave no trace of the selection
    // anywhere in the icon area.
    EXPECT_EQ(shot(w.iconArea()), plain);

    // The picture follows Type and picture type; a hot region ignores the
    // picture type.
    ZTEmapObject ball = record(0, "Dome");
    ball.picType = 1;
    ZTEmapObject region = record(1, "Link");
    region.picType = 1;
    ZTEmapObject region0 = record(1, "Link");
    Widget_emap_Object wb(&ball, nullptr), wr(&region, nullptr), wr0(&region0, nullptr), wc(&o, nullptr);
    EXPECT_NE(shot(wb.iconArea()), shot(wc.iconArea()));
    // Both regions have the same name and the same default colours, so the picture type is all
    // that could make their pictures differ.
    EXPECT_EQ(shot(wr.iconArea()), shot(wr0.iconArea()));
    wc.setPicType(1);
    // The setter must reach the record behind the widget and not only the picture on screen.
    EXPECT_EQ(o.picType, 1);
}

TEST(EmapObject, TheNameIsFittedAgainAfterARenameOrAFontChange)
{
    // The fitted font and cut name are kept between paints: a rename or a
    // new base font (the map's, the widget's own) must still be drawn fitted.
    ZTEmapObject o = record(0, "Gate 1");
    QWidget map;
    // Made a child of the map so that a font set on the map is passed down to the widget by Qt's
    // font inheritance.
    auto* w = new Widget_emap_Object(&o, &map);
    map.show();
    // Reference for the step "renamed short", which must lead back to exactly this picture.
    const QImage shortName = shot(w);
    EXPECT_EQ(w->drawnName(), "Gate 1");
    // The steps build on each other: the font set on the map stays in force until the widget gets
    // a font of its own. "renamed short" has to come before the font steps, since its picture is
    // compared with one drawn in the first font.
    struct Step {
        const char* what;
        std::function<void()> apply;
        QString name;
    } steps[] = {
        {"renamed long", [&] { w->setEmapObjectName("Analog Camera 12"); }, "Analog Camera 12"},
        {"renamed short", [&] { w->setEmapObjectName("Gate 1"); }, "Gate 1"},
        {"map's font larger", [&] { QFont f = map.font(); f.setPixelSize(30); map.setFont(f); }, "Gate 1"},
        {"widget's font small", [&] { QFont f = w->font(); f.setPixelSize(9); w->setFont(f); }, "Gate 1"},
        {"renamed Chinese", [&] { w->setEmapObjectName(QString::fromUtf8("前门摄像机")); }, QString::fromUtf8("前门摄像机")},
    };
    for (const Step& s : steps) {
        // Painting first fills whatever is kept between paints. Without it the step would meet an
        // empty cache, and a missing refresh would go unnoticed.
        shot(w); // painted before the change, as on a zoom step
        s.apply();
        // Read after the step, because the font steps change the base itself and the limits below
        // are relative to the new one.
        const QFont base = w->iconArea()->font();
        const QFont font = w->nameFont();
        const QString drawn = w->drawnName();
        EXPECT_LE(QFontMetrics(font).horizontalAdvance(drawn), 60) << s.what << " drawn " << qPrintable(drawn);
        EXPECT_GE(QFontInfo(font).pixelSize() * 5, QFontInfo(base).pixelSize() * 3) << s.what;
        EXPECT_LE(QFontInfo(font).pixelSize(), QFontInfo(base).pixelSize()) << s.what;
        // The strip is 60 pixels wide, but the unchanged font is demanded only up to 58. Names
        // that come within two pixels of the limit may be drawn either way.
        if (QFontMetrics(base).horizontalAdvance(s.name) <= 58) {
            EXPECT_EQ(font, base) << s.what << ": a name that fits keeps the base font";
        }
        EXPECT_EQ(drawn.right(1), s.name.right(1)) << s.what << " drawn " << qPrintable(drawn);
        if (QString(s.what) == "renamed short") {
            EXPECT_EQ(shot(w), shortName) << "the short name is drawn as it was first";
        }
    }
}

TEST(EmapObject, AlarmLabelsByTypeFlashingAndClearing)
{
    ZTEmapObject o = record(0, "Door");
    Widget_emap_Object w(&o, nullptr);
    w.show();
    // Motion, input, PIR and covered alarms have a label each; the types 5, 6, 7, 10, 11 and 12
    // share the intelligent one. Labels are found by object name, so renaming one in the widget
    // breaks this lookup.
    struct Case {
        int type;
        const char* label;
    } cases[] = {{0, "m_motion"},       {1, "m_inputIO"},      {8, "m_PIR"},          {9, "m_covered"},
                 {5, "m_intelligent"},  {6, "m_intelligent"},  {7, "m_intelligent"},  {10, "m_intelligent"},
                 {11, "m_intelligent"}, {12, "m_intelligent"}};
    for (const Case& c : cases) {
        // Hides the label of the case before; otherwise the count of visible labels would exceed
        // one.
        w.clearAlarmLight();
        auto item = alarm(c.type, 1);
        w.setHotSpotWithLight(item.get());
        auto* l = w.findChild<ZTLabelForAlarm*>(QLatin1String(c.label));
        ASSERT_NE(l, nullptr);
        EXPECT_TRUE(l->isVisible()) << c.type;
        EXPECT_TRUE(l->isFlashing()) << c.type;
        EXPECT_EQ(l->m_alarmType, c.type);
        // The icon must be there directly after the alarm is set: flashing starts with the picture
        // shown, not with the blank half.
        EXPECT_FALSE(l->pixmap(Qt::ReturnByValue).isNull()) << c.type;
        EXPECT_FALSE(l->getPngPathByType().isEmpty());
        int shown = 0;
        for (ZTLabelForAlarm* any : w.findChildren<ZTLabelForAlarm*>())
            shown += any->isVisible();
        EXPECT_EQ(shown, 1) << c.type;
    }
    // Types a map does not show change nothing.
    w.clearAlarmLight();
    const QImage before = shot(&w);
    for (int type : {2, 3, 4, 13, 17}) {
        auto item = alarm(type, 1);
        w.setHotSpotWithLight(item.get());
        EXPECT_EQ(shot(&w), before) << type;
    }
    // A face alarm and then a pedestrian one: the intelligent label flashes
    // the pedestrian icon.
    auto face = alarm(11, 1), person = alarm(10, 1);
    // No clearing between the two alarms: the shared label must switch from the first type to the
    // second by itself.
    w.setHotSpotWithLight(face.get());
    w.setHotSpotWithLight(person.get());
    auto* intelligent = w.findChild<ZTLabelForAlarm*>(QStringLiteral("m_intelligent"));
    EXPECT_EQ(intelligent->m_alarmType, 10);
    EXPECT_EQ(intelligent->pixmap(Qt::ReturnByValue).toImage(), QPixmap(intelligent->getPngPathByType()).toImage());

    // Flashing: pictures half a period apart differ, a period apart agree.
    auto* motion = w.findChild<ZTLabelForAlarm*>(QStringLiteral("m_motion"));
    auto motionAlarm = alarm(0, 1);
    w.setHotSpotWithLight(motionAlarm.get());
    // The phase at this moment is not assumed. The test notes whether the label is blank, waits
    // until that flips and then until it flips back, which is one full period.
    const bool firstEmpty = motion->pixmap(Qt::ReturnByValue).isNull();
    ASSERT_TRUE(clienttest::waitFor([&] { return motion->pixmap(Qt::ReturnByValue).isNull() != firstEmpty; }, 2000));
    const QImage half = shot(&w);
    ASSERT_TRUE(clienttest::waitFor([&] { return motion->pixmap(Qt::ReturnByValue).isNull() == firstEmpty; }, 2000));
    const QImage full = shot(&w);
    EXPECT_NE(half, full);
    half.save(QDir(clienttest::outputDir()).filePath("emap_alarm_off.png"));
    full.save(QDir(clienttest::outputDir()).filePath("emap_alarm_on.png"));

    // An ended alarm leaves its label visible, blank and still.
    auto ended = alarm(0, 0);
    w.setHotSpotWithLight(ended.get());
    EXPECT_TRUE(motion->isVisible());
    EXPECT_TRUE(motion->pixmap(Qt::ReturnByValue).isNull());
    EXPECT_FALSE(motion->isFlashing());

    // Hidden only: pictures and timers stay.
    w.setHotSpotWithLight(motionAlarm.get());
    w.setEmapObjectOnly();
    EXPECT_FALSE(motion->isVisible());
    EXPECT_TRUE(motion->isFlashing());
    // In contrast to setEmapObjectOnly(), this also stops the flashing.
    w.clearAlarmLight();
    EXPECT_FALSE(motion->isFlashing());
}

TEST(EmapObject, APressInViewModeClearsItsAlarmsFirst)
{
    for (bool edit : {true, false}) {
        ZTEditEmapWidget view;
        view.setEditMode(edit);
        ZTEmapObject o = record(0, "Door");
        // The widget learns the mode from a callable that reads the view whenever it is called. It
        // holds a reference to the view, which must therefore outlive the widget.
        auto* w = new Widget_emap_Object(&o, &view, [&view] { return view.isEditMode(); });
        view.show();
        auto item = alarm(0, 1);
        w->setHotSpotWithLight(item.get());
        auto* motion = w->findChild<ZTLabelForAlarm*>(QStringLiteral("m_motion"));
        bool flashingAtPress = false;
        // Runs inside the emission and so records the label's state at that very moment. A check
        // after the click could not tell whether the alarm was cleared before or after the signal.
        QObject::connect(w, &Widget_emap_Object::eMapObjectPress, [&] { flashingAtPress = motion->isFlashing(); });
        QSignalSpy press(w, &Widget_emap_Object::eMapObjectPress), dbl(w, &Widget_emap_Object::eMapObjectDBPress);
        QTest::mouseClick(w, Qt::RightButton, {}, QPoint(100, 60));
        // A right click must not count as a press on the object.
        EXPECT_EQ(press.size(), 0);
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(100, 60));
        EXPECT_EQ(press.size(), 1);
        EXPECT_EQ(flashingAtPress, edit) << "view mode clears before the press is told";
        QTest::mouseDClick(w, Qt::LeftButton, {}, QPoint(100, 60));
        EXPECT_EQ(dbl.size(), 1);
        // The record was declared after the view and is destroyed before it. Deleting the widget
        // by hand keeps it from outliving its record until the view removes its children.
        delete w;
    }
}

namespace {

// The widget is constructed with the fixture but shown only after the databases are open. Members
// are destroyed in reverse order, so the widget goes first, while the databases still exist.
struct Overview : ::testing::Test {
    void SetUp() override
    {
        dbs.reset(new zt_fake::ClientDatabases(clienttest::appDir()));
        // A failed ASSERT in SetUp() makes googletest skip the test body, so no test runs without
        // its databases.
        ASSERT_TRUE(dbs->ok());
        o.show();
    }
    std::unique_ptr<zt_fake::ClientDatabases> dbs;
    widget_emap_thumbnails_preview o;
};

} // namespace

TEST_F(Overview, SetInputParamCases)
{
    // The overview is 210 x 180. A moved rectangle stops one short of the right and bottom edges:
    // 120 + 10 would be 130, but the limit is 210 - 84 - 1 = 125, and downwards 180 - 108 - 1 =
    // 71. A size of 0 x 0 or one too large gives the full area at the origin, and a width of -1
    // leaves the rectangle as it was, offsets included.
    struct Case {
        QRectF start;
        double w, h, dx, dy;
        QRectF expected;
    } cases[] = {
        {{0, 0, 84, 108}, 0, 0, 0, 0, {0, 0, 210, 180}},
        {{0, 0, 84, 108}, 84, 108, -3, 0, {0, 0, 84, 108}},
        {{0, 0, 84, 108}, 84, 108, 3, 0, {3, 0, 84, 108}},
        {{120, 0, 84, 108}, 84, 108, 10, 0, {125, 0, 84, 108}},
        {{120, 0, 84, 108}, 100, 108, 0, 0, {109, 0, 100, 108}},
        {{120, 40, 84, 108}, 210, 108, 0, 0, {0, 40, 210, 108}},
        {{120, 40, 84, 108}, 250, 300, 0, 0, {0, 0, 250 > 210 ? 210 : 250, 180}},
        {{5, 5, 84, 108}, 84, 108, 0, -10, {5, 0, 84, 108}},
        {{5, 60, 84, 108}, 84, 108, 0, 20, {5, 71, 84, 108}},
        {{5, 5, 84, 108}, -1, 108, 50, 50, {5, 5, 84, 108}},
        {{5, 5, 84, 108}, 84, 108, 0, 3, {5, 8, 84, 108}},
    };
    QSignalSpy changed(&o, &widget_emap_thumbnails_preview::updateEditEmapRequest);
    for (const Case& c : cases) {
        o.setViewRect(c.start);
        o.setInputParam(c.w, c.h, c.dx, c.dy);
        EXPECT_EQ(o.viewRect(), c.expected) << c.start.x() << "," << c.start.y() << " " << c.w << "x" << c.h << " +"
                                            << c.dx << "," << c.dy;
    }
    // The spy covers both calls of each case, and together they may bring only one update per
    // case.
    EXPECT_EQ(changed.size(), int(sizeof cases / sizeof *cases));
}

TEST_F(Overview, DragStepsThatWouldCrossAnEdgeAreDroppedWhole)
{
    QWidget* frame = o.getFullWidgetWidget();
    QSignalSpy changed(&o, &widget_emap_thumbnails_preview::updateEditEmapRequest);
    o.setViewRect(QRectF(4, 10, 84, 108));
    QTest::mousePress(frame, Qt::LeftButton, {}, QPoint(20, 20));
    emaptest::dragMove(frame, QPoint(30, 25));
    // From (20, 20) to (30, 25) is a step of (10, 5), which takes the corner from (4, 10) to (14,
    // 15).
    EXPECT_EQ(o.viewRect(), QRectF(14, 15, 84, 108));
    // Six to the left would put the left edge at -1: dropped whole, not
    // clipped, while the downward part goes on.
    emaptest::dragMove(frame, QPoint(15, 27));
    EXPECT_EQ(o.viewRect(), QRectF(14, 17, 84, 108)) << "15 to the left crosses the edge: dropped";
    emaptest::dragMove(frame, QPoint(14, 28));
    // The step counts from the pointer's last position (15, 27), although its horizontal part had
    // been dropped: (-1, 1) takes (14, 17) to (13, 18). Measured from the last accepted x of 30 it
    // would be 16 to the left and be dropped again.
    EXPECT_EQ(o.viewRect(), QRectF(13, 18, 84, 108));
    o.setViewRect(QRectF(2, 10, 84, 108));
    // A new press sets the reference point back to (20, 20), so the next move is a step of 3 to
    // the left. That would put the edge at 2 - 3 = -1.
    QTest::mousePress(frame, Qt::LeftButton, {}, QPoint(20, 20));
    emaptest::dragMove(frame, QPoint(17, 20));
    EXPECT_EQ(o.viewRect(), QRectF(2, 10, 84, 108)) << "a smaller step would fit; the whole step is dropped";
    // Outside R nothing moves.
    emaptest::dragMove(frame, QPoint(150, 150));
    EXPECT_EQ(o.viewRect(), QRectF(2, 10, 84, 108));
    // Three of the moves above changed the rectangle. Only this minimum is fixed; further updates
    // are allowed.
    EXPECT_GE(changed.size(), 3);

    // Collapse and expand.
    QTest::mouseClick(o.collapseButton(), Qt::LeftButton);
    EXPECT_FALSE(frame->isVisible());
    QTest::mouseClick(o.collapseButton(), Qt::LeftButton);
    EXPECT_TRUE(frame->isVisible());
}

TEST_F(Overview, NegativeOffsetsAreNeverSaved)
{
    const quint64 map = emaptest::addMap(QStringLiteral("M"), QString());
    ZTEmapObject rec = record(0, "Door");
    rec.EmapID = map;
    rec.ChannelID = 3;
    rec.CoordinateX = 50;
    rec.CoordinateY = 60;
    // The row has to exist before the saves below, whose effect is read back from the table by the
    // record's ID.
    ASSERT_TRUE(ZTEmapObjectTable().addEmapObject(&rec));
    Widget_emap_Object w(&rec, nullptr);
    o.setViewRect(QRectF(10, 20, 84, 108));
    // What is saved is the view rectangle's corner plus the offset: (10, 20) with (4, 6) gives
    // (14, 26). One negative offset stops both coordinates, and so does (0, 0), while (0, 7) is
    // saved. The refused cases come first, so the stored (50, 60) is still there to be compared.
    struct Case {
        double dx, dy;
        double x, y;
    } cases[] = {{-1, 5, 50, 60}, {5, -0.5, 50, 60}, {0, 0, 50, 60}, {4, 6, 14, 26}, {0, 7, 10, 27}};
    for (const Case& c : cases) {
        o.saveEmapobjectPos(c.dx, c.dy, &w);
        EXPECT_DOUBLE_EQ(rec.CoordinateX, c.x) << c.dx << "," << c.dy;
        EXPECT_DOUBLE_EQ(rec.CoordinateY, c.y) << c.dx << "," << c.dy;
        // The row in the table must agree with the record in memory after each call, refused ones
        // included. SQLite writes a real number with its decimal point when joining text, hence
        // the ".0".
        EXPECT_EQ(emaptest::sql(*dbs, QStringLiteral("SELECT CoordinateX || ',' || CoordinateY FROM TEmapObject "
                                                     "WHERE ID = %1;").arg(rec.ID)),
                  QStringLiteral("%1.0,%2.0").arg(c.x).arg(c.y));
    }
    // Without an object the call has to return quietly; getting past this line is the whole check.
    o.saveEmapobjectPos(3, 3, nullptr);
}
