// tools/onvifsim as a child process for one test: its SOAP port, and the
// requests it recorded (requests.jsonl) read back.
#pragma once

#include "inprocess_test.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QTemporaryDir>

// Starts the Python simulator on a recording directory of its own and blocks until it prints a
// line such as "READY 8123"; url() is then built on that port, and requests() parses what the
// simulator has written to the directory so far. A port still 0 after construction means that the
// child ended early or gave no port within 30 seconds.
class OnvifSimProcess
{
public:
    explicit OnvifSimProcess(const QByteArray& config)
    {
        const QString src = qEnvironmentVariable("ZT_TEST_SOURCE_DIR");
        m_sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_sim.start(QStringLiteral("/usr/bin/python3"),
                    {src + QStringLiteral("/tools/onvifsim/onvifsim.py"), QStringLiteral("--record"), m_dir.path(),
                     QStringLiteral("--config"), QString::fromUtf8(config)});
        clienttest::waitFor(
            [&] {
                // Without a whole line the wait goes on, unless the child has ended: true then
                // stops it early.
                if (!m_sim.canReadLine())
                    return m_sim.state() == QProcess::NotRunning;
                const QList<QByteArray> f = m_sim.readLine().trimmed().split(' ');
                if (f.size() >= 2 && f[0] == "READY")
                    m_port = f[1].toInt();
                return m_port > 0;
            },
            30000);
    }
    ~OnvifSimProcess()
    {
        // The child may end by itself once its input closes; it is killed after 5 seconds.
        m_sim.closeWriteChannel();
        if (!m_sim.waitForFinished(5000))
            m_sim.kill();
        m_sim.waitForFinished(5000);
    }
    int port() const { return m_port; }
    QString dir() const { return m_dir.path(); }
    QString url(const QString& path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path); }
    // The recorded entries whose "op" is op (all when empty).
    QList<QJsonObject> requests(const QString& op = QString()) const
    {
        QList<QJsonObject> out;
        QFile f(m_dir.path() + QStringLiteral("/requests.jsonl"));
        if (!f.open(QIODevice::ReadOnly))
            return out;
        while (!f.atEnd()) {
            // A line that is no JSON object becomes an empty one, which an empty op still lets
            // through.
            const QJsonObject o = QJsonDocument::fromJson(f.readLine()).object();
            if (op.isEmpty() || o.value(QStringLiteral("op")).toString() == op)
                out << o;
        }
        return out;
    }

private:
    // Declared before m_sim, so destroyed after it.
    QTemporaryDir m_dir;
    QProcess m_sim;
    int m_port = 0;
};
