// Style rules that code sets on dialog title bars and calendar day buttons
// (the application style sheet covers everything else). Standard edition
// colours; the alternative-look edition has its own title colours.
#pragma once

#include <QObject>
#include <QString>

class QPushButton;
class QWidget;

class ZTStyleSheet : public QObject
{
    Q_OBJECT
public:
    explicit ZTStyleSheet(QObject* parent = nullptr);

    // "SetStyle" styles a Dialog_TitleBar by its style index 0 to 3; other
    // commands and indexes leave it alone.
    void DialogTitleBar(const QString& command, QWidget* titleBar);
    void ZtCalendarButton_(const QString& state, QPushButton* button, int status);
    void ZtHolidayCalendarButton_(const QString& state, QPushButton* button, int status);

    // The rule texts, for callers without the registry's instance.
    static QString titleBarStyle(int styleIndex);
    static QString calendarStyle(int status);
    static QString holidayStyle(int status);
};
