#include "ztlocalsetrecpath.h"

#include "cxmllanguage.h"
#include "ztappsettings.h"
#include "ztlocaldiskmng.h"
#include "ztlocalrecdiskmodel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMutexLocker>
#include <QPushButton>
#include <QVBoxLayout>

ztLocalSetRecPath::ztLocalSetRecPath(QWidget* parent) : Widget_DialogBase(parent)
{
    setObjectName(QStringLiteral("Mydialogwidget"));
    const QString folder = ZTAppSettings::instance()->getRecordPath();
    m_pLabPath = new QLabel(folder, this);
    m_pLabPath->setTextFormat(Qt::PlainText);
    m_pBtnOk = new QPushButton(LoadStringFromID(315), this);
    m_pBtnOk->setObjectName(QStringLiteral("tablebtn"));
    m_pBtnCancel = new QPushButton(LoadStringFromID(151), this);
    m_pBtnCancel->setObjectName(QStringLiteral("tablebtn"));
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    buttons->addWidget(m_pBtnOk);
    buttons->addWidget(m_pBtnCancel);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(20, 16, 20, 16);
    box->addWidget(m_pLabPath);
    box->addLayout(buttons);
    setMinimumSize(360, 120);

    connect(m_pBtnOk, &QPushButton::clicked, this, [this, folder] {
        {
            QMutexLocker lock(&ztLocalRecDiskModel::s_localSaveMutex);
            ztLocalDiskMng::getInstance()->setRecrodDir(folder);
        }
        emit doneRequest(ResultType_Done, nullptr);
    });
    connect(m_pBtnCancel, &QPushButton::clicked, this, [this] { emit doneRequest(ResultType_Cancel, nullptr); });
}
