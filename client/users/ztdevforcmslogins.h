// The one list of remembered device logins, in ID order, loaded when the
// registry creates its services for the login. Entries live as long as the
// list (the rest of the process), also after they leave it.
#pragma once

#include <QList>
#include <QObject>

class ZTDevForCMSLogin;

class ZTDevForCMSLogins : public QObject
{
public:
    explicit ZTDevForCMSLogins(QObject* parent);

    const QList<ZTDevForCMSLogin*>& devs() const { return m_devs; }

    // Stores the entry and, on success, appends it (the list keeps it).
    bool addDev(ZTDevForCMSLogin* dev);
    // Writes the entry back; the list is not touched.
    bool modDev(ZTDevForCMSLogin* dev);
    // Queues the deletion and takes the entry out of the list at once.
    void delDev(qint64 id);
    // The entry of that ID, or null; the current entry does not change.
    ZTDevForCMSLogin* getCurDev(qint64 id) const;
    // LastLogin 0 in every row; the entries in memory keep their flags.
    bool clearLastLogin();
    // Whether a login with this address (exact text) and port is
    // remembered; the first one found becomes current and gives its realport.
    bool isNewDev(const QString& address, int port, int& realPort);
    // The first login of that address and port: current, realport -1,
    // written at once.
    void ClearRealPort(const QString& address, int port);

    ZTDevForCMSLogin* m_pCurDev = nullptr;

private:
    ZTDevForCMSLogin* find(const QString& address, int port) const;

    QList<ZTDevForCMSLogin*> m_devs;
};
