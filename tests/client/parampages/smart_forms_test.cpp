// The smart analysis forms: the rule geometry editor offscreen at two
// sizes, and against the simulator the analysis-engine lock, the uploads
// warning before a save, the face modes' limits, and a line crossing rule
// moved, saved and read again.
#include "cxmllanguage.h"
#include "param_window_util.h"
#include "ztparamforms.h"
#include "ztruleeditor.h"

#include "zt_devsim/param_records.h"

#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <cstring>
#include <fstream>
#include <iterator>
#include <set>

namespace {

using paramform::RuleShape;

// Holds what the editor's shapes read and write, so that one record serves them all. Each segment
// has its own coordinates, entry 4 being 4, 8, 12, 16, so an entry written by mistake is noticed.
// "Select" stands for a member the editor does not handle and has to pass on.
QJsonObject smartRecord()
{
    QJsonObject r;
    QJsonArray segs;
    for (int k = 0; k < 16; ++k)
        segs.append(QJsonObject{{"x1", k}, {"y1", 2 * k}, {"x2", 3 * k}, {"y2", 4 * k}, {"Select", 1}});
    r["RuleRect"] = segs;
    r["RuleLine"] = segs;
    r["RuleSwitch"] = 1;
    r["RuleType"] = 0;
    r["NewRuleType"] = 0;
    r["RuleTypeAdd"] = 0;
    r["totalPoints"] = 0;
    r["Rect"] = QJsonObject{{"x", 1}, {"y", 2}, {"w", 3}, {"h", 4}};
    r["left"] = 0;
    r["top"] = 0;
    r["width"] = 0;
    r["height"] = 0;
    return r;
}

// The points are given in the reference frame, not in pixels. They are mapped first to the editor
// and then to its canvas, so the canvas must already have its final size when this is called.
void drag(ZtRuleEditor* e, QPoint from, QPoint to)
{
    QWidget* c = e->canvas();
    const QPoint a = c->mapFrom(e, e->toEditor(from)), b = c->mapFrom(e, e->toEditor(to));
    QTest::mousePress(c, Qt::LeftButton, {}, a);
    QTest::mouseMove(c, b);
    QTest::mouseRelease(c, Qt::LeftButton, {}, b);
}

// Works in the reference frame like drag; the polygon shape takes one corner from each click.
void click(ZtRuleEditor* e, QPoint at)
{
    QWidget* c = e->canvas();
    const QPoint a = c->mapFrom(e, e->toEditor(at));
    QTest::mouseClick(c, Qt::LeftButton, {}, a);
}

QJsonObject seg(int x1, int y1, int x2, int y2) { return QJsonObject{{"x1", x1}, {"y1", y1}, {"x2", x2}, {"y2", y2}}; }

} // namespace

