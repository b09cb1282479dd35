#include "ztattendancefaceimagewidget.h"

#include "ztfacepicwidget.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QStyle>
#include <QVBoxLayout>

ztAttendanceFaceImageWidget::ztAttendanceFaceImageWidget(QByteArray picture, int kind, QWidget* parent)
    : QFrame(parent), m_nKind(kind)
{
    setObjectName(QStringLiteral("ztAttendanceFaceImageWidget"));
    resize(74, 116);
    setMinimumWidth(74);
    auto* outer = new QVBoxLayout(this);
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);

    m_pFrameTitle = new QFrame(this);
    m_pFrameTitle->setObjectName(QStringLiteral("m_pFrameTitle"));
    m_pFrameTitle->setFrameShape(QFrame::StyledPanel);
    m_pFrameTitle->setFrameShadow(QFrame::Raised);
    auto* titleRow = new QHBoxLayout(m_pFrameTitle);
    titleRow->setContentsMargins(2, 2, 2, 2);
    m_pLabTime = new QLabel(m_pFrameTitle);
    m_pLabTime->setObjectName(QStringLiteral("m_pLabTime"));
    m_pLabTime->setMinimumHeight(15);
    m_pChkSel = new QCheckBox(m_pFrameTitle);
    m_pChkSel->setObjectName(QStringLiteral("m_pChkSel"));
    m_pChkSel->setLayoutDirection(Qt::RightToLeft);
    titleRow->addWidget(m_pLabTime, 4);
    titleRow->addWidget(m_pChkSel);
    outer->addWidget(m_pFrameTitle);

    m_pWidgetPic = new ZTFacePicWidget(this);
    m_pWidgetPic->setObjectName(QStringLiteral("m_pWidgetPic"));
    m_pWidgetPic->setFixedSize(74, 70);
    // Device bytes: the picture widget decodes them through the bounded decoder.
    m_pWidgetPic->setPicData(picture);
    m_pWidgetPic->update();
    outer->addWidget(m_pWidgetPic);

    m_pFrameBottom = new QFrame(this);
    m_pFrameBottom->setObjectName(QStringLiteral("m_pFrameBottom"));
    m_pFrameBottom->setFrameShape(QFrame::StyledPanel);
    m_pFrameBottom->setFrameShadow(QFrame::Raised);
    m_pFrameBottom->setMinimumHeight(15);
    auto* bottomRow = new QHBoxLayout(m_pFrameBottom);
    bottomRow->setSpacing(0);
    bottomRow->setContentsMargins(2, 0, 2, 2);
    m_pLabCh = new QLabel(m_pFrameBottom);
    m_pLabCh->setObjectName(QStringLiteral("m_pLabCh"));
    m_pLabSimilarity = new QLabel(m_pFrameBottom);
    m_pLabSimilarity->setObjectName(QStringLiteral("m_pLabSimilarity"));
    for (QLabel* l : {m_pLabCh, m_pLabSimilarity}) {
        l->setAlignment(Qt::AlignCenter);
        l->setMinimumHeight(15);
        bottomRow->addWidget(l);
    }
    outer->addWidget(m_pFrameBottom);

    setProperty("upload", true);
    setProperty("hover", false);
    setProperty("pressed", false);
    setProperty("selected", false);

    switch (m_nKind) {
    case 0:
    case 3:
        m_pFrameBottom->hide();
        break;
    case 2:
        m_pLabSimilarity->hide();
        break;
    case 5:
        m_pChkSel->hide();
        break;
    default:
        break;
    }
    connect(m_pChkSel, &QCheckBox::stateChanged, this, &ztAttendanceFaceImageWidget::sendChkStatus);
}

ztAttendanceFaceImageWidget::~ztAttendanceFaceImageWidget() = default;

void ztAttendanceFaceImageWidget::setTitleText(const QString& text) { m_pLabTime->setText(text); }
QString ztAttendanceFaceImageWidget::getTitleText() const { return m_pLabTime->text(); }
void ztAttendanceFaceImageWidget::setChNameText(const QString& text) { m_pLabCh->setText(text); }
void ztAttendanceFaceImageWidget::setSimilarityText(const QString& text) { m_pLabSimilarity->setText(text); }
void ztAttendanceFaceImageWidget::setChkState(bool checked) { m_pChkSel->setChecked(checked); }
bool ztAttendanceFaceImageWidget::isSel() const { return m_pChkSel->isChecked(); }

void ztAttendanceFaceImageWidget::setLook(const char* name, bool value)
{
    if (property(name).toBool() == value)
        return;
    setProperty(name, value);
    style()->unpolish(this);
    style()->polish(this);
    update();
}

void ztAttendanceFaceImageWidget::setUploadSuccess(bool uploaded)
{
    if (m_nKind == 0)
        setLook("upload", uploaded);
}

void ztAttendanceFaceImageWidget::setSelectRes(bool selected)
{
    m_bSelected = selected;
    setLook("selected", selected);
}

void ztAttendanceFaceImageWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (m_nKind != 1 && m_nKind != 4)
        m_pChkSel->toggle();
    if (property("pressed").toBool())
        return;
    m_bPressing = true;
    setLook("pressed", true);
    QFrame::mousePressEvent(event);
}

void ztAttendanceFaceImageWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !property("pressed").toBool())
        return;
    setLook("pressed", false);
    QFrame::mouseReleaseEvent(event);
    if (m_bPressing) {
        m_bPressing = false;
        emit LeftbtnClicked();
    }
}

void ztAttendanceFaceImageWidget::enterEvent(QEvent* event)
{
    setLook("hover", true);
    QFrame::enterEvent(event);
}

void ztAttendanceFaceImageWidget::leaveEvent(QEvent* event)
{
    setLook("hover", false);
    QFrame::leaveEvent(event);
}
