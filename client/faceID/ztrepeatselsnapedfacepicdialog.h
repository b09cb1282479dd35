// The snapshot picker of the repeat-visitor and extra-face pages (least
// form): the device picture picker's snapped-face search, with the library
// face it works for shown beside the chosen pictures. Mode 1: a pick
// replaces the one chosen before; mode 2 (the extra-face strip): any number.
#pragma once

#include "seldevfacepicdialog.h"

class ZTFacePicWidget;

class ZTRepeatSelSnapedFacePicDialog : public SelDevFacePicDialog
{
    Q_OBJECT
public:
    ZTRepeatSelSnapedFacePicDialog(DeviceIteminfo* device, QWidget* parent);
    ~ZTRepeatSelSnapedFacePicDialog() override;

    // The library face the pictures are picked for.
    void setPic(QJsonObject face);
    void hideChk(bool visible);
    // Appends the picked snapshots.
    void getSelPic(QList<QJsonObject>& out) const;

    int m_nSelMode = 0;
    QCheckBox* m_pChkSelectAll = nullptr;
    ZTFacePicWidget* m_pHeadPic = nullptr;
    QJsonObject m_headFace;

public slots:
    void selPicObjSlot(int state, QJsonObject record) override;
};
