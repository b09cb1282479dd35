/*
 * Looks the title up by its number once, at construction, and lets a layout keep the label over
 * the whole page at any size.
 */
#include "zttitleonlypage.h"

#include "cxmllanguage.h"

#include <QLabel>
#include <QVBoxLayout>

ZtTitleOnlyPage::ZtTitleOnlyPage(int titleText, QWidget* parent) : QWidget(parent)
{
    // The style sheet gives these pages their background.
    setAttribute(Qt::WA_StyledBackground);
    m_pTitle = new QLabel(LoadStringFromID(titleText), this);
    m_pTitle->setObjectName(QStringLiteral("PageTitleLabel"));
    m_pTitle->setAlignment(Qt::AlignCenter);
    auto* box = new QVBoxLayout(this);
    box->addWidget(m_pTitle);
}
