// The user-defined split-screen layouts (least form until the live view is
// built: none are stored, so importing loads nothing).
#pragma once

class ztcustomcutwidget
{
public:
    static void ImportInfo() { ++s_imports; }
    static inline int s_imports = 0;
};
