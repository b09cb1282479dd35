#include "ztfacedevbtn.h"

#include "resfun.h"
#include "sstoolbutton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QStyle>

ZTFaceDevBtn::ZTFaceDevBtn(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("ZTFaceDevBtn"));
    resize(159, 43);
    auto* layout = new QHBoxLayout(this);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    layout->setSpacing(0);
    layout->setContentsMargins(10, 0, 10, 0);
    m_pLabName = new QLabel(this);
    m_pLabName->setObjectName(QStringLiteral("m_pLabName"));
    m_pBtnClose = new SSToolButton(this, false);
    m_pBtnClose->setObjectName(QStringLiteral("m_pBtnClose"));
    m_pBtnClose->setMinimumSize(16, 16);
    m_pBtnClose->setMaximumWidth(16);
    m_pBtnClose->setFixedWidth(20);
    m_pBtnClose->setIcon(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("faceID/close"), true)));
    m_pBtnClose->setIconSize(QSize(16, 16));
    layout->addWidget(m_pLabName);
    layout->addWidget(m_pBtnClose);
    connect(m_pBtnClose, &QToolButton::clicked, this, &ZTFaceDevBtn::closeTabReq);
    setProperty("hover", false);
    setProperty("selected", false);
    setProperty("pressed", false);
    // Forced: a new tab has the same look as one deselected later.
    setSelectedEx(false, true);
}

void ZTFaceDevBtn::setName(const QString& name)
{
    m_name = name;
    m_pLabName->setText(name);
}

void ZTFaceDevBtn::setNameDirection(Qt::Alignment alignment)
{
    m_pLabName->setAlignment(alignment);
}

void ZTFaceDevBtn::setWordWrap(bool wrap)
{
    m_pLabName->setWordWrap(wrap);
}

void ZTFaceDevBtn::hideClose()
{
    m_pBtnClose->hide();
}

void ZTFaceDevBtn::setSelectedEx(bool selected, bool force)
{
    m_bSelected = selected;
    if (property("selected").toBool() == selected && !force)
        return;
    setProperty("selected", selected);
    // A tab not shown is a darker grey-blue: the paler one it had read as
    // disabled on the light tab background.
    m_pLabName->setStyleSheet(selected ? QStringLiteral("color: #336ed3;") : QStringLiteral("color: #4d6b7a;"));
    repolish();
}

void ZTFaceDevBtn::updateBtnName(int count)
{
    if (isHidden())
        return;
    m_pLabName->setText(QStringLiteral("%1[%2]").arg(m_name).arg(count));
}

void ZTFaceDevBtn::repolish()
{
    style()->unpolish(this);
    style()->polish(this);
    update();
}

void ZTFaceDevBtn::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || property("pressed").toBool())
        return;
    m_bArmed = true;
    setProperty("pressed", true);
    repolish();
    QFrame::mousePressEvent(event);
}

void ZTFaceDevBtn::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !property("pressed").toBool())
        return;
    setProperty("pressed", false);
    repolish();
    QFrame::mouseReleaseEvent(event);
    if (m_bArmed) {
        m_bArmed = false;
        emit btnClicked();
    }
}

void ZTFaceDevBtn::enterEvent(QEvent* event)
{
    if (property("hover").toBool())
        return;
    setProperty("hover", true);
    repolish();
    QFrame::enterEvent(event);
}

void ZTFaceDevBtn::leaveEvent(QEvent* event)
{
    if (!property("hover").toBool())
        return;
    setProperty("hover", false);
    repolish();
    QFrame::leaveEvent(event);
}
