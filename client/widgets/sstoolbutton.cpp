#include "sstoolbutton.h"

#include <QImageReader>
#include <QStringList>

SSToolButton::SSToolButton(QWidget* parent, bool hoverSignals) : QToolButton(parent), m_hoverSignals(hoverSignals) {}

void SSToolButton::setBorderImage(const QString& path, const int& direction, const int& sliceSize, const int& kind,
                                  const int& firstSlice)
{
    const QSize size = QImageReader(path).size().isValid() ? QImageReader(path).size() : QSize(0, 0);
    m_imagePath = path;
    const int w = size.width();
    const int h = size.height();
    int n = 1;
    if (direction == 3 || direction == 4)
        n = sliceSize > 0 ? w / sliceSize : 0;
    else if (direction == 1 || direction == 2)
        n = sliceSize > 0 ? h / sliceSize : 0;
    QStringList slices;
    for (int i = 0; i < n; ++i) {
        int top = 0, right = 0, bottom = 0, left = 0;
        const int s = sliceSize;
        switch (direction) {
        case 1: top = i * s; bottom = h - (i + 1) * s; break;
        case 2: top = h - (i + 1) * s; bottom = i * s; break;
        case 3: left = i * s; right = w - (i + 1) * s; break;
        case 4: right = i * s; left = w - (i + 1) * s; break;
        default: break;
        }
        slices << QStringLiteral("%1 %2 %3 %4").arg(top).arg(right).arg(bottom).arg(left);
    }
    setSSText(slices.join(QLatin1Char(':')), kind, firstSlice);
}

void SSToolButton::setSSText(const QString& slices, const int& kind, const int& firstSlice)
{
    const QStringList list = slices.split(QLatin1Char(':'));
    auto slice = [&](int k) { return k >= 0 && k < list.size() ? list.at(k) : QString(); };
    auto rule = [&](const char* tmpl, int k) { return QString::fromLatin1(tmpl).arg(m_imagePath, slice(k)); };
    const char* N = "QToolButton{border-image:url(%1) %2;}";
    const char* U = "QToolButton:unchecked{border-image:url(%1) %2;}";
    const char* H = "QToolButton:hover{border-image:url(%1) %2;}";
    const char* P = "QToolButton:pressed{border-image:url(%1) %2; padding: 1px; margin: 1px;}";
    const char* C = "QToolButton:checked{border-image:url(%1) %2;}";
    const char* D = "QToolButton:disabled{border-image:url(%1) %2;}";
    const int a = firstSlice;
    QString css;
    switch (kind) {
    case 0: css = rule(N, a); break;
    case 1: css = rule(H, a); break;
    case 2: css = rule(P, a); break;
    case 3: css = rule(N, a) + rule(H, a + 1); break;
    case 4: css = rule(N, a) + rule(H, a + 1) + rule(P, a + 2); break;
    case 5: css = rule(N, a) + rule(H, a + 1) + rule(D, a + 2); break;
    case 6: css = rule(N, a) + rule(H, a + 1) + rule(P, a + 2) + rule(D, a + 3); break;
    case 7: css = rule(N, a) + rule(U, a) + rule(H, a + 1) + rule(P, a + 2) + rule(C, a + 2) + rule(D, a + 3); break;
    case 8: css = rule(N, a) + rule(D, a + 1); break;
    case 10: css = rule(N, a + 2) + rule(D, a + 3); break;
    default: return;
    }
    setStyleSheet(css);
}
