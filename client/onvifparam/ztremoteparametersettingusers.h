// The user page of the ONVIF settings window: a form only (its button stays
// hidden; nothing is read or written).
#pragma once

#include <QWidget>

class ztRemoteParameterSettingUsers : public QWidget
{
    Q_OBJECT
public:
    explicit ztRemoteParameterSettingUsers(QWidget* parent = nullptr);
};
