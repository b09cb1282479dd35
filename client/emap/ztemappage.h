// The e-map page: the channel tree with its filter beside a stack whose first
// page is the map list and whose further pages are the opened maps, stacked as
// links are followed.
#pragma once

#include <QFrame>

class QAction;
class QLineEdit;
class QModelIndex;
class QStackedWidget;
class ZTEmap;
class ZTEmapTreeView;
class ZTSelMapWidget;
class ztTreeModelProxy;

class ZTEmapPage : public QFrame
{
    Q_OBJECT
public:
    explicit ZTEmapPage(QWidget* parent);
    ~ZTEmapPage() override;

    // Makes every open map write its state; the main window calls it when the
    // tab or the window closes.
    void savedata();

    ZTEmapTreeView* treeView() const { return m_pTreeView; }
    ZTSelMapWidget* selMapWidget() const { return m_pSelMapWidget; }
    QStackedWidget* stack() const { return m_pStackedWidget; }
    QWidget* selMapPage() const { return m_pSelMapPage; }
    QLineEdit* filterEdit() const { return m_FilterEdit; }
    QAction* searchAction() const { return m_pSearch; }
    ztTreeModelProxy* proxy() const { return m_pProxy; }

signals:
    void removeConfigWidget(QWidget* widget);
    void onTreeChannelSig(quint64 channel);
    void saveSig();

public slots:
    void openEmapEditRsp(ZTEmap* map, QWidget* previous);
    void goBackPrevWidgetRsp(QWidget* previous);
    void pressTreeChannel(const QModelIndex& index);
    void pressObjectResponse(quint64 channel);
    void SearchFilter();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void CreateWidget();
    void CreateConnection();
    void CreateLayout();
    void translateLanguage();

    QLineEdit* m_FilterEdit = nullptr;
    QAction* m_pSearch = nullptr;
    ZTEmapTreeView* m_pTreeView = nullptr;
    ztTreeModelProxy* m_pProxy = nullptr;
    QStackedWidget* m_pStackedWidget = nullptr;
    QWidget* m_pSelMapPage = nullptr;
    ZTSelMapWidget* m_pSelMapWidget = nullptr;
    bool m_bSaved = false;
};
