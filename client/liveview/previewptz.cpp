/*
 * Shows zoom, focus and focus-mode controls for a camera lens and turns their use into signals;
 * sending them to the device is left to the receivers. Step buttons and sliders are handled in the
 * event filter, the mode boxes in comboBoxSlot. After a command the controls are locked, and a
 * device report, a poll answer or an HTTP error unlocks them. When m_bHttp is set, a timer keeps
 * asking for the state through getPTZstat until analyPTZData or httpError stops it.
 */
#include "previewptz.h"

#include "cxmllanguage.h"
#include "model_servicelocator.h"
#include "resfun.h"
#include "ztappsettings.h"
#include "ztdebuglog.h"
#include "ztdevparamwrap.h"
#include "zttimescale.h"
#include "ztxpcombobox.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

QLabel* label(QWidget* parent, const char* name, const QString& text, int points)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    QFont f = l->font();
    f.setPointSize(points);
    l->setFont(f);
    return l;
}

// Commands come from the mouse press and release seen in eventFilter, not from the button's own
// signals, so auto-repeat sends no further ones.
QPushButton* stepButton(QWidget* parent, const char* name, const char* icon)
{
    auto* b = new QPushButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setIcon(QIcon(ResFun::GetSvgResUrlByName(QString::fromLatin1(icon), true)));
    b->setIconSize(QSize(24, 24));
    b->setAutoRepeat(true);
    b->setMinimumHeight(24);
    return b;
}

// The text is the distance the slider moves, while the entry's index is what a command carries.
// These three entries serve until fillSteps replaces them.
QComboBox* steps(QWidget* parent, const char* name)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->addItems({QStringLiteral("1"), QStringLiteral("5"), QStringLiteral("20")});
    c->setMinimumHeight(24);
    return c;
}

// The range 0 to 100 is a starting value; setLoginRsp or applyRange replaces it with the camera's
// own.
QSlider* position(QWidget* parent, const char* name)
{
    auto* s = new QSlider(Qt::Horizontal, parent);
    s->setObjectName(QString::fromLatin1(name));
    s->setRange(0, 100);
    s->setValue(50);
    return s;
}

// Replaces the entries with the numbers under key.items. A missing key leaves the box empty, and a
// step button then moves its slider by 0. Otherwise the first entry becomes the current one.
void fillSteps(QComboBox* c, const QJsonObject& range, const char* key)
{
    c->clear();
    const QJsonArray items = range.value(QLatin1String(key)).toObject().value(QStringLiteral("items")).toArray();
    for (int i = 0; i < items.size(); ++i)
        c->addItem(QString::number(items.at(i).toInt()), i);
}

void applyRange(QSlider* s, const QJsonObject& range, const char* key)
{
    // Each camera's range says again whether it has the slider: one camera
    // without it leaves it hidden for none after it.
    const QJsonObject r = range.value(QLatin1String(key)).toObject();
    s->setHidden(r.isEmpty());
    if (r.isEmpty())
        return;
    // Qt moves the other bound or the value when they would conflict. From 0 to 100 at 50, a
    // maximum of 2000 and then a minimum of 500 give 500 to 2000 with the value pushed up to 500.
    s->setMaximum(r.value(QStringLiteral("max")).toInt());
    s->setMinimum(r.value(QStringLiteral("min")).toInt());
}

} // namespace

