// A fresh "Local" database, a record folder with day folders, channels and
// an injectable clock for the local record index tests.
#pragma once

#include "inprocess_test.h"
#include "local_database.h"
#include "ztchanneldata.h"
#include "ztclock.h"
#include "ztlocalalarmrecordfileinfotable.h"
#include "ztlocalrecordfileinfotable.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <ostream>

// Texts in failure messages as text.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

class LocalRecordTest : public ::testing::Test
{
protected:
    ~LocalRecordTest() override { ZtClock::setClock(nullptr); }

    void SetUp() override { ASSERT_TRUE(local.ok()); }

    // A file of `size` bytes in the day folder `day` below the record folder.
    QString file(const QString& day, const QString& name, qint64 size = 16)
    {
        const QString folder = records.path() + QStringLiteral("/Manual Record/") + day;
        QDir().mkpath(folder);
        const QString path = folder + QLatin1Char('/') + name;
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray(int(size), 'x'));
        return path;
    }

    // The rows of a statement as sqlite3 prints them, trimmed.
    QString sql(const QString& statement) const { return local.sqlite3(statement).trimmed(); }
    QStringList tables(const QString& base = QStringLiteral("TLocalRecordFileInfo_")) const
    {
        return sql(QStringLiteral("select name from sqlite_master where type='table' and name like '%1%' order by "
                                  "name;")
                       .arg(base))
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // `text` with each local "yyyyMMdd hh:mm:ss" in it as the index keeps
    // it (UTC).
    static QString dbTimes(QString text)
    {
        static const QRegularExpression time(QStringLiteral("\\d{8} \\d{2}:\\d{2}:\\d{2}"));
        QRegularExpressionMatch m;
        for (int at = 0; (m = time.match(text, at)).hasMatch();) {
            const QString utc = ZTLocalRecordFileInfo::timeText(
                QDateTime::fromString(m.captured(), ZTLocalRecordFileInfo::timeFormat()));
            text.replace(m.capturedStart(), m.capturedLength(), utc);
            at = m.capturedStart() + utc.size();
        }
        return text;
    }

    static void setNow(const QDateTime& t)
    {
        ZtClock::setClock([t] { return t; });
    }

    static ztChannelData* channel(quint64 id, QObject* owner)
    {
        auto* c = new ztChannelData(owner);
        c->m_id = id;
        return c;
    }

    zt_fake::LocalDatabase local{clienttest::appDir()};
    QTemporaryDir records;
    QObject owner;
};

#include "client_databases.h"
#include "model_servicelocator.h"

#include <memory>

// The registry with its services made after an account login (the indexes
// register channels with its schedule manager), on fresh "base" and
// "Alarm" databases; removed again when it goes.
class RegistryServices
{
public:
    RegistryServices()
    {
        m_registry = new Model_ServiceLocator(nullptr);
        Model_ServiceLocator::m_pthis = m_registry;
        Model_ServiceLocator::zt_nLoginType = 0;
        m_dbs.reset(new zt_fake::ClientDatabases(clienttest::appDir()));
        Model_ServiceLocator::createServices();
    }
    ~RegistryServices()
    {
        delete m_registry;
        m_dbs.reset();
    }
    Model_ServiceLocator* registry() const { return m_registry; }

private:
    Model_ServiceLocator* m_registry = nullptr;
    std::unique_ptr<zt_fake::ClientDatabases> m_dbs;
};
