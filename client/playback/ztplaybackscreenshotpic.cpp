/*
 * Puts a picture label above two buttons in a column at most 318 pixels wide and turns each button
 * click into doneRequest with a confirm or cancel result. The constructor creates the widgets
 * first, because connecting, layout, naming and texts all use the pointers that step sets.
 */
#include "ztplaybackscreenshotpic.h"

#include "cxmllanguage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ZtPlayBackScreenShotPic::ZtPlayBackScreenShotPic(QWidget* parent) : Widget_DialogBase(parent)
{
    setObjectName(QStringLiteral("ZtPlayBackScreenShotPic"));
    CreateWidget();
    CreateConnection();
    CreateLayout();
    SetStyle();
    translateLanguage();
}

void ZtPlayBackScreenShotPic::CreateWidget()
{
    resize(318, 420);
    setMaximumWidth(318);
    m_pshotimage = new QLabel(this);
    m_pshotimage->setObjectName(QStringLiteral("m_pshotimage"));
    m_pshotimage->setMinimumSize(300, 300);
    m_btnSave = new QPushButton(this);
    m_btnExit = new QPushButton(this);
}

void ZtPlayBackScreenShotPic::CreateConnection()
{
    // The second argument is null: the result code alone tells the listener which button was
    // pressed.
    connect(m_btnSave, &QPushButton::clicked, this, [this] { emit doneRequest(ResultType_Confirm, nullptr); });
    connect(m_btnExit, &QPushButton::clicked, this, [this] { emit doneRequest(ResultType_Cancel, nullptr); });
}

void ZtPlayBackScreenShotPic::CreateLayout()
{
    auto* v = new QVBoxLayout(this);
    v->setObjectName(QStringLiteral("verticalLayout"));
    v->addWidget(m_pshotimage);
    auto* h = new QHBoxLayout;
    h->setObjectName(QStringLiteral("horizontalLayout"));
    h->addWidget(m_btnSave);
    h->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    h->addWidget(m_btnExit);
    v->addLayout(h);
}

void ZtPlayBackScreenShotPic::SetStyle()
{
    // The application style sheet styles the buttons by this name.
    m_btnSave->setObjectName(QStringLiteral("tablebtn"));
    m_btnExit->setObjectName(QStringLiteral("tablebtn"));
}

void ZtPlayBackScreenShotPic::translateLanguage()
{
    m_btnSave->setText(LoadStringFromID(5901));
    m_btnExit->setText(LoadStringFromID(5902));
}

void ZtPlayBackScreenShotPic::showshotPic(QPixmap picture)
{
    // scaled returns a new pixmap, so the shown copy can be distorted while the picture itself
    // keeps its pixels. A null pixmap stays null and leaves the label blank.
    m_pshotimage->setPixmap(picture.scaled(m_pshotimage->size(), Qt::IgnoreAspectRatio, Qt::FastTransformation));
}
