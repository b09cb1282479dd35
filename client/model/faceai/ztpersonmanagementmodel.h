// The personnel list: the persons of one device's face library at a time,
// synchronised with TPersonnelManagement so that each gets a stable row id,
// with their corrections; a checkable table. One model lives in the process
// (the registry makes it).
//
// A fill (AddPersonInfo) shows the device's faces at once, asks the store
// for the device's stored persons and, when they are in, writes the
// difference in one transaction, loads the corrections and ends with
// SaveFaceInfoFinished. A fill that failed (the read or the write) ends the
// same way with no rows and fillFailed() true; the table is then unchanged.
// A new fill or a clear while a read is on its way drops that read's result.
#pragma once

#include "ztcheckabletable.h"

#include <QAbstractTableModel>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QQueue>
#include <QStringList>

#include "ztpersondata.h"

class ZTPersonManagementModel : public ZtCheckableTableModel<ZTPersonData>
{
    Q_OBJECT
public:
    explicit ZTPersonManagementModel(QObject* parent = nullptr);
    ~ZTPersonManagementModel() override;


    void AddPersonInfo(const QList<QJsonObject>& faces, quint64 deviceId);
    // An empty name: every person of the device by face id; else those whose
    // name equals it exactly.
    QMap<qint64, ZTPersonData*> getPersonMap(const QString& name) const;
    ZTPersonData* getRowPersonInfo(int row) const;
    ZTPersonData* getPersonInfo(qint64 faceId) const;
    QJsonObject getFaceInfo(qint64 faceId) const;
    QList<ZTPersonData*> getCheckPersonInfo() const;
    void ClearAllFaceInfo();
    // Views show a person changed in place.
    void setCurRowChange(ZTPersonData* person);
    // Appends each person's stored corrections to it.
    void getfillcheck();
    // Shows every stored person of all devices (no synchronisation; the
    // device's persons are forgotten); ends with SaveFaceInfoFinished.
    void getAllPersonInfo();

    // The device whose library persons the model holds (a device object;
    // null when none or once it is destroyed). The pages set and compare it.
    void setCurDevice(QObject* device) { m_pCurDevice = device; }
    QObject* curDevice() const { return m_pCurDevice.data(); }

    // Whether the last fill failed (its read or its write).
    bool fillFailed() const { return m_fillFailed; }
    bool fillRunning() const { return !m_pending.isEmpty(); }

signals:
    void SaveFaceInfoFinished();

protected:
    void customEvent(QEvent* event) override;

protected:
    QVariant cell(const ZTPersonData& row, int column) const override;

private:
    struct PendingRead {
        quint64 fill = 0;
        QMap<qint64, ZTPersonData*>* stored = nullptr;
        QList<ZTPersonData*>* all = nullptr;
    };
    void synchronise(bool readOk);
    void showAll(QList<ZTPersonData*>* all, bool readOk);
    void endFill(bool ok);
    void dropRows();
    void dropStored();
    static void dropPending(PendingRead& read);

    QMap<qint64, ZTPersonData*> m_deviceIndex;
    QMap<qint64, ZTPersonData*> m_stored;
    QMap<qint64, QJsonObject> m_faces;
    // The reads on their way, in the order the worker answers them.
    QQueue<PendingRead> m_pending;
    quint64 m_fill = 0;
    bool m_fillFailed = false;
    QPointer<QObject> m_pCurDevice;
};
