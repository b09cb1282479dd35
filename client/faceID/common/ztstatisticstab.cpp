#include "ztstatisticstab.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "httpobj.h"
#include "model_msghelper.h"
#include "resfun.h"
#include "ztairequests.h"
#include "ztitemdelegate.h"
#include "zttreemodel.h"
#include "zttreemodelproxy.h"
#include "zttreeview.h"
#include "ztxlsxdocument.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>
#include <QLineEdit>

qint64 ztStatisticsTab::s_lastRequest = 0;

ztStatisticsTab::ztStatisticsTab(QSet<int> ownIndexes, QWidget* parent)
    : QWidget(parent), m_ownIndexes(std::move(ownIndexes))
{
}

void ztStatisticsTab::setRequestDevice(DeviceIteminfo* device)
{
    if (m_pRequestDevice == device)
        return;
    if (m_pRequestDevice)
        disconnect(m_pRequestDevice, &DeviceIteminfo::sendHttpObjSigConfig, this, &ztStatisticsTab::recHttpResp);
    m_pRequestDevice = device;
    // What the last device still owes this tab is no answer of the new one's.
    m_awaited.clear();
    if (device)
        connect(device, &DeviceIteminfo::sendHttpObjSigConfig, this, &ztStatisticsTab::recHttpResp);
}

DeviceIteminfo* ztStatisticsTab::requestDevice() const
{
    return m_pRequestDevice;
}

bool ztStatisticsTab::post(const ZtAiRequest& kind, const QJsonObject& body, bool newSearch)
{
    DeviceIteminfo* device = m_pRequestDevice.data();
    httpObj* http = device ? device->httpClient() : nullptr;
    if (!http)
        return false;
    if (newSearch)
        m_awaited.clear();
    const qint64 number = ++s_lastRequest;
    m_awaited.insert(kind.index, number);
    http->postAPIwithParam(QLatin1String(kind.path), body, kind.index, number);
    emit startWaitsig(nullptr);
    return true;
}

void ztStatisticsTab::recHttpResp(int index, QJsonObject reply, int status)
{
    if (!m_ownIndexes.contains(index))
        return;
    // Only the reply to the request awaited, once: an earlier search's late
    // report, or a second copy, changes nothing (and ends no waiting).
    const QJsonValue number = reply.take(QStringLiteral("statisticsRequest"));
    const auto awaited = m_awaited.find(index);
    if (awaited == m_awaited.end() || !number.isDouble() || qint64(number.toDouble()) != *awaited)
        return;
    m_awaited.erase(awaited);
    emit stopWaitsig();
    // The HTTP client's time-out answer carries an empty object too, so it
    // is told apart by its status first.
    if (status == 2) {
        replyFailed(index);
        Msg().error(LoadStringFromID(1517));
        return;
    }
    if (status == httpObj::kReplyTooLarge) {
        replyFailed(index);
        Msg().error(LoadStringFromID(10275).arg(m_pRequestDevice ? m_pRequestDevice->m_Name : QString()));
        return;
    }
    // An HTTP error is said as such, whatever its body.
    const int http = reply.value(QStringLiteral("htt_status")).toInt();
    if (http >= 400) {
        replyFailed(index);
        Msg().error(LoadStringFromID(10555).arg(http));
        return;
    }
    if (status == 1 || reply.isEmpty()) {
        replyFailed(index);
        Msg().error(LoadStringFromID(1515));
        return;
    }
    readReply(index, reply);
}

void ztStatisticsTab::readReply(int, const QJsonObject&) {}

void ztStatisticsTab::replyFailed(int) {}

void ztStatisticsTab::showEvent(QShowEvent* event)
{
    if (m_pProxy)
        m_pProxy->update();
    QWidget::showEvent(event);
}

QString ztStatisticsTab::chooseExportFile()
{
    // Opens where a user keeps documents, not in the program's own folder.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    QFileDialog dialog(nullptr, QString(), folder, QString());
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral(".xlsx"));
    auto* delegate = new ZtItemDelegate;
    delegate->setParent(&dialog);
    dialog.setItemDelegate(delegate);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

bool ztStatisticsTab::saveWorkbook(ZtXlsxDocument& doc, const QString& path)
{
    if (!doc.saveAs(path)) {
        Msg().error(LoadStringFromID(481));
        return false;
    }
    Msg().Popup(path, 3, true, false, 3000, true);
    return true;
}

QLineEdit* ztStatisticsTab::newFilter(const QString& name, QAction** action)
{
    auto* edit = new QLineEdit(this);
    edit->setObjectName(name);
    edit->setPlaceholderText(LoadStringFromID(764));
    edit->setClearButtonEnabled(true);
    *action = edit->addAction(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("preview/Zoom"), true)),
                              QLineEdit::TrailingPosition);
    return edit;
}

void ztStatisticsTab::attachTree(ZtTreeView* view, ztTreeModel* tree)
{
    m_pProxy = new ztTreeModelProxy(true, this);
    m_pProxy->setRexType(7);
    m_pProxy->setDynamicSortFilter(true);
    m_pProxy->setSourceModel(tree);
    m_pProxy->update();
    view->setModel(m_pProxy);
    view->setProxyModel(m_pProxy);
}
