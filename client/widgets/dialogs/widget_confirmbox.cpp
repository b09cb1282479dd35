/*
 * Builds the question's widgets once in the constructor and turns each answer into a doneRequest
 * signal. A click, or Return caught in keyPressEvent, ends in yesRequest or cancelRequest, and
 * neither closes anything: the hosting frame acts on the signal. ask() wraps box and frame into
 * one blocking call and reduces the result to a bool.
 */
#include "widget_confirmbox.h"

#include "cxmllanguage.h"
#include "dialog_base.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

Widget_ConfirmBox::Widget_ConfirmBox(const QString& text, QWidget* parent, bool showCheck, const QString& checkText)
    : Widget_DialogBase(parent)
{
    setObjectName(QStringLiteral("Mydialogwidget"));
    setFixedSize(330, 120);

    m_pMsg = new QLabel(text, this);
    m_pMsg->setObjectName(QStringLiteral("m_pMsg"));
    m_pMsg->setFont(QFont(QStringLiteral("Arial Unicode MS"), 11));
    m_pMsg->setAlignment(Qt::AlignCenter);
    m_pMsg->setWordWrap(true);
    m_pCheck = new QCheckBox(checkText, this);
    m_pCheck->setObjectName(QStringLiteral("checkBox"));
    // A hidden check box takes no room in the layout, and isChecked() still works because the
    // widget exists either way.
    m_pCheck->setVisible(showCheck);
    m_pBtnYes = new QPushButton(LoadStringFromID(315), this);
    m_pBtnCancel = new QPushButton(LoadStringFromID(151), this);
    for (QPushButton* b : {m_pBtnYes, m_pBtnCancel}) {
        b->setObjectName(QStringLiteral("tablebtn"));
        b->setMinimumWidth(75);
        // Return is answered by the box itself; a default button of the
        // frame would report a second result.
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 15);
    // The stretch of 1 gives the message the height left over by the other rows; with margins of
    // 20 on both sides it wraps at 290 of the 330 pixels.
    layout->addWidget(m_pMsg, 1);
    layout->addWidget(m_pCheck);
    auto* row = new QHBoxLayout;
    row->setSpacing(20);
    row->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    row->addWidget(m_pBtnYes);
    row->addWidget(m_pBtnCancel);
    layout->addLayout(row);

    connect(m_pBtnYes, &QPushButton::clicked, this, &Widget_ConfirmBox::yesRequest);
    connect(m_pBtnCancel, &QPushButton::clicked, this, &Widget_ConfirmBox::cancelRequest);
}

bool Widget_ConfirmBox::isChecked() const
{
    return m_pCheck->isChecked();
}

void Widget_ConfirmBox::hideCancelBtn()
{
    // Hiding also changes the keyboard answer: keyPressEvent tests isVisible(), so Return then
    // means yes even if the focus was last on this button.
    m_pBtnCancel->hide();
}

void Widget_ConfirmBox::yesRequest()
{
    emit doneRequest(ResultType_Confirm, nullptr);
}

void Widget_ConfirmBox::cancelRequest()
{
    emit doneRequest(ResultType_Cancel, nullptr);
}

void Widget_ConfirmBox::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // The buttons are not default buttons, so Return on one of them comes
        // here: it must answer with that button, not always with yes.
        QWidget* focus = focusWidget();
        if (focus == m_pBtnCancel && m_pBtnCancel->isVisible() && m_pBtnCancel->isEnabled())
            cancelRequest();
        else
            yesRequest();
    }
    // Reached for all keys, Return included, so that the event goes on to the parent widget.
    event->ignore();
}

bool Widget_ConfirmBox::ask(const QString& title, const QString& text)
{
    auto* box = new Widget_ConfirmBox(text, nullptr, false, QString());
    Dialog_Base frame(box, title, nullptr, true, 0);
    frame.activateWindow();
    // Blocks until the frame ends; a result other than 0, such as -1 or 1, counts as no.
    return frame.exec() == ResultType_Confirm;
}