// The same drawing is made on a canvas at half and at full scale, and both must save the same
// numbers. Each shape gets its own editor and writes into its own copy of the record, so the
// blocks do not influence each other.
TEST(SmartForms, RuleEditorSavesReferenceFrameCoordinatesAtTwoSizes)
{
    // At half and at full scale the frame's even points fall on whole pixels.
    for (const QSize canvas : {QSize(352, 288), QSize(704, 576)}) {
        SCOPED_TRACE(canvas.width());
        const QJsonObject rec = smartRecord();
        {
            // A line of two segments on rule 1, crossing B to A.
            ZtRuleEditor e(RuleShape::Lines, "RuleLine", rec, nullptr);
            // The size is fixed before the editor is shown and the layout settled, because the
            // mapping from frame points to pixels depends on it.
            e.canvas()->setFixedSize(canvas);
            e.show();
            settleLayout(e.canvas());
            // A line rule owns four consecutive segments, so rule 1 has entries 4 to 7. The
            // selection must come before the drags, which draw into the current rule.
            e.setCurrentRule(1);
            drag(&e, QPoint(100, 200), QPoint(600, 240));
            // Starts where the first segment ended and so becomes the second segment of the same
            // rule, entry 5.
            drag(&e, QPoint(600, 240), QPoint(650, 100));
            auto* dir = e.findChild<QComboBox*>("ruleDirection");
            ASSERT_NE(dir, nullptr);
            dir->setCurrentIndex(1);
            e.findChild<QCheckBox*>("ruleEnable")->setChecked(true);
            QJsonObject out = rec;
            e.writeInto(out);
            const QJsonArray a = out["RuleLine"].toArray();
            EXPECT_EQ(a[4].toObject()["x1"].toInt(), 100);
            EXPECT_EQ(a[4].toObject()["y2"].toInt(), 240);
            EXPECT_EQ(a[5].toObject()["x2"].toInt(), 650);
            EXPECT_EQ(a[5].toObject()["y2"].toInt(), 100);
            for (const char* c : {"x1", "y1", "x2", "y2"})
                EXPECT_EQ(a[6].toObject()[c].toInt(), 0) << "the rule's unused segments are cleared";
            EXPECT_EQ(a[6].toObject()["Select"].toInt(), 1) << "members the editor does not know travel";
            // Entries on both sides of the rule must be untouched, including 3 and 8 right at its
            // borders.
            for (int k : {0, 1, 2, 3, 8, 15})
                EXPECT_EQ(a[k], rec["RuleLine"].toArray()[k]) << k;
            // Each rule has two direction bits, so choice 1 on rule 1 is 1 << 2 = 4.
            EXPECT_EQ(out["RuleType"].toInt(), 1 << 2);
            // Rule 0 was on already; switching on rule 1 adds bit 1, and 1 | 2 is 3.
            EXPECT_EQ(out["RuleSwitch"].toInt(), 0x3);
        }
        {
            // A zone on rule 3: the corners of entries 6 and 7.
            ZtRuleEditor e(RuleShape::Zones, "RuleRect", rec, nullptr);
            e.canvas()->setFixedSize(canvas);
            e.show();
            settleLayout(e.canvas());
            e.setCurrentRule(3);
            // Dragged from the lower right to the upper left to show that the corners are put in
            // order: they are saved clockwise from the top left as 200,100 then 500,100 then
            // 500,400 and then x 200 for the last.
            drag(&e, QPoint(500, 400), QPoint(200, 100));
            QJsonObject out = rec;
            e.writeInto(out);
            const QJsonArray a = out["RuleRect"].toArray();
            // A zone takes two entries with two corners in each, so rule 3 has entries 6 and 7.
            EXPECT_EQ(a[6].toObject()["x1"].toInt(), 200);
            EXPECT_EQ(a[6].toObject()["y1"].toInt(), 100);
            EXPECT_EQ(a[6].toObject()["x2"].toInt(), 500);
            EXPECT_EQ(a[7].toObject()["x1"].toInt(), 500);
            EXPECT_EQ(a[7].toObject()["y1"].toInt(), 400);
            EXPECT_EQ(a[7].toObject()["x2"].toInt(), 200);
            EXPECT_EQ(a[7].toObject()["Select"].toInt(), 1) << "members the editor does not know travel";
            for (int k = 0; k < 16; ++k)
                if (k != 6 && k != 7)
                    EXPECT_EQ(a[k], rec["RuleRect"].toArray()[k]) << k;
            // Zones have no direction, so the member may be missing or must still hold its old
            // value.
            EXPECT_FALSE(out.contains("RuleType") && out["RuleType"] != rec["RuleType"]);
        }
        {
            // A polygon of four clicks replaces the stored one.
            ZtRuleEditor e(RuleShape::Polygon, "points", rec, nullptr);
            e.canvas()->setFixedSize(canvas);
            e.show();
            settleLayout(e.canvas());
            for (QPoint p : {QPoint(100, 100), QPoint(600, 120), QPoint(640, 500), QPoint(80, 480)})
                click(&e, p);
            QJsonObject out = rec;
            e.writeInto(out);
            // Four clicks are enough; there is no closing click, and the first corner is not
            // stored a second time.
            EXPECT_EQ(out["totalPoints"].toInt(), 4);
            EXPECT_EQ(out["points"].toArray()[2].toObject(), (QJsonObject{{"x", 640}, {"y", 500}}));
        }
        {
            // The snapshot area and the meter's rectangle.
            ZtRuleEditor r(RuleShape::Rect, "Rect", rec, nullptr);
            r.canvas()->setFixedSize(canvas);
            r.show();
            settleLayout(r.canvas());
            drag(&r, QPoint(40, 60), QPoint(440, 360));
            QJsonObject out = rec;
            r.writeInto(out);
            // Width and height are plain differences: 440 - 40 = 400 and 360 - 60 = 300.
            EXPECT_EQ(out["Rect"].toObject(), (QJsonObject{{"x", 40}, {"y", 60}, {"w", 400}, {"h", 300}}));
            ZtRuleEditor m(RuleShape::MeterRect, "left", rec, nullptr);
            m.canvas()->setFixedSize(canvas);
            m.show();
            settleLayout(m.canvas());
            // Also drawn backwards: left and top must be the smaller coordinates, and the size
            // must come out positive.
            drag(&m, QPoint(300, 200), QPoint(100, 100));
            out = rec;
            m.writeInto(out);
            EXPECT_EQ(out["left"].toInt(), 100);
            EXPECT_EQ(out["top"].toInt(), 100);
            EXPECT_EQ(out["width"].toInt(), 200);
            EXPECT_EQ(out["height"].toInt(), 100);
        }
    }
}

