// The page of a device's own web client. Devices carry self-signed
// certificates: a certificate error is accepted only for the certificate
// pinned for that address and port (the device HTTP client's store, first
// use pins); a changed certificate is refused and the page does not load.
#pragma once

#include <QWebEnginePage>

class WebEngineViewNoSslError : public QWebEnginePage
{
    Q_OBJECT
public:
    explicit WebEngineViewNoSslError(QObject* parent);

signals:
    void certificateRefused(const QString& host, int port);

protected:
    bool certificateError(const QWebEngineCertificateError& error) override;
};
