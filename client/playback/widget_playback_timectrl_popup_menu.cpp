/*
 * Links three check boxes so that the one for everything and the two for single kinds stay in
 * step, and converts their states to and from one number. setIndex stores the window and sets
 * boxes; the state slot then brings the others into line, so it has to be connected by then.
 * confirm reads the boxes back and emits the number with the stored window, while cancel just
 * hides the popup.
 */
#include "widget_playback_timectrl_popup_menu.h"

#include "cxmllanguage.h"
#include "ztcheckbox.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

// The order matters: the connections and the layout use the widgets that CreateWidget makes, and
// translateLanguage writes its texts into them.
Widget_Playback_TimeCtrl_Popup_Menu::Widget_Playback_TimeCtrl_Popup_Menu(QWidget* parent) : QFrame(parent)
{
    CreateWidget();
    CreateConnection();
    CreateLayout();
    setWindowFlags(Qt::Popup);
    SetStyle();
    translateLanguage();
}

void Widget_Playback_TimeCtrl_Popup_Menu::CreateWidget()
{
    m_pAll = new ZtCheckBox(QString(), this);
    m_pAll->setObjectName(QStringLiteral("recTypeAll"));
    m_pFirst = new ZtCheckBox(QString(), this);
    m_pFirst->setObjectName(QStringLiteral("recTypeFirst"));
    m_pSecond = new ZtCheckBox(QString(), this);
    m_pSecond->setObjectName(QStringLiteral("recTypeSecond"));
    m_pConfirm = new QPushButton(this);
    m_pConfirm->setObjectName(QStringLiteral("recTypeConfirm"));
    m_pConfirm->setFixedSize(60, 20);
    m_pCancel = new QPushButton(this);
    m_pCancel->setObjectName(QStringLiteral("recTypeCancel"));
    m_pCancel->setFixedSize(60, 20);
}

// Switches the slot for all three boxes together. On and off calls have to alternate: Qt keeps
// duplicate connections, so connecting twice in a row would run the slot twice for one change.
void Widget_Playback_TimeCtrl_Popup_Menu::connectBoxes(bool on)
{
    for (ZtCheckBox* box : {m_pAll, m_pFirst, m_pSecond}) {
        if (on)
            connect(box, &ZtCheckBox::stateChanged, this, &Widget_Playback_TimeCtrl_Popup_Menu::stateChangedResponse);
        else
            disconnect(box, &ZtCheckBox::stateChanged, this,
                       &Widget_Playback_TimeCtrl_Popup_Menu::stateChangedResponse);
    }
}

void Widget_Playback_TimeCtrl_Popup_Menu::CreateConnection()
{
    connectBoxes(true);
    connect(m_pConfirm, &QPushButton::clicked, this, &Widget_Playback_TimeCtrl_Popup_Menu::confirm);
    connect(m_pCancel, &QPushButton::clicked, this, &Widget_Playback_TimeCtrl_Popup_Menu::cancel);
}

void Widget_Playback_TimeCtrl_Popup_Menu::CreateLayout()
{
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(20, 20, 20, 20);
    v->addWidget(m_pAll);
    v->addWidget(m_pFirst);
    v->addWidget(m_pSecond);
    auto* h = new QHBoxLayout;
    h->addStretch();
    h->addWidget(m_pConfirm);
    h->addWidget(m_pCancel);
    v->addLayout(h);
    setFixedSize(165, 135);
}

void Widget_Playback_TimeCtrl_Popup_Menu::SetStyle()
{
    setWindowFlags(Qt::Popup);
}

void Widget_Playback_TimeCtrl_Popup_Menu::translateLanguage()
{
    m_pAll->setText(LoadStringFromID(14));
    m_pFirst->setText(LoadStringFromID(1));
    m_pSecond->setText(LoadStringFromID(49));
    m_pConfirm->setText(LoadStringFromID(45));
    m_pCancel->setText(LoadStringFromID(28));
}

void Widget_Playback_TimeCtrl_Popup_Menu::setIndex(int window, int value)
{
    m_window = window;
    // Only -1 sets the box for everything, and the slot copies its state to the other two. For 2,
    // 1 and 0 the single boxes are set and the slot derives the third: with 2 the first is checked
    // and the second is not, so it becomes partially checked. Any other value stores the window
    // but leaves the boxes alone.
    switch (value) {
    case -1:
        m_pAll->setCheckState(Qt::Checked);
        break;
    case 2:
        m_pFirst->setCheckState(Qt::Checked);
        m_pSecond->setCheckState(Qt::Unchecked);
        break;
    case 1:
        m_pFirst->setCheckState(Qt::Unchecked);
        m_pSecond->setCheckState(Qt::Checked);
        break;
    case 0:
        m_pFirst->setCheckState(Qt::Unchecked);
        m_pSecond->setCheckState(Qt::Unchecked);
        break;
    default:
        break;
    }
}

void Widget_Playback_TimeCtrl_Popup_Menu::stateChangedResponse(ZtCheckBox* box, int state)
{
    // The changes made here must not come back into this slot.
    connectBoxes(false);
    if (box == m_pAll) {
        if (state == Qt::PartiallyChecked) {
            m_pAll->setTristate(true);
        } else {
            m_pAll->setTristate(false);
            m_pFirst->setCheckState(Qt::CheckState(state));
            m_pSecond->setCheckState(Qt::CheckState(state));
        }
    } else {
        // Both boxes are read again, because the result depends on the pair and not on the one
        // that changed: one of two checked gives partially checked, both give checked, neither
        // gives unchecked.
        const bool first = m_pFirst->checkState() == Qt::Checked;
        const bool second = m_pSecond->checkState() == Qt::Checked;
        if (first && second) {
            m_pAll->setTristate(false);
            m_pAll->setCheckState(Qt::Checked);
        } else if (first || second) {
            m_pAll->setTristate(true);
            m_pAll->setCheckState(Qt::PartiallyChecked);
        } else {
            m_pAll->setTristate(false);
            m_pAll->setCheckState(Qt::Unchecked);
        }
    }
    connectBoxes(true);
}

void Widget_Playback_TimeCtrl_Popup_Menu::confirm()
{
    // This is the inverse of setIndex. Partially checked means that exactly one kind is on, so
    // testing the second box is enough: checked gives 1, otherwise it must be the first and the
    // value is 2.
    int value = 0;
    switch (m_pAll->checkState()) {
    case Qt::Checked: value = -1; break;
    case Qt::PartiallyChecked: value = m_pSecond->checkState() == Qt::Checked ? 1 : 2; break;
    default: value = 0; break;
    }
    emit RecTypeChanged(m_window, value);
}

void Widget_Playback_TimeCtrl_Popup_Menu::cancel()
{
    hide();
}

void Widget_Playback_TimeCtrl_Popup_Menu::hideEvent(QHideEvent* event)
{
    QFrame::hideEvent(event);
}
