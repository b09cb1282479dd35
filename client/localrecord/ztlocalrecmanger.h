// The local record manager page: the save folders with their reserves and
// the overwrite rule, and the channels under scheduled recording with Start
// and Stop. Its reduced copy, ztLocalSetRecPath, asks for a first folder.
#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QTableView;
class ZtCheckBoxHeaderView;
class ZTXPComboBox;
class ztlocaldiskdelegate;

class ztLocalRecManger : public QWidget
{
    Q_OBJECT
public:
    explicit ztLocalRecManger(QWidget* parent = nullptr);

    bool isConfigLocalChn() const;
    void OpenOrCloseAllRecordChn(bool open);

    // What the pages share with the save-path dialog.
    static void fillOverwrite(ZTXPComboBox* combo);
    static void setupTable(QTableView* table, ZtCheckBoxHeaderView* header);
    static void setupDiskTable(QTableView* table, ZtCheckBoxHeaderView* header, ztlocaldiskdelegate* delegate);
    static void modifyVideoPath(int row);
    static void storeOverwrite(ZTXPComboBox* combo);
    static void sizeColumns(QTableView* table);
    // The folder picker (tests put their own in); returns the chosen folder
    // or an empty text.
    static std::function<QString(const QString& start)> s_pickFolder;

public slots:
    void ModifyVideoPath(int row);
    void SaveDiskChange();
    void OnStartCheckedRecord();
    void OnStopCheckedRecord();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void InitWidget();
    void CreatConnect();

    QLabel* m_pLabOverWrite = nullptr;
    ZTXPComboBox* m_pComOverWrite = nullptr;
    QPushButton* m_btnSaveDiskInfo = nullptr;
    QTableView* m_pTableDisk = nullptr;
    QTableView* m_pTableRecord = nullptr;
    QPushButton* m_pStartRecord = nullptr;
    QPushButton* m_pStopRecord = nullptr;
    ZtCheckBoxHeaderView* m_pRecordHeader = nullptr;
    ZtCheckBoxHeaderView* m_pDiskHeader = nullptr;
    ztlocaldiskdelegate* m_pDiskDelegate = nullptr;
};
