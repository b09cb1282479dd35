// The launch pad of account-login mode, in the main window's fixed first
// tab: the features as picture tiles in two framed groups (operations and
// configuration), the feature under the mouse described in a bar at the
// bottom, tiles the logged-in user may not use hidden (again on each user
// change). A click on a tile asks the page factory for that page.
#pragma once

#include <QList>
#include <QWidget>

class HomeToolButton;
class QFrame;
class QLabel;
class QToolButton;

class ZTHomepage : public QWidget
{
    Q_OBJECT
public:
    explicit ZTHomepage(QWidget* parent = nullptr);
    ~ZTHomepage() override;

    // Built as CreateWidget(), InitWindows() (SetStyle(), translateLanguage(),
    // CheckBasePermission()), then CreateLayout(), which makes the connections.
    void CreateWidget();
    void InitWindows();
    void CreateLayout();
    void SetStyle();
    void translateLanguage();
    void CheckBasePermission();
    void SetBtnDisable(bool disable);

    // The 20 tiles in layout order.
    QList<HomeToolButton*> tiles() const;
    HomeToolButton* tileForPage(int id) const;
    QLabel* infoLabel() const;
    QToolButton* infoButton() const;
    QFrame* operationFrame() const;
    QFrame* configFrame() const;

    // The info text of a page kind (empty outside 0 to 20).
    static int infoTextOf(int id);

signals:
    void openPageRequest(int kind);

public slots:
    void clearInfo(int id);
    void openPage(int id);
    void showInfo(int id);
    void OnUserChangeResponse();

private:
    struct Form;
    Form* m_pForm = nullptr;
};
