#include "ztipcchannelform.h"

#include "cxmllanguage.h"
#include "ztdevbase.h"
#include "ztdevevents.h"
#include "ztdevwrap.h"
#include "waitingdialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHostAddress>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

constexpr int kPage = 530;
enum { kKindList = 1, kKindSearch = 2, kKindSave = 3 };

QString compact(const QJsonValue& v)
{
    return QString::fromUtf8(v.isArray() ? QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact)
                                         : QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
}

QString request(int type)
{
    return compact(QJsonObject{{QStringLiteral("message"), kPage}, {QStringLiteral("type"), type}, {QStringLiteral("data"), QString()}});
}

QString protocolName(int code)
{
    if (code == 0)
        return LoadStringFromID(6733);
    if (code == 4)
        return LoadStringFromID(6734);
    if (code >= 32)
        return LoadStringFromID(6735).arg(code - 32 + 1);
    return LoadStringFromID(6736).arg(code);
}

QString address(const QJsonObject& ch)
{
    const QString text = ch.value(QStringLiteral("sIPAddr")).toString();
    if (!text.isEmpty())
        return text;
    return QStringLiteral("%1.%2.%3.%4")
        .arg(ch.value(QStringLiteral("IP0")).toInt())
        .arg(ch.value(QStringLiteral("IP1")).toInt())
        .arg(ch.value(QStringLiteral("IP2")).toInt())
        .arg(ch.value(QStringLiteral("IP3")).toInt());
}

QTableWidgetItem* cell(const QString& text)
{
    auto* i = new QTableWidgetItem(text);
    i->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return i;
}

QJsonArray bytesOf(const QString& text)
{
    QJsonArray a;
    const QHostAddress h(text);
    bool ok = false;
    const quint32 v = h.toIPv4Address(&ok);
    for (int k = 0; k < 4; ++k)
        a.append(ok ? int((v >> (24 - 8 * k)) & 0xFF) : 0);
    return a;
}

bool isIPv4(const QString& text)
{
    bool ok = false;
    QHostAddress(text).toIPv4Address(&ok);
    return ok;
}

QString dotted(const QJsonValue& v)
{
    const QJsonArray a = v.toArray();
    return QStringLiteral("%1.%2.%3.%4").arg(a.at(0).toInt()).arg(a.at(1).toInt()).arg(a.at(2).toInt()).arg(a.at(3).toInt());
}

} // namespace

std::function<bool(QWidget*, int)> ZtIpcChannelForm::s_ask;

ZtIpcChannelForm::ZtIpcChannelForm(DeviceIteminfo* device, QWidget* parent) : QWidget(parent), m_pDevice(device)
{
    setObjectName(QStringLiteral("ipcChannelForm"));
    CreateWidget();
    CreateConnection();
    CreateLayout();
    SetStyle();
    translateLanguage();
}

ZtIpcChannelForm::~ZtIpcChannelForm()
{
    if (ztDevWrap* w = ztDevWrap::existing())
        w->RemoveWebRemoteMap(this);
}

void ZtIpcChannelForm::CreateWidget()
{
    m_pChannels = new QTableWidget(0, 7, this);
    m_pChannels->setObjectName(QStringLiteral("ipcChannelTable"));
    m_pChannels->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pChannels->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pChannels->verticalHeader()->hide();
    m_pFound = new QTableWidget(0, 6, this);
    m_pFound->setObjectName(QStringLiteral("ipcFoundTable"));
    m_pFound->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pFound->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pFound->verticalHeader()->hide();
    m_pFoundTitle = new QLabel(this);
    m_pRefresh = new QPushButton(this);
    m_pRefresh->setObjectName(QStringLiteral("ipcRefresh"));
    m_pSearch = new QPushButton(this);
    m_pSearch->setObjectName(QStringLiteral("ipcSearch"));
    m_pAdd = new QPushButton(this);
    m_pAdd->setObjectName(QStringLiteral("ipcAdd"));
    m_pChange = new QPushButton(this);
    m_pChange->setObjectName(QStringLiteral("ipcChange"));
    m_pRemove = new QPushButton(this);
    m_pRemove->setObjectName(QStringLiteral("ipcRemove"));
    m_pNetwork = new QPushButton(this);
    m_pNetwork->setObjectName(QStringLiteral("ipcNetwork"));
    m_pMessage = new QLabel(this);
    m_pMessage->setObjectName(QStringLiteral("ipcMessage"));
    m_pMessage->setWordWrap(true);
}