previewPTZ::previewPTZ(QWidget* parent) : QWidget(parent)
{
    ZTAppSettings* s = Model_ServiceLocator::getSettings();
    // Without settings the panel behaves like an edition without the mode boxes.
    m_bModesEdition = s && s->editionPtzModes;
    setMinimumWidth(240);
    m_LabPTZSetting = label(this, "m_LabPTZSetting", LoadStringFromID(689), 12);
    m_LabPTZSetting->setAlignment(Qt::AlignCenter);
    m_LabZOOM = label(this, "m_LabZOOM", LoadStringFromID(318), 12);
    m_LabZoStep = label(this, "m_LabZoStep", LoadStringFromID(1857), 10);
    m_CBxZoStepNum = steps(this, "m_CBxZoStepNum");
    m_pBtnZoStepRe = stepButton(this, "m_pBtnZoStepRe", "preview/-Btn");
    m_HSZoStep = position(this, "m_HSZoStep");
    m_pBtnZoStepAdd = stepButton(this, "m_pBtnZoStepAdd", "preview/+Btn");
    m_LabFOCUS = label(this, "m_LabFOCUS", LoadStringFromID(1856), 12);
    m_LabFoStep = label(this, "m_LabFoStep", LoadStringFromID(1857), 10);
    m_CBxFoStepNum = steps(this, "m_CBxFoStepNum");
    m_pBtnFoStepRe = stepButton(this, "m_pBtnFoStepRe", "preview/-Btn");
    m_HSFoStep = position(this, "m_HSFoStep");
    m_pBtnFoStepAdd = stepButton(this, "m_pBtnFoStepAdd", "preview/+Btn");
    m_label4 = label(this, "label_4", QStringLiteral("AF Mode"), 10);
    m_label5 = label(this, "label_5", QStringLiteral("Power Mode"), 10);
    m_label6 = label(this, "label_6", QStringLiteral("TDN AF"), 10);
    // Creates a mode box and selects its default. No slot is connected yet, so the default is not
    // sent out as a setting.
    auto combo = [this](ZTXPComboBox*& c, const char* name, const QStringList& items, int current) {
        c = new ZTXPComboBox(this);
        c->setObjectName(QString::fromLatin1(name));
        for (int i = 0; i < items.size(); ++i)
            c->addItem(items.at(i), i);
        c->setCurrentIndex(current);
    };
    combo(m_comboBoxAFMode, "m_comboBoxAFMode",
          {QStringLiteral("OFF"), QStringLiteral("MANUAL"), QStringLiteral("AUTO"), QStringLiteral("SEMI")}, 3);
    combo(m_comboBoxPowerMode, "m_comboBoxPowerMode",
          {QStringLiteral("OFF"), QStringLiteral("SAVE POSI"), QStringLiteral("WIDE")}, 2);
    combo(m_comboBoxTDNAF, "m_comboBoxTDNAF", {QStringLiteral("OFF"), QStringLiteral("ON")}, 1);
    auto button = [this](QPushButton*& b, const char* name, int text) {
        b = new QPushButton(LoadStringFromID(text), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(LoadStringFromID(text));
        b->setMinimumSize(101, 32);
    };
    button(m_pBtnAutoFocus, "m_pBtnAutoFocus", 1785);
    button(m_pBtnRestore, "m_pBtnRestore", 221);
    m_pBtnRestore->setMaximumHeight(32);
    button(m_pBtnRefresh, "m_pBtnRefresh", 1342);

    // Layout, top down.
    auto* box = new QVBoxLayout(this);
    box->addWidget(m_LabPTZSetting);
    box->addWidget(m_LabZOOM);
    auto* zoStep = new QHBoxLayout;
    zoStep->addWidget(m_LabZoStep);
    zoStep->addStretch();
    zoStep->addWidget(m_CBxZoStepNum);
    box->addLayout(zoStep);
    auto* zoom = new QHBoxLayout;
    zoom->addWidget(m_pBtnZoStepRe);
    zoom->addWidget(m_HSZoStep, 1);
    zoom->addWidget(m_pBtnZoStepAdd);
    box->addLayout(zoom);
    box->addWidget(m_LabFOCUS);
    auto* foStep = new QHBoxLayout;
    foStep->addWidget(m_LabFoStep);
    foStep->addStretch();
    foStep->addWidget(m_CBxFoStepNum);
    box->addLayout(foStep);
    auto* focus = new QHBoxLayout;
    focus->addWidget(m_pBtnFoStepRe);
    focus->addWidget(m_HSFoStep, 1);
    focus->addWidget(m_pBtnFoStepAdd);
    box->addLayout(focus);
    auto* modes = new QGridLayout;
    modes->addWidget(m_label4, 0, 0);
    modes->addWidget(m_comboBoxAFMode, 0, 1);
    modes->addWidget(m_label5, 1, 0);
    modes->addWidget(m_comboBoxPowerMode, 1, 1);
    modes->addWidget(m_label6, 2, 0);
    modes->addWidget(m_comboBoxTDNAF, 2, 1);
    box->addLayout(modes);
    for (QPushButton* b : {m_pBtnAutoFocus, m_pBtnRestore, m_pBtnRefresh}) {
        auto* row = new QHBoxLayout;
        row->addStretch();
        row->addWidget(b);
        row->addStretch();
        box->addLayout(row);
    }
    box->addStretch(1);

    // eventFilter tells these six apart by pointer. A further slider added here would be taken for
    // the focus slider, because the position command there tests only for zoom.
    for (QWidget* w : std::initializer_list<QWidget*>{m_HSZoStep, m_HSFoStep, m_pBtnZoStepRe, m_pBtnZoStepAdd,
                                                      m_pBtnFoStepRe, m_pBtnFoStepAdd})
        w->installEventFilter(this);
    // The six mode widgets are created in every edition, so other methods can use them without a
    // null check; here they are only hidden.
    if (!m_bModesEdition)
        for (QWidget* w : std::initializer_list<QWidget*>{m_label4, m_label5, m_label6, m_comboBoxAFMode,
                                                          m_comboBoxPowerMode, m_comboBoxTDNAF})
            w->hide();
    connect(m_HSZoStep, &QSlider::valueChanged, this, &previewPTZ::on_m_HSZoStep_valueChanged);
    connect(m_HSFoStep, &QSlider::valueChanged, this, &previewPTZ::on_m_HSFoStep_valueChanged);
    // The command goes out before the lock. With m_bHttp the poll must start as well, because its
    // answer is what unlocks the panel again.
    connect(m_pBtnRestore, &QPushButton::clicked, this, [this] {
        emit NewptzNormalCtrl(0, true, 50, QStringLiteral("Ptz_Btn_Default"));
        if (m_bHttp) {
            startPolling(QStringLiteral("other"));
            SetButtonDiasbled(true, true);
        }
    });
    connect(m_pBtnAutoFocus, &QPushButton::clicked, this, [this] {
        emit NewptzNormalCtrl(19, true, 50, QStringLiteral("Ptz_Btn_AutoFocus"));
        if (m_bHttp) {
            startPolling(QStringLiteral("other"));
            SetButtonDiasbled(true, true);
        }
    });
    // Refresh neither locks the panel nor starts the timer. It only changes the tag, so a poll
    // that is already running asks with the refresh tag from its next tick.
    connect(m_pBtnRefresh, &QPushButton::clicked, this, [this] {
        emit NewptzNormalCtrl(20, true, 50, QStringLiteral("Ptz_Btn_Refresh"));
        if (m_bHttp)
            m_tag = QStringLiteral("Ptz_Btn_Refresh");
    });
    // currentIndexChanged is overloaded in Qt 5, so the int version has to be picked by name.
    for (ZTXPComboBox* c : {m_comboBoxAFMode, m_comboBoxPowerMode, m_comboBoxTDNAF})
        connect(c, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &previewPTZ::comboBoxSlot);
    m_timer = new QTimer(this);
    m_timer->setInterval(pollIntervalMs());
    connect(m_timer, &QTimer::timeout, this, &previewPTZ::getPtzStat);
    // Style names once the form is made.
    for (QPushButton* b : {m_pBtnZoStepRe, m_pBtnZoStepAdd, m_pBtnFoStepRe, m_pBtnFoStepAdd, m_pBtnAutoFocus,
                           m_pBtnRestore, m_pBtnRefresh})
        b->setProperty("formName", b->objectName());
    // Must follow the loop above: it gives all seven buttons one shared object name, and the
    // formName property is then the only place that keeps the individual one.
    for (QPushButton* b : {m_pBtnZoStepRe, m_pBtnZoStepAdd, m_pBtnFoStepRe, m_pBtnFoStepAdd, m_pBtnAutoFocus,
                           m_pBtnRestore, m_pBtnRefresh})
        b->setObjectName(QStringLiteral("tablebtn"));
}

// One second, passed through ZtTimeScale. startPolling asks for it again at every start instead of
// keeping the constructor's value.
int previewPTZ::pollIntervalMs()
{
    return int(ZtTimeScale::ms(1000));
}

// Only the tooltip follows the value. Moving the slider from code, as the device reports do,
// therefore sends no command.
void previewPTZ::on_m_HSZoStep_valueChanged(int value)
{
    m_HSZoStep->setToolTip(QString::number(value));
}

void previewPTZ::on_m_HSFoStep_valueChanged(int value)
{
    m_HSFoStep->setToolTip(QString::number(value));
}

// Affects the focus mode box alone, and the next SetButtonDiasbled call sets that box anew.
void previewPTZ::setAFDisable(bool disable)
{
    m_comboBoxAFMode->setEnabled(!disable);
}

// True shows the widgets and false hides them, whatever the name suggests. The mode boxes take
// part only in the edition that has them, so they stay hidden elsewhere.
void previewPTZ::setmodeHide(bool show)
{
    if (m_bModesEdition)
        for (QWidget* w : std::initializer_list<QWidget*>{m_label4, m_label5, m_label6, m_comboBoxAFMode,
                                                          m_comboBoxPowerMode, m_comboBoxTDNAF})
            w->setVisible(show);
    for (QWidget* w : {m_pBtnAutoFocus, m_pBtnRestore, m_pBtnRefresh})
        w->setVisible(show);
}

// Switches the panel to another device connection; null only detaches it. The old connection is
// cut before the pointer is replaced, or reports from the previous device would go on moving these
// sliders.
void previewPTZ::setLoginRsp(ZTDevParamWrap* wrap)
{
    if (m_pWrap)
        disconnect(m_pWrap, &ZTDevParamWrap::updatePTZIpcStat, this, &previewPTZ::updateButtonStatus);
    m_pWrap = wrap;
    if (!wrap)
        return;
    connect(wrap, &ZTDevParamWrap::updatePTZIpcStat, this, &previewPTZ::updateButtonStatus, Qt::UniqueConnection);
    // Missing keys read as 0, so a login answer without autoFocus leaves both sliders with the
    // range 0 to 0.
    const QJsonObject af = wrap->m_LoginRsp.value(QStringLiteral("autoFocus")).toObject();
    m_HSZoStep->setMaximum(af.value(QStringLiteral("maxZoomPosition")).toInt());
    m_HSZoStep->setMinimum(af.value(QStringLiteral("mixZoomPosition")).toInt());
    m_HSFoStep->setMinimum(af.value(QStringLiteral("mixFocusPosition")).toInt());
    m_HSFoStep->setMaximum(af.value(QStringLiteral("maxFocusPosition")).toInt());
}

// Sends the same command as the refresh button, and also counts the call.
void previewPTZ::doRefresh()
{
    ++m_nRefreshes;
    emit NewptzNormalCtrl(20, true, 50, QStringLiteral("Ptz_Btn_Refresh"));
    if (m_bHttp)
        m_tag = QStringLiteral("Ptz_Btn_Refresh");
}

// Locks or frees the whole panel. The focus mode box has its own argument because mode OFF locks
// everything else, and the user must still be able to choose another mode.
void previewPTZ::SetButtonDiasbled(bool disable, bool focusModeEnabled)
{
    for (QWidget* w : std::initializer_list<QWidget*>{m_HSZoStep, m_pBtnZoStepAdd, m_pBtnZoStepRe, m_CBxZoStepNum,
                                                      m_CBxFoStepNum, m_HSFoStep, m_pBtnFoStepAdd, m_pBtnFoStepRe,
                                                      m_pBtnAutoFocus, m_pBtnRefresh, m_pBtnRestore})
        w->setEnabled(!disable);
    setDisable(disable);
    m_comboBoxAFMode->setEnabled(focusModeEnabled);
}

// Handles the mode widgets only and leaves the focus mode box alone.
void previewPTZ::setDisable(bool disable)
{
    for (QWidget* w : std::initializer_list<QWidget*>{m_label4, m_label5, m_label6, m_comboBoxPowerMode})
        w->setEnabled(!disable);
    // The last box also depends on the focus mode: at index 1, MANUAL, it stays disabled even when
    // the rest is enabled. The mode must therefore be set before this runs.
    m_comboBoxTDNAF->setEnabled(!disable && m_comboBoxAFMode->currentIndex() != 1);
}

// An empty or non-numeric text gives 0.
int previewPTZ::shownStep(const QComboBox* steps)
{
    return steps->currentText().toInt();
}

// Returns the steps as the numbers shown, not as indexes, together with the current slider
// positions.
void previewPTZ::getCurZoFo(int& zoomStep, int& zoomSlider, int& focusStep, int& focusSlider) const
{
    zoomStep = shownStep(m_CBxZoStepNum);
    zoomSlider = m_HSZoStep->value();
    focusStep = shownStep(m_CBxFoStepNum);
    focusSlider = m_HSFoStep->value();
}

// Turns a press into a start command and a release into a stop command for the step buttons, and a
// slider release into a position command. The order within a release is slider position, poll,
// lock, then the signals.
bool previewPTZ::eventFilter(QObject* watched, QEvent* event)
{
    // A move over a held step is the hand trembling, not a further step: only
    // the press starts and the release stops.
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease)
        return QWidget::eventFilter(watched, event);
    auto* slider = qobject_cast<QSlider*>(watched);
    // An event filter sees mouse events of disabled widgets too, so a locked slider has to be
    // turned away here.
    if (slider && !slider->isEnabled())
        return QWidget::eventFilter(watched, event);
    bool start = true;
    int positionValue = 0;
    if (type == QEvent::MouseButtonRelease) {
        // Places the slider where the mouse was released instead of a page step away. With a width
        // of 200, x = 50 and a range of 500 to 2000, the position is 0.25 * 1500 + 500 = 875;
        // fractions are cut off.
        if (slider && slider->width() > 0) {
            const int x = int(std::lround(static_cast<QMouseEvent*>(event)->localPos().x()));
            positionValue =
                int(double(x) / slider->width() * (slider->maximum() - slider->minimum()) + slider->minimum());
            if (positionValue != slider->sliderPosition()) {
                slider->setValue(positionValue);
                slider->setToolTip(QString::number(positionValue));
            }
            if (m_bHttp)
                startPolling(QStringLiteral("other"));
        }
        // Locks on release, not on press, so a step button stays enabled while it is held. The
        // focus mode box stays usable.
        SetButtonDiasbled(true, true);
        start = false;
    }
    struct Step {
        QPushButton* button;
        QComboBox* steps;
        QSlider* slider;
        int sign, code;
        const char* command;
    };
    // Each row pairs a button with its step box and slider, the direction of the move, and the
    // code and name its command carries.
    const Step buttons[] = {
        {m_pBtnZoStepAdd, m_CBxZoStepNum, m_HSZoStep, 1, 10, "Ptz_Cmd_ZoomAdd"},
        {m_pBtnZoStepRe, m_CBxZoStepNum, m_HSZoStep, -1, 11, "Ptz_Cmd_ZoomMinus"},
        {m_pBtnFoStepAdd, m_CBxFoStepNum, m_HSFoStep, 1, 13, "Ptz_Cmd_FocusAdd"},
        {m_pBtnFoStepRe, m_CBxFoStepNum, m_HSFoStep, -1, 12, "Ptz_Cmd_FocusMinus"},
    };
    for (const Step& b : buttons) {
        if (watched != b.button)
            continue;
        const int index = b.steps->currentIndex();
        // Only indexes 0 to 2 are remembered. With an empty box, index -1, or a longer list at
        // index 3, the command carries the last index that was in range.
        if (index >= 0 && index <= 2)
            m_nLastStep = index;
        // The slider moves by the step the selector shows; the command
        // carries the step's index as the device expects it.
        const int by = b.steps->currentText().isEmpty() ? 0 : shownStep(b.steps);
        // setValue keeps to the slider's range: at 98 of 100, a step of 5 ends at 100. The tooltip
        // therefore reads the value back instead of adding the step itself.
        b.slider->setValue(b.slider->value() + b.sign * by);
        b.slider->setToolTip(QString::number(b.slider->value()));
        emit NewptzNormalCtrl(b.code, start, m_nLastStep, QString::fromLatin1(b.command));
    }
    // A slider sends one command, on release, with the computed position in the place where a
    // button sends its step index.
    if (slider && type == QEvent::MouseButtonRelease) {
        if (slider == m_HSZoStep)
            emit NewptzNormalCtrl(21, false, positionValue, QStringLiteral("Ptz_Zoom_Position"));
        else
            emit NewptzNormalCtrl(22, false, positionValue, QStringLiteral("Ptz_Focus_Position"));
    }
    // The event still reaches the watched widget, so buttons and sliders keep their normal look
    // and handling.
    return QWidget::eventFilter(watched, event);
}

