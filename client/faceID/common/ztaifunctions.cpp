#include "ztaifunctions.h"

#include "cxmllanguage.h"

namespace ZtAiFunctions {

QString name(const ZtAiFunction& f)
{
    return LoadStringFromID(f.text);
}

QString path(const ZtAiFunction& f, const char* operation)
{
    return QLatin1String(f.path) + QLatin1String(operation);
}

} // namespace ZtAiFunctions
