/*
 * Builds the title bar of the alarm panel and turns button clicks into signals; showing, hiding or
 * maximising the panel is left to whoever listens. The constructor creates the buttons first,
 * because wiring, layout, pictures and texts all use them. Three flags carry the state: collapsed,
 * sound and pop-up. A change sets its flag, redraws the picture and then emits. While a smart
 * search runs, clicks that would collapse, open or maximise the panel are refused with a warning,
 * and automatic hiding is dropped silently.
 */
#include "widget_statusbar.h"

#include "cxmllanguage.h"
#include "devmsgdistributor.h"
#include "model_msghelper.h"
#include "model_servicelocator.h"
#include "resfun.h"
#include "sstoolbutton.h"
#include "ztappsettings.h"

#include <QHBoxLayout>
#include <QLabel>

#include <utility>

// The collapsed state is only taken over and drawn here. No HideClicked goes out for it, so the
// creator has to put the panel itself into the same state.
Widget_StatusBar::Widget_StatusBar(bool autoHide, bool collapsed, QWidget* parent)
    : QFrame(parent), m_bAutoHide(autoHide), m_bHide(collapsed)
{
    setObjectName(QStringLiteral("Widget_StatusBar"));
    setFixedHeight(30);
    CreateWidget();
    CreateConnection();
    CreateLayout();
    SetStyle();
    translateLanguage();
}

// Has to run before SetStyle: the saved switch states are loaded here, and the sound and pop-up
// pictures are picked from them.
void Widget_StatusBar::CreateWidget()
{
    m_pLabTitle = new QLabel(this);
    m_pLabTitle->setObjectName(QStringLiteral("StatusBarTitle"));
    // The Alarm button names the bar; the label stays for the style sheet only.
    m_pLabTitle->hide();
    m_pLabRecordNotice = new QLabel(this);
    m_pLabRecordNotice->setObjectName(QStringLiteral("m_pLabRecordNotice"));
    m_pLabRecordNotice->setStyleSheet(QStringLiteral("color: #ff5050;"));
    m_pLabRecordNotice->hide();
    m_pBtnAlarm = makeButton();
    m_pBtnEvent = makeButton();
    m_pBtnClear = makeButton();
    m_pBtnSound = makeButton();
    m_pBtnPopup = makeButton();
    m_pBtnHide = makeButton();
    m_pBtnMax = makeButton();
    m_pBtnRestore = makeButton();
    // Being checkable, this button hands its new state to the clicked handler. The sound button is
    // not, so btnAlarmSoundClicked flips m_bSound itself.
    m_pBtnPopup->setCheckable(true);
    m_pBtnPopup->hide();
    m_pBtnRestore->hide();
    m_pBtnAlarm->setObjectName(QStringLiteral("tablebtn"));
    m_pBtnEvent->setObjectName(QStringLiteral("Event"));
    m_pBtnEvent->hide();
    // These five share one object name, so a lookup by name cannot tell them apart; use the
    // accessors.
    for (SSToolButton* b : {m_pBtnClear, m_pBtnSound, m_pBtnPopup, m_pBtnHide, m_pBtnMax})
        b->setObjectName(QStringLiteral("toolbutton"));
    m_pBtnAlarm->setFixedSize(75, 25);
    m_pBtnAlarm->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Device-login mode starts with both switches off whatever the settings say.
    if (Model_ServiceLocator::zt_nLoginType == 0) {
        m_bSound = ZTAppSettings::instance()->alarmSound.value();
        m_bPopup = ZTAppSettings::instance()->alarmPopup.value();
        m_pBtnPopup->setChecked(m_bPopup);
    }
    // The switch signals go out on clicks only, so the distributor is told the starting states
    // directly. Without a distributor this is skipped.
    if (DevMsgDistributor* d = Model_ServiceLocator::getMsgDistributor()) {
        d->alarmSoundControl(m_bSound);
        d->alarmPopupControl(m_bPopup);
    }
}

