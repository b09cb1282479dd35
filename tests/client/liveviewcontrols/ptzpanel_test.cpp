// The PTZ panel and its direction disc (offscreen): the disc's sectors and
// codes, every control's signal, the refused presets, the dwell ranges, the
// range description and the camera modes.
#include "controls_env.h"

#include "cxmllanguage.h"
#include "dialog_base.h"
#include "ptzcontrolwidget.h"
#include "ptzpushbutton.h"
#include "widget_confirmbox.h"

#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <cmath>

namespace {

using controlstest::ControlsTest;

// Gives a point on the disc by angle and radius around the centre (72, 72). Degrees run
// counterclockwise from the right, and the sine is subtracted because y grows downwards: polar(90,
// 60) is (72, 12), straight up, and polar(45, 60) is (114, 30).
QPoint polar(double degrees, double radius)
{
    const double a = degrees * M_PI / 180.0;
    return QPoint(int(std::lround(72 + radius * std::cos(a))), int(std::lround(72 - radius * std::sin(a))));
}

// Text that does not parse gives an empty object and no error, so a typo in a test string looks
// like a description without entries.
QJsonObject json(const char* text)
{
    return QJsonDocument::fromJson(text).object();
}

class PtzPanelTest : public ControlsTest
{
protected:
    // Every case gets a fresh panel. Its controls are looked up by form name and stay the panel's
    // property; a wrong name or class leaves a null pointer.
    PtzPanelTest()
    {
        panel.show();
        disc = qobject_cast<PTZPushButton*>(panel.formWidget("PtzDisc"));
        table = panel.getPresetTable();
        slider = qobject_cast<QSlider*>(panel.formWidget("ptzhorizontalSlider"));
        intervals = qobject_cast<QSpinBox*>(panel.formWidget("PTZ_Intervals"));
    }
    QPushButton* button(const char* name) const { return qobject_cast<QPushButton*>(panel.formWidget(name)); }
    // The preset buttons act on the table's current row, so a case picks one before clicking.
    void pickRow(int row) { table->setCurrentCell(row, 0); }

    PTZControlWidget panel;
    PTZPushButton* disc = nullptr;
    QTableWidget* table = nullptr;
    QSlider* slider = nullptr;
    QSpinBox* intervals = nullptr;
};

} // namespace

TEST_F(PtzPanelTest, TheDiscClassifiesPointsIntoCodes)
{
    ASSERT_TRUE(disc);
    // The size matters to the other cases too: polar() relies on the centre being at 72.
    EXPECT_EQ(disc->size(), QSize(144, 144));
    // 720 / 144 = 5 columns and 288 / 144 = 2 rows give the ten cells. A slice holds the distances
    // from the top, right, bottom and left edges of the picture.
    EXPECT_EQ(disc->slices().size(), 10) << "a 720 x 288 picture of 144-pixel cells";
    EXPECT_EQ(disc->slices().at(0), "0 576 144 0");
    // Cell 6 is the second row, second column: 144 from the top, 720 - 288 = 432 from the right, 0
    // from the bottom and 144 from the left.
    EXPECT_EQ(disc->slices().at(6), "144 432 0 144");
    struct Case {
        const char* name;
        QPoint point;
        int code;
    };
    // Codes run clockwise from up as 1, 2, 3, 4, 6, 7, 8, 9, with 5 kept for the centre and 0 for
    // no command. The radius decides first: 19 is the centre at any angle, 30 falls in the gap, 60
    // is on the ring and 75 is beyond it. On the ring the nearest of the eight directions wins, so
    // 10 degrees is still right and 80 is already up.
    const Case cases[] = {
        {"the centre", QPoint(72, 72), 5},
        {"inside the centre circle", polar(200, 19), 5},
        {"between the circle and the ring", polar(0, 30), 0},
        {"right, 60 out", polar(0, 60), 3},
        {"outside the ring", polar(0, 75), 0},
        {"10 degrees up and right", polar(10, 60), 3},
        {"45 degrees up and right", polar(45, 60), 2},
        {"80 degrees", polar(80, 60), 1},
        {"up left", polar(135, 60), 9},
        {"left", polar(180, 60), 8},
        {"down left", polar(225, 60), 7},
        {"down", polar(270, 60), 6},
        {"down right", polar(315, 60), 4},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(disc->codeAt(k.point), k.code) << k.point.x() << "," << k.point.y();
    }
}

