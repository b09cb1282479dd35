// The motion page of the ONVIF settings window: a form only (its button
// stays hidden; the device layer offers no motion settings for it).
#pragma once

#include <QWidget>

class ztRemoteParameterSettingMotion : public QWidget
{
    Q_OBJECT
public:
    explicit ztRemoteParameterSettingMotion(QWidget* parent = nullptr);
};
