/*
 * Builds the PTZ panel and turns its disc, step buttons, speed slider and preset table into
 * signals; it talks to no device itself. Zoom, focus and iris run while a button is held, and
 * eventFilter and releaseHeldStep pair the start with one stop. Preset requests go out as signals,
 * and the table and m_CruiseCount follow when presetEditSuccess, presetDeleteSuccess or
 * SetAllCruise is called. setCHPTZ and analyPTZData fit the controls to a device's modes and
 * abilities. m_form keeps the widgets under their first names, which later lookups rely on.
 */
#include "ptzcontrolwidget.h"

#include "cxmllanguage.h"
#include "dialog_base.h"
#include "model_servicelocator.h"
#include "ptzpushbutton.h"
#include "resfun.h"
#include "sspushbutton.h"
#include "widget_confirmbox.h"
#include "widget_dialogbase.h"
#include "ztappsettings.h"
#include "ztxpcombobox.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Ties a button to its command. The name is the key in m_form, so it must match the one given in
// CreateWidget; code and command go out unchanged with both start and stop.
struct StepButton {
    const char* name;
    int code;
    const char* command;
};

// The six zoom, focus and iris buttons with their commands.
const StepButton kSteps[] = {
    {"PTZZoomIn", 10, "Ptz_Cmd_ZoomAdd"},    {"PTZZoomOut", 11, "Ptz_Cmd_ZoomMinus"},
    {"PTZFocusNear", 12, "Ptz_Cmd_FocusMinus"}, {"PTZFocusFar", 13, "Ptz_Cmd_FocusAdd"},
    {"PTZIRISOpen", 14, "Ptz_Cmd_IrisAdd"},  {"PTZIRISClose", 15, "Ptz_Cmd_IrisMinus"},
};

// Takes a zero-based row, while the table shows numbers one higher: rows 32 and 33 appear as 33
// and 34, rows 91 to 98 as 92 to 99. These presets cannot be set from the panel, but they can
// still be called.
bool reservedPreset(int row)
{
    return row == 32 || row == 33 || (row >= 91 && row <= 98);
}

// May return null, so callers test the pointer before reading an edition flag.
ZTAppSettings* settings()
{
    return Model_ServiceLocator::getSettings();
}

QIcon pngIcon(const QString& name)
{
    return QIcon(ResFun::GetPngResUrlByName(name, true));
}

} // namespace

// CreateWidget has to come first, as the other steps use its pointers. The combo boxes get their
// starting entries before CreateConnection, so building the panel emits no setPTZJsonData.
PTZControlWidget::PTZControlWidget(QWidget* parent) : QWidget(parent)
{
    CreateWidget();
    translateLanguage();
    initTable();
    CreateConnection();
    CreateLayout();
    SetStyle();
}

