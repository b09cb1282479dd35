// The clip time editor: shows both clip times, the allowed span of the edited
// one and a time editor; a time outside the span is refused with a message
// and the dialog stays open.
#pragma once

#include "widget_dialogbase.h"

#include <QTime>

class QLabel;
class QPushButton;
class QTimeEdit;

class ztModifyDownloadTime : public Widget_DialogBase
{
    Q_OBJECT
public:
    ztModifyDownloadTime(const QString& startText, const QString& endText, QTime min, QTime max, bool editStart,
                         QWidget* parent = nullptr);
    ~ztModifyDownloadTime() override;

    void SetTime(QTime t);
    QString getTime() const;

private slots:
    void on_m_pOk_clicked();

private:
    void CreateWidget();
    void CreateConnection();
    void CreateLayout();
    void SetStyle();
    void translateLanguage();

    bool m_bStart;
    QString m_startText;
    QString m_endText;
    QTime m_min;
    QTime m_max;
    QTime m_start;
    QTime m_end;

    QLabel* m_pLabel3 = nullptr;
    QLabel* m_pLabelStartTime = nullptr;
    QLabel* m_pLabel2 = nullptr;
    QLabel* m_pLabel4 = nullptr;
    QLabel* m_pLabelEndTime = nullptr;
    QLabel* m_pTimeLabel = nullptr;
    QTimeEdit* m_ptimeEdit = nullptr;
    QLabel* m_pRange = nullptr;
    QPushButton* m_pOk = nullptr;
    QPushButton* m_pCancel = nullptr;
    QString m_rangeText;
};
