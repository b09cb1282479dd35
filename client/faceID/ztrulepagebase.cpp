#include "ztrulepagebase.h"

#include "cxmllanguage.h"
#include "model_servicelocator.h"
#include "ztappsettings.h"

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
