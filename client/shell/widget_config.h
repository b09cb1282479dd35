// The local settings page (page kind 11): the general, file and hot-key
// tabs over a bar with Default and Save. Save checks, then writes every
// value of the three tabs, the automatic-login choice and start at login;
// Default only resets what is on screen. After a device login only the file
// tab shows; the other two still exist for Save and Default.
#pragma once

#include <QFrame>

class QLabel;
class QPushButton;
class QTabWidget;
class Widget_Config_File;
class Widget_Config_General;
class widget_config_hotkey;

class Widget_Config : public QFrame
{
    Q_OBJECT
public:
    explicit Widget_Config(QWidget* parent = nullptr);

    // Registers or removes the start at login by the general tab's choice;
    // false when the entry could not be changed.
    bool SetAutostart();

    Widget_Config_General* generalPage() const { return m_pGeneral; }
    Widget_Config_File* filePage() const { return m_pFile; }
    widget_config_hotkey* hotkeyPage() const { return m_pHotkey; }
    QTabWidget* tabWidget() const { return m_pTabWidget; }

public slots:
    void SaveSet();
    void DefaultSet();

private:
    void CreatConfigWidget();
    void InitText();

    QTabWidget* m_pTabWidget = nullptr;
    QLabel* m_pConfigLabel = nullptr;
    QLabel* m_pConfigLabel2 = nullptr;
    QPushButton* m_pDefaultButton = nullptr;
    QPushButton* m_pSaveButton = nullptr;
    Widget_Config_File* m_pFile = nullptr;
    Widget_Config_General* m_pGeneral = nullptr;
    widget_config_hotkey* m_pHotkey = nullptr;
};
