// What the device management tests share: a receiver of database answers,
// devices made in memory, buttons found by their text.
#pragma once

#include <QList>
#include <QObject>
#include <QString>

class DeviceIteminfo;
class QPushButton;
class QWidget;

namespace devmgmt {

// Records the sub-types of database answers 1030 it receives.
class DbAnswers : public QObject
{
public:
    QList<int> codes;
    int count(int code) const { return codes.count(code); }

protected:
    void customEvent(QEvent* event) override;
};

struct DevSpec {
    qint64 id;
    QString name;
    QString address;
    int port;
    QString p2pId;
};
// A device object of the list (not stored).
DeviceIteminfo* make(const DevSpec& s);

// The push button below root showing the language text with that number.
QPushButton* buttonWithText(QWidget* root, int text);

// Starts the SDKs once for the process (a second start would leak the first).
void startSdksOnce();

} // namespace devmgmt
