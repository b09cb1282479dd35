#include "ztrulepagebase.h"

#include "cxmllanguage.h"
#include "model_servicelocator.h"
#include "ztappsettings.h"
#include "ztrulegeometry.h"

#include <QPalette>

ztRulePageBase::ztRulePageBase(QWidget* parent) : QWidget(parent) {}

QString ztRulePageBase::displayKey(const QString& key)
{
    QString k = key;
    return k.replace(QStringLiteral("CH"), LoadStringFromID(1573), Qt::CaseSensitive);
}

QString ztRulePageBase::channelKey(const QString& shown)
{
    QString k = shown;
    return k.replace(LoadStringFromID(1573), QStringLiteral("CH"), Qt::CaseSensitive);
}

QJsonObject ztRulePageBase::envelope(const QJsonObject& data)
{
    return QJsonObject{{QStringLiteral("version"), QStringLiteral("1.0")}, {QStringLiteral("data"), data}};
}

void ztRulePageBase::clearData()
{
    m_rangeMap.clear();
    m_valueMap.clear();
}

void ztRulePageBase::readRange(const QJsonObject& reply)
{
    if (reply.isEmpty())
        return;
    m_rangeMap.clear();
    const QJsonObject channels = reply.value("data").toObject().value("channel_info").toObject().value("items").toObject();
    for (auto it = channels.begin(); it != channels.end(); ++it) {
        QMap<QString, QJsonObject> inner;
        const QJsonObject members = it.value().toObject().value("items").toObject();
        for (auto m = members.begin(); m != members.end(); ++m) {
            if (m.key() == QLatin1String("rule_info"))
                inner.insert(m.key(), m.value()
                                          .toObject()
                                          .value("items")
                                          .toObject()
                                          .value("rule_number1")
                                          .toObject()
                                          .value("items")
                                          .toObject());
            else
                inner.insert(m.key(), m.value().toObject());
        }
        m_rangeMap.insert(displayKey(it.key()), inner);
    }
}

void ztRulePageBase::setPixmap(const QPixmap& picture)
{
    m_snapshot = picture;
    update();
}

void ztRulePageBase::fillBackground()
{
    ZTAppSettings* s = Model_ServiceLocator::getSettings();
    const QColor back = s && s->editionDarkPanel    ? QColor(119, 119, 119)
                        : s && s->editionUsbControl ? QColor(185, 185, 185)
                                                    : QColor(214, 226, 236);
    QPalette p = palette();
    p.setBrush(QPalette::All, QPalette::Window, back);
    setPalette(p);
    setAutoFillBackground(true);
}

QPixmap ztRulePageBase::placeholder()
{
    QPixmap p(320, 240);
    p.fill(Qt::gray);
    return p;
}

QJsonObject ztRulePageBase::ruleObject() const
{
    return m_valueMap.value(m_curChannel).value(QStringLiteral("rule_info")).toJsonObject();
}

void ztRulePageBase::storeRule(const QJsonObject& rule)
{
    m_valueMap[m_curChannel].insert(QStringLiteral("rule_info"), rule);
}

int ztRulePageBase::ruleExtent(const char* shape, const char* axis) const
{
    return m_rangeMap.value(m_curChannel)
        .value(QStringLiteral("rule_info"))
        .value(QLatin1String(shape))
        .toObject()
        .value(QStringLiteral("items"))
        .toObject()
        .value(QLatin1String(axis))
        .toObject()
        .value(QStringLiteral("max"))
        .toInt();
}

QJsonObject ztRulePageBase::ruleForSet(QJsonObject rule)
{
    QJsonObject rect = rule.value(QStringLiteral("rule_rect")).toObject();
    QPoint c[4];
    for (int k = 0; k < 4; ++k)
        c[k] = QPoint(rect.value(QStringLiteral("x%1").arg(k + 1)).toInt(), rect.value(QStringLiteral("y%1").arg(k + 1)).toInt());
    if (!ZtRuleGeometry::judgeRuleRect(c[0], c[1], c[2], c[3])) {
        for (int k = 1; k <= 4; ++k) {
            rect.insert(QStringLiteral("x%1").arg(k), 0);
            rect.insert(QStringLiteral("y%1").arg(k), 0);
        }
        rule.insert(QStringLiteral("rule_rect"), rect);
    }
    return rule;
}
