/*
 * Builds a frameless, always-on-top row of nine mutually exclusive buttons and turns clicks into
 * speed steps. A step is the button's index plus one, and that offset ties the image table, the
 * button array, the group ids and the signal together. User clicks go out through updatePlaySpeed,
 * while SetCurPlaySpeed brings the bar in line with a speed set elsewhere without sending anything
 * back. Step 5 is the fallback wherever no valid step is known.
 */
#include "widget_playback_playcontrol.h"

#include "resfun.h"
#include "sstoolbutton.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {
struct SpeedStep {
    const char* objectName;
    const char* image;
};
constexpr SpeedStep kSteps[9] = {
    {"m_pBtnSlower_16", "playback/slower_16"}, {"m_pBtnSlower_8", "playback/slower_8"},
    {"m_pBtnSlower_4", "playback/slower_4"},   {"m_pBtnSlower_2", "playback/slower_2"},
    {"m_pBtnNormal", "playback/faster_nor"},   {"m_pBtnFaster_2", "playback/faster_2"},
    {"m_pBtnFaster_4", "playback/faster_4"},   {"m_pBtnFaster_8", "playback/faster_8"},
    {"m_pBtnFaster_16", "playback/faster_16"},
};
} // namespace

Widget_Playback_PlayControl::Widget_Playback_PlayControl(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Widget_Playback_PlayControl"));
    setWindowTitle(QStringLiteral("Frame"));
    resize(286, 38);
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);

    auto* outer = new QVBoxLayout(this);
    outer->setSpacing(2);
    outer->setContentsMargins(3, 3, 3, 3);
    auto* row = new QHBoxLayout;
    row->setSpacing(1);
    outer->addLayout(row);

    m_pGroup = new QButtonGroup(this);
    m_pGroup->setExclusive(true);
    for (int i = 0; i < 9; ++i) {
        auto* b = new SSToolButton(this, false);
        b->setObjectName(QString::fromLatin1(kSteps[i].objectName));
        b->setMinimumSize(30, 30);
        b->setIconSize(QSize(30, 30));
        b->setCheckable(true);
        b->setBorderImage(ResFun::GetPngResUrlByName(QString::fromLatin1(kSteps[i].image), true, QStringLiteral("svg")),
                          3, 48, 7, 0);
        // The explicit id equals the step, so index 4 gets id 5 and checkedStep() can return the
        // group's id unchanged.
        m_pGroup->addButton(b, i + 1);
        row->addWidget(b);
        m_pButtons[i] = b;
        connect(b, &QAbstractButton::clicked, this, &Widget_Playback_PlayControl::onBtnClicked);
    }
    m_pButtons[4]->setChecked(true);
}

void Widget_Playback_PlayControl::onBtnClicked()
{
    // Called outside a signal, sender() is null and matches no button, so step 5 goes out.
    unsigned char step = 5;
    for (int i = 0; i < 9; ++i)
        if (sender() == m_pButtons[i])
            step = static_cast<unsigned char>(i + 1);
    emit updatePlaySpeed(step);
}

void Widget_Playback_PlayControl::SetCurPlaySpeed(unsigned char step)
{
    const int s = (step >= 1 && step <= 9) ? step : 5;
    // Setting the check state programmatically sends no clicked().
    m_pButtons[s - 1]->setChecked(true);
}

int Widget_Playback_PlayControl::checkedStep() const
{
    const int id = m_pGroup->checkedId();
    return id > 0 ? id : 5;
}

SSToolButton* Widget_Playback_PlayControl::stepButton(int step) const
{
    return step >= 1 && step <= 9 ? m_pButtons[step - 1] : nullptr;
}

void Widget_Playback_PlayControl::closeEvent(QCloseEvent* event)
{
    // Ignoring the event keeps the widget and its checked step; it is only hidden and can be shown
    // again.
    event->ignore();
    hide();
}
