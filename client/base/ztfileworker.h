// A thread of its own for small file work that must not hold the asking
// thread: JSON records written one per file, read back and removed, a folder
// removed. Work runs one item at a time in the order asked, whoever asks; the
// asking thread only queues. Results come back to the thread the worker was
// made in (written()), or run on the worker's thread (a read's callback).
#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QThread;

// Runs on the worker's thread with the records read (never with none).
using ZtJsonRecordsCallback = std::function<void(QList<QJsonObject>)>;
Q_DECLARE_METATYPE(ZtJsonRecordsCallback)

class ZtFileWorker : public QObject
{
    Q_OBJECT
public:
    // Starts the thread, named threadName.
    explicit ZtFileWorker(const QString& threadName, QObject* parent = nullptr);
    // Stops the thread and waits for it.
    ~ZtFileWorker() override;

    // Writes the record as indented JSON, over (truncating) a file that was
    // there; written() follows.
    void writeJson(const QJsonObject& record, const QString& path);
    // Reads each file that exists as one record and removes it; an empty file
    // goes too, delivering nothing; one that cannot be opened stays. The
    // callback gets the records read, in the order of paths, when there are any.
    void takeJson(const QStringList& paths, const ZtJsonRecordsCallback& callback);
    // Removes the files of the folder, then the folder and its parents as far
    // as they are empty (a folder still holding sub-folders stays); the thread
    // stops afterwards. An empty path removes nothing and stops it too.
    void removeFolder(const QString& path);

    bool isRunning() const;
    // Ends the thread and waits for it: the work at hand ends first; work
    // asked afterwards never runs. Twice is harmless.
    void stop();

signals:
    // In the thread the worker was made in, in the order written.
    void written(QString path, bool ok);

private:
    QThread* m_thread = nullptr;
    QObject* m_context = nullptr; // lives on m_thread: the queued work's receiver
};