// Packing differs by shape. Lines and perimeter lines use two bits a rule, so choice 2 on rule 1
// is 2 << 2 = 0x08; counting lines use one bit, so rule 2 gives 1 << 2 = 0x04.
TEST(SmartForms, DirectionControlsSetEachShapesRuleBits)
{
    const struct {
        RuleShape shape;
        const char* member;
        int rule, choice, bits;
    } cases[] = {
        {RuleShape::Lines, "RuleType", 0, 1, 0x01},        {RuleShape::Lines, "RuleType", 3, 1, 0x40},
        {RuleShape::CountLines, "RuleTypeAdd", 2, 1, 0x04}, {RuleShape::PerimeterLines, "NewRuleType", 1, 2, 0x08},
        {RuleShape::PerimeterLines, "NewRuleType", 3, 1, 0x40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.member) + " " + std::to_string(c.rule));
        QJsonObject rec = smartRecord();
        QJsonArray lines;
        // Empty segments throughout: setting a direction without drawing must write the bits and
        // leave this array equal to the old one.
        for (int k = 0; k < 32; ++k)
            lines.append(seg(0, 0, 0, 0));
        rec["RuleLine"] = lines;
        ZtRuleEditor e(c.shape, "RuleLine", rec, nullptr);
        // The direction box acts on the current rule, so the rule is chosen first.
        e.setCurrentRule(c.rule);
        e.findChild<QComboBox*>("ruleDirection")->setCurrentIndex(c.choice);
        // Checked once in the editor and again after writeInto, which separates a wrong choice
        // from a wrong write.
        EXPECT_EQ(e.bits(c.member), c.bits);
        QJsonObject out = rec;
        e.writeInto(out);
        EXPECT_EQ(out[c.member].toInt(), c.bits);
        EXPECT_EQ(out["RuleLine"], rec["RuleLine"]) << "no geometry drawn";
    }
}

namespace {

// The camera of the smart pages: the analysis engine on `holder` (-1 none),
// cloud video limits in the login reply.
struct SmartCamera : Online {
    explicit SmartCamera(int holder = 1, uint8_t cloudVideo = 2)
        : Online(0, {{512, cloudVideo}, {720, 4}})
    {
        // The smart records are added once the base has been constructed, so they are in the store
        // before a test opens its window.
        zt_devsim::add_smart_records(store(), holder);
    }
};

// The same camera with PIR sensors on `sensors`; `announced`: its login reply says it has PIR.
struct PirCamera : Online {
    // The login reply and the sensor records are set independently, so a test can make them
    // contradict each other. No channel holds the analysis engine here, which keeps the lock out
    // of the PIR tests.
    PirCamera(bool announced, const std::vector<int>& sensors)
        : Online(0, {{512, 2}, {720, 4}}, 4, [announced](zt_devsim::Bytes& b) {
              if (announced)
                  zt_devsim::announce_pir(b);
          })
    {
        zt_devsim::add_smart_records(store(), -1);
        zt_devsim::set_pir_channels(store(), sensors);
    }
};

// Gives the stored values of the entries in their order, not the texts. A box that was not found
// gives an empty list and no crash.
QList<int> offered(QComboBox* c)
{
    QList<int> v;
    for (int i = 0; c && i < c->count(); ++i)
        v << c->itemData(i).toInt();
    return v;
}

// Counts the queries for the PIR records, type 723, in the device's message log. Each match adds
// 1.
int pirQueries(const zt_devsim::Device& dev)
{
    int n = 0;
    for (const auto& m : dev.messages())
        n += m.type == 211 && m.sub == 723;
    return n;
}

} // namespace