void ZtIpcChannelForm::CreateConnection()
{
    connect(m_pRefresh, &QPushButton::clicked, this, &ZtIpcChannelForm::reload);
    connect(m_pSearch, &QPushButton::clicked, this, &ZtIpcChannelForm::search);
    connect(m_pAdd, &QPushButton::clicked, this, &ZtIpcChannelForm::addChecked);
    connect(m_pChange, &QPushButton::clicked, this, &ZtIpcChannelForm::changeSelected);
    connect(m_pRemove, &QPushButton::clicked, this, &ZtIpcChannelForm::removeSelected);
    connect(m_pNetwork, &QPushButton::clicked, this, &ZtIpcChannelForm::changeNetwork);
}

void ZtIpcChannelForm::CreateLayout()
{
    auto* all = new QVBoxLayout(this);
    all->setContentsMargins(0, 0, 0, 0);
    all->addWidget(m_pChannels, 3);
    auto* channelButtons = new QHBoxLayout;
    channelButtons->addWidget(m_pRefresh);
    channelButtons->addWidget(m_pChange);
    channelButtons->addWidget(m_pRemove);
    channelButtons->addStretch(1);
    all->addLayout(channelButtons);
    all->addWidget(m_pFoundTitle);
    all->addWidget(m_pFound, 2);
    auto* foundButtons = new QHBoxLayout;
    foundButtons->addWidget(m_pSearch);
    foundButtons->addWidget(m_pAdd);
    foundButtons->addWidget(m_pNetwork);
    foundButtons->addStretch(1);
    all->addLayout(foundButtons);
    all->addWidget(m_pMessage);
    setMinimumSize(640, 420);
}

void ZtIpcChannelForm::SetStyle()
{
    m_pMessage->setStyleSheet(QStringLiteral("color: #d04040;"));
    m_pChannels->horizontalHeader()->setStretchLastSection(true);
    m_pFound->horizontalHeader()->setStretchLastSection(true);
}

void ZtIpcChannelForm::translateLanguage()
{
    QStringList heads;
    for (int t : {6710, 6711, 6712, 6713, 6714, 6715, 6716})
        heads << LoadStringFromID(t);
    m_pChannels->setHorizontalHeaderLabels(heads);
    heads.clear();
    for (int t : {6711, 6712, 6713, 6716, 6717, 6718})
        heads << LoadStringFromID(t);
    m_pFound->setHorizontalHeaderLabels(heads);
    m_pFoundTitle->setText(LoadStringFromID(6719));
    m_pRefresh->setText(LoadStringFromID(6720));
    m_pSearch->setText(LoadStringFromID(6721));
    m_pAdd->setText(LoadStringFromID(6722));
    m_pChange->setText(LoadStringFromID(6723));
    m_pRemove->setText(LoadStringFromID(6724));
    m_pNetwork->setText(LoadStringFromID(6725));
}

