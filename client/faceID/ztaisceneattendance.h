// The attendance board (least form until it is built: its title text and the
// device picker, whose pick it remembers; the calls other windows make are
// counted).
#pragma once

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "model_servicelocator.h"
#include "ztappsettings.h"
#include "ztselectdevicelabel.h"
#include "zttitleonlypage.h"

#include <QLayout>
#include <QList>
#include <QPointer>

// Shows a title and a device picker, and keeps the picked device for the rest of the board. Each
// pick runs through curDeviceChange, which updates the label and stores the id of a logged-in
// device in the settings.
class ztAISceneAttendance : public ZtTitleOnlyPage
{
    Q_OBJECT
public:
    explicit ztAISceneAttendance(QWidget* parent) : ZtTitleOnlyPage(1269, parent)
    {
        m_pLabCustomName = new ztSelectDeviceLabel(this);
        m_pLabCustomName->setObjectName(QStringLiteral("m_pLabCustomName"));
        m_pLabCustomName->setAlignment(Qt::AlignCenter);
        layout()->addWidget(m_pLabCustomName);
        // Connected before setFirstDevice, so that a pick signalled during that call already
        // reaches curDeviceChange.
        connect(m_pLabCustomName, &ztSelectDeviceLabel::setCurDevice, this, &ztAISceneAttendance::curDeviceChange);
        m_pLabCustomName->setFirstDevice();
    }

    void setDisplaybar(bool show) { m_displayCalls.append(show); }
    QList<bool> m_displayCalls;
    int m_nMoves = 0;
    int m_nResizes = 0;

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        ++m_nResizes;
        ZtTitleOnlyPage::resizeEvent(event);
    }

signals:
    void toSearchWidget(DeviceIteminfo* device);
    void toSetupWidget(DeviceIteminfo* device);

public slots:
    void windowBaseMoveRes() { ++m_nMoves; }
    void curDeviceChange(DeviceIteminfo* device)
    {
        // Null means no device: the label falls back to a fixed text, and the id in the settings
        // stays as it was.
        if (!device) {
            m_pCurDevice = nullptr;
            m_pLabCustomName->setText(LoadStringFromID(1846));
            return;
        }
        // Picking the current device again changes neither the label nor the settings.
        if (device == m_pCurDevice)
            return;
        m_pCurDevice = device;
        m_pLabCustomName->setText(device->m_Name);
        // A logged-in device is picked again at the next start.
        if (device->m_LinkState == 0)
            if (ZTAppSettings* settings = Model_ServiceLocator::getSettings())
                ZTAppSettingItemBase::settings()->setValue(settings->sceneAttendanceDevice.key(),
                                                           QVariant::fromValue<qulonglong>(quint64(device->m_ID)));
    }

public:
    ztSelectDeviceLabel* m_pLabCustomName = nullptr;
    // Clears itself when the device is deleted, so a new device at the same address is not taken
    // for the old one in curDeviceChange.
    QPointer<DeviceIteminfo> m_pCurDevice;
};
