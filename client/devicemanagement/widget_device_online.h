// The LAN search part of the device management page (least form until it is
// built: it never searches, unless a test says it does).
#pragma once

#include <QWidget>

class Widget_Device_Online : public QWidget
{
    Q_OBJECT
public:
    explicit Widget_Device_Online(QWidget* parent = nullptr) : QWidget(parent) { hide(); }

    // False while a LAN search runs: the page must not be closed then.
    bool canBeCloseOrNot() const { return !m_bSearching; }

    bool m_bSearching = false;
};
