// A saved view or a tour step (one TView row) and the channels placed in it
// (TViewChannel rows).
#pragma once

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

// One channel placed in a window of a view.
struct ViewChInfo {
    quint64 ChID = 0;         // the TGroupChannel id
    quint64 ViewChStream = 0; // 0 main, 1 sub, 2 mobile stream
};

class ZTView : public QObject
{
    Q_OBJECT
public:
    explicit ZTView(QObject* parent = nullptr);
    // Copies carry the channels but not the names in use, and have no parent.
    ZTView(const ZTView& other);
    ZTView& operator=(const ZTView& other);
    ~ZTView() override;

    qint32 ScreenIndex = 0;             // split-screen layout
    qint64 ID = 0;                      // 0 until stored
    QString Name;
    QMap<qint64, ViewChInfo> Channels;  // window index -> channel, ascending
    qint32 Time = 0;                    // seconds on screen as a tour step
    qint64 CruisePlanID = -1;           // -1 for a plain saved view
    QStringList NamesInUse;             // filled by the view dialogs, never stored
};
