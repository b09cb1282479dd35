// The two small dialogs of the LAN search tab: the account for adding found
// devices, and the address range of a range search.
#pragma once

#include "widget_dialogbase.h"

class QLineEdit;
class QPushButton;
class ZTEquipment;

// Two texts handed back as a dialog's result object (freed by the caller).
class ztTextPair : public QObject
{
    Q_OBJECT
public:
    ztTextPair(const QString& a, const QString& b) : first(a), second(b) {}
    QString first;
    QString second;
};

class Widget_Device_Online_Add : public Widget_DialogBase
{
    Q_OBJECT
public:
    explicit Widget_Device_Online_Add(QWidget* parent = nullptr);
    // The row that receives the account (none: the account is handed back).
    void LoginDevice(ZTEquipment* row) { m_pRow = row; }

private:
    void onAdd();
    QLineEdit* m_pUser = nullptr;
    QLineEdit* m_pPasswd = nullptr;
    QPushButton* m_pBtnAdd = nullptr;
    ZTEquipment* m_pRow = nullptr;
};

class Widget_Device_Online_NetFilter : public Widget_DialogBase
{
    Q_OBJECT
public:
    explicit Widget_Device_Online_NetFilter(QWidget* parent = nullptr);
    // Whether start to end is a range the search takes: both dotted IPv4, the
    // end not below the start, at most kMaxAddresses addresses.
    static bool acceptableRange(const QString& start, const QString& end);
    static constexpr quint32 kMaxAddresses = 4096;

private:
    void onSearch();
    QLineEdit* m_pStart = nullptr;
    QLineEdit* m_pEnd = nullptr;
    QPushButton* m_pBtnSearch = nullptr;
};
