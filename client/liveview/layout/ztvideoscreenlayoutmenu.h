// The popup in which the user picks how a window grid is split: the 19
// standard layouts by window count and, where the owner asks for them, up
// to five user-defined layouts and the entry to their editor. It reports the
// chosen layout number; the owner applies it.
#pragma once

#include <QFrame>
#include <QMap>

class QGridLayout;
class QToolButton;

class ZTVideoScreenLayoutMenu : public QFrame
{
    Q_OBJECT
public:
    explicit ZTVideoScreenLayoutMenu(QWidget* parent = nullptr);
    ~ZTVideoScreenLayoutMenu() override;

    // Hides the standard buttons of more windows than maxWindows (for good)
    // and fixes the popup's size by the number of layouts within the limit.
    void setLayoutNums(int maxWindows);
    void ShowCustomLayout();
    void SetCustomBtnHide();

    QToolButton* m_pBtn1 = nullptr;
    QToolButton* m_pBtn4 = nullptr;
    QToolButton* m_pBtn6 = nullptr;
    QToolButton* m_pBtn8 = nullptr;
    QToolButton* m_pBtn9 = nullptr;
    QToolButton* m_pBtn10 = nullptr;
    QToolButton* m_pBtn101 = nullptr;
    QToolButton* m_pBtn13 = nullptr;
    QToolButton* m_pBtn131 = nullptr;
    QToolButton* m_pBtn14 = nullptr;
    QToolButton* m_pBtn16 = nullptr;
    QToolButton* m_pBtn17 = nullptr;
    QToolButton* m_pBtn19 = nullptr;
    QToolButton* m_pBtn22 = nullptr;
    QToolButton* m_pBtn25 = nullptr;
    QToolButton* m_pBtn32 = nullptr;
    QToolButton* m_pBtn48 = nullptr;
    QToolButton* m_pBtn64 = nullptr;
    QToolButton* m_pBtn128 = nullptr;
    QToolButton* m_pBtnEdit = nullptr;
    QToolButton* m_pbtnCustom1 = nullptr;
    QToolButton* m_pbtnCustom2 = nullptr;
    QToolButton* m_pbtnCustom3 = nullptr;
    QToolButton* m_pbtnCustom4 = nullptr;
    QToolButton* m_pbtnCustom5 = nullptr;

    // The standard buttons in layout-number order, and the custom ones.
    QList<QToolButton*> standardButtons() const { return m_standard; }
    QList<QToolButton*> customButtons() const { return m_custom; }

signals:
    void currentIndexChanged(int index);
    void CustomLayRes(int k);

public slots:
    void layout1Response();
    void layout4Response();
    void layout6Response();
    void layout8Response();
    void layout9Response();
    void layout10Response();
    void layout101Response();
    void layout13Response();
    void layout131Response();
    void layout14Response();
    void layout16Response();
    void layout17Response();
    void layout19Response();
    void layout22Response();
    void layout25Response();
    void layout32Response();
    void layout48Response();
    void layout64Response();
    void layout128Response();
    void Custom1Layout();
    void Custom2Layout();
    void Custom3Layout();
    void Custom4Layout();
    void Custom5Layout();
    void CustomEdit();
    void CustombtnResponse(int k);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Init();
    QToolButton* makeButton(int row, int column, const QString& text, const QString& icon);

    QGridLayout* m_pGrid = nullptr;
    QList<QToolButton*> m_standard;
    QList<QToolButton*> m_custom;
    QMap<QToolButton*, int> m_windows;
};
