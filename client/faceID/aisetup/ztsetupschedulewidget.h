// The AI schedule page of the AI setup tab: per channel, the week of every
// AI function kind the device offers, edited in the week grid, copied
// between channels and days, and sent for all channels in the shape of the
// device's Get reply.
#pragma once

#include "ztrulepagebase.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class ztSetupScheduleFrame;

// Channel names by their first number; names without one keep their order.
bool caseInsensitiveLessThan(const QString& a, const QString& b);

class ztSetupScheduleWidget : public ztRulePageBase
{
    Q_OBJECT
public:
    explicit ztSetupScheduleWidget(QWidget* parent = nullptr);

    void analysisRange(const QJsonObject& reply) override;
    void analysisData(const QJsonObject& reply) override;
    // Shows the first channel: the schedule page opens on no other.
    void updateInterface(QString key) override;
    QJsonObject getJsonObject() const override;
    void refreshTimeOut() override;
    // No rules are drawn on this page.
    void setPixmap(const QPixmap&) override {}
    void hideWidget() override;

    int rowsPerDay() const { return m_rows; }
    // The week of a channel (7 x rows x 48 bytes), null when it has none.
    const unsigned char* week(const QString& channel) const;

    QLabel* m_LabSchechannel = nullptr;
    QComboBox* m_CombSchechannel = nullptr;
    ztSetupScheduleFrame* m_ScheduleFram = nullptr;
    QRadioButton* m_kindButtons[6] = {};
    QLabel* m_LabScheResHint = nullptr;
    QPushButton* m_BtnSchesave = nullptr;
    QPushButton* m_BtnSchecopy = nullptr;
    QPushButton* m_BtnScherefresh = nullptr;

public slots:
    void currentChannelChange(QString name);
    void saveScheChannelConfig(quint8* data);
    void copyChannelConfig(QString source, QStringList channels, QStringList days);

private:
    void openCopy();
    void buildWeeks();

    int m_kindIndex = 0;
    QString m_kindName = QStringLiteral("fd");
    QStringList m_dayNames;
    QStringList m_kinds;
    int m_rows = 0;
    QMap<QString, std::vector<unsigned char>> m_weeks;
    QMap<QString, QMap<QString, QJsonObject>> m_ranges;
    QMap<QString, QMap<QString, QVariant>> m_schedules;
    bool m_modified = false;
};
