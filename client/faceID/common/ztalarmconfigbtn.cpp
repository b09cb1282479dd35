#include "ztalarmconfigbtn.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPropertyAnimation>

namespace {

const QRect kKnobOff(2, 2, 16, 16);
const QRect kKnobOn(29, 2, 16, 16);
const char kKnobEnabled[] = "border-radius: 8px;border: 0px;background-color: rgba(255,255,255,255);";
const char kKnobDisabled[] = "border-radius: 8px;border: 0px;background-color: rgba(217,217,217,255);";

} // namespace

ZTAlarmConfigBtn::ZTAlarmConfigBtn(QWidget* parent)
    : QFrame(parent), m_strBaseStyle(QStringLiteral("border-radius: 10px;border: 0px;"))
{
    setFixedSize(47, 20);
    m_pKnob = new QLabel(this);
    m_pKnob->setFixedSize(16, 16);
    m_pKnob->setGeometry(kKnobOff);
    m_pKnob->setStyleSheet(QString::fromLatin1(kKnobEnabled));
    m_pAnimation = new QPropertyAnimation(m_pKnob, "geometry", this);
    connect(m_pAnimation, &QPropertyAnimation::finished, this, &ZTAlarmConfigBtn::changeStatus);
    setStyleSheet(m_strBaseStyle + trackRule(true));
}

ZTAlarmConfigBtn::~ZTAlarmConfigBtn() = default;

QString ZTAlarmConfigBtn::trackRule(bool enabledLook) const
{
    if (enabledLook)
        return m_bOn ? QStringLiteral("background-color: rgba(51,97,211,255)")
                     : QStringLiteral("background-color: rgba(184,184,184,255)");
    return m_bOn ? QStringLiteral("background-color: rgba(34,68,157,255)")
                 : QStringLiteral("background-color: rgba(136,136,136,255)");
}

void ZTAlarmConfigBtn::setBtnStatus(bool on)
{
    m_bOn = on;
    changeStatus();
}

void ZTAlarmConfigBtn::setEnable(bool enabled)
{
    m_pKnob->setStyleSheet(QString::fromLatin1(enabled ? kKnobEnabled : kKnobDisabled));
    setStyleSheet(m_strBaseStyle + trackRule(enabled));
    QWidget::setDisabled(!enabled);
}

void ZTAlarmConfigBtn::changeStatus()
{
    setStyleSheet(m_strBaseStyle + trackRule(true));
    m_pKnob->setGeometry(m_bOn ? kKnobOn : kKnobOff);
    emit statusChange(m_bOn);
}

void ZTAlarmConfigBtn::animationMove()
{
    // Stopping emits no finished(): an interrupted slide never reports.
    if (m_pAnimation->state() == QAbstractAnimation::Running)
        m_pAnimation->stop();
    m_bOn = !m_bOn;
    m_pAnimation->setStartValue(m_pKnob->geometry());
    m_pAnimation->setEndValue(m_bOn ? kKnobOn : kKnobOff);
    m_pAnimation->setDuration(100);
    m_pAnimation->start();
}

void ZTAlarmConfigBtn::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        animationMove();
}
