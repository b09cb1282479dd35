// The pop-up list of object types to count on the human and vehicle tab: a
// select-all row over one checkable row per type; every click reports the
// checked rows with their type codes. Closing only hides it, so the checks
// survive.
#pragma once

#include <QMap>
#include <QWidget>

class QListWidget;
class QListWidgetItem;

class ztIntelligentWidget : public QWidget
{
    Q_OBJECT
public:
    explicit ztIntelligentWidget(QWidget* parent = nullptr);

    void updateListItem(QMap<QString, long long> types);
    QListWidget* listWidget() const { return m_pList; }

signals:
    void clickedGroup(QMap<QString, qint64> checked);

public slots:
    void OnListItemClicked(QListWidgetItem* item);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QListWidgetItem* addRow(const QString& text, qint64 code);

    QListWidget* m_pList = nullptr;
    QMap<QListWidgetItem*, qint64> m_codes;
};
