#include "ztwebpage.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <memory>

namespace {
ztWebBodyMaker g_webBodyMaker = nullptr;
}

void ztSetWebBodyMaker(ztWebBodyMaker maker)
{
    g_webBodyMaker = maker;
}

ztWebBodyMaker ztWebBodyMakerFn()
{
    return g_webBodyMaker;
}

ztWebPage::ztWebPage(QWidget* parent, bool web) : QWidget(parent)
{
    setObjectName(QStringLiteral("ztWebPage"));
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    if (web && g_webBodyMaker)
        m_pBody = g_webBodyMaker(this, parent);
    if (m_pBody) {
        l->addWidget(m_pBody);
        return; // the body sizes and titles the window
    }
    // A build without the web view has no settings client to show.
    m_pNoBody = new QLabel(LoadStringFromID(9975), this);
    m_pNoBody->setObjectName(QStringLiteral("webPageNoClient"));
    m_pNoBody->setAlignment(Qt::AlignCenter);
    m_pNoBody->setWordWrap(true);
    l->addWidget(m_pNoBody);
    setWindowTitle(LoadStringFromID(219));
    if (!parent)
        resize(960, 640);
}

void ztWebPage::setDev(DeviceIteminfo* device)
{
    if (m_pBody) {
        if (device)
            m_pDevice = device;
        m_pBody->setDev(device);
        return;
    }
    m_pDevice = device;
    if (device && !parentWidget())
        setWindowTitle(LoadStringFromID(219) + QStringLiteral(" - ") + device->m_Name);
}

void ztWebPage::startPage(int mode, const QString& company, const QString& language, int clientType)
{
    m_nStarts++;
    m_startMode = mode;
    m_company = company;
    m_language = language;
    m_clientType = clientType;
    if (m_pBody)
        m_pBody->startPage(mode, company, language, clientType);
}

void ztWebPage::closeEvent(QCloseEvent* event)
{
    if (!m_bForce && m_pBody && !m_bLeaveAgreed) {
        // The client's edits are asked about first; the window closes when
        // the answer allows it.
        if (m_bLeaveAsked) {
            event->ignore();
            return;
        }
        m_bLeaveAsked = true;
        QPointer<ztWebPage> self(this);
        // An answer given at once is taken here: a close() from inside this
        // close event would be ignored by Qt, and the window would stay.
        auto atOnce = std::make_shared<bool>(true);
        auto answer = std::make_shared<int>(-1);
        m_pBody->askLeave([self, atOnce, answer](bool leave) {
            if (!self)
                return;
            self->m_bLeaveAsked = false;
            if (*atOnce) {
                *answer = leave ? 1 : 0;
                return;
            }
            if (!leave)
                return;
            self->m_bLeaveAgreed = true;
            self->close();
            if (self)
                self->m_bLeaveAgreed = false;
        });
        *atOnce = false;
        if (*answer != 1) {
            event->ignore();
            return;
        }
    }
    emit webPageClose();
    QWidget::closeEvent(event);
}

void ztWebPage::forceClose()
{
    m_bForce = true;
    close();
}