TEST_F(PtzPanelTest, EveryReleaseStopsThePressedDirection)
{
    QSignalSpy sent(disc, &PTZPushButton::posPtzCurise);
    // The toggle is static and may have been left either way by an earlier press, so its value is
    // read rather than assumed.
    const bool toggle = PTZPushButton::s_bCenterToggle;
    struct Case {
        const char* name;
        QPoint release;
        int stopCode;
    };
    // The stop code is 1 in every row: a release must stop the direction that was pressed, not the
    // one under the pointer. Otherwise sliding off the sector would leave the camera moving.
    const Case cases[] = {
        {"released on its sector", polar(90, 60), 1},
        {"released after sliding right", polar(0, 60), 1},
        {"released outside the ring", QPoint(2, 2), 1},
        {"released on the centre", QPoint(72, 72), 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        sent.clear();
        QTest::mousePress(disc, Qt::LeftButton, Qt::NoModifier, polar(90, 60));
        EXPECT_EQ(disc->shownCell(), 1);
        QTest::mouseRelease(disc, Qt::LeftButton, Qt::NoModifier, k.release);
        // One start and one stop per press and release, wherever the button comes up.
        ASSERT_EQ(sent.size(), 2);
        EXPECT_EQ(sent.at(0), (QList<QVariant>{1, true, QStringLiteral("Ptz_Cmd_Up")}));
        EXPECT_EQ(sent.at(1).at(0).toInt(), k.stopCode);
        EXPECT_FALSE(sent.at(1).at(1).toBool());
        // The pressed picture goes back to cell 0 even when the release lands elsewhere.
        EXPECT_EQ(disc->shownCell(), 0);
        EXPECT_EQ(PTZPushButton::s_bCenterToggle, toggle) << "a press and its release leave the toggle";
    }
    // The centre alternates start and stop; its release sends nothing.
    sent.clear();
    for (int i = 0; i < 2; ++i) {
        QTest::mousePress(disc, Qt::LeftButton, Qt::NoModifier, QPoint(72, 72));
        QTest::mouseRelease(disc, Qt::LeftButton, Qt::NoModifier, QPoint(72, 72));
    }
    // Four mouse events give two signals, one per press. The first carries the toggle's value from
    // before the presses, the second its opposite.
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent.at(0), (QList<QVariant>{5, toggle, QStringLiteral("Ptz_Cmd_CircleCenter")}));
    EXPECT_EQ(sent.at(1).at(1).toBool(), !toggle);
    // A press between circle and ring is ignored, and so is its release.
    sent.clear();
    // This point is (102, 72), where codeAt gives 0.
    QTest::mousePress(disc, Qt::LeftButton, Qt::NoModifier, polar(0, 30));
    QTest::mouseRelease(disc, Qt::LeftButton, Qt::NoModifier, polar(0, 30));
    EXPECT_EQ(sent.size(), 0);
}

