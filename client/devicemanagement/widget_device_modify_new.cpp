#include "widget_device_modify_new.h"

#include "cxmllanguage.h"
#include "devinceinfo.h"
#include "model_msghelper.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolTip>
#include <QVBoxLayout>

widget_device_modify_new::widget_device_modify_new(QWidget* parent, DEV_INFO_S* record)
    : Widget_DialogBase(parent), m_pRecord(record)
{
    setObjectName(QStringLiteral("Mydialogwidget"));
    setMinimumSize(330, 280);
    resize(330, 280);
    auto* grid = new QGridLayout;
    m_pDhcp = new QCheckBox(LoadStringFromID(772), this);
    m_pDhcp->setObjectName(QStringLiteral("checkBox"));
    grid->addWidget(m_pDhcp, 0, 0, 1, 2);
    const struct {
        const char* label;
        int text;
        const char* edit;
        QLineEdit** field;
    } rows[] = {{"ClientPort", 773, "ClientPortEdit", &m_pClientPort}, {"HTTPPort", 775, "HTTPPortEdit", &m_pHttpPort},
                {"IPAddress", 776, "IPAddressEdit", &m_pAddress},      {"SubnetMask", 779, "SubnetMaskEdit", &m_pMask},
                {"GateWay", 774, "GateWayEdit", &m_pGateway},          {"UserName", 778, "UserNameEdit", &m_pUser},
                {"PassWord", 777, "PassWordEdit", &m_pPassword}};
    int r = 1;
    for (const auto& row : rows) {
        auto* l = new QLabel(LoadStringFromID(row.text), this);
        l->setObjectName(QLatin1String(row.label));
        l->setMinimumSize(120, 23);
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(row.edit));
        e->setMinimumSize(180, 23);
        *row.field = e;
        grid->addWidget(l, r, 0);
        grid->addWidget(e, r, 1);
        ++r;
    }
    m_pPassword->setEchoMode(QLineEdit::Password);
    m_pClientPort->setValidator(new QIntValidator(0, 65535, m_pClientPort));
    m_pHttpPort->setValidator(new QIntValidator(0, 65535, m_pHttpPort));
    m_pOk = new QPushButton(LoadStringFromID(768), this);
    m_pOk->setObjectName(QStringLiteral("tablebtn"));
    m_pOk->setMinimumSize(80, 23);
    m_pOk->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_pOk);
    auto* v = new QVBoxLayout(this);
    v->addLayout(grid);
    v->addLayout(buttons);

    if (m_pRecord) {
        m_pDhcp->setChecked(m_pRecord->m_NetMode != QLatin1String("static"));
        m_pClientPort->setText(QString::number(m_pRecord->m_MediaPort));
        m_pHttpPort->setText(QString::number(m_pRecord->m_WebPort));
        m_pAddress->setText(m_pRecord->m_Address);
        m_pMask->setText(m_pRecord->m_Netmask);
        m_pGateway->setText(m_pRecord->m_Gateway);
        m_pRecord->m_OriginalAddress = m_pRecord->m_Address;
    }
    m_pUser->setText(QStringLiteral("admin"));
    OnChechBoxStateChanged(m_pDhcp->checkState());
    connect(m_pOk, &QPushButton::clicked, this, &widget_device_modify_new::ModifyOnlineDevInfo);
    connect(m_pDhcp, &QCheckBox::stateChanged, this, &widget_device_modify_new::OnChechBoxStateChanged);
}

void widget_device_modify_new::OnChechBoxStateChanged(int state)
{
    const bool fixed = state == Qt::Unchecked;
    m_pAddress->setEnabled(fixed);
    m_pMask->setEnabled(fixed);
    m_pGateway->setEnabled(fixed);
}

bool widget_device_modify_new::isPlainIPv4(const QString& text)
{
    // What the device access layer sends: four decimal parts without leading
    // zeros (it refuses the rest, so they are refused here at the field).
    static const QRegularExpression plain(
        QStringLiteral("^(?:(?:25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9][0-9]|[0-9])\\.){3}"
                       "(?:25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9][0-9]|[0-9])$"));
    return plain.match(text).hasMatch();
}

bool widget_device_modify_new::refuse(QWidget* field, int text)
{
    // Said at the field, so the operator sees why nothing happens.
    m_lastTip = LoadStringFromID(text);
    field->setFocus();
    QToolTip::showText(field->mapToGlobal(QPoint(0, 0)), m_lastTip, field);
    return false;
}

void widget_device_modify_new::ModifyOnlineDevInfo()
{
    if (!m_pRecord)
        return;
    m_lastTip.clear();
    m_pRecord->m_NetMode = m_pDhcp->isChecked() ? QStringLiteral("dhcp") : QStringLiteral("static");
    static const QRegularExpression address(QStringLiteral(
        "^\\b(?:(?:25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\\.){3}(?:25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\\b$"));
    if (!address.match(m_pAddress->text()).hasMatch()) {
        refuse(m_pAddress, 5402);
        return;
    }
    if (!isPlainIPv4(m_pAddress->text())) {
        refuse(m_pAddress, 7901);
        return;
    }
    const uint media = m_pClientPort->text().toUInt();
    const uint web = m_pHttpPort->text().toUInt();
    if (web == media) {
        Msg().error(QStringLiteral("The port number cannot conflict"));
        return;
    }
    if (!isPlainIPv4(m_pMask->text())) {
        refuse(m_pMask, 7902);
        return;
    }
    if (!m_pGateway->text().isEmpty() && !isPlainIPv4(m_pGateway->text())) {
        refuse(m_pGateway, 7903);
        return;
    }
    // The DNS servers go back as the device reported them; the dialog has no field for them.
    for (const QString& dns : {m_pRecord->m_Dns1, m_pRecord->m_Dns2})
        if (!dns.isEmpty() && !isPlainIPv4(dns)) {
            refuse(m_pOk, 7904);
            return;
        }
    m_pRecord->m_Address = m_pAddress->text();
    m_pRecord->m_WebPort = quint16(web);
    m_pRecord->m_MediaPort = quint16(media);
    m_pRecord->m_User = m_pUser->text();
    m_pRecord->m_Password = m_pPassword->text();
    m_pRecord->m_Gateway = m_pGateway->text();
    m_pRecord->m_Netmask = m_pMask->text();
    emit ModifyOnlineDevRequest(m_pRecord);
}

void widget_device_modify_new::CloseSetDevDlg(ResultType result, QObject* object)
{
    emit doneRequest(result, object);
}
