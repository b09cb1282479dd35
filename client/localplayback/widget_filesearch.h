// One search tab of the file management page: the filters of a search of
// the stored snapshots or record files, the tree choice it searches, the
// thumbnails of the result with their page selector, and the files the
// operator chose to copy or delete. It builds the search record; the page
// runs it.
#pragma once

#include "filesearch.h"

#include <QList>
#include <QModelIndex>
#include <QStringList>
#include <QWidget>

class QLabel;
class QPushButton;
class Widget_FileSearch_Paging;
class ZTPictureView;
class ZTXPComboBox;
class ZtDateTimeEdit;
class ztChannelData;
class ztGroupData;

class Widget_FileSearch : public QWidget
{
    Q_OBJECT
public:
    explicit Widget_FileSearch(QWidget* parent);
    ~Widget_FileSearch() override;

    bool DeviceAvailable();
    bool hasSearchFiles() const;
    void copySelectFile();
    void removeSelectFile();
    QStringList getSelectFiles() const { return m_files; }
    void removePictures();
    bool searchInDeleted() const { return m_searchInDeleted; }
    int kind() const { return m_kind; }
    // The chosen group, looked up again by its id; null when gone.
    ztGroupData* chosenGroup() const;
    // Every channel id the last search of the tree choice covers, each once;
    // the record carries at most its capacity of them.
    QList<quint64> lastSearchChannels() const { return m_searchChannels; }
    ZTPictureView* pictureView() const { return m_pPictureView; }

    virtual void openSelectedFile(const QString& file) = 0;

signals:
    void searchFileRequest(ZTFileSearch search);
    void searchDelItemRequest(bool deleted);
    void copySelectFiles();
    void deleteSelectFiles();

public slots:
    void doBtnSearchClicked();
    void doTreeItemClicked(QModelIndex index);
    void updatePicureView(QStringList files);
    void searchInCurIndexChanged(int index);

protected:
    void InitFileCombox();
    void InitTabText(int text);

    int m_kind = 0;

private:
    void InitWindows();
    void CreateConnection();

    bool m_searchInDeleted = false;
    qint64 m_groupId = -1;
    qint64 m_channelId = -1;
    ztGroupData* m_groupNode = nullptr;
    ztChannelData* m_channelNode = nullptr;
    int m_fileType = 1;
    QStringList m_files;
    QList<quint64> m_searchChannels;

    QLabel* m_pLabSearchIn = nullptr;
    ZTXPComboBox* m_pComSearch = nullptr;
    QLabel* m_pLabStartTime = nullptr;
    ZtDateTimeEdit* m_pDateTimeEditStart = nullptr;
    QPushButton* m_pBtnSearch = nullptr;
    QLabel* m_pLabSearchIn_2 = nullptr;
    ZTXPComboBox* m_pComSearchType = nullptr;
    QLabel* m_pLabEndTime = nullptr;
    ZtDateTimeEdit* m_pDateTimeEditEnd = nullptr;
    QLabel* m_pLabTab = nullptr;
    QLabel* m_pLabDevice = nullptr;
    QLabel* m_pLabChannel = nullptr;
    ZTPictureView* m_pPictureView = nullptr;
    Widget_FileSearch_Paging* m_pPaging = nullptr;
};

class Widget_FileSearch_Picture : public Widget_FileSearch
{
    Q_OBJECT
public:
    explicit Widget_FileSearch_Picture(QWidget* parent);
    // Opens the picture viewer modally.
    void openSelectedFile(const QString& file) override;
};

class Widget_FileSearch_Video : public Widget_FileSearch
{
    Q_OBJECT
public:
    explicit Widget_FileSearch_Video(QWidget* parent);
    // Hands the file to the record file player of the main window.
    void openSelectedFile(const QString& file) override;
};
