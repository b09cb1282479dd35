#include "ztpieproportionitem.h"

#include <QGridLayout>
#include <QLabel>

ZTPieProportionItem::ZTPieProportionItem(QColor colour, QString name, double proportion, int count, QWidget* parent)
    : QWidget(parent)
{
    build(colour, name);
    labPercentage->setText(QStringLiteral("%1%").arg(proportion * 100, 0, 'f', 2));
    labCount->setText(QString::number(count));
    setMaximumWidth(300);
}

ZTPieProportionItem::ZTPieProportionItem(QColor colour, QString name, QWidget* parent) : QWidget(parent)
{
    build(colour, name);
    labPercentage->hide();
    labCount->hide();
}

void ZTPieProportionItem::build(const QColor& colour, const QString& name)
{
    labColor = new QLabel(this);
    labColor->setObjectName(QStringLiteral("labColor"));
    labColor->setFixedSize(25, 25);
    labColor->setStyleSheet(
        QStringLiteral("background-color:rgb(%1,%2,%3);").arg(colour.red()).arg(colour.green()).arg(colour.blue()));
    labGroupName = new QLabel(name, this);
    labGroupName->setObjectName(QStringLiteral("labGroupName"));
    labPercentage = new QLabel(this);
    labPercentage->setObjectName(QStringLiteral("labPercentage"));
    labCount = new QLabel(this);
    labCount->setObjectName(QStringLiteral("labCount"));
    auto* grid = new QGridLayout(this);
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(labColor, 0, 0);
    grid->addWidget(labGroupName, 0, 1);
    grid->addWidget(labPercentage, 0, 2);
    grid->addWidget(labCount, 0, 3);
    setMinimumHeight(30);
}
