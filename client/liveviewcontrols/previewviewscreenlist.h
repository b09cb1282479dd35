// A list of the plain saved views (those of no tour): one row per view with
// its layout icon and name, and an edit and a delete button under the
// pointer. Names, stores, renames and deletes views through the view table
// and reports a double-clicked view.
#pragma once

#include <QListWidget>
#include <QMap>
#include <QWidget>

class QLabel;
class QToolButton;
class SSToolButton;
class ZTView;

class ListWidgetItem : public QWidget
{
    Q_OBJECT
public:
    ListWidgetItem(const QString& icon, const QString& name, bool hideButtons, QWidget* parent = nullptr);

    void ShowOrHideOpBtn(bool show);
    void setViewName(const QString& name);
    QString viewName() const { return m_name; }
    bool buttonsHidden() const { return m_bHideButtons; }
    SSToolButton* editButton() const { return m_pBtnEdit; }
    SSToolButton* deleteButton() const { return m_pBtnDel; }
    QLabel* nameLabel() const { return m_pLabName; }

signals:
    void modifyOrDelReq(QPoint globalPos, bool modify);

private:
    QString m_name;
    bool m_bHideButtons = false;
    QToolButton* m_pBtnIcon = nullptr;
    QLabel* m_pLabName = nullptr;
    SSToolButton* m_pBtnEdit = nullptr;
    SSToolButton* m_pBtnDel = nullptr;
};

class PreviewViewScreenList : public QListWidget
{
    Q_OBJECT
public:
    explicit PreviewViewScreenList(QWidget* parent = nullptr);
    ~PreviewViewScreenList() override;

    // Names and stores a view the caller filled; the list owns it once
    // stored. A cancelled name leaves it the caller's: false then.
    bool addScreenViewItem(ZTView* view);
    ListWidgetItem* addScreenViewItemSub(ZTView& view);
    ZTView* viewOf(int row) const;
    ListWidgetItem* rowWidget(int row) const;

public slots:
    void ModifyOrDelItemRsp(QPoint globalPos, bool modify);

signals:
    void switchScreenView(ZTView* view);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QStringList names(const ZTView* except) const;

    QMap<ListWidgetItem*, ZTView*> m_views;
};
