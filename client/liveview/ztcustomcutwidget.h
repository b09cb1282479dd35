// The user-defined split-screen layouts and their editor (least form until
// the editor is built: no layout is stored, the editor shows nothing, and
// its save and export calls are counted).
#pragma once

#include "widget_dialogbase.h"
#include "ztcustomscreen.h"

#include <QList>

class ztcustomcutwidget : public Widget_DialogBase
{
    Q_OBJECT
public:
    explicit ztcustomcutwidget(const QString& name, QWidget* parent = nullptr)
        : Widget_DialogBase(parent), m_name(name)
    {
    }

    static void ImportInfo() { ++s_imports; }
    void SaveCurLayout() { ++s_saves; }
    void ExportInfo() { ++s_exports; }

    // The user-defined layouts in order (owned by whoever fills the list).
    static inline QList<ztCustomScreen*> m_CustomWidgets;

    static inline int s_imports = 0;
    static inline int s_saves = 0;
    static inline int s_exports = 0;

private:
    QString m_name;
};
