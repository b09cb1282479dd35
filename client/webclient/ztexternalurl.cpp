#include "ztexternalurl.h"

#include <QDebug>
#include <QDesktopServices>

namespace ztexternalurl {

bool allowed(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

bool open(const QUrl& url)
{
    if (!allowed(url)) {
        qWarning() << "outside address refused, scheme:" << url.scheme();
        return false;
    }
    return QDesktopServices::openUrl(url);
}

} // namespace ztexternalurl
