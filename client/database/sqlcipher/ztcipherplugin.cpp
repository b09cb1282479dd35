// Plugin entry of the "SQLITECIPHER" driver; the only symbols the module exports.
#include "ztcipherdriver.h"

#include <QSqlDriverPlugin>

class ZtCipherDriverPlugin : public QSqlDriverPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QSqlDriverFactoryInterface_iid FILE "sqlitecipher.json")
public:
    QSqlDriver* create(const QString& name) override
    {
        if (name == QLatin1String("SQLITECIPHER"))
            return new ZtCipherDriver();
        return nullptr;
    }
};

#include "ztcipherplugin.moc"
