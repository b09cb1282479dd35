/*
 * Lets the user edit a tag name next to a channel and a time that are only displayed.
 * SetInitChnNameTime fills the fields, limitLength trims the name on every change, and the OK
 * button sends the confirm result only for a nonempty name. The caller reads getTagName after that
 * result, so the widget must still exist then.
 */
#include "zttagwidget.h"

#include "cxmllanguage.h"
#include "model_msghelper.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

ZTTagWidget::ZTTagWidget(QWidget* parent) : Widget_DialogBase(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ZTTagWidget"));
    resize(400, 300);
    setWindowTitle(QStringLiteral("Form"));
    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    // Places a caption and its field side by side in the middle column; the spacers in columns 0
    // and 2 centre them.
    auto row = [grid](int r, const char* layoutName, QWidget* a, QWidget* b) {
        auto* h = new QHBoxLayout;
        h->setObjectName(QString::fromLatin1(layoutName));
        h->addWidget(a);
        h->addWidget(b);
        grid->addLayout(h, r, 1);
    };
    auto* label = new QLabel(LoadStringFromID(1572), this);
    label->setObjectName(QStringLiteral("label"));
    m_labChaName = new QLabel(this);
    m_labChaName->setObjectName(QStringLiteral("lab_ChaName"));
    row(0, "horizontalLayout", label, m_labChaName);
    auto* label3 = new QLabel(LoadStringFromID(1836), this);
    label3->setObjectName(QStringLiteral("label_3"));
    m_labTime = new QLabel(this);
    m_labTime->setObjectName(QStringLiteral("lab_Time"));
    row(1, "horizontalLayout_2", label3, m_labTime);
    auto* label5 = new QLabel(LoadStringFromID(1826), this);
    label5->setObjectName(QStringLiteral("label_5"));
    m_pLineEdit = new QLineEdit(this);
    m_pLineEdit->setObjectName(QStringLiteral("m_pLineEdit"));
    row(2, "horizontalLayout_3", label5, m_pLineEdit);
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 0);
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 2, 2);
    auto* buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("horizontalLayout_4"));
    m_pbtnok = new QPushButton(tr("Save"), this);
    m_pbtnCancel = new QPushButton(tr("Cancel"), this);
    buttons->addStretch();
    buttons->addWidget(m_pbtnok);
    buttons->addWidget(m_pbtnCancel);
    buttons->addStretch();
    grid->addLayout(buttons, 3, 1);
    m_pbtnok->setObjectName(QStringLiteral("tablebtn"));
    m_pbtnCancel->setObjectName(QStringLiteral("tablebtn"));
    connect(m_pLineEdit, &QLineEdit::textChanged, this, &ZTTagWidget::limitLength, Qt::DirectConnection);
    connect(m_pbtnok, &QPushButton::clicked, this, [this] {
        // An empty name raises a warning and sends no result, so the dialog content stays in use.
        if (m_pLineEdit->text().isEmpty()) {
            Msg().warning(LoadStringFromID(1835));
            return;
        }
        emit doneRequest(ResultType_Confirm, nullptr);
    });
    connect(m_pbtnCancel, &QPushButton::clicked, this, [this] { emit doneRequest(ResultType_Cancel, nullptr); });
}

// Removes one character from the end, and setText emits textChanged again, so this repeats until
// the limit is met: 23 pasted characters become 22, 21 and then 20. The condition stops the
// recursion, and a text within the limit is not set again, which keeps the cursor in place.
void ZTTagWidget::limitLength(const QString& text)
{
    if (text.size() > kMaxNameLength)
        m_pLineEdit->setText(text.left(text.size() - 1));
}

void ZTTagWidget::SetInitChnNameTime(const QString& channel, const QString& time, const QString& name)
{
    m_labChaName->setText(channel);
    m_labTime->setText(time);
    m_pLineEdit->setText(name);
}

QString ZTTagWidget::getTagName() const
{
    return m_pLineEdit->text();
}
