// The local file management page: the group and channel tree, a picture
// and a video search tab, and Delete and Save-as for the selected
// thumbnails. Searches, copies, conversions and deletes run on the page's
// file worker behind its modal waiting dialog. GUI thread only.
#pragma once

#include "filesearch.h"

#include <QFrame>
#include <QList>
#include <QStringList>

class FileManagementWork;
class QAction;
class QFrame;
class QLineEdit;
class QPushButton;
class QTabWidget;
class SSToolButton;
class Widget_FileSearch;
class Widget_FileSearch_Picture;
class Widget_FileSearch_Video;
class ZtTreeView;
class ztTreeModelProxy;

class Widget_FileManagement : public QFrame
{
    Q_OBJECT
public:
    explicit Widget_FileManagement(QWidget* parent);
    ~Widget_FileManagement() override;

    QWidget* getParent1() const { return m_parent; }
    void setParent1(QWidget* parent) { m_parent = parent; }

    FileManagementWork* worker() const { return m_worker; }
    Widget_FileSearch_Picture* pictureTab() const { return m_pictureTab; }
    Widget_FileSearch_Video* videoTab() const { return m_videoTab; }
    ZtTreeView* treeView() const { return m_treeView; }
    ztTreeModelProxy* treeProxy() const { return m_treeProxy; }

public slots:
    void savaAs();
    void deleteFiles();
    void showOrHideWidget();
    void doSearchFiles(ZTFileSearch record);
    void searchFinishedRespone(QStringList files);
    void removeFileFinishedRespone();
    void searchDelItemRespone(bool deleted);
    void SearchFilter();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void InitWindows();
    void CreateConnection();
    void supplyWaitingPosition();
    Widget_FileSearch* currentTab() const;
    void treeClicked(Widget_FileSearch* tab, const QModelIndex& index);

    QWidget* m_parent = nullptr;
    ZtTreeView* m_treeView = nullptr;
    ztTreeModelProxy* m_treeProxy = nullptr;
    QAction* m_filterAction = nullptr;
    FileManagementWork* m_worker = nullptr;
    Widget_FileSearch_Picture* m_pictureTab = nullptr;
    Widget_FileSearch_Video* m_videoTab = nullptr;

    QFrame* m_pGroupTreeWidget = nullptr;
    QLineEdit* m_FilterEdit = nullptr;
    QPushButton* m_pBtnShow = nullptr;
    QTabWidget* m_tabWidget = nullptr;
    QFrame* m_frame = nullptr;
    SSToolButton* m_pDeleteBtn = nullptr;
    SSToolButton* m_pSaveAsBtn = nullptr;

    // While a search runs in parts (more channels than one record holds),
    // the parts' answers are gathered here instead of shown.
    bool m_gathering = false;
    QList<QStringList> m_parts;
};