// Only the channel that holds the engine may be edited; with no holder all of them may. The label,
// the switch and the save button are checked together on each channel, so they cannot disagree.
TEST(SmartForms, TheAnalysisEngineLocksTheOtherChannels)
{
    const struct { int holder; bool locked[4]; } cases[] = {
        {1, {true, false, true, true}}, {-1, {false, false, false, false}}, {3, {true, true, true, false}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.holder);
        SmartCamera cam(c.holder);
        PageWindow win(cam.d.get(), 566);
        ASSERT_EQ(win.channel->count(), 4) << win.message().toStdString();
        for (int ch = 0; ch < 4; ++ch) {
            SCOPED_TRACE(ch);
            win.channel->setCurrentIndex(ch);
            // Looked up again after each change of channel, because the label exists only on a
            // locked one; a null pointer is the expected result elsewhere.
            auto* lock = win.w.findChild<QLabel*>("paramEngineLock");
            auto* sw = win.w.findChild<QComboBox*>("param_ChnSwitch");
            ASSERT_NE(sw, nullptr);
            EXPECT_EQ(lock != nullptr, c.locked[ch]);
            EXPECT_EQ(sw->isEnabled(), !c.locked[ch]);
            EXPECT_EQ(win.w.findChild<QPushButton*>("paramSave")->isEnabled(), !c.locked[ch]);
            if (lock) {
                // The label has to name the channel that holds the engine, not the one being
                // shown.
                EXPECT_TRUE(lock->text().contains(cam.d->channelDisplayName(c.holder))) << lock->text().toStdString();
            }
        }
    }
}

// Switching on video upload for channel 0 makes three uploading channels. That is over a limit of
// 2, so the user is asked, but within a limit of 3, where the save goes through without a
// question.
TEST(SmartForms, CloudUploadsOverTheLimitAreAskedAndACancelSendsNothing)
{
    // Channels 1 and 2 upload video already; the login allows two or three.
    const struct { uint8_t limit; bool asked; bool answer; bool sent; } cases[] = {
        {2, true, false, false}, {2, true, true, true}, {3, false, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.limit) + (c.answer ? " yes" : " no"));
        SmartCamera cam(-1, c.limit);
        for (int ch = 0; ch < 4; ++ch) {
            std::vector<uint8_t> r = cam.store().record(708, ch);
            // The overview record decides the count: byte 37 is set on channels 1 and 2 only, so
            // exactly two are uploading before the edit.
            r[37] = ch == 1 || ch == 2;
            r[8] = 0; // nothing else on
            cam.store().set_record(708, ch, r);
        }
        std::vector<uint8_t> zone = cam.store().record(703, 0);
        // The box has to start unchecked, or checking it would be no edit and the limit would not
        // be reached by this save.
        zone[327] = 0; // this channel uploads no video yet
        cam.store().set_record(703, 0, zone);
        PageWindow win(cam.d.get(), 703);
        win.channel->setCurrentIndex(0);
        auto* cloud = win.w.findChild<QCheckBox*>("param_CloudVideoUpload");
        ASSERT_NE(cloud, nullptr);
        ASSERT_FALSE(cloud->isChecked());
        cloud->setChecked(true);
        int asked = 0;
        // The hook replaces the dialog for the whole program and refers to local variables, so it
        // is cleared right after the save, before they go out of scope.
        ZtParamView::s_askQuestion = [&](QWidget*, int text) {
            EXPECT_EQ(text, 6495);
            ++asked;
            return c.answer;
        };
        // Taken after the edit but before the save: until then the edit lives only in the form.
        const std::vector<uint8_t> before = cam.store().record(703, 0);
        win.save();
        ZtParamView::s_askQuestion = nullptr;
        EXPECT_EQ(asked, c.asked ? 1 : 0);
        EXPECT_EQ(cam.store().record(703, 0)[327] == 1, c.sent);
        // A refusal must keep the whole record from being written, not just the upload flag.
        if (!c.sent) {
            EXPECT_EQ(cam.store().record(703, 0), before);
        }
    }
}

