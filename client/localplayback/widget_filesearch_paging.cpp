/*
 * Builds the page selector and keeps its spin box and its "page/count" label in step. The owner
 * gives the page count through setPages, which blocks the spin box's signals while it sets the
 * range, so a new result does not by itself ask for a page. A later change of the value reaches
 * SpinBoxValueChange, which rewrites the label and emits openPage.
 */
#include "widget_filesearch_paging.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>

Widget_FileSearch_Paging::Widget_FileSearch_Paging(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Widget_FileSearch_Paging"));
    resize(191, 36);
    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    row->setObjectName(QStringLiteral("horizontalLayout_2"));
    row->setSpacing(15);
    auto* box = new QHBoxLayout;
    box->setObjectName(QStringLiteral("horizontalLayout"));
    m_pSpinBox = new QSpinBox(this);
    m_pSpinBox->setObjectName(QStringLiteral("spinBox"));
    m_pSpinBox->setMinimumSize(42, 25);
    box->addWidget(m_pSpinBox);
    m_pLabel = new QLabel(QStringLiteral("%1/%2"), this);
    m_pLabel->setObjectName(QStringLiteral("label"));
    row->addLayout(box);
    row->addWidget(m_pLabel);
    grid->addLayout(row, 0, 0);

    m_pSpinBox->setRange(0, 0);
    connect(m_pSpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &Widget_FileSearch_Paging::SpinBoxValueChange);
    m_pLabel->hide();
    const QSignalBlocker quiet(m_pSpinBox);
    m_pSpinBox->setMinimum(0);
    m_pSpinBox->setValue(0);
}

void Widget_FileSearch_Paging::setPages(int pages)
{
    if (pages <= 0) {
        m_pLabel->hide();
        const QSignalBlocker quiet(m_pSpinBox);
        m_pSpinBox->setMinimum(0);
        m_pSpinBox->setValue(0);
        return;
    }
    m_maxPage = pages;
    m_minPage = 1;
    // Written here because the blocked spin box does not call SpinBoxValueChange: 7 pages start as
    // "1/7".
    m_pLabel->setText(QStringLiteral("%1/%2").arg(1).arg(pages));
    m_pLabel->show();
    const QSignalBlocker quiet(m_pSpinBox);
    m_pSpinBox->setMaximum(m_maxPage);
    m_pSpinBox->setMinimum(m_minPage);
    m_pSpinBox->setValue(1);
}

void Widget_FileSearch_Paging::SpinBoxValueChange(int value)
{
    m_pLabel->setText(QStringLiteral("%1/%2").arg(value).arg(m_maxPage));
    // The spin box counts from 1 and the signal from 0, so page 3 on the screen goes out as 2.
    emit openPage(value - 1);
}

void Widget_FileSearch_Paging::resetWidget()
{
    setPages(0);
}