void Widget_StatusBar::CreateConnection()
{
    connect(m_pBtnAlarm, &QToolButton::clicked, this, &Widget_StatusBar::btnAlarmClicked);
    connect(m_pBtnEvent, &QToolButton::clicked, this, &Widget_StatusBar::EventClicked);
    connect(m_pBtnClear, &QToolButton::clicked, this, &Widget_StatusBar::ClearClicked);
    connect(m_pBtnSound, &QToolButton::clicked, this, &Widget_StatusBar::btnAlarmSoundClicked);
    connect(m_pBtnPopup, &QToolButton::clicked, this, [this](bool on) {
        m_bPopup = on;
        setStatePictures();
        // Written under the key of the setting CreateWidget reads, so the choice is picked up
        // again when login type is 0.
        ZTAppSettingItemBase::settings()->setValue(ZTAppSettings::instance()->alarmPopup.key(), m_bPopup);
        emit AlarmPopupClicked(on);
    });
    connect(m_pBtnHide, &QToolButton::clicked, this, [this] {
        // Checked before the flip, so that a refused click leaves m_bHide and the picture as they
        // were.
        if (refusedDuringSmartSearch())
            return;
        m_bHide = !m_bHide;
        setStatePictures();
        emit HideClicked(m_bHide);
    });
    connect(m_pBtnMax, &QToolButton::clicked, this, &Widget_StatusBar::btnMaxClicked);
    connect(m_pBtnRestore, &QToolButton::clicked, this, &Widget_StatusBar::RestoreClicked);
}

void Widget_StatusBar::setRecordNotice(const QString& text)
{
    m_pLabRecordNotice->setText(text);
    m_pLabRecordNotice->setVisible(!text.isEmpty());
}

void Widget_StatusBar::CreateLayout()
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(5, 0, 5, 0);
    row->setSpacing(3);
    row->addWidget(m_pLabTitle);
    row->addWidget(m_pBtnAlarm);
    row->addWidget(m_pBtnEvent);
    row->addSpacing(12);
    row->addWidget(m_pLabRecordNotice);
    // The stretch takes the spare width and keeps the buttons at the right end. Hidden widgets
    // take no room in the row.
    row->addStretch();
    for (SSToolButton* b : {m_pBtnClear, m_pBtnSound, m_pBtnPopup, m_pBtnHide, m_pBtnMax, m_pBtnRestore})
        row->addWidget(b);
}

void Widget_StatusBar::SetStyle()
{
    // Pictures that depend on no state are set once here; sound, pop-up and hide are redrawn
    // whenever their flag changes.
    const std::pair<SSToolButton*, const char*> pictures[] = {
        {m_pBtnClear, "Alarm/Clear"},
        {m_pBtnMax, "Alarm/Max"}, {m_pBtnRestore, "Alarm/Restore"}};
    for (const auto& p : pictures)
        p.first->setBorderImage(ResFun::GetPngResUrlByName(QLatin1String(p.second), true), 3, 20, 6, 0);
    setSoundPicture();
    setStatePictures();
}

void Widget_StatusBar::setStatePictures()
{
    // Each switch shows its state: pop-ups on or off, the panel to open or
    // to collapse.
    const char* popup = m_bPopup ? "Alarm/AlarmPopupOn" : "Alarm/AlarmPopupOff";
    m_pBtnPopup->setBorderImage(ResFun::GetPngResUrlByName(QLatin1String(popup), true), 3, 20, 6, 0);
    const char* hide = m_bHide ? "Alarm/AlarmOpen" : "Alarm/AlarmClose";
    m_pBtnHide->setBorderImage(ResFun::GetPngResUrlByName(QLatin1String(hide), true), 3, 20, 6, 0);
    // The picture names are kept as properties too, so the state on display can be read back from
    // the buttons.
    m_pBtnPopup->setProperty("zt_picture", QLatin1String(popup));
    m_pBtnHide->setProperty("zt_picture", QLatin1String(hide));
}

