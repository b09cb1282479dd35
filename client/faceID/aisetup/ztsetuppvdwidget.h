// The pedestrian and vehicle detection page of the AI setup tab: one
// channel's detection settings within the ranges the device reported, and
// the detection area (four corners) over the channel's snapshot, drawn
// with four clicks and edited with the mouse unless the whole picture is
// watched. The area goes straight into the value map; the rest of the form
// on Save or when the channel is left.
#pragma once

#include "ztareacore.h"
#include "ztrulepagebase.h"

#include <QList>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QSpacerItem;
class QSpinBox;
class ZTAlarmConfigBtn;

class ztSetupPVDWidget : public ztRulePageBase
{
    Q_OBJECT
public:
    explicit ztSetupPVDWidget(QWidget* parent = nullptr);

    void analysisData(const QJsonObject& reply) override;
    void updateInterface(QString key) override;
    QJsonObject getJsonObject() const override;

    static QString shownText(const QString& word);
    static QString deviceWord(const QString& shown);

    const ZtAreaCore& editor() const { return m_area; }

    QLabel* m_LabPVDchannel = nullptr;
    QComboBox* m_CombPVDchannel = nullptr;
    QLabel* m_LabPVDenable = nullptr;
    ZTAlarmConfigBtn* m_BtnPVDenable = nullptr;
    QLabel* m_LabPVDsensitivity = nullptr;
    QSpinBox* m_SpinbPVDsensitivity = nullptr;
    QLabel* m_LabPVDsensitivityRange = nullptr;
    QLabel* m_LabPVDdynamic = nullptr;
    ZTAlarmConfigBtn* m_BtnPVDdynamic = nullptr;
    QLabel* m_LabPVDsnapMode = nullptr;
    QComboBox* m_CombPVDsnapMode = nullptr;
    QLabel* m_LabPVDsnapNum = nullptr;
    QComboBox* m_CombPVDsnapNum = nullptr;
    QHBoxLayout* m_LayoutPVDsnapNum = nullptr;
    QLabel* m_LabPVDsnapFrequency = nullptr;
    QSpinBox* m_SpinbPVDsnapFrequency = nullptr;
    QLabel* m_LabPVDsnapFrequencyRange = nullptr;
    QLabel* m_LabPVDminPixel = nullptr;
    QSpinBox* m_SpinbPVDminPixel = nullptr;
    QLabel* m_LabPVDminPixelRange = nullptr;
    QLabel* m_LabPVDmaxPixel = nullptr;
    QSpinBox* m_SpinbPVDmaxPixel = nullptr;
    QLabel* m_LabPVDmaxPixelRange = nullptr;
    QLabel* m_LabPVDdetectionType = nullptr;
    QComboBox* m_CombPVDdetectionType = nullptr;
    QLabel* m_LabPVDdetectionMode = nullptr;
    QComboBox* m_CombPVDdetectionMode = nullptr;
    QLabel* m_LabPVDdetectionRange = nullptr;
    QComboBox* m_CombPVDdetectionRange = nullptr;
    QLabel* m_LabPVDResHint = nullptr;
    QPushButton* m_BtnPVDsave = nullptr;
    QPushButton* m_BtnPVDrefresh = nullptr;

public slots:
    void setBtnstatus(bool on);
    void ChangePVDmodel(const QString& text);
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
    bool fullScreen() const;

    ZtAreaCore m_area;
};