QList<int> ZtIpcChannelForm::chooseChannels(const QJsonArray& channels, const QJsonArray& cameras, int poeChannels)
{
    QSet<int> taken;
    for (int c = 0; c < channels.size(); ++c)
        if (channels.at(c).toObject().value(QStringLiteral("Enable")).toInt())
            taken.insert(c);
    const bool reserved = !channels.isEmpty() && poeChannels > 0 &&
                          channels.at(0).toObject().value(QStringLiteral("switchmode")).toInt() == 0;
    QList<int> out;
    for (const QJsonValue& v : cameras) {
        const QJsonObject cam = v.toObject();
        int chosen = -1;
        const int port = cam.value(QStringLiteral("portnum")).toInt();
        if (cam.value(QStringLiteral("switchflag")).toInt() == 1) {
            // Its port's channel only: another camera bound there is not replaced.
            if (port >= 0 && port < channels.size() && !taken.contains(port))
                chosen = port;
        } else {
            for (int c = reserved ? poeChannels : 0; c < channels.size() && chosen < 0; ++c)
                if (!taken.contains(c))
                    chosen = c;
        }
        if (chosen >= 0)
            taken.insert(chosen);
        out << chosen;
    }
    return out;
}

QJsonObject ZtIpcChannelForm::addElement(const QJsonObject& cam, int channel)
{
    QJsonObject e;
    e[QStringLiteral("boundchannel")] = channel;
    e[QStringLiteral("ip")] = cam.value(QStringLiteral("IPAddr"));
    e[QStringLiteral("port")] = cam.value(QStringLiteral("port"));
    e[QStringLiteral("protocol")] = cam.value(QStringLiteral("Protocol"));
    e[QStringLiteral("username")] = cam.value(QStringLiteral("UserName"));
    e[QStringLiteral("password")] = cam.value(QStringLiteral("UserPW"));
    e[QStringLiteral("manufacturer")] = cam.value(QStringLiteral("manufacturer"));
    e[QStringLiteral("mac")] = cam.value(QStringLiteral("MacAddr"));
    e[QStringLiteral("softversion")] = cam.value(QStringLiteral("softversion"));
    e[QStringLiteral("devtype")] = cam.value(QStringLiteral("devtype"));
    e[QStringLiteral("netMode")] = cam.value(QStringLiteral("NetWorekMode"));
    // The keys the search answer and the add share.
    for (const char* k : {"chnmax", "WebPort", "Version", "switchflag", "portnum", "MulChannel", "Ipv6Addr", "DevTypeULLhi",
                          "DevTypeULLlo"}) {
        const QString key = QString::fromLatin1(k);
        if (cam.contains(key))
            e[key] = cam.value(key);
    }
    for (const char* family : {"Dns1_", "Dns2_", "Netmask_", "GateWay_"})
        for (int k = 0; k < 4; ++k) {
            const QString key = QString::fromLatin1(family) + QString::number(k);
            if (cam.contains(key))
                e[key] = cam.value(key);
        }
    for (int k = 0; k < 4; ++k)
        e[QStringLiteral("mask_%1").arg(k)] = cam.value(QStringLiteral("Netmask_%1").arg(k));
    return e;
}

int ZtIpcChannelForm::poeChannels() const
{
    return m_pDevice ? m_pDevice->m_DevRsp.value(QLatin1String("MaxPOENum")).toInt() : 0;
}

bool ZtIpcChannelForm::ask(int text)
{
    if (s_ask)
        return s_ask(this, text);
    return QMessageBox::question(this, LoadStringFromID(6000), LoadStringFromID(text)) == QMessageBox::Yes;
}

void ZtIpcChannelForm::say(int text) { m_pMessage->setText(text ? LoadStringFromID(text) : QString()); }

int ZtIpcChannelForm::selectedChannel() const
{
    const QList<QTableWidgetItem*> sel = m_pChannels->selectedItems();
    return sel.isEmpty() ? -1 : sel.first()->row();
}

void ZtIpcChannelForm::busy(bool on)
{
    if (on) {
        if (!m_pWait) {
            m_pWait = new WaitingDialog(this, 1);
            m_pWait->setObjectName(QStringLiteral("ipcBusy"));
        }
        m_pWait->Start();
        m_pWait->show();
    } else if (m_pWait) {
        m_pWait->Stop();
        m_pWait->hide();
    }
    for (QPushButton* b : {m_pRefresh, m_pSearch, m_pAdd, m_pChange, m_pRemove, m_pNetwork})
        b->setEnabled(!on);
}

