// One tour (cruise plan): a TCruisePlan row and its ordered steps. Copies
// share the step objects; destroying a plan leaves its steps alone.
#pragma once

#include <QList>
#include <QObject>
#include <QString>

class ZTView;

class ZTCruisePlan : public QObject
{
    Q_OBJECT
public:
    explicit ZTCruisePlan(QObject* parent = nullptr);
    // The copy has no parent.
    ZTCruisePlan(const ZTCruisePlan& other);
    ZTCruisePlan& operator=(const ZTCruisePlan& other);
    ~ZTCruisePlan() override;

    // Appends the plan's stored steps with their channels, in ascending id.
    void getViewsForID();

    qint64 ID = 0;          // 0 until stored
    QString Name;
    bool bDefault = false;  // the plan made when no plan existed
    QList<ZTView*> Views;   // steps in ascending TView ID
};
