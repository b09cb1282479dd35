// The heat-map page of the AI setup tab: per channel the heat-map switch
// and one area (rule 1) with its own switch, drawn over the channel's
// snapshot with four clicks and edited with the mouse. Every edit of the
// area goes straight into the value map; the Set body is built from it.
#pragma once

#include "ztareacore.h"
#include "ztrulepagebase.h"

class QComboBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QSpacerItem;
class ZTAlarmConfigBtn;

class ztSetupHMWidget : public ztRulePageBase
{
    Q_OBJECT
public:
    explicit ztSetupHMWidget(QWidget* parent = nullptr);

    void analysisData(const QJsonObject& reply) override;
    void updateInterface(QString key) override;
    QJsonObject getJsonObject() const override;
    void setPixmap(const QPixmap& picture) override;

    const ZtAreaCore& editor() const { return m_area; }

    QLabel* m_LabHMchannel = nullptr;
    QComboBox* m_CombHMchannel = nullptr;
    QLabel* m_LabHMenable = nullptr;
    ZTAlarmConfigBtn* m_BtnHMenable = nullptr;
    QLabel* m_LabHMruleNumber = nullptr;
    QComboBox* m_CombHMruleNumber = nullptr;
    QLabel* m_LabHMruleSwitch = nullptr;
    ZTAlarmConfigBtn* m_BtnHMruleSwitch = nullptr;
    QLabel* m_LabHMResHint = nullptr;
    QPushButton* m_BtnHMsave = nullptr;
    QPushButton* m_BtnHMrefresh = nullptr;
    QPushButton* m_BtnDelete = nullptr;
    QPushButton* m_BtnDeleteAll = nullptr;

public slots:
    void setBtnstatus(bool on);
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

    QHBoxLayout* m_deleteRow = nullptr;
    ZtAreaCore m_area;
};