void ZtIpcChannelForm::query(int kind, int type)
{
    if (m_pending || !m_pDevice || !m_pDevice->facade())
        return;
    m_pending = m_nextTag++ * 10 + kind;
    busy(true);
    m_pDevice->facade()->queryParam(request(type), m_pending, this);
}

void ZtIpcChannelForm::reload()
{
    m_saved = 0;
    say(0);
    query(kKindList, 1000);
}

void ZtIpcChannelForm::search()
{
    say(0);
    // The search may take the device's whole wait; the indicator shows meanwhile.
    query(kKindSearch, 1100);
}

void ZtIpcChannelForm::send(int kind, const QJsonObject& save)
{
    if (m_pending || !m_pDevice || !m_pDevice->facade())
        return;
    m_pending = m_nextTag++ * 10 + kind;
    say(0);
    busy(true);
    m_pDevice->facade()->setParam(request(2000), compact(save), m_pending, this);
}

void ZtIpcChannelForm::addChecked()
{
    QJsonArray cameras;
    for (int r = 0; r < m_pFound->rowCount() && r < m_found.size(); ++r)
        if (m_pFound->item(r, 0) && m_pFound->item(r, 0)->checkState() == Qt::Checked)
            cameras.append(m_found.at(r));
    if (cameras.isEmpty()) {
        say(6748);
        return;
    }
    const QList<int> chosen = chooseChannels(m_channels, cameras, poeChannels());
    if (chosen.contains(-1)) {
        say(6747);
        return;
    }
    QJsonArray elements;
    for (int i = 0; i < cameras.size(); ++i)
        elements.append(addElement(cameras.at(i).toObject(), chosen.at(i)));
    send(kKindSave, QJsonObject{{QStringLiteral("type"), 0}, {QStringLiteral("data"), elements}});
}