void PTZControlWidget::CreateWidget()
{
    ZTAppSettings* s = settings();
    m_bModesEdition = s && s->editionPtzModes;
    // Records the widget under its form name. SetStyle later gives some widgets another object
    // name for the style sheet, but the key in m_form stays.
    auto named = [this](QWidget* w, const char* name) {
        w->setObjectName(QString::fromLatin1(name));
        m_form.insert(QString::fromLatin1(name), w);
    };
    m_disc = new PTZPushButton(this);
    named(m_disc, "PtzDisc");
    m_disc->setFixedSize(144, 144);
    m_disc->setBorderImage(ResFun::GetPngResUrlByName(QStringLiteral("preview/PTZ_disc"), true), 144);

    m_sliderMinus = new QToolButton(this);
    named(m_sliderMinus, "sliderminusButton");
    m_sliderPlus = new QToolButton(this);
    named(m_sliderPlus, "sliderplusButton");
    m_slider = new QSlider(Qt::Horizontal, this);
    named(m_slider, "ptzhorizontalSlider");
    m_slider->setMinimumSize(118, 24);
    m_slider->setFixedHeight(24);
    m_slider->setRange(0, 100);
    m_slider->setValue(50);
    for (QToolButton* b : {m_sliderMinus, m_sliderPlus}) {
        b->setMinimumSize(24, 24);
        b->setFixedHeight(24);
        b->setIconSize(QSize(24, 24));
    }
    m_sliderMinus->setIcon(pngIcon(QStringLiteral("preview/Speed-")));
    m_sliderPlus->setIcon(pngIcon(QStringLiteral("preview/Speed+")));

    // The helpers below take the member pointer by reference, because they create the widget as
    // well as set it up.
    auto step = [&](QPushButton*& b, const char* name, const char* icon) {
        b = new QPushButton(this);
        named(b, name);
        b->setMinimumSize(36, 24);
        b->setFixedHeight(24);
        b->setIcon(pngIcon(QString::fromLatin1(icon)));
        b->setIconSize(QSize(24, 24));
    };
    auto picture = [&](QPushButton*& b, const char* name, const char* icon) {
        b = new QPushButton(this);
        named(b, name);
        b->setMinimumSize(30, 24);
        b->setStyleSheet(QStringLiteral("background-color: transparent;\nborder: none;"));
        b->setIcon(pngIcon(QString::fromLatin1(icon)));
        b->setIconSize(QSize(24, 24));
    };
    step(m_zoomOut, "PTZZoomOut", "preview/-Btn");
    picture(m_picZoom, "PicZoomIn", "preview/Zoom");
    step(m_zoomIn, "PTZZoomIn", "preview/+Btn");
    step(m_focusNear, "PTZFocusNear", "preview/-Btn");
    picture(m_picFocus, "PicFocus", "preview/Focus");
    step(m_focusFar, "PTZFocusFar", "preview/+Btn");
    step(m_irisClose, "PTZIRISClose", "preview/-Btn");
    picture(m_picIris, "PicIRIS", "preview/Iris");
    step(m_irisOpen, "PTZIRISOpen", "preview/+Btn");

    auto wide = [&](QPushButton*& b, const char* name) {
        b = new QPushButton(this);
        named(b, name);
        b->setMinimumHeight(25);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    };
    wide(m_btnAutoFocus, "btn_AutoFocus");
    wide(m_btnRestore, "btn_restore");
    wide(m_btnRefresh, "btn_Refresh");

    auto label = [&](QLabel*& l, const char* name, QWidget* parent) {
        l = new QLabel(parent);
        named(l, name);
    };
    auto combo = [&](ZTXPComboBox*& c, const char* name, const QStringList& items, int current) {
        c = new ZTXPComboBox(this);
        named(c, name);
        // The item data equals the position in the list, so index and data can be used alike.
        for (int i = 0; i < items.size(); ++i)
            c->addItem(items.at(i), i);
        c->setCurrentIndex(current);
    };
    label(m_label4, "label_4", this);
    label(m_label5, "label_5", this);
    label(m_label6, "label_6", this);
    combo(m_comboBoxAFMode, "m_comboBoxAFMode",
          {QStringLiteral("OFF"), QStringLiteral("MANUAL"), QStringLiteral("AUTO"), QStringLiteral("SEMI")}, 3);
    combo(m_comboBoxPowerMode, "m_comboBoxPowerMode",
          {QStringLiteral("OFF"), QStringLiteral("SAVE POSI"), QStringLiteral("WIDE")}, 2);
    combo(m_comboBoxTDNAF, "m_comboBoxTDNAF", {QStringLiteral("OFF"), QStringLiteral("ON")}, 1);

    m_presetArea = new QWidget(this);
    named(m_presetArea, "PTZwidget");
    m_presetArea->setMinimumWidth(240);
    m_presetArea->setAutoFillBackground(true);
    label(m_labUtcProtocol, "m_labUtcProtocol", m_presetArea);
    m_ComUtcProtocol = new QComboBox(m_presetArea);
    named(m_ComUtcProtocol, "m_ComUtcProtocol");
    label(m_label, "label", m_presetArea);
    auto strip = [&](SSPushButton*& b, const char* name, const char* image, int size) {
        b = new SSPushButton(m_presetArea);
        named(b, name);
        b->setFixedSize(24, 24);
        b->setBorderImage(ResFun::GetPngResUrlByName(QString::fromLatin1(image), true), 3, size, 6, 0);
    };
    strip(m_preset_set, "m_preset_set", "preview/Add", 20);
    strip(m_preset_delete, "m_preset_delete", "Equipmentmanagement/delete", 20);
    strip(m_preset_call, "m_preset_call", "preview/action_forward", 48);
    label(m_label7, "label_7", m_presetArea);
    m_intervals = new QSpinBox(m_presetArea);
    named(m_intervals, "PTZ_Intervals");
    m_intervals->setMinimumWidth(50);
    // The wide range is the starting state; setIpcMinInterval narrows it for IP cameras.
    m_intervals->setRange(1, 255);
    m_intervals->setValue(3);
    label(m_label8, "label_8", m_presetArea);
    label(m_label2, "label_2", m_presetArea);
    strip(m_patrol_play, "m_patrol_play", "preview/CruisePlay", 48);
    strip(m_patrol_stop, "m_patrol_stop", "preview/stop", 48);
    m_patrol_play->setEnabled(true);
    m_patrol_stop->setEnabled(false);
    m_presetTable = new QTableWidget(m_presetArea);
    named(m_presetTable, "presettable");
    m_presetTable->setMinimumWidth(200);

    // One entry at index 0 keeps the list from being empty. Index 0 means no protocol, so the disc
    // starts in its normal mode.
    m_ComUtcProtocol->addItem(LoadStringFromID(1784), 0);
    m_ComUtcProtocol->hide();
    m_labUtcProtocol->hide();
    // Without this edition the mode controls stay hidden, and setModeHide checks the same flag
    // before it shows them again.
    if (!m_bModesEdition)
        for (QWidget* w : std::initializer_list<QWidget*>{m_label4, m_label5, m_label6, m_btnRestore,
                                                          m_comboBoxAFMode, m_comboBoxPowerMode, m_comboBoxTDNAF})
            w->hide();
}

