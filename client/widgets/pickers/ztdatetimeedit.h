// The date-time field of the search and report pages: a date-time edit whose
// right-hand end opens its own popup (a calendar beside half-hour times and a
// time edit, confirmed with OK) instead of Qt's calendar. A date-only mode
// hides the time part. GUI thread only.
#pragma once

#include <QDateTime>
#include <QDateTimeEdit>
#include <QFrame>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTimeEdit;
class ZtCalendar;

class ZtDateTimeEditPopup : public QFrame
{
    Q_OBJECT
public:
    explicit ZtDateTimeEditPopup(QWidget* parent = nullptr);

    void setCurrentDateTime(const QDateTime& value);
    void sethideTime();
    void setOnlyDate(bool on) { m_onlyDate = on; }
    QDateTime lastHidden() const { return m_lastHidden; }
    ZtCalendar* calendar() const { return m_pCalendar; }

    // The sizes before enlargement on large screens.
    static const int kWidth = 323;
    static const int kHeight = 238;
    static const int kFrameHeight = 200;

public slots:
    void currentItemChanged(QListWidgetItem* current, QListWidgetItem* previous);
    void yesResponse();

signals:
    void currentDateTimeChanged(QDateTime value);

protected:
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateWidget();
    void CreateConnection();
    void CreateLayout();
    void SetStyle();
    void translateLanguage();

    QDateTime m_lastHidden;
    bool m_onlyDate = false;
    ZtCalendar* m_pCalendar = nullptr;
    QLabel* m_pTitle = nullptr;
    QListWidget* m_pTimes = nullptr;
    QTimeEdit* m_pTimeEdit = nullptr;
    QFrame* m_pFrame = nullptr;
    QPushButton* m_pOk = nullptr;
};

class ZtDateTimeEdit : public QDateTimeEdit
{
    Q_OBJECT
public:
    explicit ZtDateTimeEdit(QWidget* parent = nullptr);
    ~ZtDateTimeEdit() override;

    void setonlydate(bool on);
    ZtDateTimeEditPopup* popup() const { return m_pPopup; }

public slots:
    void currentDateTimeChanged(const QDateTime& value);

signals:
    void dateChangeEvent(QDateTime value);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void openPopup();

    bool m_onlyDate = false;
    ZtDateTimeEditPopup* m_pPopup = nullptr;
};
