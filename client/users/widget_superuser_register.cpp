/*
 * Collects the administrator's password and two security answers on two pages of a stack. page()
 * builds the frame of each page, the constructor puts the fields into it through pageLayout, and
 * Init fills in texts and questions. onBtnNextClicked checks the password, keeps its hash and
 * length in the members and turns to the second page. onBtnFinishClicked hashes the answers,
 * writes them to the table and emits doneRequest; the password is not written here but left for
 * the opener to fetch with the getters.
 */
#include "widget_superuser_register.h"

#include "cxmllanguage.h"
#include "model_msghelper.h"
#include "resfun.h"
#include "widget_cipherstrength.h"
#include "widget_register_wizard.h"
#include "ztlineedit.h"
#include "ztpasswordhash.h"
#include "ztuserpwdtable.h"
#include "ztxpcombobox.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

QLabel* fieldLabel(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setMinimumWidth(138);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

// The margined part of a page (below its step indicator).
QVBoxLayout* pageLayout(QWidget* page)
{
    // Depends on the structure made by page(): item 0 of the outer layout is the step indicator,
    // item 1 the margined layout. The constructor uses the result without a null test, so a widget
    // inserted before that layout would break it.
    auto* outer = qobject_cast<QVBoxLayout*>(page->layout());
    return outer ? qobject_cast<QVBoxLayout*>(outer->itemAt(1)->layout()) : nullptr;
}

} // namespace