void PTZControlWidget::translateLanguage()
{
    m_label->setText(LoadStringFromID(877));
    m_label7->setText(LoadStringFromID(878));
    m_label8->setText(LoadStringFromID(881));
    m_label2->setText(LoadStringFromID(879));
    m_btnRestore->setText(LoadStringFromID(221));
    m_btnRestore->setToolTip(LoadStringFromID(221));
    m_btnAutoFocus->setText(LoadStringFromID(1785));
    m_btnAutoFocus->setToolTip(LoadStringFromID(1785));
    m_btnRefresh->setText(LoadStringFromID(1342));
    m_btnRefresh->setToolTip(LoadStringFromID(1342));
    m_labUtcProtocol->setText(LoadStringFromID(1659));
    m_preset_set->setToolTip(LoadStringFromID(241));
    m_preset_delete->setToolTip(LoadStringFromID(39));
    m_preset_call->setToolTip(LoadStringFromID(27));
    m_patrol_play->setToolTip(LoadStringFromID(261));
    m_patrol_stop->setToolTip(LoadStringFromID(270));
    m_zoomIn->setToolTip(LoadStringFromID(882));
    m_zoomOut->setToolTip(LoadStringFromID(883));
    m_focusFar->setToolTip(LoadStringFromID(89));
    m_focusNear->setToolTip(LoadStringFromID(90));
    m_irisClose->setToolTip(LoadStringFromID(16));
    m_irisOpen->setToolTip(LoadStringFromID(15));
    // These three captions are fixed text and do not change with the language.
    m_label4->setText(QStringLiteral("AF Mode"));
    m_label5->setText(QStringLiteral("Power Mode"));
    m_label6->setText(QStringLiteral("TDN AF"));
}

// Column 0 holds the preset number, column 1 the dwell time and column 2 a text when the preset is
// set. Every cell gets an item here, and other methods use item(row, column) without a null test
// on the strength of that.
void PTZControlWidget::initTable()
{
    QTableWidget* t = m_presetTable;
    t->setColumnCount(3);
    t->setRowCount(255);
    t->verticalHeader()->hide();
    t->horizontalHeader()->setFont(QFont(QStringLiteral("Helvetica")));
    t->setColumnWidth(0, 30);
    t->setColumnWidth(1, 40);
    t->setColumnWidth(2, 115);
    t->horizontalHeader()->setStretchLastSection(true);
    t->setHorizontalHeaderLabels({LoadStringFromID(157), LoadStringFromID(1344), LoadStringFromID(268)});
    t->setShowGrid(false);
    t->setFocusPolicy(Qt::NoFocus);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    for (int r = 0; r < 255; ++r)
        for (int c = 0; c < 3; ++c) {
            // Numbers start at 1 and are padded to two digits: row 0 shows "01", row 99 shows
            // "100".
            auto* item = new QTableWidgetItem(c == 0 ? QStringLiteral("%1").arg(r + 1, 2, 10, QLatin1Char('0'))
                                                     : QString());
            item->setTextAlignment(Qt::AlignCenter);
            t->setItem(r, c, item);
        }
    // Selects the first row, so the preset buttons have a row to work on from the start.
    t->setCurrentCell(0, 0);
    t->selectRow(0);
}

