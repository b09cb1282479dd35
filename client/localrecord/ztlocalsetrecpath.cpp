#include "ztlocalsetrecpath.h"

#include "cxmllanguage.h"
#include "ztcheckboxheaderview.h"
#include "ztlocaldiskdelegate.h"
#include "ztlocalrecdiskmodel.h"
#include "ztlocalrecmanger.h"
#include "ztxpcombobox.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMutexLocker>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

ztLocalSetRecPath::ztLocalSetRecPath(QWidget* parent) : Widget_DialogBase(parent)
{
    setObjectName(QStringLiteral("ztLocalSetRecPath"));
    resize(1015, 300);
    setMinimumSize(1015, 300);
    auto* grid = new QGridLayout(this);
    auto* v = new QVBoxLayout();
    auto* top = new QHBoxLayout();
    top->setObjectName(QStringLiteral("horizontalLayout"));
    top->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_pLabOverWrite = new QLabel(LoadStringFromID(1097), this);
    m_pLabOverWrite->setObjectName(QStringLiteral("m_pLabOverWrite"));
    m_pComOverWrite = new ZTXPComboBox(this);
    m_pComOverWrite->setObjectName(QStringLiteral("m_pComOverWrite"));
    ztLocalRecManger::fillOverwrite(m_pComOverWrite);
    m_btnSaveDiskInfo = new QPushButton(LoadStringFromID(224), this);
    m_btnSaveDiskInfo->setObjectName(QStringLiteral("tablebtn"));
    top->addWidget(m_pLabOverWrite);
    top->addWidget(m_pComOverWrite);
    top->addWidget(m_btnSaveDiskInfo);
    v->addLayout(top);
    m_pTableDisk = new QTableView(this);
    m_pTableDisk->setObjectName(QStringLiteral("m_pTableDisk"));
    v->addWidget(m_pTableDisk);
    grid->addLayout(v, 0, 0);
    m_pDiskHeader = new ZtCheckBoxHeaderView(0, Qt::Horizontal, m_pTableDisk);
    m_pDiskDelegate = new ztlocaldiskdelegate(m_pTableDisk);
    ztLocalRecManger::setupDiskTable(m_pTableDisk, m_pDiskHeader, m_pDiskDelegate);
    connect(m_btnSaveDiskInfo, &QPushButton::clicked, this, &ztLocalSetRecPath::SaveDiskChange);
    connect(m_pDiskDelegate, &ztlocaldiskdelegate::ModifyPath, this, &ztLocalSetRecPath::ModifyVideoPath);
    connect(m_pDiskDelegate, &ztlocaldiskdelegate::ChangePath, this, &ztLocalSetRecPath::ModifyVideoPath);
}

void ztLocalSetRecPath::ModifyVideoPath(int row)
{
    ztLocalRecManger::modifyVideoPath(row);
}

void ztLocalSetRecPath::SaveDiskChange()
{
    QMutexLocker lock(&ztLocalRecDiskModel::s_localSaveMutex);
    ztLocalRecManger::storeOverwrite(m_pComOverWrite);
    ztLocalRecDiskModel::getInstance()->SaveDiskChangeState();
    emit doneRequest(ResultType_Done, nullptr);
}

void ztLocalSetRecPath::resizeEvent(QResizeEvent* event)
{
    Widget_DialogBase::resizeEvent(event);
    ztLocalRecManger::sizeColumns(m_pTableDisk);
}
