#include "ztrepeatvisitorsaddgroupdialog.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "ztxpcombobox.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>

namespace {
// The device's own group of unknown faces never takes library faces.
constexpr qint64 kStrangerGroupId = 4;
}

ZTRepeatVisitorsAddGroupDialog::ZTRepeatVisitorsAddGroupDialog(DeviceIteminfo* device, QWidget* parent)
    : Widget_DialogBase(parent)
{
    resize(300, 128);
    setMinimumWidth(300);
    setObjectName(QStringLiteral("ZTRepeatVisitorsAddGroupDialog"));
    setStyleSheet(QStringLiteral(
        "#ZTRepeatVisitorsAddGroupDialog{background:#d6e2ec;}"
        "QPushButton{border-radius:2px;padding:2px;color:#f6f7f8;background:#00b450;}"
        "QPushButton:hover{background:#008039;}QPushButton:pressed{margin:1px;}"
        "QPushButton:disabled{color:#000000;background:#b2b0b0;}"));
    auto* grid = new QGridLayout(this);
    grid->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Expanding), 0, 0);
    auto* row = new QHBoxLayout;
    row->addStretch();
    m_pLabGroup = new QLabel(LoadStringFromID(1034), this);
    m_pLabGroup->setAlignment(Qt::AlignCenter);
    m_pComboGroup = new ZTXPComboBox(this);
    m_pComboGroup->setMinimumWidth(160);
    row->addWidget(m_pLabGroup);
    row->addWidget(m_pComboGroup);
    row->addStretch();
    grid->addLayout(row, 1, 0);
    auto* buttons = new QHBoxLayout;
    m_pBtnOk = new QPushButton(LoadStringFromID(754), this);
    m_pBtnCancel = new QPushButton(LoadStringFromID(28), this);
    for (QPushButton* b : {m_pBtnOk, m_pBtnCancel}) {
        b->setMinimumSize(75, 25);
        buttons->addWidget(b);
    }
    grid->addLayout(buttons, 2, 0);
    grid->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Expanding), 3, 0);

    if (device) {
        const QMap<qint64, QJsonObject> groups = device->m_FaceGroups;
        for (auto it = groups.constBegin(); it != groups.constEnd(); ++it) {
            const QString name = it.value().value(QStringLiteral("Name")).toString();
            if (it.key() == kStrangerGroupId || name == QLatin1String("Stranger"))
                continue;
            m_groupTexts.insert(it.key(), QStringLiteral("[G%1]").arg(it.key()) + name);
        }
    }
    m_pComboGroup->clear();
    for (auto it = m_groupTexts.constBegin(); it != m_groupTexts.constEnd(); ++it)
        m_pComboGroup->addItem(it.value(), it.key());
    connect(m_pBtnOk, &QPushButton::clicked, this, &ZTRepeatVisitorsAddGroupDialog::OnOk);
    connect(m_pBtnCancel, &QPushButton::clicked, this, &ZTRepeatVisitorsAddGroupDialog::OnCancel);
}

ZTRepeatVisitorsAddGroupDialog::~ZTRepeatVisitorsAddGroupDialog() = default;

void ZTRepeatVisitorsAddGroupDialog::OnOk()
{
    m_nChoice = 1;
    m_nSelGroupId = m_groupTexts.key(m_pComboGroup->currentText(), 0);
    emit doneRequest(ResultType_Done, nullptr);
}

void ZTRepeatVisitorsAddGroupDialog::OnCancel()
{
    m_nChoice = -1;
    emit doneRequest(ResultType_Done, nullptr);
}
