#include "facepickerdialog.h"

#include "cxmllanguage.h"
#include "sstoolbutton.h"
#include "ztpicselwidget.h"
#include "ztsearchpicwidget.h"
#include "ztwaitbox.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

FacePickerDialog::FacePickerDialog(QWidget* parent, int watchdogMs)
    : Widget_DialogBase(parent), m_pWaitBox(new ZtWaitBox(this, watchdogMs))
{
    // A page comes in milliseconds: the box only for a slow device.
    m_pWaitBox->setShowDelay(ZtWaitBox::kShortWaitMs);
}

FacePickerDialog::~FacePickerDialog()
{
    stopWaitForDialg();
}

QVBoxLayout* FacePickerDialog::buildUpper(QWidget* left, int leftStretch)
{
    resize(1130, 760);
    setMinimumSize(1024, 728);
    m_pOuter = new QVBoxLayout(this);
    m_pOuter->setSpacing(0);
    m_pOuter->setContentsMargins(0, 0, 0, 0);

    m_pUpper = new QHBoxLayout;
    m_pUpper->setSpacing(10);
    m_pUpper->setContentsMargins(10, -1, -1, 6);
    m_pUpper->addWidget(left, leftStretch);
    auto* right = new QVBoxLayout;
    right->setSpacing(0);
    m_pUpper->addLayout(right, 3);

    m_pRightStack = new QStackedWidget(this);
    m_pRightStack->setObjectName(QStringLiteral("m_pRightStack"));
    m_pRightStack->setMinimumHeight(40);
    m_pGrpFacePage = new QWidget;
    m_pGrpFacePage->setObjectName(QStringLiteral("m_pGrpFacePage"));
    auto* grp = new QHBoxLayout(m_pGrpFacePage);
    grp->setSpacing(4);
    grp->setContentsMargins(20, 0, 0, 0);
    m_pLabName = new QLabel(m_pGrpFacePage);
    m_pLabName->setObjectName(QStringLiteral("m_pLabName"));
    m_pLabName->setMinimumWidth(80);
    m_pEditName = new QLineEdit(m_pGrpFacePage);
    m_pEditName->setObjectName(QStringLiteral("m_pEditName"));
    m_pEditName->setMinimumHeight(25);
    m_pEditName->setMaximumSize(200, 30);
    grp->addWidget(m_pLabName);
    grp->addWidget(m_pEditName);
    grp->addStretch();
    m_pRightStack->addWidget(m_pGrpFacePage);
    return right;
}

FacePickerForm::PageBar FacePickerDialog::buildLower(QVBoxLayout* right)
{
    right->addWidget(m_pRightStack);
    auto* gridArea = new QScrollArea(this);
    gridArea->setObjectName(QStringLiteral("scrollArea_2"));
    gridArea->setWidgetResizable(true);
    auto* gridContents = new QWidget;
    auto* gridLayout = new QVBoxLayout(gridContents);
    m_pSearchPic = new ZTSearchPicWidget(gridContents);
    m_pSearchPic->setObjectName(QStringLiteral("m_pSearchPic"));
    gridLayout->addWidget(m_pSearchPic);
    gridArea->setWidget(gridContents);
    right->addWidget(gridArea, 1);

    const FacePickerForm::PageBar bar = FacePickerForm::pageBar(this);
    m_pPageBtnFrame = bar.frame;
    m_pChkAll = bar.checkAll;
    m_pBtnFirst = bar.first;
    m_pBtnPrev = bar.prev;
    m_pEditPage = bar.page;
    m_pLabPage = bar.count;
    m_pBtnNext = bar.next;
    m_pBtnLast = bar.last;
    right->addWidget(m_pPageBtnFrame);
    m_pOuter->addLayout(m_pUpper, 2);

    auto* lower = new QVBoxLayout;
    lower->setSpacing(0);
    const FacePickerForm::ChosenBlock chosen = FacePickerForm::chosenBlock(this, lower);
    m_pLabSelPic = chosen.caption;
    m_pChkSelAll = chosen.checkAll;
    m_pBtnCancel = chosen.remove;
    m_pBtnOK = chosen.ok;
    facePicWidget = chosen.strip;
    m_pOuter->addLayout(lower, 1);
    return bar;
}

void FacePickerDialog::initShared(int caption)
{
    m_pLabName->setText(LoadStringFromID(486));
    m_pChkAll->setText(LoadStringFromID(795));
    m_pLabSelPic->setText(LoadStringFromID(caption));
    m_pChkSelAll->setText(LoadStringFromID(795));
    m_pBtnCancel->setText(LoadStringFromID(54));
    m_pBtnOK->setText(LoadStringFromID(224));
    m_pLabPage->setText(QStringLiteral("/999999"));
    m_pEditPage->setValidator(new QIntValidator(1, 666666666, m_pEditPage));
    m_pChkAll->hide();
}

void FacePickerDialog::connectShared()
{
    connect(m_pEditName, &QLineEdit::textChanged, this, &FacePickerDialog::OnNameEditTextChange);
    // A click on a partly checked box lands on checked or unchecked alike:
    // whatever it shows after the click is applied.
    connect(m_pChkAll, &QCheckBox::clicked, m_pSearchPic, &ZTSearchPicWidget::setAllPicChkStates);
    connect(m_pChkSelAll, &QCheckBox::clicked, facePicWidget, &ztPicSelwidget::selPic);
    connect(m_pSearchPic, &ZTSearchPicWidget::addPicFinish, this, &FacePickerDialog::stopWaitForDialg);
    connect(m_pSearchPic, &ZTSearchPicWidget::selPicObj, this, &FacePickerDialog::selPicObjSlot);
    connect(m_pBtnOK, &QPushButton::clicked, this, [this] {
        QList<QJsonObject> ticked;
        facePicWidget->getSelPic(ticked);
        if (!ticked.isEmpty())
            emit doneRequest(ResultType_Done, nullptr);
    });
}

void FacePickerDialog::startWaitForDialg(QWidget* parent)
{
    m_pWaitBox->open(parent);
}

void FacePickerDialog::stopWaitForDialg()
{
    m_pWaitBox->close();
}

void FacePickerDialog::On_Req_Failed_Slot(const QString& msgId)
{
    if (!ownsRequest(msgId))
        return;
    stopWaitForDialg();
}

void FacePickerDialog::OnNameEditTextChange(QString text)
{
    m_pSearchPic->compareName(text);
}