// The defaults button fills in four limits from the device's answer. An edit made before and the
// face type must survive it, and the save must then store both the limits and the edit.
TEST(SmartForms, FaceModeDefaultsTakeOnlyTheLimits)
{
    SmartCamera cam;
    PageWindow win(cam.d.get(), 706);
    win.channel->setCurrentIndex(0);
    auto* snaps = win.w.findChild<QComboBox*>("param_SnapNum");
    ASSERT_NE(snaps, nullptr);
    // A value chosen before the button is pressed, so that a form filled entirely from the
    // defaults would be noticed.
    snaps->setCurrentIndex(snaps->findData(255));
    QTest::mouseClick(win.w.findChild<QPushButton*>("paramFaceDefaults_874"), Qt::LeftButton);
    // The defaults arrive from the device after the click, so the form is read only once the view
    // has settled.
    ASSERT_TRUE(settled(win.v));
    const struct { const char* key; int value; } limits[] = {
        {"param_RollRange", 60}, {"param_PitchRange", 50}, {"param_YawRange", 90}, {"param_BlurStage", 60}};
    for (const auto& l : limits) {
        auto* s = win.w.findChild<QSpinBox*>(l.key);
        ASSERT_NE(s, nullptr) << l.key;
        EXPECT_EQ(s->value(), l.value) << l.key;
    }
    // The edit made before stays; the face type is the record's own.
    snaps = win.w.findChild<QComboBox*>("param_SnapNum");
    EXPECT_EQ(snaps->currentData().toInt(), 255);
    EXPECT_EQ(win.w.findChild<QComboBox*>("param_FaceType")->currentData().toInt(), 2);
    // Shows that the limits came from a query to the device, 217 with 874, and not from numbers
    // built into the client.
    bool asked874 = false;
    for (const auto& m : cam.dev->messages())
        asked874 = asked874 || (m.type == 217 && m.sub == 874);
    EXPECT_TRUE(asked874);
    ZtParamView::s_askQuestion = [](QWidget*, int) { return true; };
    win.save();
    ZtParamView::s_askQuestion = nullptr;
    const std::vector<uint8_t> r = cam.store().record(706, 0);
    EXPECT_EQ(r[424], 60);
    EXPECT_EQ(r[427], 60);
    // The face type still has its old value 2, and byte 431 holds the 255 chosen before the
    // defaults were fetched.
    EXPECT_EQ(r[423], 2);
    EXPECT_EQ(r[431], 255);
}

