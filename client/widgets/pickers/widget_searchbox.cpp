/*
 * Puts a line edit and an icon button side by side; Return in the edit and a click on the button
 * both emit searchRequest() with the current text. The box itself emits nothing while the user
 * types or clears the edit.
 */
#include "widget_searchbox.h"

#include "cxmllanguage.h"
#include "resfun.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

Widget_SearchBox::Widget_SearchBox(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("Widget_SearchBox"));
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    m_pEdit = new QLineEdit(this);
    m_pEdit->setObjectName(QStringLiteral("searchEdit"));
    m_pEdit->setPlaceholderText(LoadStringFromID(764));
    m_pEdit->setClearButtonEnabled(true);
    m_pButton = new QToolButton(this);
    m_pButton->setObjectName(QStringLiteral("searchButton"));
    m_pButton->setIcon(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("preview/Zoom"), true)));
    h->addWidget(m_pEdit, 1);
    h->addWidget(m_pButton);
    // An empty edit is reported too, so receivers must expect an empty string.
    connect(m_pEdit, &QLineEdit::returnPressed, this, [this] { emit searchRequest(text()); });
    connect(m_pButton, &QToolButton::clicked, this, [this] { emit searchRequest(text()); });
}

QString Widget_SearchBox::text() const
{
    return m_pEdit->text();
}
