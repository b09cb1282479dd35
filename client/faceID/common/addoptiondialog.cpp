#include "addoptiondialog.h"

#include "cxmllanguage.h"

#include <QGridLayout>
#include <QPushButton>
#include <QSpacerItem>

AddOptionDialog::AddOptionDialog(QWidget* parent) : Widget_DialogBase(parent)
{
    setObjectName(QStringLiteral("AddOptionDialog"));
    resize(250, 117);
    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    m_pBtnLocal = new QPushButton(LoadStringFromID(791), this);
    m_pBtnLocal->setObjectName(QStringLiteral("m_pBtnLocal"));
    m_pBtnLocal->setMinimumSize(150, 30);
    m_pBtnCaptrue = new QPushButton(LoadStringFromID(792), this);
    m_pBtnCaptrue->setObjectName(QStringLiteral("m_pBtnCaptrue"));
    m_pBtnCaptrue->setMinimumHeight(30);
    grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 0, 1);
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 0);
    grid->addWidget(m_pBtnLocal, 1, 1);
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 2);
    grid->addWidget(m_pBtnCaptrue, 3, 1);
    grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 4, 1);
    connect(m_pBtnLocal, &QPushButton::clicked, this, [this] { choose(0); });
    connect(m_pBtnCaptrue, &QPushButton::clicked, this, [this] { choose(1); });
}

AddOptionDialog::~AddOptionDialog() = default;

void AddOptionDialog::choose(int option)
{
    m_nOption = option;
    emit doneRequest(ResultType_Done, nullptr);
}
