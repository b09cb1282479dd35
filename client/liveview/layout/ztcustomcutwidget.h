// The editor of the user-defined split-screen layouts (at most five): the
// list of layouts, a base grid choice, the canvas, merge and unmerge. The
// layouts themselves live in m_CustomWidgets and in "screen.xml" beside the
// executable.
#pragma once

#include "widget_dialogbase.h"
#include "ztcustomscreen.h"

#include <QList>

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class ZTXPComboBox;

class ztcustomcutwidget : public Widget_DialogBase
{
    Q_OBJECT
public:
    static constexpr int kMaxLayouts = 5;

    explicit ztcustomcutwidget(const QString& text, QWidget* parent = nullptr);

    void SaveCurLayout();
    void SetBtnEnable(bool enable);

    static void ExportInfo();
    static void ImportInfo();
    // "screen.xml" in the executable's folder, unless a test set another file.
    static QString filePath();
    static inline QString s_filePath;

    // The user-defined layouts in order; the list owns them.
    static inline QList<ztCustomScreen*> m_CustomWidgets;

    ztCustomScreen* canvas() const { return m_pCanvas; }

public slots:
    void SwitchScreen(int index);
    void MergeScreen();
    void UnmergeScreen();
    void ChangeLayout(int index);
    void AddLayout();
    void DelLayout();
    void MoveWindow(QPoint offset);
    void closeDialog();

private slots:
    void onRowSwitch(QListWidgetItem* current, QListWidgetItem* previous);
    void onSave();

private:
    void CreateWidget();
    void CreatConnect();
    void CreateLayout();
    void InitText();
    void InitCustomWidget();
    void storeInto(int row);
    QListWidgetItem* addRow(const QString& name);

    QListWidget* m_pList = nullptr;
    QPushButton* m_pBtnAdd = nullptr;
    QPushButton* m_pBtnDelete = nullptr;
    QLabel* m_pLabName = nullptr;
    QLineEdit* m_pEditName = nullptr;
    ZTXPComboBox* m_pLayoutBox = nullptr;
    QPushButton* m_pBtnMerge = nullptr;
    QPushButton* m_pBtnUnmerge = nullptr;
    ztCustomScreen* m_pCanvas = nullptr;
    QPushButton* m_pBtnSave = nullptr;
};