void ZtIpcChannelForm::changeSelected()
{
    const int c = selectedChannel();
    if (c < 0 || c >= m_channels.size() || !m_channels.at(c).toObject().value(QStringLiteral("Enable")).toInt()) {
        say(6749);
        return;
    }
    const QJsonObject ch = m_channels.at(c).toObject();
    QDialog dlg(this);
    dlg.setObjectName(QStringLiteral("ipcChangeDialog"));
    dlg.setWindowTitle(LoadStringFromID(6760));
    auto* form = new QFormLayout(&dlg);
    auto* alias = new QLineEdit(ch.value(QStringLiteral("DevAlias")).toString(), &dlg);
    alias->setObjectName(QStringLiteral("ipcAlias"));
    alias->setMaxLength(36);
    auto* ip = new QLineEdit(ch.value(QStringLiteral("sIPAddr")).toString(), &dlg);
    ip->setObjectName(QStringLiteral("ipcAddress"));
    ip->setMaxLength(64);
    auto* port = new QSpinBox(&dlg);
    port->setObjectName(QStringLiteral("ipcPort"));
    port->setRange(0, 65535);
    port->setValue(ch.value(QStringLiteral("Port")).toInt());
    auto* protocol = new QComboBox(&dlg);
    protocol->setObjectName(QStringLiteral("ipcProtocol"));
    const int code = ch.value(QStringLiteral("Protocol")).toInt();
    for (int p : {0, 4})
        protocol->addItem(protocolName(p), p);
    if (code != 0 && code != 4)
        protocol->addItem(protocolName(code), code);
    protocol->setCurrentIndex(protocol->findData(code));
    auto* user = new QLineEdit(ch.value(QStringLiteral("UserName")).toString(), &dlg);
    user->setObjectName(QStringLiteral("ipcUser"));
    user->setMaxLength(36);
    // The stored password is never shown; an empty field keeps it.
    auto* pass = new QLineEdit(&dlg);
    pass->setObjectName(QStringLiteral("ipcPassword"));
    pass->setEchoMode(QLineEdit::Password);
    pass->setPlaceholderText(LoadStringFromID(6763));
    pass->setMaxLength(36);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    buttons->button(QDialogButtonBox::Ok)->setText(LoadStringFromID(6769));
    buttons->button(QDialogButtonBox::Cancel)->setText(LoadStringFromID(6770));
    connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    form->addRow(LoadStringFromID(6715), alias);
    form->addRow(LoadStringFromID(6711), ip);
    form->addRow(LoadStringFromID(6712), port);
    form->addRow(LoadStringFromID(6713), protocol);
    form->addRow(LoadStringFromID(6761), user);
    form->addRow(LoadStringFromID(6762), pass);
    form->addRow(buttons);
    if (dlg.exec() != QDialog::Accepted)
        return;
    QJsonObject d;
    d[QStringLiteral("boundchannel")] = c;
    d[QStringLiteral("devalias")] = alias->text();
    d[QStringLiteral("aliaspos")] = ch.value(QStringLiteral("AliasPos"));
    d[QStringLiteral("poeflag")] = ch.value(QStringLiteral("poeflag"));
    d[QStringLiteral("netMode")] = ch.value(QStringLiteral("netMode"));
    d[QStringLiteral("ip")] = ip->text();
    d[QStringLiteral("Ipv6Addr")] = ch.value(QStringLiteral("Ipv6Addr"));
    const QJsonArray mask = bytesOf(ch.value(QStringLiteral("mask")).toString());
    for (int k = 0; k < 4; ++k) {
        d[QStringLiteral("netmask_%1").arg(k)] = mask.at(k);
        d[QStringLiteral("GateWay_%1").arg(k)] = ch.value(QStringLiteral("GateWay")).toArray().at(k);
    }
    d[QStringLiteral("port")] = port->value();
    d[QStringLiteral("protocol")] = protocol->currentData().toInt();
    d[QStringLiteral("poePhyMode")] = ch.value(QStringLiteral("poePhyMode"));
    d[QStringLiteral("username")] = user->text();
    d[QStringLiteral("password")] = pass->text().isEmpty() ? ch.value(QStringLiteral("UserPW")) : QJsonValue(pass->text());
    d[QStringLiteral("mac")] = ch.value(QStringLiteral("macAddr"));
    d[QStringLiteral("ChnNo")] = ch.value(QStringLiteral("ChnNo"));
    d[QStringLiteral("chnmax")] = ch.value(QStringLiteral("ChnMax"));
    send(kKindSave, QJsonObject{{QStringLiteral("type"), 1}, {QStringLiteral("data"), d}});
}

void ZtIpcChannelForm::removeSelected()
{
    const int c = selectedChannel();
    if (c < 0 || c >= m_channels.size() || !m_channels.at(c).toObject().value(QStringLiteral("Enable")).toInt()) {
        say(6749);
        return;
    }
    if (!ask(6740))
        return;
    const QJsonArray data{QJsonObject{{QStringLiteral("deleteindex"), c}}};
    send(kKindSave, QJsonObject{{QStringLiteral("type"), 2}, {QStringLiteral("data"), data}});
}

