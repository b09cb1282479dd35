// Picks the maps a map links to, with a name and a colour for each new hot
// region. The colour cell shows the language text; its English colour name
// (kColorNameRole) is what the region stores, so it draws in every language.
#pragma once

#include "widget_dialogbase.h"

#include <QList>

class QPushButton;
class QTableWidget;
class QTableWidgetItem;
class ZTEmap;

class Widget_emap_addHotRegion : public Widget_DialogBase
{
    Q_OBJECT
public:
    static constexpr int kColorNameRole = Qt::UserRole + 1;

    Widget_emap_addHotRegion(ZTEmap* shown, QList<ZTEmap*> offered, QWidget* parent);

    QList<ZTEmap*> getEmapList() const { return m_maps; }
    void setEmapList(const QList<ZTEmap*>& maps) { m_maps = maps; }
    QTableWidget* getTableWidget() const { return m_pMapsList; }
    QPushButton* yesButton() const { return m_pYes; }
    // The English name of the colour entry.
    static QString colorName(int entry);
    static int colorText(int entry);
    static int colorIndex(int entry);

public slots:
    void yes();
    void cancel();
    void clickItemResponse(QTableWidgetItem* item);
    void currentItemChangedResponse(QTableWidgetItem* current, QTableWidgetItem* previous);
    void getHotRegionColor(int entry);
    void getHotRegionName(const QString& text);

private:
    void init();
    void CreateConnection();
    void InitText();

    ZTEmap* m_pShown = nullptr;
    QList<ZTEmap*> m_maps;
    QTableWidget* m_pMapsList = nullptr;
    QPushButton* m_pYes = nullptr;
    QPushButton* m_pCancel = nullptr;
};