void Widget_StatusBar::translateLanguage()
{
    m_pLabTitle->setText(LoadStringFromID(4));
    m_pBtnAlarm->setText(LoadStringFromID(7501));
    m_pBtnEvent->setText(LoadStringFromID(79));
    // The picture buttons get no text of their own, so the tooltip is their only wording.
    const std::pair<SSToolButton*, int> tips[] = {{m_pBtnAlarm, 5100}, {m_pBtnEvent, 5101}, {m_pBtnClear, 38},
                                                  {m_pBtnSound, 9},    {m_pBtnPopup, 991},  {m_pBtnHide, 246},
                                                  {m_pBtnMax, 136},    {m_pBtnRestore, 221}};
    for (const auto& t : tips)
        t.first->setToolTip(LoadStringFromID(t.second));
}

SSToolButton* Widget_StatusBar::makeButton()
{
    auto* b = new SSToolButton(this, false);
    b->setFixedSize(20, 20);
    return b;
}

void Widget_StatusBar::setSoundPicture()
{
    const char* name = m_bSound ? "Alarm/AlarmSoundOn" : "Alarm/AlarmSoundOff";
    m_pBtnSound->setBorderImage(ResFun::GetPngResUrlByName(QLatin1String(name), true), 3, 20, 6, 0);
}

// Takes the smallest left edge among the buttons not hidden. In a laid-out bar 800 wide with
// Clear, Sound, Hide and Max showing, Max starts at 800 - 5 - 20 = 775 and each further button 23
// to the left, so Clear gives 706.
int Widget_StatusBar::buttonsLeft() const
{
    int left = width();
    for (SSToolButton* b : {m_pBtnClear, m_pBtnSound, m_pBtnPopup, m_pBtnHide, m_pBtnMax, m_pBtnRestore})
        if (!b->isHidden())
            left = qMin(left, b->geometry().left());
    return left;
}

// Sound and pop-up are left alone: sound stays in both modes, and pop-up follows setPopVisiable.
void Widget_StatusBar::setButtonVisiable(bool visible)
{
    m_bButtonsVisible = visible;
    for (SSToolButton* b : {m_pBtnClear, m_pBtnHide, m_pBtnMax})
        b->setVisible(visible);
    // The restore button stands in while the panel is a page.
    m_pBtnRestore->setVisible(!visible);
}

void Widget_StatusBar::setPopVisiable(bool visible)
{
    m_pBtnPopup->setVisible(visible);
}

// Asks isHidden rather than isVisible, which would also be false while the bar or a window around
// it is not shown.
bool Widget_StatusBar::popupSwitchVisible() const
{
    return !m_pBtnPopup->isHidden();
}

// Does nothing when the panel is already in the wanted state, so repeated calls emit no second
// HideClicked. The smart search flag is tested directly here, because refusedDuringSmartSearch
// would pop a warning nobody's click had caused.
void Widget_StatusBar::setAutoHide(bool hide)
{
    if (m_bMaximised || !m_bAutoHide || m_bSmartPlayback || hide == m_bHide)
        return;
    m_bHide = hide;
    setStatePictures();
    emit HideClicked(hide);
}

// True means the operator has been warned and the caller must return without changing anything.
bool Widget_StatusBar::refusedDuringSmartSearch()
{
    if (!m_bSmartPlayback)
        return false;
    Msg().warning(LoadStringFromID(1379));
    return true;
}

void Widget_StatusBar::btnAlarmClicked()
{
    if (refusedDuringSmartSearch())
        return;
    // As a page the panel has nothing to collapse, so only AlarmClicked goes out. Otherwise
    // HideClicked comes first: from collapsed, a click emits HideClicked(false) and then
    // AlarmClicked.
    if (!m_bMaximised) {
        m_bHide = !m_bHide;
        setStatePictures();
        emit HideClicked(m_bHide);
    }
    emit AlarmClicked();
}

void Widget_StatusBar::btnMaxClicked()
{
    if (refusedDuringSmartSearch())
        return;
    emit MaxClicked();
}

void Widget_StatusBar::btnAlarmSoundClicked()
{
    m_bSound = !m_bSound;
    setSoundPicture();
    ZTAppSettingItemBase::settings()->setValue(ZTAppSettings::instance()->alarmSound.key(), m_bSound);
    emit AlarmSoundClicked(m_bSound);
}