void PTZControlWidget::CreateConnection()
{
    connect(m_disc, &PTZPushButton::posPtzCurise, this, &PTZControlWidget::onDisc);
    // setValue keeps the result within the slider's range, so the buttons need no check at either
    // end.
    connect(m_sliderMinus, &QToolButton::clicked, this, [this] { m_slider->setValue(m_slider->value() - 1); });
    connect(m_sliderPlus, &QToolButton::clicked, this, [this] { m_slider->setValue(m_slider->value() + 1); });
    // A clicked signal comes after the release, too late for a step that must run while the button
    // is down. The filter sees press and release separately, and it also lets the slider follow
    // the pointer.
    for (QWidget* w : std::initializer_list<QWidget*>{m_slider, m_zoomIn, m_zoomOut, m_focusNear, m_focusFar,
                                                      m_irisOpen, m_irisClose})
        w->installEventFilter(this);
    // This button and the next two send a single command with code 0 and start set. No stop
    // follows.
    connect(m_btnRestore, &QPushButton::clicked, this,
            [this] { emit ptzNormalCtrl(0, true, m_slider->value(), QStringLiteral("Ptz_Btn_Default")); });
    connect(m_btnAutoFocus, &QPushButton::clicked, this,
            [this] { emit ptzNormalCtrl(0, true, m_slider->value(), QStringLiteral("Ptz_Btn_AutoFocus")); });
    connect(m_btnRefresh, &QPushButton::clicked, this,
            [this] { emit ptzNormalCtrl(0, true, m_slider->value(), QStringLiteral("Ptz_Btn_Refresh")); });
    connect(m_preset_set, &QPushButton::clicked, this, &PTZControlWidget::presetSite);
    connect(m_preset_delete, &QPushButton::clicked, this, &PTZControlWidget::presetClear);
    connect(m_preset_call, &QPushButton::clicked, this, &PTZControlWidget::presetCall);
    connect(m_patrol_play, &QPushButton::clicked, this, &PTZControlWidget::CurisePlay);
    connect(m_patrol_stop, &QPushButton::clicked, this, &PTZControlWidget::CuriseStop);
    // One slot serves all three boxes, since the modes are sent together.
    for (ZTXPComboBox* c : {m_comboBoxAFMode, m_comboBoxPowerMode, m_comboBoxTDNAF})
        connect(c, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &PTZControlWidget::comboBoxSlot);
    connect(m_ComUtcProtocol, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &PTZControlWidget::curProtocolChange);
}

void PTZControlWidget::CreateLayout()
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 6, 0, 0);
    auto* discRow = new QHBoxLayout;
    discRow->addStretch();
    discRow->addWidget(m_disc);
    discRow->addStretch();
    grid->addLayout(discRow, 0, 0);
    auto* speedRow = new QHBoxLayout;
    speedRow->addWidget(m_sliderMinus);
    speedRow->addWidget(m_slider, 1);
    speedRow->addWidget(m_sliderPlus);
    grid->addLayout(speedRow, 1, 0);
    auto* steps = new QGridLayout;
    // Each row reads minus, picture, plus, so the picture in the middle names the pair around it.
    QPushButton* cells[3][3] = {{m_zoomOut, m_picZoom, m_zoomIn},
                                {m_focusNear, m_picFocus, m_focusFar},
                                {m_irisClose, m_picIris, m_irisOpen}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            steps->addWidget(cells[r][c], r, c);
    grid->addLayout(steps, 2, 0);
    auto* modes = new QGridLayout;
    modes->addWidget(m_btnAutoFocus, 0, 0, 1, 2);
    modes->addWidget(m_btnRestore, 1, 0, 1, 2);
    modes->addWidget(m_btnRefresh, 2, 0, 1, 2);
    modes->addWidget(m_label4, 3, 0);
    modes->addWidget(m_comboBoxAFMode, 3, 1);
    modes->addWidget(m_label5, 4, 0);
    modes->addWidget(m_comboBoxPowerMode, 4, 1);
    modes->addWidget(m_label6, 5, 0);
    modes->addWidget(m_comboBoxTDNAF, 5, 1);
    grid->addLayout(modes, 3, 0);

    auto* area = new QVBoxLayout(m_presetArea);
    auto* utc = new QHBoxLayout;
    utc->addWidget(m_labUtcProtocol);
    utc->addWidget(m_ComUtcProtocol, 1);
    area->addLayout(utc);
    auto* presets = new QHBoxLayout;
    presets->addWidget(m_label);
    presets->addStretch();
    presets->addWidget(m_preset_set);
    presets->addWidget(m_preset_delete);
    presets->addWidget(m_preset_call);
    area->addLayout(presets);
    auto* dwell = new QHBoxLayout;
    dwell->addWidget(m_label7);
    dwell->addStretch();
    dwell->addWidget(m_intervals);
    dwell->addWidget(m_label8);
    area->addLayout(dwell);
    auto* tour = new QHBoxLayout;
    tour->addWidget(m_label2);
    tour->addStretch();
    tour->addWidget(m_patrol_play);
    tour->addWidget(m_patrol_stop);
    area->addLayout(tour);
    area->addWidget(m_presetTable, 1);
    grid->addWidget(m_presetArea, 4, 0);
    grid->setRowStretch(4, 1);
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), 5, 0);
    resize(240, 829);
    setMinimumWidth(240);
}

