// One row of the LAN search result table, made from a found device.
#pragma once

#include <QObject>
#include <QString>

class ZTModel_Base : public QObject
{
    Q_OBJECT
public:
    explicit ZTModel_Base(quint32 kind, QObject* parent = nullptr) : QObject(parent), m_nKind(kind) {}
    virtual bool setCheckState(unsigned char state)
    {
        m_nCheckState = state;
        return true;
    }
    unsigned char m_nCheckState = 0;
    quint32 m_nKind = 0;
};

class ZTEquipment : public ZTModel_Base
{
    Q_OBJECT
public:
    explicit ZTEquipment(QObject* parent = nullptr) : ZTModel_Base(1, parent) {}

    // The column lists of it are being sorted by (1 and 9 name, 2 address).
    static int Sortline;
    static bool AscendingtoData(const ZTEquipment* a, const ZTEquipment* b);
    static bool DescendingtoData(const ZTEquipment* a, const ZTEquipment* b);
    // Dotted addresses compared part by part as numbers, from part depth on.
    static bool IpSort(const QString& a, const QString& b, bool ascending, int depth);

    bool m_bAdded = false;
    qint64 m_Vendor = 0;
    quint16 m_MediaPort = 0;
    quint16 m_WebPort = 0;
    quint32 m_ChannelNum = 0;
    quint32 m_AnalogNum = 0;
    qint16 m_LoginKind = 0;
    QString m_Address;
    QString m_User;
    QString m_Password;
    QString m_P2PID;
    QString m_DevName;
    QString m_MacAddr;
    QString m_DevVersion;
    QString m_NetMode;
    bool m_bChecked = false;
    bool m_bHttpAnswered = false;
    quint64 m_DevType = 0;
};
