#include "widget_statusbar.h"

#include "cxmllanguage.h"
#include "model_msghelper.h"
#include "resfun.h"
#include "sstoolbutton.h"
#include "ztappsettings.h"

#include <QHBoxLayout>
#include <QLabel>

Widget_StatusBar::Widget_StatusBar(bool autoHide, bool collapsed, QWidget* parent)
    : QFrame(parent), m_bAutoHide(autoHide), m_bHide(collapsed)
{
    setObjectName(QStringLiteral("Widget_StatusBar"));
    setFixedHeight(30);
    m_pLabTitle = new QLabel(LoadStringFromID(4), this);
    m_pLabTitle->setObjectName(QStringLiteral("StatusBarTitle"));
    m_pBtnAlarm = makeButton("Alarm/AlarmList", 5100);
    m_pBtnEvent = makeButton("Alarm/EventList", 5101);
    m_pBtnClear = makeButton("Alarm/Clear", 5102);
    m_pBtnSound = makeButton("Alarm/AlarmSoundOn", 5103);
    m_pBtnPopup = makeButton("Alarm/AlarmPopup", 5104);
    m_pBtnHide = makeButton("Alarm/Hide", 5105);
    m_pBtnMax = makeButton("Alarm/Max", 5106);
    m_pBtnRestore = makeButton("Alarm/Restore", 5107);
    m_pBtnPopup->setCheckable(true);
    m_pBtnPopup->hide();
    m_pBtnRestore->hide();
    m_bSound = ZTAppSettings::instance()->alarmSound.value();
    setSoundPicture();

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 0, 10, 0);
    row->setSpacing(8);
    row->addWidget(m_pLabTitle);
    row->addWidget(m_pBtnAlarm);
    row->addWidget(m_pBtnEvent);
    row->addStretch();
    for (SSToolButton* b : {m_pBtnClear, m_pBtnSound, m_pBtnPopup, m_pBtnHide, m_pBtnMax, m_pBtnRestore})
        row->addWidget(b);

    connect(m_pBtnAlarm, &QToolButton::clicked, this, &Widget_StatusBar::AlarmClicked);
    connect(m_pBtnEvent, &QToolButton::clicked, this, &Widget_StatusBar::EventClicked);
    connect(m_pBtnClear, &QToolButton::clicked, this, &Widget_StatusBar::ClearClicked);
    connect(m_pBtnSound, &QToolButton::clicked, this, &Widget_StatusBar::btnAlarmSoundClicked);
    connect(m_pBtnPopup, &QToolButton::clicked, this, [this](bool on) {
        m_bPopup = on;
        emit AlarmPopupClicked(on);
    });
    connect(m_pBtnHide, &QToolButton::clicked, this, [this] {
        m_bHide = !m_bHide;
        emit HideClicked(m_bHide);
    });
    connect(m_pBtnMax, &QToolButton::clicked, this, &Widget_StatusBar::btnMaxClicked);
    connect(m_pBtnRestore, &QToolButton::clicked, this, &Widget_StatusBar::RestoreClicked);
}

SSToolButton* Widget_StatusBar::makeButton(const char* picture, int tip)
{
    auto* b = new SSToolButton(this, false);
    b->setFixedSize(20, 20);
    b->setBorderImage(ResFun::GetPngResUrlByName(QLatin1String(picture), true), 3, 20, 6, 0);
    b->setToolTip(LoadStringFromID(tip));
    return b;
}

void Widget_StatusBar::setSoundPicture()
{
    const char* name = m_bSound ? "Alarm/AlarmSoundOn" : "Alarm/AlarmSoundOff";
    m_pBtnSound->setBorderImage(ResFun::GetPngResUrlByName(QLatin1String(name), true), 3, 20, 6, 0);
}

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

bool Widget_StatusBar::popupSwitchVisible() const
{
    return !m_pBtnPopup->isHidden();
}

void Widget_StatusBar::setAutoHide(bool hide)
{
    if (m_bMaximised || !m_bAutoHide || m_bSmartPlayback || hide == m_bHide)
        return;
    m_bHide = hide;
    emit HideClicked(hide);
}

void Widget_StatusBar::btnMaxClicked()
{
    emit MaxClicked();
}

void Widget_StatusBar::btnAlarmSoundClicked()
{
    m_bSound = !m_bSound;
    setSoundPicture();
    ZTAppSettingItemBase::settings()->setValue(ZTAppSettings::instance()->alarmSound.key(), m_bSound);
    emit AlarmSoundClicked(m_bSound);
}