void PTZControlWidget::SetStyle()
{
    ZTAppSettings* s = settings();
    // The dark panel wins if both flags are set. Without settings the light colour is used.
    const QColor back = s && s->editionDarkPanel    ? QColor(119, 119, 119)
                        : s && s->editionUsbControl ? QColor(185, 185, 185)
                                                    : QColor(245, 247, 248);
    QPalette p = palette();
    p.setColor(QPalette::All, QPalette::Window, back);
    setPalette(p);
    // A plain child widget does not paint its palette's window colour by itself; without this the
    // parent would show through.
    setAutoFillBackground(true);
    // Style names (the form names stay reachable through formWidget).
    m_sliderMinus->setObjectName(QStringLiteral("toolSlider"));
    m_sliderPlus->setObjectName(QStringLiteral("toolSlider"));
    // Looks the buttons up by their keys in m_form, which still works after their object names
    // have changed. A name missing there would give a null pointer.
    for (const StepButton& b : kSteps)
        m_form.value(QString::fromLatin1(b.name))->setObjectName(QStringLiteral("tablebtn"));
    for (QPushButton* b : {m_btnAutoFocus, m_btnRestore, m_btnRefresh})
        b->setObjectName(QStringLiteral("tablebtn"));
    m_presetArea->setObjectName(QStringLiteral("ptzWidget"));
    m_label2->setObjectName(QStringLiteral("ptzWidget_label"));
    m_presetTable->setObjectName(QStringLiteral("swiftWidget"));
}

int PTZControlWidget::speed() const
{
    return m_slider->value();
}

// analyPTZData can give the slider a range that comes from the device, so the value is checked and
// not assumed. A new step or preset request is held back when it lies outside 0 to 100; the stop
// of a held step does not ask.
bool PTZControlWidget::speedValid() const
{
    const int v = m_slider->value();
    return v >= 0 && v <= 100;
}

// With a protocol chosen, a press sends the code and the protocol's name, and the release sends
// nothing. Otherwise press and release both go out, as start and stop with the current speed.
void PTZControlWidget::onDisc(int code, bool start, QString name)
{
    if (m_bUtcMode) {
        if (start)
            emit setPtzUtcProtocol(code, m_ComUtcProtocol->currentText());
        return;
    }
    if (speedValid())
        emit ptzNormalCtrl(code, start, speed(), name);
}

// Handles the slider and the six step buttons. The order of the checks matters: the end of a held
// step is looked for before m_bPtzEnable, so a step that is running gets its stop even when the
// panel has been disabled. Events are passed on in all cases, so the widgets still react and draw
// as usual.
bool PTZControlWidget::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // A held step ends once, however the pointer leaves it: released, gone
    // off the button, or the button hidden or disabled under it.
    if (watched == m_heldStep && (type == QEvent::MouseButtonRelease || type == QEvent::Leave ||
                                  type == QEvent::Hide || type == QEvent::EnabledChange ||
                                  (type == QEvent::MouseMove &&
                                   !m_heldStep->rect().contains(static_cast<QMouseEvent*>(event)->pos())))) {
        releaseHeldStep();
        return QWidget::eventFilter(watched, event);
    }
    if (!m_bPtzEnable)
        return QWidget::eventFilter(watched, event);
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseMove)
        return QWidget::eventFilter(watched, event);
    const bool start = type == QEvent::MouseButtonPress;
    // Moves and the release set the slider to the pointer's place instead of the handle's.
    if (watched == m_slider && !start) {
        const auto* me = static_cast<QMouseEvent*>(event);
        const int x = int(std::lround(me->localPos().x()));
        // A width of zero would mean a division by zero.
        if (m_slider->width() > 0) {
            // The share of the width becomes the share of the range: x 50 on a slider 200 wide
            // with range 0 to 100 gives 25. A pointer beyond either end gives a value outside the
            // range, which setValue limits.
            const int value = int(m_slider->minimum() +
                                  double(x) / m_slider->width() * (m_slider->maximum() - m_slider->minimum()));
            if (value != m_slider->sliderPosition())
                m_slider->setValue(value);
        }
        return QWidget::eventFilter(watched, event);
    }
    // Moves over a held step are jitter, not commands: only the press starts.
    if (!start || static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton || !speedValid())
        return QWidget::eventFilter(watched, event);
    for (const StepButton& b : kSteps)
        if (watched == m_form.value(QString::fromLatin1(b.name))) {
            // Stops a step that is still marked as held, so two steps do not run at once.
            releaseHeldStep();
            // The held state is stored before the signal goes out. If a receiver disables the
            // panel in answer to it, setDisable already finds the step and stops it.
            m_heldStep = static_cast<QWidget*>(watched);
            m_heldCode = b.code;
            m_heldCommand = QString::fromLatin1(b.command);
            emit ptzNormalCtrl(b.code, true, speed(), m_heldCommand);
        }
    return QWidget::eventFilter(watched, event);
}

