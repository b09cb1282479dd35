/*
 * Offers a device's face groups in a combo box and reports the one picked. The constructor copies
 * the device's group cache, fills the combo and wires the buttons; moveToclicked looks the chosen
 * name up in that same copy, stores its id in m_nGroupId and ends the dialog. Both loops apply the
 * same filter, so what is listed and what can be chosen agree.
 */
#include "ztselectfacegroupdialog.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "model_msghelper.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

ZTSelectFaceGroupDialog::ZTSelectFaceGroupDialog(QWidget* parent, DeviceIteminfo* device)
    : Widget_DialogBase(parent), m_pDevice(device)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ZTSelectFaceGroupDialog"));
    resize(300, 107);
    setMinimumSize(300, 100);
    setWindowTitle(QStringLiteral("Form"));
    m_pComboxGroup = new QComboBox(this);
    m_pComboxGroup->setObjectName(QStringLiteral("m_pComboxGroup"));
    m_pComboxGroup->setMinimumHeight(25);
    m_pBtnMoveto = new QPushButton(this);
    m_pBtnMoveto->setObjectName(QStringLiteral("m_pBtnMoveto"));
    m_pBtnMoveto->setMinimumHeight(25);
    m_pBtnCancel = new QPushButton(this);
    m_pBtnCancel->setObjectName(QStringLiteral("m_pBtnCancel"));
    m_pBtnCancel->setMinimumHeight(25);
    auto* box = new QVBoxLayout(this);
    box->addWidget(m_pComboxGroup);
    auto* row = new QHBoxLayout;
    row->addWidget(m_pBtnMoveto);
    row->addWidget(m_pBtnCancel);
    box->addLayout(row);

    // A copy taken once: later changes to the device's cache alter neither the names listed nor
    // the ids looked up. Without a device the map stays empty and the warning below is shown.
    if (device)
        m_groups = device->m_FaceGroups;
    if (m_groups.isEmpty()) {
        Msg().warning(LoadStringFromID(1314));
        return;
    }
    int n = 0;
    for (auto it = m_groups.constBegin(); it != m_groups.constEnd(); ++it) {
        const QString name = it.value().value(QStringLiteral("Name")).toString();
        if (it.key() == 4 || name == QLatin1String("Stranger"))
            continue;
        m_pComboxGroup->addItem(name, n++);
    }
    connect(m_pBtnMoveto, &QPushButton::clicked, this, &ZTSelectFaceGroupDialog::moveToclicked);
    connect(m_pBtnCancel, &QPushButton::clicked, this, &ZTSelectFaceGroupDialog::cancelclicked);
    m_pBtnMoveto->setText(LoadStringFromID(1551));
    m_pBtnCancel->setText(LoadStringFromID(28));
    // Replaces the names given above, so a findChild for m_pBtnMoveto or m_pBtnCancel no longer
    // finds these buttons.
    m_pBtnMoveto->setObjectName(QStringLiteral("tablebtn"));
    m_pBtnCancel->setObjectName(QStringLiteral("tablebtn"));
}

void ZTSelectFaceGroupDialog::moveToclicked()
{
    const QString chosen = m_pComboxGroup->currentText();
    // Listed groups only: the stranger and internal groups are never a target.
    for (auto it = m_groups.constBegin(); it != m_groups.constEnd(); ++it) {
        const QString name = it.value().value(QStringLiteral("Name")).toString();
        if (it.key() == 4 || name == QLatin1String("Stranger") || name != chosen || chosen.isEmpty())
            continue;
        // Through a variant to keep 64 bits: QJsonValue::toInt would give 0 for an id above
        // 2147483647.
        m_nGroupId = it.value().value(QStringLiteral("Id")).toVariant().toLongLong();
        emit doneRequest(ResultType_Done, nullptr);
        return;
    }
}

void ZTSelectFaceGroupDialog::cancelclicked() { emit doneRequest(ResultType_Cancel, nullptr); }
