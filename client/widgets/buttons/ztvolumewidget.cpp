#include "ztvolumewidget.h"

#include "resfun.h"
#include "sstoolbutton.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyle>

namespace {

QString themed(const QString& name)
{
    return ResFun::GetPngResUrlByName(name, true);
}

} // namespace

ZtVolumeWidget::ZtVolumeWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ZtVolumeWidget"));
    setWindowTitle(QStringLiteral("Form"));
    resize(180, 22);
    setMinimumSize(180, 0);
    m_layout = new QHBoxLayout(this);
    m_layout->setObjectName(QStringLiteral("horizontalLayout"));
    const int side = style()->pixelMetric(QStyle::PM_LayoutLeftMargin);
    m_layout->setContentsMargins(side, 0, side, 0);
    m_btnSound = new SSToolButton(this, false);
    m_btnSound->setObjectName(QStringLiteral("m_btnSound"));
    m_btnSound->setStyleSheet(QStringLiteral("border-style: flat;"));
    m_sldVolume = new QSlider(Qt::Horizontal, this);
    m_sldVolume->setObjectName(QStringLiteral("m_sldVolume"));
    m_LabValue = new QLabel(this);
    m_LabValue->setObjectName(QStringLiteral("m_LabValue"));
    m_LabValue->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    m_LabValue->setMinimumSize(25, 0);
    m_layout->addWidget(m_btnSound);
    m_layout->addWidget(m_sldVolume);
    m_layout->addWidget(m_LabValue);

    setAttribute(Qt::WA_TranslucentBackground);
    setWindowOpacity(0.7);
    m_btnSound->setIcon(QIcon(themed(m_offImage)));
    m_sldVolume->setRange(0, 100);
    m_sldVolume->setValue(25);
    m_sldVolume->setPageStep(1);
    m_LabValue->setText(QStringLiteral("25"));
    connect(m_btnSound, &QToolButton::clicked, this, &ZtVolumeWidget::openOrCloseSound);
    connect(m_sldVolume, &QSlider::valueChanged, this, &ZtVolumeWidget::valueChangedResp);
}

void ZtVolumeWidget::init(int mode)
{
    m_mode = mode;
    static const char* const images[3][2] = {
        {"preview/soundOn", "preview/soundOff"},
        {"preview/Light_on", "preview/Light_off"},
        {"preview/Buzzer_on", "preview/Buzzer_off"},
    };
    if (mode >= 0 && mode <= 2) {
        m_onImage = QLatin1String(images[mode][0]);
        m_offImage = QLatin1String(images[mode][1]);
    }
    showState(false);
}

void ZtVolumeWidget::setStatus(bool playbackStyle)
{
    m_playbackStyle = playbackStyle;
    if (playbackStyle) {
        m_btnSound->setIcon(QIcon());
        m_btnSound->setBorderImage(themed(QStringLiteral("playback/Controlbar_mute")), 3, 32, 6, 0);
    }
}

void ZtVolumeWidget::showState(bool on)
{
    if (m_playbackStyle)
        m_btnSound->setBorderImage(
            themed(on ? QStringLiteral("playback/Controlbar_volume") : QStringLiteral("playback/Controlbar_mute")), 3,
            32, 6, 0);
    else
        m_btnSound->setIcon(QIcon(themed(on ? m_onImage : m_offImage)));
}

void ZtVolumeWidget::showResetState(bool on)
{
    if (m_playbackStyle)
        showState(false);
    else
        showState(on);
}

void ZtVolumeWidget::setBtnStatus(bool on)
{
    showState(on);
    m_on = on;
}

void ZtVolumeWidget::Reset(bool on, int value, int min, int max)
{
    m_on = on;
    showResetState(on);
    {
        const QSignalBlocker block(m_sldVolume);
        // A reply without a range (both 0) would pin the handle to the left
        // end for good: the slider keeps the range it has.
        if (max > min)
            m_sldVolume->setRange(min, max);
        m_sldVolume->setValue(value);
    }
    // The number says where the handle stands.
    m_LabValue->setText(QString::number(m_sldVolume->value()));
}

void ZtVolumeWidget::recvHttpAlarmInfo(bool on, int value)
{
    m_on = on;
    showResetState(on);
    m_sldVolume->setValue(value);
}

void ZtVolumeWidget::openOrCloseSound()
{
    showState(!m_on);
    m_on = !m_on;
    emit SoundControlReq(m_on);
}

void ZtVolumeWidget::closeSound()
{
    showState(false);
    m_on = false;
    emit SoundControlReq(false);
}

void ZtVolumeWidget::valueChangedResp(int value)
{
    m_LabValue->setText(QString::number(value));
    if (m_mode == 0) {
        if (value != 0 && !m_on) {
            m_on = true;
            showState(true);
            emit SoundControlReq(true);
        } else if (value == 0 && m_on) {
            m_on = false;
            showState(false);
            emit SoundControlReq(false);
        }
    }
    m_volume = value;
    if (m_on)
        emit setVolumeReq(value);
}

void ZtVolumeWidget::toggleShown(bool playing)
{
    if (isHidden()) {
        if (!playing)
            return;
        show();
        setShownMark(true);
    } else {
        hide();
        setShownMark(false);
    }
}

void ZtVolumeWidget::resetOff()
{
    Reset(false, 25, 0, 100);
    hide();
}
