// The cross-counting page of the AI setup tab: one channel's counting
// settings within the device's ranges, the counting line with its
// direction and the area around it drawn over the channel's snapshot, and
// the reset of the channel's counts. The rule and the direction go
// straight into the value map; the rest of the form on Save, on Reset
// count or when the channel is left.
#pragma once

#include "ztlineareacore.h"
#include "ztrulepagebase.h"

#include <QList>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QSpacerItem;
class QSpinBox;
class QTimeEdit;
class ZTAlarmConfigBtn;

class ztSetupCCountWidget : public ztRulePageBase
{
    Q_OBJECT
public:
    explicit ztSetupCCountWidget(QWidget* parent = nullptr);

    void analysisData(const QJsonObject& reply) override;
    void updateInterface(QString key) override;
    QJsonObject getJsonObject() const override;
    void setPixmap(const QPixmap& picture) override;

    const ZtLineAreaCore& editor() const { return m_rule; }

    QLabel* m_LabCCchannel = nullptr;
    QComboBox* m_CombCCchannel = nullptr;
    QLabel* m_LabCCenable = nullptr;
    ZTAlarmConfigBtn* m_BtnCCenable = nullptr;
    QLabel* m_LabCCsensitivity = nullptr;
    QComboBox* m_CombCCsensitivity = nullptr;
    QLabel* m_LabCCdynamic = nullptr;
    ZTAlarmConfigBtn* m_BtnCCdynamic = nullptr;
    QLabel* m_LabCCtype = nullptr;
    QComboBox* m_CombCCtype = nullptr;
    QLabel* m_LabCCalarmType = nullptr;
    QSpinBox* m_SpinbCCalarmNumber = nullptr;
    QLabel* m_LabCCalarmNumberRange = nullptr;
    QLabel* m_LabCCstartTime = nullptr;
    QTimeEdit* m_TimeCCstartTime = nullptr;
    QLabel* m_LabCCendTime = nullptr;
    QTimeEdit* m_TimeCCendTime = nullptr;
    QLabel* m_LabCCruleNumber = nullptr;
    QComboBox* m_CombCCruleNumber = nullptr;
    QLabel* m_LabCCruleSwitch = nullptr;
    ZTAlarmConfigBtn* m_BtnCCruleSwitch = nullptr;
    QLabel* m_LabCCruleType = nullptr;
    QComboBox* m_CombCCruleType = nullptr;
    QLabel* m_LabCCResHint = nullptr;
    QPushButton* m_BtnCCsave = nullptr;
    QPushButton* m_BtnCCrefresh = nullptr;
    QPushButton* m_BtnCCresetCount = nullptr;
    QPushButton* m_BtnDelete = nullptr;
    QPushButton* m_BtnDeleteAll = nullptr;
    QHBoxLayout* layout_deleteButton = nullptr;

public slots:
    void setBtnstatus(bool on);
    void ruleTypeChange(const QString& text);
    void deleteRect();
    void currentChannelChange(const QString& key);

protected:
    QVariant formValue(const QString& member, const QVariant& kept) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void buildForm();
    void init();
    void createConnect();
    void changeLayout();
    void resetCount();
    ZtLineAreaCore::Frame frame() const;
    void storeGeometry(const QJsonObject& rect, const QJsonObject& line);

    ZtLineAreaCore m_rule;
};
