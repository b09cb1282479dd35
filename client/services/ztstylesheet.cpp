#include "ztstylesheet.h"

#include "ztappsettings.h"

#include <QPushButton>

ZTStyleSheet::ZTStyleSheet(QObject* parent) : QObject(parent) {}

QString ZTStyleSheet::titleBarStyle(int styleIndex)
{
    if (ZTAppSettings::instance()->isAltLookEdition()) {
        switch (styleIndex) {
        case 0:
        case 2: return QStringLiteral("background: rgb(22,39,47);color: white;");
        case 1: return QStringLiteral("background: rgb(228, 51, 51);font-size:20px;color: white;");
        case 3: return QStringLiteral("background: rgb(228, 51, 51);color: white;");
        default: return QString();
        }
    }
    switch (styleIndex) {
    case 0: return QStringLiteral("background: rgb(15,76,178);color: white;");
    case 1: return QStringLiteral("background: rgb(228, 51, 51);font-size:20px;color: white;");
    case 2: return QStringLiteral("background: rgb(15,76,178);color: white;");
    case 3: return QStringLiteral("background: rgb(228, 51, 51);color: white;");
    default: return QString();
    }
}

QString ZTStyleSheet::calendarStyle(int status)
{
    switch (status) {
    case 0:
        return QStringLiteral("QPushButton{border-color:rgb(135,135,135);border-radius:4px; color:black;}"
                              "QPushButton:hover{background-color: rgb(172, 203, 219);}"
                              "QPushButton:disabled{color:rgb(129,120,137)}");
    case 1:
        return QStringLiteral("QPushButton{border-color:rgb(135,135,135);border-radius:4px;color:red;}"
                              "QPushButton:hover{background-color: rgb(172, 203, 219);}"
                              "QPushButton:disabled{color:rgb(129,120,137)}");
    case 2:
        return QStringLiteral("QPushButton{border-color:rgb(135,135,135);border-radius:4px;"
                              "background-color: rgb(59,146,201);color:rgb(255,255,255);}"
                              "QPushButton:disabled{color:rgb(0,0,0)}");
    case 3:
        return QStringLiteral("QPushButton{border-color:rgb(135,135,135);border-radius:4px;color:rgb(129,120,137);}"
                              "QPushButton:disabled{color:rgb(129,120,137)}");
    default: return QString();
    }
}

QString ZTStyleSheet::holidayStyle(int status)
{
    switch (status) {
    case 0:
    case 1:
        return QStringLiteral("QPushButton{background-color: rgb(255,255,255);border: 1px solid rgb(231,239,244);"
                              "border-radius:0px; color:black;}QPushButton:hover{border-color: rgb(255,85,0);}"
                              "QPushButton:pressed{margin: 0px;border-color: rgb(255,85,0);}");
    case 2:
        return QStringLiteral("QPushButton{border: 0px;color:black;border-radius:0px;background-color: "
                              "rgb(51,110,211);}QPushButton:pressed{margin: 0px;}");
    case 3:
        return QStringLiteral("QPushButton{background-color: rgb(255,255,255);border: 1px solid rgb(231,239,244);"
                              "border-radius:0px; color:rgb(129,120,137);}QPushButton:hover{border-color: "
                              "rgb(255,85,0);}QPushButton:pressed{margin: 0px;border-color: rgb(255,85,0);}");
    default: return QString();
    }
}

void ZTStyleSheet::DialogTitleBar(const QString& command, QWidget* titleBar)
{
    if (!titleBar || !titleBar->inherits("Dialog_TitleBar") || command != QLatin1String("SetStyle"))
        return;
    const int index = titleBar->property("styleIndex").toInt();
    if (index < 0 || index > 3)
        return;
    titleBar->setStyleSheet(titleBarStyle(index));
}

void ZTStyleSheet::ZtCalendarButton_(const QString&, QPushButton* button, int status)
{
    if (button)
        button->setStyleSheet(calendarStyle(status));
}

void ZTStyleSheet::ZtHolidayCalendarButton_(const QString&, QPushButton* button, int status)
{
    if (button)
        button->setStyleSheet(holidayStyle(status));
}
