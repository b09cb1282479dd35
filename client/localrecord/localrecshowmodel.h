// The model of channels under local recording shown by the record page
// (least form until local recording is built).
#pragma once

#include <QObject>

#include "ztchanneldata.h"

class LocalRecShowModel : public QObject
{
    Q_OBJECT
public:
    static LocalRecShowModel* getRecShowModel();
    // Reloads the shown rows (nothing to load in this least form).
    void Initdata() {}

public slots:
    void InsertRecChnInfo(ztChannelData*) {}

private:
    LocalRecShowModel() = default;
};
