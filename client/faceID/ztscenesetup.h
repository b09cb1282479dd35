// The scene configuration sub-page (least form until its tables are built):
// it keeps the Config/Range and Config/Get replies, lists the configuration's
// keys, passes the occupancy board's settings on and asks for the scene
// pictures after each Config/Get.
#pragma once

#include <QJsonObject>
#include <QListWidget>
#include <QMap>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

#include "deviceiteminfo.h"

class ztSceneSetup : public QWidget
{
    Q_OBJECT
public:
    explicit ztSceneSetup(QWidget* parent) : QWidget(parent), m_pListKeys(new QListWidget(this))
    {
        m_pListKeys->setObjectName(QStringLiteral("m_pListKeys"));
        auto* l = new QVBoxLayout(this);
        l->addWidget(m_pListKeys);
    }

    void clearData()
    {
        m_range = QJsonObject();
        m_value = QJsonObject();
        m_pListKeys->clear();
    }
    void setCurDevice(DeviceIteminfo* device) { m_pCurDevice = device; }
    void analysisRange(const QJsonObject& reply) { m_range = reply; }
    void analysisValue(const QJsonObject& reply) { m_value = reply; }
    void updateInterface()
    {
        m_pListKeys->clear();
        const QJsonObject data = m_value.value(QStringLiteral("data")).toObject();
        for (auto it = data.constBegin(); it != data.constEnd(); ++it)
            m_pListKeys->addItem(it.key());
        if (data.contains(QStringLiteral("adSwitch"))) {
            // The dwell time box takes 1 to 65535 seconds.
            const int seconds = qBound(1, data.value(QStringLiteral("ad_seqTime")).toInt(), 65535);
            emit imageConfigChange(data.value(QStringLiteral("adSwitch")).toBool(),
                                   data.value(QStringLiteral("ad_displayMode")).toBool(), seconds);
        }
        emit getImageSig(nullptr);
    }
    void getImageMap(const QMap<QString, QByteArray>& pictures) { m_pictures = pictures; }

    QPointer<DeviceIteminfo> m_pCurDevice;
    QListWidget* m_pListKeys;
    QJsonObject m_range, m_value;
    QMap<QString, QByteArray> m_pictures;

signals:
    void imageConfigChange(bool advertisingOn, bool stretched, int seconds);
    void getImageSig(QWidget* asking);
    void addImageSig(QString name, QString data, QWidget* asking);
    void deleteImageSig(QStringList names, QWidget* asking);
    void getParamConfig();
};
