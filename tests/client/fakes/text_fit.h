// The texts of a window that do not fit their widget as it is laid out: a
// button narrower than its text and padding need, a single-line label cut,
// a header section or a table cell narrower than its text, a line edit whose
// text runs past its frame. Each entry names the widget and the text.
#pragma once

#include <QStringList>

class QWidget;

namespace zt_fake {

QStringList cutTexts(QWidget* root);

} // namespace zt_fake
