// A pop-up check list of one device's face groups under an all-groups
// entry, with an optional refresh button and status label. The host fills
// it from the device's group table and learns the choice when it hides: it
// then emits the checked entries.
#pragma once

#include <QFrame>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QMetaType>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;

class AlarmGrpWidget : public QFrame
{
    Q_OBJECT
public:
    explicit AlarmGrpWidget(QWidget* parent = nullptr);
    ~AlarmGrpWidget() override;

    // extraFlag has no effect.
    void updateAlarmGrpItem(const QMap<qint64, QJsonObject>& groups, bool filterStranger, bool extraFlag,
                            bool keepStranger);
    QList<QListWidgetItem*> getItems() const;
    void haveItemList(const QList<QListWidgetItem*>& items);
    // The group ids of the checked entries but the all-groups one.
    void getCheckedItems(QList<qint64>& ids) const;
    void setCheckedItems(const QList<qint64>& ids);
    void setItemStatus(bool show);
    void setLabText(const QString& text);
    bool LabHaveText() const;

    QLabel* m_pLabStatus = nullptr;
    QPushButton* m_pBtnUpdata = nullptr;
    QListWidget* m_pListAlarmGrp = nullptr;

signals:
    void clickedGroup(QList<QListWidgetItem*> checked);
    void updateGroup();

public slots:
    void OnListItemClicked(QListWidgetItem* item);
    void OnUpdataBtnClick();

protected:
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QListWidgetItem* addEntry(const QString& text, qint64 id);

    QMap<QListWidgetItem*, qint64> m_items;
    int m_allState = Qt::Unchecked;
};

Q_DECLARE_METATYPE(QList<QListWidgetItem*>)