// All three boxes share this slot and ignore the index passed in, because the device is always
// sent the full set of modes.
void previewPTZ::comboBoxSlot(int)
{
    const int a = m_comboBoxAFMode->currentIndex(), p = m_comboBoxPowerMode->currentIndex(),
              t = m_comboBoxTDNAF->currentIndex();
    // Index 0, OFF, locks everything except the focus mode box. This happens even without a
    // device, before the return below.
    SetButtonDiasbled(a == 0, true);
    if (!m_pWrap)
        return;
    // An IPC device gets the three indexes as JSON text, any other device as three plain numbers.
    if (m_pWrap->isIPCDevice()) {
        const QJsonObject o{{QStringLiteral("AFMode"), a}, {QStringLiteral("PowerMode"), p},
                            {QStringLiteral("TDNAFSwitch"), t}};
        emit setPTZconSig(QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Indented)));
    } else {
        emit setPTZJsonData(a, p, t);
    }
}

// Shows the modes a device reports. The key names depend on the kind of device, so nothing can be
// read without one. A missing key counts as 0, which for the focus mode means OFF.
void previewPTZ::setCHPTZ(const QJsonObject& modes)
{
    if (!m_pWrap)
        return;
    const bool ipc = m_pWrap->isIPCDevice();
    const int a = modes.value(ipc ? QStringLiteral("AFMode") : QStringLiteral("FocusMode")).toInt();
    {
        // Without the blockers, setting the boxes would run comboBoxSlot and send the device's own
        // values back to it as a new setting. They end with this block.
        const QSignalBlocker b1(m_comboBoxAFMode), b2(m_comboBoxPowerMode), b3(m_comboBoxTDNAF);
        m_comboBoxAFMode->setCurrentIndex(a);
        m_comboBoxPowerMode->setCurrentIndex(modes.value(QStringLiteral("PowerMode")).toInt());
        m_comboBoxTDNAF->setCurrentIndex(
            modes.value(ipc ? QStringLiteral("TDNAFSwitch") : QStringLiteral("TDNAF")).toInt());
    }
    // comboBoxSlot was blocked, so the dependent widgets are updated by hand, after the new focus
    // mode index is in place.
    setDisable(a == 0);
}

