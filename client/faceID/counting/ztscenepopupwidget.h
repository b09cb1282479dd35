// A pop-up list of check boxes with a select-all box on top; every tick and
// untick is reported at once. The owner keeps what is ticked and fills the
// list again before each showing; closing only hides it.
#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

class QCheckBox;
class QScrollArea;
class QVBoxLayout;

class ztScenePopupWidget : public QWidget
{
    Q_OBJECT
public:
    explicit ztScenePopupWidget(QWidget* parent);

    void setItems(QString tag, QStringList items, QStringList tickedItems);
    void clearItems();
    void SelectAllHide();
    // Local outputs first, then by number (cameras by channel), then by text;
    // equal keys keep their given order.
    static QStringList sortedItems(const QStringList& items);

    QCheckBox* m_CheboxSelectall = nullptr;
    QScrollArea* scrollArea = nullptr;
    QWidget* m_CheboxWidget = nullptr;
    QVBoxLayout* m_CheboxLayout = nullptr;
    QList<QCheckBox*> m_CheboxList;
    int m_TickedCount = 0;
    bool m_WidthDirty = false;

signals:
    void sendCboxReq(QString tag, QString item, int state);

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void itemChanged(QCheckBox* box, int state);
    void selectAllChanged(int state);
};