Widget_SuperUser_register::Widget_SuperUser_register(QWidget* parent)
    : Widget_DialogBase(parent)
{
    setObjectName(QStringLiteral("Mydialogwidget"));
    resize(640, 520);
    setMinimumSize(640, 520);

    m_pStack = new QStackedWidget(this);
    m_pStack->setObjectName(QStringLiteral("stackedWidget"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pStack);

    // Page 1: the password.
    QWidget* p1 = page(0, 965);
    auto* g1 = new QGridLayout;
    g1->setHorizontalSpacing(16);
    g1->setVerticalSpacing(14);
    m_pEdtPwd = new ztLineEdit(p1);
    m_pEdtPwd->setObjectName(QStringLiteral("m_pEdtPwd"));
    m_pEdtPwdConfirm = new ztLineEdit(p1);
    m_pEdtPwdConfirm->setObjectName(QStringLiteral("m_pEdtPwdConfirm"));
    for (ztLineEdit* e : {m_pEdtPwd, m_pEdtPwdConfirm}) {
        e->setEchoMode(QLineEdit::Password);
        e->setMinimumSize(272, 38);
    }
    m_pStrength = new Widget_CipherStrength(p1);
    m_pStrength->setObjectName(QStringLiteral("m_pStrengthwidget"));
    m_pChkLoginLater = new QCheckBox(p1);
    m_pChkLoginLater->setObjectName(QStringLiteral("m_pChkLoginLater"));
    m_pLabSta1 = new QLabel(p1);
    m_pLabSta1->setObjectName(QStringLiteral("LabelRedTip"));
    g1->addWidget(fieldLabel(LoadStringFromID(952), p1), 0, 0);
    g1->addWidget(m_pEdtPwd, 0, 1);
    g1->addWidget(fieldLabel(LoadStringFromID(953), p1), 1, 0);
    g1->addWidget(m_pStrength, 1, 1);
    g1->addWidget(fieldLabel(LoadStringFromID(912), p1), 2, 0);
    g1->addWidget(m_pEdtPwdConfirm, 2, 1);
    g1->addWidget(m_pChkLoginLater, 3, 1);
    g1->addWidget(m_pLabSta1, 4, 1);
    m_pBtnNext = new QPushButton(p1);
    // The inner layout already holds the heading, so the grid comes below it.
    pageLayout(p1)->addLayout(g1);

    // Page 2: the security questions.
    QWidget* p2 = page(1, 967);
    auto* g2 = new QGridLayout;
    g2->setHorizontalSpacing(16);
    g2->setVerticalSpacing(14);
    m_pComQ1 = new ZTXPComboBox(p2);
    m_pComQ1->setObjectName(QStringLiteral("m_pComQ1"));
    m_pComQ2 = new ZTXPComboBox(p2);
    m_pComQ2->setObjectName(QStringLiteral("m_pComQ2"));
    m_pEdtAnswer1 = new QLineEdit(p2);
    m_pEdtAnswer1->setObjectName(QStringLiteral("m_pEdtAnswer1"));
    m_pEdtAnswer2 = new QLineEdit(p2);
    m_pEdtAnswer2->setObjectName(QStringLiteral("m_pEdtAnswer2"));
    // The stored form takes at most 32 bytes.
    m_pEdtAnswer1->setMaxLength(32);
    // The validators set at the end of the constructor admit ASCII characters alone, so 32
    // characters are also 32 bytes in UTF-8.
    m_pEdtAnswer2->setMaxLength(32);
    // The list type is spelled out because the combo boxes and line edits have different pointer
    // types, from which none could be deduced.
    for (QWidget* w : std::initializer_list<QWidget*>{m_pComQ1, m_pComQ2, m_pEdtAnswer1, m_pEdtAnswer2})
        w->setMinimumSize(272, 38);
    m_pLabSta2 = new QLabel(p2);
    m_pLabSta2->setObjectName(QStringLiteral("LabelRedTip"));
    g2->addWidget(fieldLabel(LoadStringFromID(949) + QStringLiteral(" 1"), p2), 0, 0);
    g2->addWidget(m_pComQ1, 0, 1);
    g2->addWidget(fieldLabel(LoadStringFromID(950), p2), 1, 0);
    g2->addWidget(m_pEdtAnswer1, 1, 1);
    g2->addWidget(fieldLabel(LoadStringFromID(949) + QStringLiteral(" 2"), p2), 2, 0);
    g2->addWidget(m_pComQ2, 2, 1);
    g2->addWidget(fieldLabel(LoadStringFromID(950), p2), 3, 0);
    g2->addWidget(m_pEdtAnswer2, 3, 1);
    g2->addWidget(m_pLabSta2, 4, 1);
    m_pBtnFinish = new QPushButton(p2);
    pageLayout(p2)->addLayout(g2);

    // Runs after both grids were added, because a layout keeps the order of insertion: heading,
    // fields, stretch, then the button row at the bottom right.
    for (QPushButton* b : {m_pBtnNext, m_pBtnFinish}) {
        b->setObjectName(QStringLiteral("tablebtn"));
        b->setMinimumSize(96, 24);
        b->setAutoDefault(false);
        auto* row = new QHBoxLayout;
        row->addStretch();
        row->addWidget(b);
        // The button's parent is its page, so the same loop body serves both pages.
        QVBoxLayout* inner = pageLayout(b->parentWidget());
        inner->addStretch();
        inner->addLayout(row);
    }
    // Index 0 must be the password page and index 1 the questions; onBtnNextClicked switches by
    // number.
    m_pStack->addWidget(p1);
    m_pStack->addWidget(p2);
    m_pStack->setCurrentIndex(0);

    Init();
    connect(m_pEdtPwd, &ztLineEdit::pwdChanged, m_pStrength, &Widget_CipherStrength::onPasswordEditTextChange);
    connect(m_pBtnNext, &QPushButton::clicked, this, &Widget_SuperUser_register::onBtnNextClicked);
    connect(m_pBtnFinish, &QPushButton::clicked, this, &Widget_SuperUser_register::onBtnFinishClicked);
    // Return in a field is the page's button.
    connect(m_pEdtPwdConfirm, &QLineEdit::returnPressed, this, &Widget_SuperUser_register::onBtnNextClicked);
    // A line edit with a validator emits returnPressed only for acceptable input, so Return in an
    // empty answer field does nothing, while the button still reaches the slot.
    connect(m_pEdtAnswer2, &QLineEdit::returnPressed, this, &Widget_SuperUser_register::onBtnFinishClicked);
    // Letters, digits and blanks: an answer of several words keeps its
    // spaces (they were dropped as typed without a word).
    const QRegularExpression letters(QStringLiteral("^[A-Za-z0-9 ]+$"));
    m_pEdtAnswer1->setValidator(new QRegularExpressionValidator(letters, m_pEdtAnswer1));
    m_pEdtAnswer2->setValidator(new QRegularExpressionValidator(letters, m_pEdtAnswer2));
}

// Builds an empty page: the indicator across the full width, below it a margined layout with icon
// and heading. step must be 0 or 1, as it indexes m_pWizard and picks the object names; heading is
// a text id. The page is a child of m_pStack, but the caller still has to add it to the stack.
QWidget* Widget_SuperUser_register::page(int step, int heading)
{
    auto* w = new QWidget(m_pStack);
    w->setObjectName(step == 0 ? QStringLiteral("page") : QStringLiteral("page_2"));
    // The indicator spans the page; the rest keeps a margin.
    auto* outer = new QVBoxLayout(w);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(14);
    m_pWizard[step] = new Widget_Register_Wizard(w);
    m_pWizard[step]->setMinimumSize(640, 100);
    // Each page has an indicator of its own with a fixed step, so turning the page needs no
    // further setStep.
    m_pWizard[step]->setStep(step);
    outer->addWidget(m_pWizard[step]);
    auto* v = new QVBoxLayout;
    v->setContentsMargins(40, 0, 40, 24);
    v->setSpacing(14);
    outer->addLayout(v, 1);
    auto* head = new QHBoxLayout;
    auto* icon = new QLabel(w);
    icon->setPixmap(QPixmap(ResFun::GetPngResUrlByName(QStringLiteral("home/controlPanel/MenuInfo"), true)));
    auto* text = new QLabel(LoadStringFromID(heading), w);
    text->setObjectName(step == 0 ? QStringLiteral("m_pLabPwd") : QStringLiteral("m_pLabSecurity"));
    head->addWidget(icon);
    head->addWidget(text, 1);
    v->addLayout(head);
    return w;
}

void Widget_SuperUser_register::Init()
{
    m_pChkLoginLater->setText(LoadStringFromID(966));
    m_pChkLoginLater->setChecked(false);
    m_pBtnNext->setText(LoadStringFromID(946));
    m_pBtnFinish->setText(LoadStringFromID(947));
    // The question id travels as item data, and the two boxes offer separate ranges, so the same
    // question cannot be chosen twice. The first row of the second box has id 5 and text 959.
    for (int id = 0; id < 5; ++id)
        m_pComQ1->addItem(LoadStringFromID(954 + id), id);
    for (int id = 5; id < 10; ++id)
        m_pComQ2->addItem(LoadStringFromID(954 + id), id);
    m_pComQ1->setCurrentIndex(0);
    m_pComQ2->setCurrentIndex(0);
    m_pEdtPwd->setFocus();
}

bool Widget_SuperUser_register::getLoginStatus() const
{
    // Reads the box itself, so the answer is valid while the dialog exists.
    return m_pChkLoginLater->isChecked();
}

void Widget_SuperUser_register::onBtnNextClicked()
{
    const QString pwd = m_pEdtPwd->text();
    const QString confirm = m_pEdtPwdConfirm->text();
    // Length comes first: "abc" typed twice gets this message, although the two fields agree.
    if (pwd.size() < 8) {
        Msg().error(LoadStringFromID(1323));
        return;
    }
    if (pwd != confirm || pwd.isEmpty() || confirm.isEmpty()) {
        m_pLabSta1->setText(LoadStringFromID(934));
        return;
    }
    // Only the hash is kept in a member; the plain text stays in the fields and in the locals of
    // this call. If hashing fails, m_password is empty and the dialog stays on this page.
    m_password = ZTPasswordHash::make(pwd);
    if (m_password.isEmpty()) {
        m_pLabSta1->setText(LoadStringFromID(5003));
        return;
    }
    // Counted from the plain text, since the length has to be taken before that is gone.
    m_pwdLength = pwd.size();
    m_pLabSta1->clear();
    m_pStack->setCurrentIndex(1);
    m_pEdtAnswer1->setFocus();
}

void Widget_SuperUser_register::onBtnFinishClicked()
{
    const QString a1 = m_pEdtAnswer1->text();
    const QString a2 = m_pEdtAnswer2->text();
    // Blanks alone answer nothing.
    if (a1.trimmed().isEmpty()) {
        Msg().error(LoadStringFromID(1843));
        return;
    }
    ZTUserPwdTable().clearData();
    // Hashed as typed, without trimming. Widget_ResetPwd verifies the untrimmed text too; trimming
    // on one side alone would make an answer with blanks at its ends fail there.
    const QString s1 = ZTPasswordHash::make(a1);
    // A blank second answer becomes an empty string, so the one test below catches it together
    // with a failed hash of either answer.
    const QString s2 = a2.trimmed().isEmpty() ? QString() : ZTPasswordHash::make(a2);
    if (s1.isEmpty() || s2.isEmpty()) {
        m_pLabSta2->setText(LoadStringFromID(968));
        return;
    }
    // The order matters: Widget_ResetPwd takes the answers by position and shows the first
    // question beside the first answer. Each hash must stay paired with the id from its own box.
    const QList<SecurityAnswer> answers{{m_pComQ1->currentData().toInt(), s1}, {m_pComQ2->currentData().toInt(), s2}};
    ZTUserPwdTable().setSecurityAnswer(answers);
    emit doneRequest(ResultType_Done, nullptr);
}
