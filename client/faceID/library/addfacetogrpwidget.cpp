#include "addfacetogrpwidget.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "ztxpcombobox.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

AddFaceToGrpWidget::AddFaceToGrpWidget(DeviceIteminfo* device, QWidget* parent)
    : Widget_DialogBase(parent), m_pDevice(device)
{
    setObjectName(QStringLiteral("AddFaceToGrpWidget"));
    resize(280, 170);
    setMinimumSize(280, 170);
    setMaximumWidth(500);
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(14);
    layout->setContentsMargins(15, 50, 15, 60);
    m_ComGrp = new ZTXPComboBox(this);
    m_ComGrp->setObjectName(QStringLiteral("m_ComGrp"));
    m_pLabNoGroup = new QLabel(this);
    m_pLabNoGroup->setObjectName(QStringLiteral("m_pLabNoGroup"));
    m_pLabNoGroup->setWordWrap(true);
    m_BtnAdd = new QPushButton(QStringLiteral("Add"), this);
    m_BtnAdd->setObjectName(QStringLiteral("m_BtnAdd"));
    layout->addWidget(m_ComGrp);
    layout->addWidget(m_pLabNoGroup);
    layout->addWidget(m_BtnAdd);
    m_BtnAdd->setText(LoadStringFromID(767));

    if (m_pDevice)
        for (auto it = m_pDevice->m_FaceGroups.constBegin(); it != m_pDevice->m_FaceGroups.constEnd(); ++it) {
            const QString name = it.value().value(QStringLiteral("Name")).toString();
            if (it.key() == 4 || name == QLatin1String("Stranger"))
                continue;
            m_ComGrp->addItem(name, it.value().value(QStringLiteral("Id")).toVariant().toLongLong());
        }
    // Nothing offered: Add would pick a group that does not exist.
    const bool none = m_ComGrp->count() == 0;
    m_BtnAdd->setEnabled(!none);
    m_BtnAdd->setDefault(true); // Enter adds
    m_pLabNoGroup->setVisible(none);
    m_pLabNoGroup->setText(LoadStringFromID(9351));

    connect(m_BtnAdd, &QPushButton::clicked, this, [this] {
        if (m_ComGrp->count() == 0)
            return;
        m_nGrpId = m_ComGrp->currentData(Qt::UserRole).toInt();
        emit doneRequest(ResultType_Done, nullptr);
    });
}

AddFaceToGrpWidget::~AddFaceToGrpWidget() = default;
