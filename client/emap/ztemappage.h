// The e-map page (least form): the e-map channel tree beside a view of the
// first map, without editing: zoom by panel, slider and wheel, pan by arrows,
// picture drag and the overview's rectangle, hotspots as stored. The view is
// saved when the page closes and restored when it opens.
#pragma once

#include <QFrame>

class QLabel;
class ZTEditEmapWidget;
class ZTEmapTreeView;
class ztTreeModelProxy;

class ZTEmapPage : public QFrame
{
    Q_OBJECT
public:
    explicit ZTEmapPage(QWidget* parent);
    ~ZTEmapPage() override;

    // Writes the open view's state; the main window calls it when the tab or
    // the window closes.
    void savedata();

    ZTEmapTreeView* treeView() const { return m_pTreeView; }
    ZTEditEmapWidget* mapView() const { return m_pView; }

signals:
    void saveSig();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void CreateWidget();
    void CreateConnection();
    void CreateLayout();
    void SetStyle();
    void translateLanguage();

    ZTEmapTreeView* m_pTreeView = nullptr;
    ztTreeModelProxy* m_pProxy = nullptr;
    ZTEditEmapWidget* m_pView = nullptr;
    QLabel* m_pNoMap = nullptr;
    bool m_bSaved = false;
    bool m_bOpened = false;
};
