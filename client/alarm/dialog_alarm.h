// The urgent alarm pop-up of account-login mode: a red strip just above the
// alarm dock at the main window's right edge, announcing device events that
// are not channel alarms (disk faults and the like). A click opens the
// urgent alarm list; closing the list acknowledges what it showed; the
// strip's close button discards every pending entry.
#pragma once

#include <QFrame>
#include <QList>
#include <QWidget>

#include "widget_dialogbase.h"

class QLabel;
class QStandardItemModel;
class QTableView;
class QToolButton;

// One pending entry: texts filled by the reporting code, shown unchanged.
struct EagerAlarm {
    QString time, device, kind, detail;
};

class Dialog_AlarmBar : public QFrame
{
    Q_OBJECT
public:
    explicit Dialog_AlarmBar(QWidget* parent = nullptr);
    void setTitle(const QString& title);
    QString title() const;
    QToolButton* closeButton() const { return m_pClose; }

signals:
    void closeRequest();
    void ViewAlarm();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* m_pIcon = nullptr;
    QLabel* m_pTitle = nullptr;
    QToolButton* m_pClose = nullptr;
};

class AlarmListDialog : public Widget_DialogBase
{
    Q_OBJECT
public:
    explicit AlarmListDialog(QWidget* parent = nullptr);
    void setColumnWidth();
    void toRowItems(const QList<EagerAlarm>& list);
    QTableView* table() const { return m_pTable; }
    QStandardItemModel* model() const { return m_pModel; }

private:
    QTableView* m_pTable = nullptr;
    QStandardItemModel* m_pModel = nullptr;
};

class Dialog_Alarm : public QWidget
{
    Q_OBJECT
public:
    Dialog_Alarm(const QString& title, QWidget* parent);

    QString title() const;
    // Appends the entry after removing those of the same device and kind.
    void inSertAlarmList(EagerAlarm alarm);
    QList<EagerAlarm> entries() const { return m_entries; }
    Dialog_AlarmBar* bar() const { return m_pTitleBar; }

public slots:
    void closeDialog();
    void openAlarmlist();

private:
    Dialog_AlarmBar* m_pTitleBar = nullptr;
    QList<EagerAlarm> m_entries;
};
