// What the stand-ins ask of the program they run in (the in-process tests'
// main, or a benchmark's): its application folder and settings file, which
// the program names once at its start, and an event loop spun while waiting.
#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace clienttest {

// Named by the program's main before any stand-in asks.
void setProgramFiles(const QString& appDir, const QString& settingsFile);
QString appDir();
QString settingsFile();
// Spins the event loop until pred holds; false after ms.
bool waitFor(const std::function<bool()>& pred, int ms = 10000);

// Calls f before each event the application hands out while this stands,
// and once more as it ends. A device on loopback may answer before a zero
// timer's turn, so a state the answer ends is looked at through the loop
// that waits for it.
class EachEvent : public QObject
{
public:
    explicit EachEvent(std::function<void()> f);
    ~EachEvent() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> m_f;
};

} // namespace clienttest