void PTZControlWidget::releaseHeldStep()
{
    if (!m_heldStep)
        return;
    // Cleared before the stop is emitted, so that whatever a receiver does to the button, such as
    // hiding it, cannot cause a second stop. Code and command are still those stored at the press.
    m_heldStep = nullptr;
    // The stop goes whatever the speed slider shows now: the lens must halt.
    emit ptzNormalCtrl(m_heldCode, false, speed(), m_heldCommand);
}

// Ends a running step, then switches the controls. m_comboBoxAFMode is left out on purpose of the
// rule in applyFocusRule: its entry 0 disables the panel, and the user needs the box to choose
// another mode. The patrol buttons follow through m_presetArea and keep their own state for later.
void PTZControlWidget::setDisable(bool disable)
{
    if (disable)
        releaseHeldStep();
    m_bPtzEnable = !disable;
    for (QWidget* w : std::initializer_list<QWidget*>{
             m_disc, m_label, m_label7, m_label8, m_label4, m_label5, m_label6, m_sliderMinus, m_sliderPlus,
             m_slider, m_presetArea, m_zoomIn, m_zoomOut, m_focusNear, m_focusFar, m_irisOpen, m_irisClose,
             m_btnRestore, m_btnAutoFocus, m_btnRefresh, m_comboBoxPowerMode, m_comboBoxTDNAF})
        w->setEnabled(!disable);
}

// Separate from setDisable, which does not touch this box.
void PTZControlWidget::setAFDisable(bool disable)
{
    m_comboBoxAFMode->setEnabled(!disable);
}

// Despite the name, true shows the controls and false hides them. The protocol list is not
// covered; setUtcHide handles it.
void PTZControlWidget::setModeHide(bool show)
{
    for (QWidget* w : std::initializer_list<QWidget*>{
             m_disc, m_presetArea, m_sliderMinus, m_slider, m_sliderPlus, m_btnRestore, m_btnAutoFocus,
             m_btnRefresh, m_zoomIn, m_zoomOut, m_focusNear, m_focusFar, m_irisOpen, m_irisClose, m_picZoom,
             m_picFocus, m_picIris})
        w->setVisible(show);
    if (m_bModesEdition)
        for (QWidget* w : std::initializer_list<QWidget*>{m_label4, m_label5, m_label6, m_comboBoxAFMode,
                                                          m_comboBoxPowerMode, m_comboBoxTDNAF})
            w->setVisible(show);
}

// As in setModeHide, true means visible.
void PTZControlWidget::setUtcHide(bool show)
{
    m_ComUtcProtocol->setVisible(show);
    m_labUtcProtocol->setVisible(show);
}

void PTZControlWidget::hideTabWiget()
{
    m_presetArea->hide();
}

// Limits the dwell time to what the spin box offers for an IP camera, 5 to 240 seconds, or
// restores 1 to 255. Going back leaves the current value alone, since the wider range contains it.
void PTZControlWidget::setIpcMinInterval(bool ipCamera)
{
    if (ipCamera) {
        // Read before setRange, which changes a value outside the new range. An old value of 250
        // would end up as 240; with the old value at hand it is set to 5, as one below 5 is.
        const int v = m_intervals->value();
        m_intervals->setRange(5, 240);
        if (v < 5 || v > 240)
            m_intervals->setValue(5);
        m_label8->setText(QStringLiteral("(5~240)S"));
    } else {
        m_intervals->setRange(1, 255);
        m_label8->setText(QStringLiteral("(1~255)S"));
    }
}

