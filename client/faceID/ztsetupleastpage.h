// The AI setup tab's page of a function whose own form is not built yet
// (pedestrian and vehicle, intrusion, line crossing, cross counting, heat
// map, AI schedule): it reads the device's replies, lists the channels over
// the live snapshot, shows why nothing is there, and builds its Set body
// from what the device's Get reply held, so that copying a device's AI
// settings to other devices carries this function too. It has no form and
// no save of its own.
#pragma once

#include "ztrulepagebase.h"

class QComboBox;
class QLabel;
class QPushButton;

class ztSetupLeastPage : public ztRulePageBase
{
    Q_OBJECT
public:
    // function: 1 to 6 as the tab numbers them.
    ztSetupLeastPage(int function, QWidget* parent = nullptr);

    int function() const { return m_function; }
    void analysisRange(const QJsonObject& reply);
    void analysisData(const QJsonObject& reply);
    void updateInterface(QString key);
    QJsonObject getJsonObject() const;
    void refreshTimeOut();

    QLabel* m_pLabChannel = nullptr;
    QComboBox* m_pCombChannel = nullptr;
    QLabel* m_pLabHint = nullptr;
    QPushButton* m_pBtnRefresh = nullptr;

signals:
    void refreshReq();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool isSchedule() const { return m_function == 6; }
    void showHint(int text);

    int m_function;
    // The Get reply's channel objects by channel key (device form).
    QJsonObject m_channels;
    // The schedule's whole "data" of the Get reply.
    QJsonObject m_scheduleData;
};