// Channel 0 holds the analysis engine in this test, since its form would otherwise be locked and
// could not be saved.
TEST(SmartForms, LineRuleMovedAndSavedReadsBackOverTheDevicesSnapshot)
{
    SmartCamera cam(0);
    PageWindow win(cam.d.get(), 566);
    win.channel->setCurrentIndex(0);
    auto* e = win.w.findChild<ZtRuleEditor*>();
    ASSERT_NE(e, nullptr);
    // The device's picture of the channel comes in behind the rules.
    ASSERT_TRUE(clienttest::waitFor([e] { return e->hasBackground(); }, 20000));
    settleLayout(e->canvas());
    const QImage shot = e->canvas()->grab().toImage();
    e->canvas()->grab().save(clienttest::outputDir() + QStringLiteral("/smart_line_rule.png"));
    // Not the neutral grid: the picture's pixels differ across the frame.
    std::set<QRgb> colours;
    // Samples a coarse grid, every 23rd pixel across and every 17th down, and leaves out a border
    // of 10. More than six colours tell a picture from the plain grid.
    for (int y = 10; y < shot.height() - 10; y += 17)
        for (int x = 10; x < shot.width() - 10; x += 23)
            colours.insert(shot.pixel(x, y));
    EXPECT_GT(colours.size(), 6u);
    // Rule 0 is drawn again as one segment.
    e->setCurrentRule(0);
    drag(e, QPoint(100, 500), QPoint(600, 100));
    // The mouse works in whole pixels, so the line may miss the requested points slightly. The
    // saved bytes are compared with what the editor really holds, and only that is held against
    // the drag, with 4 units allowed.
    const QLine drawn = e->segments().at(0);
    ZtParamView::s_askQuestion = [](QWidget*, int) { return true; };
    win.save();
    ZtParamView::s_askQuestion = nullptr;
    const std::vector<uint8_t> r = cam.store().record(566, 0);
    // Coordinates are signed 16-bit and little-endian: bytes 0x64 and 0x00 give 100. The cast
    // restores the sign of a negative one.
    auto s16 = [&r](size_t at) { return int(int16_t(r[at] | r[at + 1] << 8)); };
    // A segment takes eight bytes, x1, y1, x2, y2, so the rule's first lies at 32 to 39 and its
    // second starts at 40.
    EXPECT_EQ(s16(32), drawn.x1());
    EXPECT_EQ(s16(34), drawn.y1());
    EXPECT_EQ(s16(36), drawn.x2());
    EXPECT_EQ(s16(38), drawn.y2());
    EXPECT_LE(qAbs(drawn.x1() - 100) + qAbs(drawn.y2() - 100), 4);
    EXPECT_EQ(s16(40), 0) << "the rule's second segment went with the redraw";
    // The device's dump of the record holds the same line.
    std::ifstream dump(cam.store().dump_file(566, 0), std::ios::binary);
    // The extra parentheses round the first iterator are needed; without them the line would
    // declare a function and not a vector.
    const std::vector<uint8_t> dumped((std::istreambuf_iterator<char>(dump)), std::istreambuf_iterator<char>());
    ASSERT_EQ(dumped.size(), r.size());
    EXPECT_EQ(std::vector<uint8_t>(dumped.begin() + 32, dumped.begin() + 40), std::vector<uint8_t>(r.begin() + 32, r.begin() + 40));
    // The zone entries after the rule came back as the device had them.
    EXPECT_EQ(s16(64), 200);
    // Read again: the editor shows the saved line.
    win.channel->setCurrentIndex(1);
    // Going to another channel and back makes the form show the channel again, so the editor is
    // looked up anew and the earlier pointer is not used.
    win.channel->setCurrentIndex(0);
    e = win.w.findChild<ZtRuleEditor*>();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->segments().at(0), drawn);
}

// The third choice needs three things together: PIR in the login reply, PIR records from the
// device and a sensor on the channel. Each row takes some of them away, on two pages of the same
// window.
TEST(SmartForms, OnWithPirIsOfferedOnlyOnChannelsWithASensor)
{
    // Entry values of the switch: 0 is off, 1 is on and 2 is on with PIR.
    const QList<int> plain{0, 1}, withPir{0, 1, 2};
    const struct {
        const char* what;
        bool announced;
        std::vector<int> sensors;
        // If false, the PIR records are removed from the device before the window opens, so the
        // query finds nothing.
        bool answersPir;
        bool offered[4];
    } cases[] = {
        {"sensors on 0 and 2", true, {0, 2}, true, {true, false, true, false}},
        {"a sensor on every channel", true, {0, 1, 2, 3}, true, {true, true, true, true}},
        {"sensors, but no PIR in the login reply", false, {0, 1, 2, 3}, true, {false, false, false, false}},
        {"PIR announced, no PIR records", true, {0, 1, 2, 3}, false, {false, false, false, false}},
    };
    // Merely looking at channels and pages must not count as an edit. Should the view ask before
    // leaving, the test fails but goes on.
    ZtParamView::s_askLeave = [](QWidget*) {
        ADD_FAILURE() << "asked before leaving a page only looked at";
        return true;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PirCamera cam(c.announced, c.sensors);
        if (!c.answersPir)
            cam.store().remove_type(723);
        PageWindow win(cam.d.get(), 706);
        // Line crossing too: the sensors are read once for the window.
        for (int page : {706, 566}) {
            SCOPED_TRACE(page);
            EXPECT_FALSE(win.v->hasUnsavedEdits()) << "looked at only";
            win.nav->setCurrentRow(rowOf(win.v, page));
            ASSERT_TRUE(settled(win.v));
            ASSERT_EQ(win.channel->count(), 4) << win.message().toStdString();
            for (int ch = 0; ch < 4; ++ch) {
                SCOPED_TRACE(ch);
                win.channel->setCurrentIndex(ch);
                auto* sw = win.w.findChild<QComboBox*>("param_ChnSwitch");
                ASSERT_NE(sw, nullptr);
                EXPECT_EQ(offered(sw), c.offered[ch] ? withPir : plain);
                EXPECT_FALSE(win.v->hasUnsavedEdits()) << "looked at only";
            }
        }
        // One query serves both pages and all four channels, even when the device has no such
        // records. Without PIR in the login reply none is sent.
        EXPECT_EQ(pirQueries(*cam.dev), c.announced ? 1 : 0);
    }
    ZtParamView::s_askLeave = nullptr;
}