// Takes a state report from the device connection. The value 1 for autoFocusState locks the whole
// panel including the focus mode box; any other value, or a missing one, frees it.
void previewPTZ::updateButtonStatus(QJsonObject report)
{
    auto value = [&report](const char* key) { return report.value(QLatin1String(key)).toInt(); };
    const int autoFocus = value("autoFocusState");
    SetButtonDiasbled(autoFocus == 1, autoFocus != 1);
    m_HSZoStep->setValue(value("curZoomValue"));
    m_HSFoStep->setValue(value("curFocusValue"));
    // The reported steps are indexes into the boxes, not the step numbers shown. Nothing is
    // connected to these two boxes, so no command follows.
    m_CBxZoStepNum->setCurrentIndex(value("zoomStep"));
    m_CBxFoStepNum->setCurrentIndex(value("focusStep"));
    qCDebug(ztDebugLog) << "lens state zoom" << value("curZoomValue") << "focus" << value("curFocusValue")
                        << "auto focus" << autoFocus << "steps" << value("zoomStep") << value("focusStep");
}

// Handles two kinds of answer: one that describes which controls the camera has, and one that
// gives the current slider positions. Either may also carry isctl, which ends the wait for a
// command.
void previewPTZ::analyPTZData(const QJsonObject& data)
{
    qCDebug(ztDebugLog).noquote() << "lens:" << QString::fromUtf8(QJsonDocument(data).toJson(QJsonDocument::Compact));
    m_range = data;
    ++m_nApplied;
    // Only the type is tested, so isctl = false unlocks the panel and stops the timer just as true
    // does.
    if (data.value(QStringLiteral("isctl")).isBool()) {
        SetButtonDiasbled(false, true);
        if (m_timer->isActive()) {
            m_timer->stop();
            qCDebug(ztDebugLog) << "###timer stop!";
        }
    }
    // Any one of these three keys marks the answer as a description of the controls.
    if (data.contains(QStringLiteral("btn_autofocus")) || data.contains(QStringLiteral("btn_refresh")) ||
        data.contains(QStringLiteral("zoom_minus_add"))) {
        for (QWidget* w : {m_pBtnAutoFocus, m_pBtnRestore, m_pBtnRefresh})
            w->hide();
        fillSteps(m_CBxZoStepNum, data, "zoom_step");
        applyRange(m_HSZoStep, data, "zoom_slider");
        applyRange(m_HSFoStep, data, "focus_slider");
        fillSteps(m_CBxFoStepNum, data, "focus_step");
        // A button counts as offered only when its key holds a non-empty object; null, a plain
        // true or an empty object leaves it hidden.
        auto offered = [&data](const char* key) {
            const QJsonValue v = data.value(QLatin1String(key));
            return v.isObject() && !v.toObject().isEmpty();
        };
        m_pBtnAutoFocus->setVisible(offered("btn_autofocus"));
        m_pBtnRestore->setVisible(offered("btn_default"));
        m_pBtnRefresh->setVisible(offered("btn_refresh"));
        return;
    }
    // The slider keys hold numbers here, but objects with a range in a description. Both must be
    // numbers or neither slider moves, and the values are held to the range set earlier.
    if (data.value(QStringLiteral("zoom_slider")).isDouble() && data.value(QStringLiteral("focus_slider")).isDouble()) {
        m_HSZoStep->setValue(data.value(QStringLiteral("zoom_slider")).toInt());
        m_HSFoStep->setValue(data.value(QStringLiteral("focus_slider")).toInt());
    }
}

// Stops the poll and unlocks, since no answer may come after a failed request and the panel would
// otherwise stay locked.
void previewPTZ::httpError()
{
    ++m_nHttpErrors;
    if (m_timer->isActive())
        m_timer->stop();
    SetButtonDiasbled(false, true);
}

// The first request goes out after one full interval, not at once. Setting the interval on a
// running timer restarts it, so a new command also puts off the next request.
void previewPTZ::startPolling(const QString& tag)
{
    m_tag = tag;
    m_timer->setInterval(pollIntervalMs());
    if (!m_timer->isActive())
        m_timer->start();
}

void previewPTZ::StartPost(const QString& tag)
{
    startPolling(tag);
}

bool previewPTZ::polling() const
{
    return m_timer->isActive();
}

// Runs on every tick with the latest tag and keeps no count of attempts; only an answer with isctl
// or an error ends it.
void previewPTZ::getPtzStat()
{
    emit getPTZstat(m_tag);
}
