#include "ztrepeatselsnapedfacepicdialog.h"

#include "ztfacepicwidget.h"
#include "ztpicselwidget.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>

ZTRepeatSelSnapedFacePicDialog::ZTRepeatSelSnapedFacePicDialog(DeviceIteminfo* device, QWidget* parent)
    : SelDevFacePicDialog(device, parent)
{
    m_pChkSelectAll = m_pChkSelAll;
    m_pChkSelectAll->setObjectName(QStringLiteral("m_pChkSelectAll"));
    m_pHeadPic = new ZTFacePicWidget(m_pLabSelPic->parentWidget());
    m_pHeadPic->setObjectName(QStringLiteral("m_pHeadPic"));
    m_pHeadPic->setFixedSize(48, 56);
    m_pHeadPic->setKeptSize(QSize(96, 112));
    if (auto* row = m_pLabSelPic->parentWidget()->findChild<QHBoxLayout*>(QStringLiteral("horizontalLayout_2")))
        row->insertWidget(0, m_pHeadPic);
}

ZTRepeatSelSnapedFacePicDialog::~ZTRepeatSelSnapedFacePicDialog() = default;

void ZTRepeatSelSnapedFacePicDialog::setPic(QJsonObject face)
{
    m_headFace = face;
    QJsonValue picture = face.value(QStringLiteral("Image1"));
    if (picture.isUndefined() || picture.isNull())
        picture = face.value(QStringLiteral("FaceImage"));
    m_pHeadPic->setPicData(QByteArray::fromBase64(picture.toString().toLatin1()));
    m_pHeadPic->setToolTip(face.value(QStringLiteral("Name")).toString());
    m_pHeadPic->update();
}

void ZTRepeatSelSnapedFacePicDialog::hideChk(bool visible) { m_pChkSelectAll->setVisible(visible); }

void ZTRepeatSelSnapedFacePicDialog::getSelPic(QList<QJsonObject>& out) const
{
    QList<QJsonObject> picked;
    facePicWidget->getSelPic(picked);
    out += picked;
}

void ZTRepeatSelSnapedFacePicDialog::selPicObjSlot(int state, QJsonObject record)
{
    if (m_nSelMode == 1 && state != 0) {
        facePicWidget->AddPicWidget({record}, true);
        return;
    }
    SelDevFacePicDialog::selPicObjSlot(state, record);
}