// A stored value that the channel would not be offered must still be shown by its name. Choosing
// it where there is a sensor must change one byte of the record.
TEST(SmartForms, OnWithPirSavedOnASensorsChannelAndKeptNamedWhereThereIsNone)
{
    PirCamera cam(true, {0, 2});
    // Object left and lost: the device has it on with PIR on channel 1, which has no sensor.
    {
        PageWindow win(cam.d.get(), 568);
        win.channel->setCurrentIndex(1);
        auto* sw = win.w.findChild<QComboBox*>("param_ChnSwitch");
        ASSERT_NE(sw, nullptr);
        // Value 2 is what the device holds, so it stays in the list here although channel 1 has no
        // sensor.
        EXPECT_EQ(sw->currentData().toInt(), 2);
        EXPECT_EQ(sw->currentText(), LoadStringFromID(6348));
        // Off stays choosable, and on with PIR is not offered again once left.
        sw->setCurrentIndex(sw->findData(0));
        // Leaving the channel and coming back fills the list again, this time for the edited value
        // 0, so the third entry is no longer needed.
        win.channel->setCurrentIndex(2);
        win.channel->setCurrentIndex(1);
        sw = win.w.findChild<QComboBox*>("param_ChnSwitch");
        EXPECT_EQ(offered(sw), (QList<int>{0, 1}));
    }
    // Face detection on channel 2 (a sensor) switched on with PIR reaches the device.
    PageWindow win(cam.d.get(), 706);
    win.channel->setCurrentIndex(2);
    auto* sw = win.w.findChild<QComboBox*>("param_ChnSwitch");
    ASSERT_NE(sw, nullptr);
    // The switch must start as off, or the change to 2 would not prove that the edit reached the
    // device.
    ASSERT_EQ(sw->currentData().toInt(), 0);
    sw->setCurrentIndex(sw->findData(2));
    ZtParamView::s_askQuestion = [](QWidget*, int) { return true; };
    const std::vector<uint8_t> before = cam.store().record(706, 2);
    win.save();
    ZtParamView::s_askQuestion = nullptr;
    const std::vector<uint8_t> after = cam.store().record(706, 2);
    ASSERT_EQ(after.size(), before.size());
    // Byte 8 is the switch; each remaining byte is compared below, apart from the eight of the
    // segment that starts at 48.
    EXPECT_EQ(after[8], 2);
    // Nothing else, not the alarm outputs' codes (4 and 3) of boxes left alone;
    // the segment with a negative start at 48 reads, so saves, as zeros.
    for (size_t k = 0; k < after.size(); ++k)
        if (k != 8 && (k < 48 || k >= 56))
            EXPECT_EQ(after[k], before[k]) << k;
    win.channel->setCurrentIndex(2);
    EXPECT_EQ(win.w.findChild<QComboBox*>("param_ChnSwitch")->currentText(), LoadStringFromID(6348));
}
