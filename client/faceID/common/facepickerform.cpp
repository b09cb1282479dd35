/*
 * Builds the parts that sit below the name row in a face picture picker and hands the created
 * widgets back in plain structs. pageBar makes the paging row out of pageButton calls, and
 * chosenBlock appends the bar of chosen pictures and its scrolling strip to a layout the caller
 * passes in. No signal is connected and no text is set here, so both are left to the code that
 * receives the structs. Qt parents own the widgets; the structs hold bare pointers.
 */
#include "facepickerform.h"

#include "resfun.h"
#include "sstoolbutton.h"
#include "ztpicselwidget.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace FacePickerForm {

// The picture comes from the themed svg resources under the given name. The 16 x 16 size is a
// maximum, so a layout can't stretch the button.
SSToolButton* pageButton(QWidget* parent, const char* name, const char* picture)
{
    auto* b = new SSToolButton(parent, false);
    b->setObjectName(QLatin1String(name));
    b->setMaximumSize(16, 16);
    b->setBorderImage(ResFun::GetPngResUrlByName(QLatin1String(picture), true, QStringLiteral("svg")), 3, 16, 6, 0);
    return b;
}

PageBar pageBar(QWidget* parent)
{
    PageBar b;
    b.frame = new QFrame(parent);
    b.frame->setObjectName(QStringLiteral("m_pPageBtnFrame"));
    b.frame->setFrameShape(QFrame::StyledPanel);
    b.frame->setFrameShadow(QFrame::Raised);
    b.frame->setMinimumHeight(35);
    b.row = new QHBoxLayout(b.frame);
    b.row->setContentsMargins(15, 0, 0, 0);
    b.checkAll = new QCheckBox(b.frame);
    b.checkAll->setObjectName(QStringLiteral("m_pChkAll"));
    b.first = pageButton(b.frame, "m_pBtnFirst", "faceID/first");
    b.prev = pageButton(b.frame, "m_pBtnPrev", "faceID/prev");
    b.page = new QLineEdit(b.frame);
    b.page->setObjectName(QStringLiteral("m_pEditPage"));
    b.page->setMinimumHeight(23);
    b.page->setMaximumWidth(70);
    b.count = new QLabel(b.frame);
    b.count->setObjectName(QStringLiteral("m_pLabPage"));
    b.count->setMinimumHeight(25);
    b.next = pageButton(b.frame, "m_pBtnNext", "faceID/next");
    b.last = pageButton(b.frame, "m_pBtnLast", "faceID/last");
    b.row->addWidget(b.checkAll);
    // This stretch takes index 1 of the row, which puts the first page button at index 2. Callers
    // that insert extras by index rely on that order.
    b.row->addStretch();
    // The casts give the braced list one element type; without them its type can't be deduced from
    // mixed pointers.
    for (QWidget* w : {static_cast<QWidget*>(b.first), static_cast<QWidget*>(b.prev), static_cast<QWidget*>(b.page),
                       static_cast<QWidget*>(b.count), static_cast<QWidget*>(b.next), static_cast<QWidget*>(b.last)})
        b.row->addWidget(w);
    return b;
}

namespace {

QPushButton* chosenBarButton(QWidget* parent, const char* name)
{
    auto* b = new QPushButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setMinimumSize(100, 28);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

} // namespace

ChosenBlock chosenBlock(QWidget* parent, QVBoxLayout* lower)
{
    ChosenBlock c;
    auto* bar = new QFrame(parent);
    bar->setObjectName(QStringLiteral("m_pFrameBottom"));
    bar->setFrameShape(QFrame::StyledPanel);
    bar->setFrameShadow(QFrame::Raised);
    auto* row = new QHBoxLayout(bar);
    row->setSpacing(15);
    row->setContentsMargins(10, 10, 10, 10);
    c.caption = new QLabel(bar);
    c.caption->setObjectName(QStringLiteral("m_pLabSelPic"));
    c.checkAll = new QCheckBox(bar);
    c.checkAll->setObjectName(QStringLiteral("m_pChkSelAll"));
    c.remove = chosenBarButton(bar, "m_pBtnCancel");
    c.ok = chosenBarButton(bar, "m_pBtnOK");
    row->addWidget(c.caption);
    row->addStretch();
    row->addWidget(c.checkAll);
    row->addWidget(c.remove);
    row->addWidget(c.ok);
    lower->addWidget(bar);
    auto* area = new QScrollArea(parent);
    area->setObjectName(QStringLiteral("scrollArea"));
    area->setWidgetResizable(true);
    // Made without a parent because setWidget below hands it to the scroll area, which then owns
    // it. The layout has to be on it before that call, or the contents would not show.
    auto* contents = new QWidget;
    auto* layout = new QVBoxLayout(contents);
    c.strip = new ztPicSelwidget(contents);
    c.strip->setObjectName(QStringLiteral("facePicWidget"));
    layout->addWidget(c.strip);
    area->setWidget(contents);
    // Stretch 1 gives the strip's area the spare height, while the bar above it keeps its own.
    lower->addWidget(area, 1);
    return c;
}

} // namespace FacePickerForm
