// The tour page's plan editor: the steps of the chosen tour as tiles in a
// flow layout after an add tile. Adds steps through the step dialog, edits
// them on a double click or their edit button, deletes them; every change
// is stored at once. A tour the live page runs is not changed.
#pragma once

#include <QFrame>
#include <QMap>

class ZTCruisePlan;
class ZTCruiseTaskWidget;
class ZTFlowlayout;
class ZTView;

class ZTCruisePlanWidget : public QFrame
{
    Q_OBJECT
public:
    explicit ZTCruisePlanWidget(QWidget* parent = nullptr);

    // The most steps a tour takes.
    static int stepLimit();
    ZTCruiseTaskWidget* addTile() const { return m_pAddTile; }
    ZTFlowlayout* flowLayout() const { return m_pFlow; }
    ZTCruisePlan* currentPlan() const { return m_pPlan; }
    // The step tiles in their order.
    QList<ZTCruiseTaskWidget*> stepTiles() const;
    ZTView* stepOf(ZTCruiseTaskWidget* tile) const { return m_tiles.value(tile); }

public slots:
    void OnSelPlanChanged(ZTCruisePlan* plan);
    void ModifyOrDelRsp(bool modify);
    void setAddBtnVisble(bool visible);

signals:
    void removeTaskWidget(QWidget* tile);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void addStep();
    void modifyStep(ZTCruiseTaskWidget* tile);
    void deleteStep(ZTCruiseTaskWidget* tile);
    ZTCruiseTaskWidget* appendTile(ZTView* step);
    QStringList stepNames(ZTCruiseTaskWidget* except) const;

    ZTFlowlayout* m_pFlow = nullptr;
    ZTCruiseTaskWidget* m_pAddTile = nullptr;
    QMap<ZTCruiseTaskWidget*, ZTView*> m_tiles;
    ZTCruisePlan* m_pPlan = nullptr;
};
