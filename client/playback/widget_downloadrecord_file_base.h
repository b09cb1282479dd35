// What the two download-by-file dialogs share (the remote playback page's
// download from the device, the local playback page's export of stored
// files): the form (title, file table with its tri-state header box, the
// selected and free sizes, the target folder row, download and stop), the
// target folder with its free space, the selected size, the header box and
// the checks before a run. Each edition installs its own file model and
// runs the transfer. GUI thread only.
#pragma once

#include "widget_dialogbase.h"

#include <QString>

class QAbstractItemDelegate;
class QAbstractItemModel;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

class Widget_DownloadRecord_FileBase : public Widget_DialogBase
{
    Q_OBJECT
public:
    // Where the editions' forms differ.
    struct Form {
        const char* objectName;
        const char* headerBoxName;
        bool sizesInGrid;      // the size labels two by two, else in one row
        QString folderLabel;   // the folder row's label
    };

    QTableView* table() const { return m_pTable; }
    QCheckBox* headerBox() const { return m_pHeaderBox; }
    QString targetFolder() const { return m_strFolder; }
    void setTargetFolder(const QString& folder);
    double selectedSize() const { return m_dSelectSize; }
    quint64 freeSpace() const { return m_nFreeSpace; }
    void InitFreeDiskSize();
    // Free space greater than the selected size and 10 MiB to spare.
    bool IsDiskSizeSufficient() const;

signals:
    void headerViewStateChange(int state);

public slots:
    void selectCustomDirectory();
    void headerCheckBoxRsp();
    void updateSelectFileSizeRes(double mebibytes);

protected:
    Widget_DownloadRecord_FileBase(const Form& form, QWidget* parent);

    // The edition's model and delegate (owned by the edition), the columns'
    // widths and the header box over the check column.
    void installModel(QAbstractItemModel* model, QAbstractItemDelegate* delegate);
    // The model's check state (0 none, 2 all, else some) on the header box,
    // without its signals.
    void showCheckState(int state);
    void setSelectedSize(double mebibytes);
    // The refusals before a run, each with its message: nothing checked,
    // everything checked already done, no folder, too little space.
    bool mayStartRun(int checked, bool allDone) const;
    // Download and the folder row are off while a run goes, stop is on.
    void showRunning(bool running);
    // A header box click while this holds is ignored.
    virtual bool headerLocked() const { return false; }

    QString m_strFolder;
    quint64 m_nFreeSpace = 0;
    double m_dSelectSize = 0;

    QLabel* m_pLabTitle = nullptr;
    QTableView* m_pTable = nullptr;
    QCheckBox* m_pHeaderBox = nullptr;
    QLabel* m_pLabSelect = nullptr;
    QLabel* m_pLabSelectSize = nullptr;
    QLabel* m_pLabFree = nullptr;
    QLabel* m_pLabFreeSize = nullptr;
    QLabel* m_pLabDownload = nullptr;
    QLineEdit* m_pLineEditDownload = nullptr;
    QPushButton* m_pBtnDownloadDir = nullptr;
    QPushButton* m_pBtnDownload = nullptr;
    QPushButton* m_pBtnStop = nullptr;

private:
    void CreateWidget(const Form& form);
    void CreateConnection();

    const char* m_headerBoxName;
};
