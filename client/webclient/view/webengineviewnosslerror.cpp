/*
 * Decides whether a page with a certificate error may load by asking httpObj about the host, port
 * and first certificate of the chain, and signals each refusal.
 */
#include "webengineviewnosslerror.h"

#include "httpobj.h"

#include <QDebug>
#include <QWebEngineCertificateError>

WebEngineViewNoSslError::WebEngineViewNoSslError(QObject* parent) : QWebEnginePage(parent) {}

bool WebEngineViewNoSslError::certificateError(const QWebEngineCertificateError& error)
{
    const QUrl url = error.url();
    const QList<QSslCertificate> chain = error.certificateChain();
    // A URL without a port counts as 443.
    const int port = url.port(443);
    if (!chain.isEmpty() && httpObj::acceptPinnedCertificate(url.host(), port, chain.first()))
        return true;
    qWarning() << "device page certificate refused:" << url.host() << port;
    emit certificateRefused(url.host(), port);
    return false;
}
