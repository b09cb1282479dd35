// The counting-rule editor of one channel of a people-counting recorder,
// opened from the scene configuration: the rule's switch, object kind,
// sensitivity, direction, daily times and the "rule lines in video"
// choice, and the counting line with its area drawn over the channel's
// live picture. It reads the ranges and settings itself, writes them back
// with Save and reports nothing to its opener.
#pragma once

#include "ztlineareacore.h"
#include "ztpicturegate.h"

#include <QJsonObject>
#include <QMap>
#include <QPixmap>
#include <QPointer>
#include <QVariant>
#include <QWidget>

class DeviceIteminfo;
class QComboBox;
class QLabel;
class QPushButton;
class QTimeEdit;
class ZTAlarmConfigBtn;
struct PICTURE_RENDER_INFO;
struct ZtAiRequest;

class ztSceneCCountWidget : public QWidget
{
    Q_OBJECT
public:
    ztSceneCCountWidget(DeviceIteminfo* device, int channel, QWidget* parent = nullptr);
    ~ztSceneCCountWidget() override;

    using RangeMap = QMap<QString, QMap<QString, QJsonObject>>;
    using ValueMap = QMap<QString, QMap<QString, QVariant>>;

    QString channelKey() const { return QStringLiteral("CH%1").arg(channel + 1); }
    void sendHttpReq(const ZtAiRequest& request);
    void analysisCCRange(const QJsonObject& reply);
    void analysisCCData(const QJsonObject& reply);
    QJsonObject getJsonObject() const;
    void updateCCInterface();
    // False when the times were refused (nothing stored).
    bool saveCCountChannelConfig();
    void refreshTimeOut();
    void setWidgetEnable(bool on);
    void hideWidget();
    void startStream();
    void stopStream();
    void setPixmap(const char* data, int length);
    void deleteRect();
    static void pictureCb(const PICTURE_RENDER_INFO* info, void* user);

    bool streaming() const { return previewHandle != nullptr; }
    const ZtLineAreaCore& editor() const { return m_rule; }
    QPoint pictureOrigin() const { return m_pictureOrigin; }
    const QPixmap& snapshot() const { return m_snapshot; }
    const RangeMap& rangeByChannel() const { return m_rangeByChannel; }
    const ValueMap& valuesByChannel() const { return m_valuesByChannel; }

    ZTAlarmConfigBtn* m_BtnCCenable = nullptr;
    QComboBox* m_CombCCtype = nullptr;
    QComboBox* m_CombCCsensitivity = nullptr;
    QComboBox* m_CombCCruleType = nullptr;
    QTimeEdit* m_TimeCCstartTime = nullptr;
    QTimeEdit* m_TimeCCendTime = nullptr;
    QComboBox* m_CombCCdynamic = nullptr;
    QPushButton* m_BtnCCRemove = nullptr;
    QPushButton* m_BtnCCsave = nullptr;
    QLabel* m_labHint = nullptr;
    QList<QLabel*> m_labels;

public slots:
    void HttpRespSlot(int index, QJsonObject reply, int error);
    void ruleTypeChange(const QString& text);
    void stopStream(quint64 deviceId);

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildForm();
    void init();
    void createConnect();
    ZtLineAreaCore::Frame frame() const;
    QJsonObject ruleObject() const;
    void storeGeometry(const QJsonObject& rect, const QJsonObject& line);

    int channel;
    QPointer<DeviceIteminfo> m_curDev;
    QMetaObject::Connection m_replyConnection;
    void* previewHandle = nullptr;
    void* previewFacade = nullptr;
    bool firstPaint = true;
    QPixmap m_snapshot;
    QPoint m_pictureOrigin;
    RangeMap m_rangeByChannel;
    ValueMap m_valuesByChannel;
    ZtLineAreaCore m_rule;

    // Shared by every editor: at most one live picture per 200 ms in all.
    static ZtPictureGate s_oldtime;
};
