// What the face tests share: replies as devices send them, pushed alarm
// records with real pictures, the records the feed delivers.
#pragma once

#include "deviceiteminfo.h"
#include "dialog_base.h"
#include "inprocess_test.h"
#include "model_test_env.h"

#include <QAuthenticator>
#include <QBuffer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QColor>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <QString>
#include <gtest/gtest.h>
#include <QTimer>
#include <QLineEdit>
#include <QFileInfo>
#include <QFile>
#include <QFileDialog>
#include <QApplication>
#include <QPointer>

#include <functional>

namespace facetest {

// {"data": {...data, "MsgId": msgId}}
inline QJsonObject reply(const QString& msgId, QJsonObject data = QJsonObject())
{
    data.insert(QStringLiteral("MsgId"), msgId);
    return QJsonObject{{QStringLiteral("data"), data}};
}

// A picture of one colour as the device sends it (base64 of an encoded file).
inline QString picture(const QColor& colour, const char* format = "JPG", int w = 96, int h = 112)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(colour);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, format);
    return QString::fromLatin1(bytes.toBase64());
}

// A face record: matched when face >= 0.
inline QJsonObject faceRecord(int channel, qint64 face, int group, qint64 end = 1767225600)
{
    QJsonObject r{{"Chn", channel}, {"StartTime", double(end - 2)}, {"EndTime", double(end)}, {"GrpId", group},
                  {"Id", double(face)}, {"Image2", picture(QColor(200, 160, 120))}, {"Image3", "scene"},
                  {"Feature", "AAAA"}, {"Gender", 0}, {"fAttrAge", 31}, {"MouthMask", 0}, {"GlassesType", 1}};
    if (face >= 0) {
        r.insert("Name", QStringLiteral("Person %1").arg(face));
        r.insert("Similarity", 87.5);
        r.insert("Image1", picture(QColor(120, 160, 200)));
    }
    return r;
}

inline QJsonObject objectRecord(int channel, int type, qint64 end = 1767225600)
{
    return QJsonObject{{"Chn", channel}, {"EndTime", double(end)}, {"Type", type},
                       {"ObjectImage", picture(QColor(60, 200, 90))}};
}

// Logs in to the device's HTTP API (the simulator's account) and keeps its
// session in the device object, as its login would.
inline bool httpSession(DeviceIteminfo* d)
{
    QNetworkAccessManager net;
    QObject::connect(&net, &QNetworkAccessManager::authenticationRequired, [](QNetworkReply*, QAuthenticator* a) {
        a->setUser(QStringLiteral("admin"));
        a->setPassword(QStringLiteral("123456"));
    });
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/API/Web/Login").arg(d->m_HttpPort)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    QNetworkReply* reply = net.post(request, QByteArray("{}"));
    if (!clienttest::waitFor([reply] { return reply->isFinished(); }, 20000))
        return false;
    const QByteArray cookie = reply->rawHeader("Set-Cookie");
    d->m_Cookie = QString::fromLatin1(cookie.left(cookie.indexOf(';')));
    d->m_Httptoken = QString::fromLatin1(reply->rawHeader("X-csrftoken"));
    reply->deleteLater();
    return !d->m_Cookie.isEmpty() && !d->m_Httptoken.isEmpty();
}

// Answers the next file dialog: one path, several (all in one folder, typed
// into its name field as a person would; one too when `typed`), or cancel.
inline void answerFileDialog(const QStringList& paths, bool typed = false)
{
    QTimer::singleShot(0, [paths, typed] {
        QFileDialog* shown = nullptr;
        EXPECT_TRUE(clienttest::waitFor([&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<QFileDialog*>(w))
                    if (d->isVisible())
                        shown = d;
            return shown != nullptr;
        }, 10000));
        if (!shown)
            return;
        if (paths.isEmpty()) {
            QMetaObject::invokeMethod(shown, "reject");
            return;
        }
        if (paths.size() == 1 && !typed) {
            shown->selectFile(paths.at(0));
        } else {
            shown->setDirectory(QFileInfo(paths.at(0)).absolutePath());
            QStringList quoted;
            for (const QString& p : paths)
                quoted << QLatin1Char('"') + QFileInfo(p).fileName() + QLatin1Char('"');
            if (auto* edit = shown->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                edit->setText(quoted.join(QLatin1Char(' ')));
        }
        QMetaObject::invokeMethod(shown, "accept");
    });
}

// Runs `act` on the next modal dialog frame once it shows, then closes it.
inline void onNextFrame(std::function<void(Dialog_Base*)> act)
{
    QTimer::singleShot(0, [act] {
        Dialog_Base* frame = nullptr;
        EXPECT_TRUE(clienttest::waitFor([&] {
            frame = qobject_cast<Dialog_Base*>(QApplication::activeModalWidget());
            return frame && frame->isVisible();
        }));
        if (!frame)
            return;
        QPointer<Dialog_Base> open(frame);
        act(frame);
        // The frame may be shown before its modal run starts: rejected until it is gone.
        auto* closer = new QTimer;
        QObject::connect(closer, &QTimer::timeout, [closer, open] {
            if (open)
                open->reject();
            else
                closer->deleteLater();
        });
        closer->start(50);
    });
}

// The application's style sheet for the life of the guard.
struct AppSheet {
    AppSheet()
    {
        QFile qss(QStringLiteral(":/qss/res/darkgreen/Zentor_gray1.qss"));
        ok = qss.open(QIODevice::ReadOnly);
        qApp->setStyleSheet(QString::fromUtf8(qss.readAll()));
    }
    ~AppSheet() { qApp->setStyleSheet(QString()); }
    bool ok = false;
};

} // namespace facetest
