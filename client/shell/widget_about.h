// The About dialog's content: the program icon, name and version, and in the
// edition that has one, a support contact line. The dialog frame carries
// the title and the close button.
#pragma once

#include "widget_dialogbase.h"

class QLabel;
class ZTFacePicWidget;

class Widget_About : public Widget_DialogBase
{
    Q_OBJECT
public:
    explicit Widget_About(QWidget* parent = nullptr);

    // The program name shown: the file name of the path without any ".exe".
    static QString programName(const QString& applicationFilePath);

private:
    ZTFacePicWidget* m_LabIcon = nullptr;
    QLabel* m_NameLab = nullptr;
    QLabel* m_LabName = nullptr;
    QLabel* m_VersionLab = nullptr;
    QLabel* m_LabVersion = nullptr;
    QLabel* m_EmailLab = nullptr;
    QLabel* m_LabEmail = nullptr;
};
