// The save-path dialog shown before the local record page opens while no
// save folder is current: the overwrite rule, Save and the save-path table.
#pragma once

#include "widget_dialogbase.h"

class QLabel;
class QPushButton;
class QTableView;
class ZtCheckBoxHeaderView;
class ZTXPComboBox;
class ztlocaldiskdelegate;

class ztLocalSetRecPath : public Widget_DialogBase
{
    Q_OBJECT
public:
    explicit ztLocalSetRecPath(QWidget* parent = nullptr);

    QPushButton* okButton() const { return m_btnSaveDiskInfo; }

public slots:
    void ModifyVideoPath(int row);
    void SaveDiskChange();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* m_pLabOverWrite = nullptr;
    ZTXPComboBox* m_pComOverWrite = nullptr;
    QPushButton* m_btnSaveDiskInfo = nullptr;
    QTableView* m_pTableDisk = nullptr;
    ZtCheckBoxHeaderView* m_pDiskHeader = nullptr;
    ztlocaldiskdelegate* m_pDiskDelegate = nullptr;
};
