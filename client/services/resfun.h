// Paths of the themed pictures in the resources: ":/png/res/<theme>/png/"
// followed by a short name such as "common/CustomDialog/info" and, on
// request, the kind's extension.
#pragma once

#include <QIcon>
#include <QString>
#include <QStringList>

class ResFun
{
public:
    enum Kind { Png = 0, Gif = 3, Bmp = 4, Svg = 5 };

    static QString& themeName();
    // The kind's prefix and name (plus extension); empty for an unknown kind.
    static QString GetResUrlByName(const QString& name, int kind, bool withExtension);
    // The format word does not change the result: always the PNG form.
    static QString GetPngResUrlByName(const QString& name, bool withExtension, const QString& format = QString());
    static QString GetSvgResUrlByName(const QString& name, bool withExtension);
    static QString GetBmpResUrlByName(const QString& name, bool withExtension);
    static QString GetGifResUrlByName(const QString& name, bool withExtension);
    // A file of that name in "skin" beside the executable replaces the themed
    // PNG; name carries its extension ("app.png").
    static QString GetImageFromFile(const QString& name);
    static QIcon GetWindowIcon(const QString& name);

    // Every themed path built with its extension so far in this process, for
    // the check that each picture the code asks for exists.
    static QStringList askedPaths();
};
