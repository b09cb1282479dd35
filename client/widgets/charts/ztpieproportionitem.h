// One legend entry of a pie chart: a colour square and a name; the full
// form adds the share as a percentage and the count.
#pragma once

#include <QColor>
#include <QWidget>

class QLabel;

class ZTPieProportionItem : public QWidget
{
    Q_OBJECT
public:
    ZTPieProportionItem(QColor colour, QString name, double proportion, int count, QWidget* parent = nullptr);
    ZTPieProportionItem(QColor colour, QString name, QWidget* parent = nullptr);

private:
    void build(const QColor& colour, const QString& name);

    QLabel* labColor = nullptr;
    QLabel* labGroupName = nullptr;
    QLabel* labPercentage = nullptr;
    QLabel* labCount = nullptr;
};
