#include "widget_statusbar.h"

#include "cxmllanguage.h"
#include "model_msghelper.h"
#include "resfun.h"
#include "sstoolbutton.h"
#include "ztappsettings.h"

#include <QHBoxLayout>
#include <QLabel>

#include <utility>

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

void Widget_StatusBar::CreateWidget()
{
    m_pLabTitle = new QLabel(this);
    m_pLabTitle->setObjectName(QStringLiteral("StatusBarTitle"));
    m_pBtnAlarm = makeButton();
    m_pBtnEvent = makeButton();
    m_pBtnClear = makeButton();
    m_pBtnSound = makeButton();
    m_pBtnPopup = makeButton();
    m_pBtnHide = makeButton();
    m_pBtnMax = makeButton();
    m_pBtnRestore = makeButton();
    m_pBtnPopup->setCheckable(true);
    m_pBtnPopup->hide();
    m_pBtnRestore->hide();
    m_bSound = ZTAppSettings::instance()->alarmSound.value();
}

void Widget_StatusBar::CreateConnection()
{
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

void Widget_StatusBar::CreateLayout()
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 0, 10, 0);
    row->setSpacing(8);
    row->addWidget(m_pLabTitle);
    row->addWidget(m_pBtnAlarm);
    row->addWidget(m_pBtnEvent);
    row->addStretch();
    for (SSToolButton* b : {m_pBtnClear, m_pBtnSound, m_pBtnPopup, m_pBtnHide, m_pBtnMax, m_pBtnRestore})
        row->addWidget(b);
}

void Widget_StatusBar::SetStyle()
{
    const std::pair<SSToolButton*, const char*> pictures[] = {
        {m_pBtnAlarm, "Alarm/AlarmList"}, {m_pBtnEvent, "Alarm/EventList"}, {m_pBtnClear, "Alarm/Clear"},
        {m_pBtnPopup, "Alarm/AlarmPopup"}, {m_pBtnHide, "Alarm/Hide"},     {m_pBtnMax, "Alarm/Max"},
        {m_pBtnRestore, "Alarm/Restore"}};
    for (const auto& p : pictures)
        p.first->setBorderImage(ResFun::GetPngResUrlByName(QLatin1String(p.second), true), 3, 20, 6, 0);
    setSoundPicture();
}

void Widget_StatusBar::translateLanguage()
{
    m_pLabTitle->setText(LoadStringFromID(4));
    const std::pair<SSToolButton*, int> tips[] = {{m_pBtnAlarm, 5100}, {m_pBtnEvent, 5101}, {m_pBtnClear, 5102},
                                                  {m_pBtnSound, 5103}, {m_pBtnPopup, 5104}, {m_pBtnHide, 5105},
                                                  {m_pBtnMax, 5106},   {m_pBtnRestore, 5107}};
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