void ZtIpcChannelForm::changeNetwork()
{
    const QList<QTableWidgetItem*> sel = m_pFound->selectedItems();
    const int row = sel.isEmpty() ? -1 : sel.first()->row();
    if (row < 0 || row >= m_found.size()) {
        say(6750);
        return;
    }
    const QJsonObject cam = m_found.at(row).toObject();
    QDialog dlg(this);
    dlg.setObjectName(QStringLiteral("ipcNetworkDialog"));
    dlg.setWindowTitle(LoadStringFromID(6765));
    auto* form = new QFormLayout(&dlg);
    auto line = [&dlg](const char* name, const QString& text) {
        auto* e = new QLineEdit(text, &dlg);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    QLineEdit* ip = line("ipcNewAddress", cam.value(QStringLiteral("IPAddr")).toString());
    QLineEdit* mask = line("ipcNewMask", dotted(cam.value(QStringLiteral("Netmask"))));
    QLineEdit* gate = line("ipcNewGateway", dotted(cam.value(QStringLiteral("GateWay"))));
    QLineEdit* user = line("ipcNetUser", cam.value(QStringLiteral("UserName")).toString());
    QLineEdit* pass = line("ipcNetPassword", QString());
    pass->setEchoMode(QLineEdit::Password);
    pass->setPlaceholderText(LoadStringFromID(6763));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    buttons->button(QDialogButtonBox::Ok)->setText(LoadStringFromID(6769));
    buttons->button(QDialogButtonBox::Cancel)->setText(LoadStringFromID(6770));
    connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    form->addRow(LoadStringFromID(6766), ip);
    form->addRow(LoadStringFromID(6767), mask);
    form->addRow(LoadStringFromID(6768), gate);
    form->addRow(LoadStringFromID(6761), user);
    form->addRow(LoadStringFromID(6762), pass);
    form->addRow(buttons);
    if (dlg.exec() != QDialog::Accepted)
        return;
    if (!isIPv4(ip->text()) || !isIPv4(mask->text()) || !isIPv4(gate->text())) {
        say(6751);
        return;
    }
    if (!ask(6741))
        return;
    QJsonObject d;
    d[QStringLiteral("ChannelMask")] = 999; // a found camera has no channel
    d[QStringLiteral("DevTypeULL_High")] = cam.value(QStringLiteral("DevTypeULLhi"));
    d[QStringLiteral("DevTypeULL_Low")] = cam.value(QStringLiteral("DevTypeULLlo"));
    d[QStringLiteral("httpPort")] = cam.value(QStringLiteral("WebPort"));
    d[QStringLiteral("mediaPort")] = cam.value(QStringLiteral("port"));
    d[QStringLiteral("Protocol")] = cam.value(QStringLiteral("Protocol"));
    d[QStringLiteral("Version")] = cam.value(QStringLiteral("Version"));
    d[QStringLiteral("netMode")] = 2;
    d[QStringLiteral("DevType")] = cam.value(QStringLiteral("devtype"));
    d[QStringLiteral("Manufacturer")] = cam.value(QStringLiteral("manufacturer"));
    d[QStringLiteral("DevVersion")] = cam.value(QStringLiteral("softversion"));
    d[QStringLiteral("macaddr")] = cam.value(QStringLiteral("MacAddr"));
    d[QStringLiteral("UserName")] = user->text();
    d[QStringLiteral("Password")] = pass->text().isEmpty() ? cam.value(QStringLiteral("UserPW")) : QJsonValue(pass->text());
    d[QStringLiteral("oldIPAddr")] = bytesOf(cam.value(QStringLiteral("IPAddr")).toString());
    d[QStringLiteral("ipaddr")] = bytesOf(ip->text());
    d[QStringLiteral("submask")] = bytesOf(mask->text());
    d[QStringLiteral("gateway")] = bytesOf(gate->text());
    d[QStringLiteral("dns1")] = cam.value(QStringLiteral("Dns1"));
    d[QStringLiteral("dns2")] = cam.value(QStringLiteral("Dns2"));
    send(kKindSave, QJsonObject{{QStringLiteral("type"), 3}, {QStringLiteral("data"), d}});
}

void ZtIpcChannelForm::showChannels()
{
    m_pChannels->setRowCount(m_channels.size());
    for (int r = 0; r < m_channels.size(); ++r) {
        const QJsonObject ch = m_channels.at(r).toObject();
        const bool bound = ch.value(QStringLiteral("Enable")).toInt() != 0;
        const QString name = m_pDevice ? m_pDevice->channelDisplayName(r + 1) : QString();
        m_pChannels->setItem(r, 0, cell(name.isEmpty() ? QString::number(r + 1) : name));
        m_pChannels->setItem(r, 1, cell(bound ? address(ch) : QString()));
        m_pChannels->setItem(r, 2, cell(bound ? QString::number(ch.value(QStringLiteral("Port")).toInt()) : QString()));
        m_pChannels->setItem(r, 3, cell(bound ? protocolName(ch.value(QStringLiteral("Protocol")).toInt()) : QString()));
        m_pChannels->setItem(r, 4, cell(LoadStringFromID(!bound ? 6732 : ch.value(QStringLiteral("IPChnStatus")).toInt() == 2 ? 6730 : 6731)));
        m_pChannels->setItem(r, 5, cell(ch.value(QStringLiteral("DevAlias")).toString()));
        m_pChannels->setItem(r, 6, cell(bound ? ch.value(QStringLiteral("DevType2")).toString() : QString()));
    }
    m_pChannels->resizeColumnsToContents();
}

void ZtIpcChannelForm::showFound()
{
    m_pFound->setRowCount(m_found.size());
    for (int r = 0; r < m_found.size(); ++r) {
        const QJsonObject cam = m_found.at(r).toObject();
        auto* pick = cell(cam.value(QStringLiteral("IPAddr")).toString());
        pick->setFlags(pick->flags() | Qt::ItemIsUserCheckable);
        pick->setCheckState(Qt::Unchecked);
        m_pFound->setItem(r, 0, pick);
        m_pFound->setItem(r, 1, cell(QString::number(cam.value(QStringLiteral("port")).toInt())));
        m_pFound->setItem(r, 2, cell(protocolName(cam.value(QStringLiteral("Protocol")).toInt())));
        m_pFound->setItem(r, 3, cell(cam.value(QStringLiteral("devtype")).toString()));
        m_pFound->setItem(r, 4, cell(cam.value(QStringLiteral("MacAddr")).toString()));
        m_pFound->setItem(r, 5, cell(cam.value(QStringLiteral("switchflag")).toInt() == 1
                                         ? QString::number(cam.value(QStringLiteral("portnum")).toInt() + 1)
                                         : QString()));
    }
    m_pFound->resizeColumnsToContents();
}

bool ZtIpcChannelForm::event(QEvent* e)
{
    const int t = int(e->type());
    if (t != DevEvent_QueryParam && t != DevEvent_SetParam)
        return QWidget::event(e);
    auto* d = static_cast<QDevDataEvent*>(e);
    if (d->GetFirst() != m_pending)
        return true; // an answer of a request this form gave up
    const int kind = m_pending % 10;
    m_pending = 0;
    busy(false);
    const int result = d->GetSecond();
    if (kind == kKindSave) {
        m_saved = result == 0 ? 6742 : result == -18 ? 6743 : 6744;
        // The page keeps its edits whatever the device said: the device's list shows the truth.
        query(kKindList, 1000);
        return true;
    }
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(d->GetData() ? d->GetData() : ""));
    if (result != 0 || !doc.isArray()) {
        say(result == -18 ? 6743 : kind == kKindList ? 6745 : 6746);
        emit requestFinished();
        return true;
    }
    if (kind == kKindList) {
        m_channels = doc.array();
        showChannels();
        if (m_searched) {
            // The search answer leaves out bound cameras: asked again after a change.
            query(kKindSearch, 1100);
            return true;
        }
    } else {
        m_found = doc.array();
        m_searched = true;
        showFound();
        if (m_found.isEmpty() && !m_saved)
            say(6752);
    }
    if (m_saved)
        say(m_saved);
    m_saved = 0;
    emit requestFinished();
    return true;
}
