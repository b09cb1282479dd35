/*
 * Builds the password question as content for a Dialog_Base frame and judges the answer. The
 * constructor makes, wires, lays out, sizes and labels the widgets, so the object is complete
 * before a frame wraps it. The OK button and Return in the field run the same check, which answers
 * through doneRequest, and the frame turns that signal into its result. A mismatch emits nothing,
 * so the question stays open with the typed text still in the field.
 */
#include "checkcurrentpassword.h"

#include "cxmllanguage.h"
#include "ztcipher.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>
#include <QToolTip>
#include <QVBoxLayout>

namespace {

constexpr int kDesignedWidth = 614;
constexpr int kDesignedHeight = 179;

} // namespace

CheckCurrentPassword::CheckCurrentPassword(QWidget* parent, const QString& expected)
    : Widget_DialogBase(parent), m_expected(expected)
{
    // Has to run first: the four steps after it use the widget pointers without a null check.
    CreateWidget();
    CreateConnection();
    CreateLayout();
    SetStyle();
    translateLanguage();
}

void CheckCurrentPassword::CreateWidget()
{
    setObjectName(QStringLiteral("CheckCurrentPassword"));
    resize(kDesignedWidth, kDesignedHeight);
    m_pLabel = new QLabel(this);
    m_pLabel->setObjectName(QStringLiteral("label"));
    m_pLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_pLabel->setMinimumSize(300, 25);
    m_pLineEdit = new QLineEdit(this);
    m_pLineEdit->setObjectName(QStringLiteral("lineEdit"));
    m_pLineEdit->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_pLineEdit->setMinimumSize(200, 25);
    m_pLineEdit->setEchoMode(QLineEdit::Password);
    // Every password a device record can hold must fit.
    m_pLineEdit->setMaxLength(ZTCipher::kMaxSecretBytes);
    m_pBtnOK = new QPushButton(this);
    m_pBtnOK->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_pBtnOK->setMinimumSize(100, 25);
    m_pBtnOK->setDefault(true);
    m_pBtnCancel = new QPushButton(this);
    m_pBtnCancel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_pBtnCancel->setMinimumSize(100, 25);
}

void CheckCurrentPassword::CreateConnection()
{
    connect(m_pBtnOK, &QPushButton::clicked, this, &CheckCurrentPassword::OnBtnOkClicked);
    connect(m_pLineEdit, &QLineEdit::returnPressed, this, &CheckCurrentPassword::OnBtnOkClicked);
    connect(m_pBtnCancel, &QPushButton::clicked, this, &CheckCurrentPassword::OnBtnCancelClicked);
}

void CheckCurrentPassword::CreateLayout()
{
    auto* outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout_2"));
    // The inner layouts are made without a parent; addLayout below hands each one to the layout
    // that holds it.
    auto* rows = new QVBoxLayout;
    rows->setObjectName(QStringLiteral("verticalLayout"));
    auto* field = new QHBoxLayout;
    field->setObjectName(QStringLiteral("horizontalLayout"));
    field->setSpacing(5);
    field->setContentsMargins(5, 5, 5, 5);
    field->addWidget(m_pLabel);
    field->addWidget(m_pLineEdit);
    auto* buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("horizontalLayout_2"));
    buttons->setContentsMargins(20, 20, 15, 20);
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    buttons->addWidget(m_pBtnOK);
    buttons->addWidget(m_pBtnCancel);
    rows->addLayout(field);
    rows->addLayout(buttons);
    outer->addLayout(rows);
}

void CheckCurrentPassword::SetStyle()
{
    m_pBtnOK->setObjectName(QStringLiteral("tablebtn"));
    m_pBtnCancel->setObjectName(QStringLiteral("tablebtn"));
    // The size must be settled during construction, because Dialog_Base::build reads the content's
    // width and height when it wraps it.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QSize fixed = sizeForScreen(screen->size());
        if (fixed.isValid())
            setFixedSize(fixed);
    }
}

// Only heights above 1080 that are whole multiples of it give a size. For 3840 x 2160 the width is
// 614 * 3840 / 2534 = 930 and the height 179 * 2160 / 1259 = 307, both rounded down; 1440 leaves a
// remainder of 360 and gives the invalid size.
QSize CheckCurrentPassword::sizeForScreen(const QSize& s)
{
    if (s.height() <= 1080 || s.height() % 1080 != 0)
        return QSize();
    return QSize(kDesignedWidth * s.width() / (kDesignedWidth + 1920),
                 kDesignedHeight * s.height() / (kDesignedHeight + 1080));
}

void CheckCurrentPassword::translateLanguage()
{
    m_pLabel->setText(LoadStringFromID(1265));
    m_pBtnOK->setText(LoadStringFromID(754));
    m_pBtnCancel->setText(LoadStringFromID(28));
}

// Replaces the limit set in CreateWidget; text already longer than n is cut to it.
void CheckCurrentPassword::SetMaxLength(int n)
{
    m_pLineEdit->setMaxLength(n);
}

QString CheckCurrentPassword::typedText() const
{
    return m_pLineEdit->text();
}

void CheckCurrentPassword::OnBtnOkClicked()
{
    // Nothing to compare with: the object itself goes along so that the caller can read
    // typedText(). The frame owns it as a child, so it must be read before the frame is destroyed.
    if (m_expected.isEmpty()) {
        emit doneRequest(ResultType_Done, this);
        return;
    }
    // The comparison is exact, including case and blanks.
    if (m_pLineEdit->text() == m_expected) {
        emit doneRequest(ResultType_Done, nullptr);
        return;
    }
    m_hint = LoadStringFromID(1264);
    QToolTip::showText(m_pLineEdit->mapToGlobal(QPoint(0, 0)), m_hint, m_pLineEdit);
}

void CheckCurrentPassword::OnBtnCancelClicked()
{
    emit doneRequest(ResultType_Cancel, nullptr);
}