// Hides the controls and then shows those that the device describes, so nothing is left over from
// the device before.
void PTZControlWidget::analyPTZData(const QJsonObject& range)
{
    setModeHide(false);
    // A key with an empty object counts as not supported, the same as a missing one.
    auto has = [&range](const char* key) {
        const QJsonValue v = range.value(QLatin1String(key));
        return v.isObject() && !v.toObject().isEmpty();
    };
    if (has("ptz_direction_control"))
        m_disc->show();
    if (has("btn_default"))
        m_btnRestore->show();
    if (has("btn_autofocus"))
        m_btnAutoFocus->show();
    if (has("btn_refresh"))
        m_btnRefresh->show();
    if (has("zoom_minus_add"))
        for (QWidget* w : {m_zoomOut, m_zoomIn, m_picZoom})
            w->show();
    if (has("focus_minus_add"))
        for (QWidget* w : {m_focusFar, m_focusNear, m_picFocus})
            w->show();
    if (has("iris_minus_add"))
        for (QWidget* w : {m_irisClose, m_irisOpen, m_picIris})
            w->show();
    if (has("speed")) {
        const QJsonObject sp = range.value(QStringLiteral("speed")).toObject();
        m_sliderMinus->show();
        m_sliderPlus->show();
        m_slider->show();
        // A missing limit reads as 0. The slider moves its current value into the new range by
        // itself.
        m_slider->setRange(sp.value(QStringLiteral("min")).toInt(), sp.value(QStringLiteral("max")).toInt());
    }
    if (has("preset_point"))
        m_presetArea->show();
    // These widgets sit inside m_presetArea, so they come into view only if that is visible as
    // well.
    if (has("utc_protocol")) {
        m_ComUtcProtocol->show();
        m_labUtcProtocol->show();
        // Clearing and filling the list changes its current index, which would run
        // curProtocolChange in between. It is called once below, when the list is complete.
        const QSignalBlocker block(m_ComUtcProtocol);
        m_ComUtcProtocol->clear();
        m_ComUtcProtocol->addItem(QStringLiteral("Null"), 0);
        // Counts from 1 because "Null" holds 0. Two items get 1 and 2, the same as their places in
        // the list.
        int data = 1;
        for (const QJsonValue& v : range.value(QStringLiteral("utc_protocol")).toObject().value(QStringLiteral("items")).toArray())
            m_ComUtcProtocol->addItem(v.toString(), data++);
        curProtocolChange(m_ComUtcProtocol->currentIndex());
    }
}

// Applies the focus mode to the panel: 0 (OFF) disables it, 1 (MANUAL) enables all but the TDN AF
// box, 2 and 3 enable everything. A negative index, an empty choice, changes nothing.
void PTZControlWidget::applyFocusRule(int a)
{
    if (a == 1) {
        setDisable(false);
        // Has to follow setDisable(false), which enables this box along with the others.
        m_comboBoxTDNAF->setEnabled(false);
    } else if (a > 0) {
        setDisable(false);
    } else if (a == 0) {
        setDisable(true);
    }
}

// The index passed in is ignored because it may come from any of the three boxes. The current
// entries are read instead, and the rule is applied before they are sent.
void PTZControlWidget::comboBoxSlot(int)
{
    const int a = m_comboBoxAFMode->currentIndex();
    applyFocusRule(a);
    emit setPTZJsonData(a, m_comboBoxPowerMode->currentIndex(), m_comboBoxTDNAF->currentIndex());
}

// Shows the modes the device reports. A missing key reads as 0, so a reply without FocusMode
// disables the panel.
void PTZControlWidget::setCHPTZ(const QJsonObject& modes)
{
    const int a = modes.value(QStringLiteral("FocusMode")).toInt();
    {
        // Without the blockers, setting the boxes would run comboBoxSlot and send the device's own
        // state back to it as a command. The rule that the slot would have applied is applied by
        // hand afterwards.
        const QSignalBlocker b1(m_comboBoxAFMode), b2(m_comboBoxPowerMode), b3(m_comboBoxTDNAF);
        m_comboBoxAFMode->setCurrentIndex(a);
        m_comboBoxPowerMode->setCurrentIndex(modes.value(QStringLiteral("PowerMode")).toInt());
        m_comboBoxTDNAF->setCurrentIndex(modes.value(QStringLiteral("TDNAF")).toInt());
    }
    applyFocusRule(a);
}

// Reads the seconds from the item's user data, not from the shown text such as "5s". A row out of
// range or without stored data gives 0, so callers may pass -1 for no selection.
int PTZControlWidget::storedDwell(int row) const
{
    QTableWidgetItem* item = row >= 0 && row < m_presetTable->rowCount() ? m_presetTable->item(row, 1) : nullptr;
    return item ? item->data(Qt::UserRole).toInt() : 0;
}

// Asks to set the selected preset, with the dwell time from the spin box. The code tells the
// requests apart: 16 sets, 17 clears, 18 calls. The row goes out zero-based, one less than the
// number shown.
void PTZControlWidget::presetSite()
{
    const int r = m_presetTable->currentRow();
    if (r < 0 || reservedPreset(r) || !speedValid())
        return;
    emit ptzPresetCtrlReq(r, 16, m_intervals->value(), speed());
}

// Reserved rows and rows without a preset text are let through here, unlike in presetSite and
// presetClear.
void PTZControlWidget::presetCall()
{
    const int r = m_presetTable->currentRow();
    if (r < 0 || !speedValid())
        return;
    emit ptzPresetCtrlReq(r, 18, storedDwell(r), speed());
}

