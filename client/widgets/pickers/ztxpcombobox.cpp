#include "ztxpcombobox.h"

#include <QListView>

ZTXPComboBox::ZTXPComboBox(QWidget* parent) : QComboBox(parent)
{
    QPalette p = palette();
    p.setBrush(QPalette::All, QPalette::HighlightedText, QBrush(QColor(0, 0, 0, 255)));
    setPalette(p);
    setView(new QListView(this));
}
