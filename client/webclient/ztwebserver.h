// The local picture server of the built-in web client: one connection at a
// time on 127.0.0.1, a picture request names a channel and the largest size
// wanted, and the answer is an endless multipart stream of JPEG pictures.
#pragma once

#include <QObject>
#include <QPixmap>

#include <memory>

class QTcpServer;
class QTcpSocket;

class ztWebServer : public QObject
{
    Q_OBJECT
public:
    explicit ztWebServer(QObject* parent);
    ~ztWebServer() override;

    quint16 listenPort() const { return m_port; }
    int maxWidth() const { return m_maxWidth; }
    int maxHeight() const { return m_maxHeight; }
    bool headSent() const { return m_headSent; }

    void sendHttpHeader();
    // A new stream starts without the last one's picture.
    void clearLastPicture() { m_lastbmp.reset(); }
    bool hasLastPicture() const { return m_lastbmp != nullptr; }
    bool connected() const { return m_socketp != nullptr; }
    // A new picture of the stream (encoded bytes); it becomes the last one.
    void onPictur(const unsigned char* data, int length);
    // A resend: the last picture, or this one when none was sent yet.
    void onPictur(QPixmap& picture);

signals:
    void startStream(int channel, int streamType);

public slots:
    void newConnectSlot();
    void getMessage();
    void socketClose();

private:
    bool sendPicture(const QImage& picture, QImage* sent);

    QTcpServer* m_server = nullptr;
    QTcpSocket* m_socketp = nullptr;
    int m_maxWidth = 352;
    int m_maxHeight = 288;
    quint16 m_port = 0;
    bool m_headSent = false;
    std::unique_ptr<QImage> m_lastbmp;
};