// Needs a row marked as set, and the user's consent. The row is read before the dialog opens, so
// the request is for the preset the question was about. Its cells are cleared later, in
// presetDeleteSuccess.
void PTZControlWidget::presetClear()
{
    const int r = m_presetTable->currentRow();
    if (r < 0 || m_presetTable->item(r, 2)->text().isEmpty() || !speedValid())
        return;
    auto* box = new Widget_ConfirmBox(LoadStringFromID(23), nullptr, false, QString());
    Dialog_Base dialog(box, LoadStringFromID(58), this, true, 0);
    if (dialog.exec() != ResultType_Confirm)
        return;
    emit ptzPresetCtrlReq(r, 17, storedDwell(r), speed());
}

// Marks a row as set. One that already shows a dwell time is left as it is, which also keeps it
// from entering m_CruiseCount twice.
void PTZControlWidget::presetEditSuccess(int row)
{
    if (row < 0 || row >= m_presetTable->rowCount() || !m_presetTable->item(row, 1)->text().isEmpty())
        return;
    QTableWidgetItem* dwell = m_presetTable->item(row, 1);
    dwell->setText(QStringLiteral("%1s").arg(m_intervals->value()));
    dwell->setData(Qt::UserRole, m_intervals->value());
    m_presetTable->item(row, 2)->setText(LoadStringFromID(202));
    m_CruiseCount.append(row);
    // Keeps the rows in ascending order, as SetAllCruise builds them, so clearAllCruise works
    // through them from the top.
    std::sort(m_CruiseCount.begin(), m_CruiseCount.end());
}

// A row that is not marked as set is skipped. Removing one entry is enough, because a row is
// listed once.
void PTZControlWidget::presetDeleteSuccess(int row)
{
    if (row < 0 || row >= m_presetTable->rowCount() || m_presetTable->item(row, 2)->text().isEmpty())
        return;
    m_presetTable->item(row, 1)->setText(QString());
    m_presetTable->item(row, 2)->setText(QString());
    m_CruiseCount.removeOne(row);
}

// Asks to clear the set presets one after another, without a question to the user.
void PTZControlWidget::clearAllCruise()
{
    if (!speedValid())
        return;
    // Works on a copy: a receiver may call presetDeleteSuccess while the loop runs, and that takes
    // rows out of m_CruiseCount.
    const QVector<int> rows = m_CruiseCount;
    for (int r : rows)
        emit ptzPresetCtrlReq(r, 17, storedDwell(r), speed());
}

// Replaces the table's contents with the given presets, a map from preset number to dwell seconds.
// Rows missing from the map are emptied, stored seconds included.
void PTZControlWidget::SetAllCruise(const QMap<int, int>& presets)
{
    m_CruiseCount.clear();
    for (int r = 0; r < m_presetTable->rowCount(); ++r) {
        QTableWidgetItem* dwell = m_presetTable->item(r, 1);
        QTableWidgetItem* state = m_presetTable->item(r, 2);
        // The map counts presets from 1 and the table from 0: the entry 5 with 10 seconds fills
        // row 4 with "10s". Numbers outside 1 to 255 match no row and are ignored.
        const auto it = presets.constFind(r + 1);
        if (it != presets.constEnd()) {
            dwell->setText(QStringLiteral("%1s").arg(it.value()));
            dwell->setData(Qt::UserRole, it.value());
            state->setText(LoadStringFromID(202));
            m_CruiseCount.append(r);
        } else {
            dwell->setText(QString());
            dwell->setData(Qt::UserRole, QVariant());
            state->setText(QString());
        }
    }
}

// Play and stop are enabled in turn. The two buttons do not call this themselves, so their state
// follows whoever reports that the patrol runs.
void PTZControlWidget::startCruise(bool running)
{
    m_patrol_play->setEnabled(!running);
    m_patrol_stop->setEnabled(running);
}

// The dwell sent along is the one stored for the first row, whichever row is selected.
void PTZControlWidget::CurisePlay()
{
    if (speedValid())
        emit ptzCruiseCtrl(storedDwell(0), true, speed());
}

// Without a selected row the dwell is 0.
void PTZControlWidget::CuriseStop()
{
    if (speedValid())
        emit ptzCruiseCtrl(storedDwell(m_presetTable->currentRow()), false, speed());
}

// Any entry after the first switches the disc to sending protocol codes, which onDisc looks up in
// m_bUtcMode. The disc's picture changes with it, so the user can see which mode is active. An
// index of -1 counts as the normal mode.
void PTZControlWidget::curProtocolChange(int index)
{
    m_bUtcMode = index > 0;
    m_disc->setBorderImage(ResFun::GetPngResUrlByName(index > 0 ? QStringLiteral("preview/Ptz_discUtc")
                                                                : QStringLiteral("preview/PTZ_disc"),
                                                      true),
                           144);
}