TEST_F(PtzPanelTest, TheDiscAndStepButtonsSendTheirCommands)
{
    // The signal carries code, start or stop, speed and command name; the 50 is the slider's
    // value.
    QSignalSpy normal(&panel, &PTZControlWidget::ptzNormalCtrl);
    QTest::mousePress(disc, Qt::LeftButton, Qt::NoModifier, polar(180, 60));
    QTest::mouseRelease(disc, Qt::LeftButton, Qt::NoModifier, polar(180, 60));
    ASSERT_EQ(normal.size(), 2);
    EXPECT_EQ(normal.at(0), (QList<QVariant>{8, true, 50, QStringLiteral("Ptz_Cmd_Left")}));
    EXPECT_EQ(normal.at(1), (QList<QVariant>{8, false, 50, QStringLiteral("Ptz_Cmd_Left")}));

    // The step buttons only once the page enabled PTZ.
    normal.clear();
    // The disc has just worked without the enable flag, but the step buttons must stay silent
    // until it is set.
    QTest::mousePress(button("PTZZoomIn"), Qt::LeftButton);
    EXPECT_EQ(normal.size(), 0);
    panel.m_bPtzEnable = true;
    struct Step {
        const char* name;
        int code;
        const char* command;
    };
    const Step steps[] = {
        {"PTZZoomIn", 10, "Ptz_Cmd_ZoomAdd"},     {"PTZZoomOut", 11, "Ptz_Cmd_ZoomMinus"},
        {"PTZFocusNear", 12, "Ptz_Cmd_FocusMinus"}, {"PTZFocusFar", 13, "Ptz_Cmd_FocusAdd"},
        {"PTZIRISOpen", 14, "Ptz_Cmd_IrisAdd"},   {"PTZIRISClose", 15, "Ptz_Cmd_IrisMinus"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        normal.clear();
        QPushButton* b = button(s.name);
        ASSERT_TRUE(b);
        // The object name is the same for all six buttons, so it cannot tell them apart;
        // formWidget goes by another name.
        EXPECT_EQ(b->objectName(), "tablebtn");
        QTest::mousePress(b, Qt::LeftButton);
        QTest::mouseRelease(b, Qt::LeftButton);
        ASSERT_EQ(normal.size(), 2);
        EXPECT_EQ(normal.at(0), (QList<QVariant>{s.code, true, 50, QString::fromLatin1(s.command)}));
        EXPECT_EQ(normal.at(1).at(1).toBool(), false);
    }
    // The one-shot buttons send whatever the slider shows, code 0.
    struct OneShot {
        const char* name;
        const char* command;
    };
    const OneShot shots[] = {{"btn_AutoFocus", "Ptz_Btn_AutoFocus"},
                             {"btn_restore", "Ptz_Btn_Default"},
                             {"btn_Refresh", "Ptz_Btn_Refresh"}};
    // A slider clamps its value to its range, so the range is widened before 120 can be set.
    slider->setRange(1, 255);
    slider->setValue(120);
    for (const OneShot& s : shots) {
        SCOPED_TRACE(s.name);
        normal.clear();
        button(s.name)->click();
        ASSERT_EQ(normal.size(), 1);
        EXPECT_EQ(normal.at(0), (QList<QVariant>{0, true, 120, QString::fromLatin1(s.command)}));
    }
    // A speed above 100 blocks everything else.
    normal.clear();
    // The slider still shows 120, so both the step button and the disc must be silent, although
    // the one-shot buttons have just sent with that same value.
    QTest::mousePress(button("PTZZoomIn"), Qt::LeftButton);
    QTest::mousePress(disc, Qt::LeftButton, Qt::NoModifier, polar(0, 60));
    QTest::mouseRelease(disc, Qt::LeftButton, Qt::NoModifier, polar(0, 60));
    EXPECT_EQ(normal.size(), 0);
    // The speed buttons step the slider by one.
    slider->setValue(40);
    qobject_cast<QToolButton*>(panel.formWidget("sliderplusButton"))->click();
    EXPECT_EQ(slider->value(), 41);
    qobject_cast<QToolButton*>(panel.formWidget("sliderminusButton"))->click();
    // One step up and two down from 40 end at 39.
    qobject_cast<QToolButton*>(panel.formWidget("sliderminusButton"))->click();
    EXPECT_EQ(slider->value(), 39);
}

TEST_F(PtzPanelTest, PresetsAndTheTourSendTheirRequests)
{
    QSignalSpy preset(&panel, &PTZControlWidget::ptzPresetCtrlReq);
    QSignalSpy tour(&panel, &PTZControlWidget::ptzCruiseCtrl);
    // Row n stands for preset n + 1, and numbers below ten are padded to two digits.
    EXPECT_EQ(table->rowCount(), 255);
    EXPECT_EQ(table->item(0, 0)->text(), "01");
    EXPECT_EQ(table->item(254, 0)->text(), "255");
    // Presets 33, 34 and 92 to 99 are the device's own: refused.
    struct Row {
        int row;
        bool sent;
    };
    // The table holds rows, not preset numbers: rows 32 and 33 are presets 33 and 34, rows 91 to
    // 98 are presets 92 to 99. Rows 31, 34, 90 and 99 test the neighbours on each side.
    const Row rows[] = {{31, true}, {32, false}, {33, false}, {34, true}, {90, true},
                        {91, false}, {95, false}, {98, false}, {99, true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.row);
        preset.clear();
        pickRow(r.row);
        button("m_preset_set")->click();
        EXPECT_EQ(preset.size(), r.sent ? 1 : 0);
        if (r.sent) {
            // The request carries the zero-based row, the command, the dwell seconds and the
            // speed. The command is 16 for set, 17 for clear and 18 for call.
            EXPECT_EQ(preset.at(0), (QList<QVariant>{r.row, 16, 3, 50}));
        }
    }
    // Set twice: the first dwell time stays, the row counts once.
    pickRow(4);
    // The button only sends the request; the row is filled in when this success call arrives. It
    // takes the dwell time from the spin box, which shows 3 now and 9 at the second call.
    panel.presetEditSuccess(4);
    intervals->setValue(9);
    panel.presetEditSuccess(4);
    EXPECT_EQ(table->item(4, 1)->text(), "3s");
    EXPECT_EQ(table->item(4, 2)->text(), LoadStringFromID(202));
    EXPECT_EQ(panel.m_CruiseCount, QVector<int>{4});
    panel.presetEditSuccess(1);
    // The rows stay sorted: 1 was added after 4 but stands before it.
    EXPECT_EQ(panel.m_CruiseCount, (QVector<int>{1, 4}));
    // A call carries the stored seconds.
    preset.clear();
    // Row 4 is still current. The spin box shows 9 by now, so the 3 in the request can only be the
    // row's stored value.
    button("m_preset_call")->click();
    ASSERT_EQ(preset.size(), 1);
    EXPECT_EQ(preset.at(0), (QList<QVariant>{4, 18, 3, 50}));
    // A clear asks first; cancelled sends nothing, confirmed the stored seconds.
    preset.clear();
    {
        // The answerer must exist before the click, because the click opens a modal question and
        // does not return until it is answered. The block ends it before the next answer is set
        // up.
        clienttest::ModalAnswerer cancel([](Dialog_Base*, QWidget* content) {
            qobject_cast<Widget_ConfirmBox*>(content)->cancelButton()->click();
        });
        button("m_preset_delete")->click();
        EXPECT_EQ(cancel.seen(), 1);
    }
    EXPECT_EQ(preset.size(), 0);
    {
        clienttest::ModalAnswerer yes([](Dialog_Base*, QWidget* content) {
            qobject_cast<Widget_ConfirmBox*>(content)->yesButton()->click();
        });
        button("m_preset_delete")->click();
    }
    ASSERT_EQ(preset.size(), 1);
    EXPECT_EQ(preset.at(0), (QList<QVariant>{4, 17, 3, 50}));
    // As with setting, the table changes on the device's success and not on the click.
    panel.presetDeleteSuccess(4);
    EXPECT_TRUE(table->item(4, 2)->text().isEmpty());
    EXPECT_EQ(panel.m_CruiseCount, QVector<int>{1});
    // An empty row is not cleared (no question).
    preset.clear();
    button("m_preset_delete")->click();
    EXPECT_EQ(preset.size(), 0);

    // The tour: start with the first row's seconds, stop with the current's.
    panel.presetEditSuccess(0);
    button("m_patrol_play")->click();
    ASSERT_EQ(tour.size(), 1);
    EXPECT_EQ(tour.at(0), (QList<QVariant>{9, true, 50}));
    // Sending the start request is not what switches the buttons; this call does, and it swaps
    // which of the two is enabled.
    panel.startCruise(true);
    EXPECT_FALSE(button("m_patrol_play")->isEnabled());
    EXPECT_TRUE(button("m_patrol_stop")->isEnabled());
    pickRow(4); // cleared: its seconds stay stored
    button("m_patrol_stop")->click();
    EXPECT_EQ(tour.at(1), (QList<QVariant>{3, false, 50}));
}

TEST_F(PtzPanelTest, PresetsFromTheDeviceCanBeCalledClearedAndToured)
{
    QSignalSpy preset(&panel, &PTZControlWidget::ptzPresetCtrlReq);
    QSignalSpy tour(&panel, &PTZControlWidget::ptzCruiseCtrl);
    // Each pair is a preset number counted from 1 and its seconds, in any order: {5, 12} fills row
    // 4 with "12s", and the stored rows come out sorted as 0, 2, 4.
    panel.SetAllCruise({{1, 7}, {5, 12}, {3, 4}});
    EXPECT_EQ(panel.m_CruiseCount, (QVector<int>{0, 2, 4}));
    EXPECT_EQ(table->item(4, 1)->text(), "12s");
    EXPECT_EQ(panel.storedDwell(4), 12);
    pickRow(2);
    button("m_preset_call")->click();
    // Row 2 is preset 3, which came with 4 seconds; the spin box plays no part for presets sent by
    // the device.
    EXPECT_EQ(preset.at(0), (QList<QVariant>{2, 18, 4, 50}));
    button("m_patrol_play")->click();
    EXPECT_EQ(tour.at(0), (QList<QVariant>{7, true, 50}));
    preset.clear();
    // Sends one clear request per stored preset, in row order and each with its own seconds. The
    // last one is row 4 with 12.
    panel.clearAllCruise();
    ASSERT_EQ(preset.size(), 3);
    EXPECT_EQ(preset.at(2), (QList<QVariant>{4, 17, 12, 50}));
    // Another channel's presets replace them all.
    panel.SetAllCruise({{2, 5}});
    EXPECT_EQ(panel.m_CruiseCount, QVector<int>{1});
    EXPECT_TRUE(table->item(4, 1)->text().isEmpty());
    // Replacing the presets resets the stored seconds to 0, whereas clearing a single preset keeps
    // them.
    EXPECT_EQ(panel.storedDwell(4), 0);
}

TEST_F(PtzPanelTest, DwellRangePerDeviceKind)
{
    auto* label8 = qobject_cast<QLabel*>(panel.formWidget("label_8"));
    EXPECT_EQ(intervals->value(), 3);
    panel.setIpcMinInterval(true);
    EXPECT_EQ(intervals->minimum(), 5);
    EXPECT_EQ(intervals->maximum(), 240);
    // The spin box showed 3, below the new minimum, so it is raised to 5.
    EXPECT_EQ(intervals->value(), 5);
    EXPECT_EQ(label8->text(), "(5~240)S");
    panel.setIpcMinInterval(false);
    EXPECT_EQ(intervals->minimum(), 1);
    EXPECT_EQ(intervals->maximum(), 255);
    // Widening the range again does not bring back the earlier 3.
    EXPECT_EQ(intervals->value(), 5);
    EXPECT_EQ(label8->text(), "(1~255)S");
}

TEST_F(PtzPanelTest, TheRangeDescriptionShowsItsControls)
{
    const char* const all[] = {"PtzDisc",  "PTZwidget",  "ptzhorizontalSlider", "btn_AutoFocus", "btn_Refresh",
                               "PTZZoomIn", "PTZFocusFar", "PTZIRISOpen",         "PicIRIS"};
    // An empty description hides every listed control. isHidden() is the widget's own flag and
    // does not depend on whether its parents are on screen.
    panel.analyPTZData(QJsonObject());
    for (const char* name : all)
        EXPECT_TRUE(panel.formWidget(name)->isHidden()) << name;
    // A control appears when its key holds a non-empty object: zoom is shown with its caption
    // picture, iris with {} is not, and a missing key hides its controls too. The speed entry sets
    // the slider's range.
    panel.analyPTZData(json(R"({"ptz_direction_control":{"a":1},"zoom_minus_add":{"a":1},"speed":{"min":1,"max":8},)"
                            R"("iris_minus_add":{},"utc_protocol":{"items":["AHD","TVI","CVI"]}})"));
    EXPECT_FALSE(panel.formWidget("PtzDisc")->isHidden());
    EXPECT_FALSE(panel.formWidget("PTZZoomIn")->isHidden());
    EXPECT_FALSE(panel.formWidget("PicZoomIn")->isHidden());
    EXPECT_TRUE(panel.formWidget("PTZIRISOpen")->isHidden()) << "an empty object shows nothing";
    EXPECT_TRUE(panel.formWidget("PTZwidget")->isHidden());
    EXPECT_EQ(slider->minimum(), 1);
    EXPECT_EQ(slider->maximum(), 8);
    auto* protocol = qobject_cast<QComboBox*>(panel.formWidget("m_ComUtcProtocol"));
    // "Null" is put before the three given protocols, so CVI ends up at index 3, with that number
    // as its data.
    ASSERT_EQ(protocol->count(), 4);
    EXPECT_EQ(protocol->itemText(0), "Null");
    EXPECT_EQ(protocol->itemData(3).toInt(), 3);
    EXPECT_FALSE(protocol->isHidden());

    // Coaxial mode: the disc sends menu commands on press only.
    QSignalSpy utc(&panel, &PTZControlWidget::setPtzUtcProtocol);
    QSignalSpy normal(&panel, &PTZControlWidget::ptzNormalCtrl);
    // Index 2 is TVI. A protocol other than "Null" turns coaxial mode on, and the disc changes its
    // picture along with its signal.
    protocol->setCurrentIndex(2);
    EXPECT_TRUE(panel.m_bUtcMode);
    EXPECT_TRUE(disc->imagePath().endsWith("Ptz_discUtc.png"));
    QTest::mousePress(disc, Qt::LeftButton, Qt::NoModifier, polar(90, 60));
    QTest::mouseRelease(disc, Qt::LeftButton, Qt::NoModifier, polar(90, 60));
    ASSERT_EQ(utc.size(), 1);
    // The press sends the disc's code, 1 for up, with the protocol's name; the normal control
    // signal stays silent.
    EXPECT_EQ(utc.at(0), (QList<QVariant>{1, QStringLiteral("TVI")}));
    EXPECT_EQ(normal.size(), 0);
    protocol->setCurrentIndex(0);
    EXPECT_FALSE(panel.m_bUtcMode);
    EXPECT_TRUE(disc->imagePath().endsWith("PTZ_disc.png"));
}

TEST_F(PtzPanelTest, CameraModesEnableThePanel)
{
    QSignalSpy modes(&panel, &PTZControlWidget::setPTZJsonData);
    auto* af = qobject_cast<QComboBox*>(panel.formWidget("m_comboBoxAFMode"));
    auto* tdn = panel.formWidget("m_comboBoxTDNAF");
    EXPECT_EQ(af->currentText(), "SEMI");
    // Loading the modes sets the selectors, which must not be taken for a user's choice and sent
    // back to the camera. A FocusMode of 1 enables the panel but leaves the second selector
    // disabled.
    panel.setCHPTZ(json(R"({"FocusMode":1,"PowerMode":1,"TDNAF":0})"));
    EXPECT_EQ(modes.size(), 0) << "showing the camera's modes sends nothing";
    EXPECT_TRUE(panel.m_bPtzEnable);
    EXPECT_FALSE(tdn->isEnabled());
    panel.setCHPTZ(json(R"({"FocusMode":0})"));
    EXPECT_FALSE(panel.m_bPtzEnable);
    EXPECT_FALSE(panel.formWidget("PtzDisc")->isEnabled());
    // If this selector were disabled along with the rest, FocusMode 0 could not be left from the
    // panel.
    EXPECT_TRUE(af->isEnabled()) << "the auto-focus selector keeps its state";
    // A change made in the selector is sent once, with the new index first, and it enables the
    // disc and the second selector straight away.
    af->setCurrentIndex(2);
    ASSERT_EQ(modes.size(), 1);
    EXPECT_EQ(modes.at(0), (QList<QVariant>{2, 0, 0}));
    EXPECT_TRUE(panel.formWidget("PtzDisc")->isEnabled());
    EXPECT_TRUE(tdn->isEnabled());
}
