/*
 * Turns a picture's size into a text list of border offsets, and a kind number into the state
 * letters and slice offsets that the buttons' style rules are made from. A button asks for both,
 * then joins them rule by rule through slice and rule.
 */
#include "ssstrip.h"

#include <QImageReader>
#include <QStringList>

namespace SSStrip {

// A 96 by 24 picture cut with direction 3 and size 24 gives four slices; the second is "0 48 0
// 24", with 48 pixels to its right and 24 to its left.
QString slices(const QString& path, int direction, int sliceSize)
{
    // Only the size is needed: the reader does not decode the picture.
    QSize size = QImageReader(path).size();
    if (!size.isValid())
        size = QSize(0, 0);
    const int w = size.width();
    const int h = size.height();
    const int s = sliceSize;
    int n = 1;
    // Whole slices only: a width of 100 with size 24 still gives four, and the last 4 pixels
    // belong to none.
    if (direction == 3 || direction == 4)
        n = s > 0 ? w / s : 0;
    else if (direction == 1 || direction == 2)
        n = s > 0 ? h / s : 0;
    QStringList out;
    for (int i = 0; i < n; ++i) {
        int top = 0, right = 0, bottom = 0, left = 0;
        switch (direction) {
        case 1: top = i * s; bottom = h - (i + 1) * s; break;
        case 2: top = h - (i + 1) * s; bottom = i * s; break;
        case 3: left = i * s; right = w - (i + 1) * s; break;
        case 4: right = i * s; left = w - (i + 1) * s; break;
        default: break;
        }
        out << QStringLiteral("%1 %2 %3 %4").arg(top).arg(right).arg(bottom).arg(left);
    }
    return out.join(QLatin1Char(':'));
}

QString slice(const QString& list, int k)
{
    const QStringList parts = list.split(QLatin1Char(':'));
    return k >= 0 && k < parts.size() ? parts.at(k) : QString();
}

QString rule(const char* tmpl, const QString& path, const QString& sliceText)
{
    return QString::fromLatin1(tmpl).arg(path, sliceText);
}

namespace {
// The list must not exceed the six entries KindRules holds; kind 7 of toolKind fills them all.
KindRules make(std::initializer_list<Entry> e)
{
    KindRules r;
    for (const Entry& x : e)
        r.entries[r.count++] = x;
    return r;
}
} // namespace

// Order matters: of equally specific style rules the last one wins, so checked beats hover and
// disabled beats them all.
KindRules toolKind(int kind)
{
    switch (kind) {
    case 0: return make({{'N', 0}});
    case 1: return make({{'H', 0}});
    case 2: return make({{'P', 0}});
    case 3: return make({{'N', 0}, {'H', 1}});
    case 4: return make({{'N', 0}, {'H', 1}, {'P', 2}});
    case 5: return make({{'N', 0}, {'H', 1}, {'D', 2}});
    case 6: return make({{'N', 0}, {'H', 1}, {'P', 2}, {'D', 3}});
    case 7: return make({{'N', 0}, {'U', 0}, {'H', 1}, {'P', 2}, {'C', 2}, {'D', 3}});
    case 8: return make({{'N', 0}, {'D', 1}});
    case 10: return make({{'N', 2}, {'D', 3}});
    default: return KindRules();
    }
}

// Kind 7 is kept out because it brings the letters U and C, which the push button has no templates
// for.
KindRules pushKind(int kind)
{
    return kind >= 0 && kind <= 6 ? toolKind(kind) : KindRules();
}

KindRules radioKind(int kind)
{
    switch (kind) {
    case 0: return make({{'U', 0}});
    case 1: return make({{'H', 0}});
    case 2: return make({{'P', 0}});
    case 3: return make({{'U', 0}, {'H', 1}});
    case 4: return make({{'U', 0}, {'H', 1}, {'P', 2}});
    case 5: return make({{'U', 0}, {'H', 1}, {'D', 2}});
    case 6: return make({{'U', 0}, {'H', 1}, {'P', 2}, {'D', 3}});
    case 7: return make({{'U', 0}, {'H', 1}, {'P', 2}, {'C', 2}, {'D', 3}});
    case 8: return make({{'U', 0}, {'D', 1}});
    default: return KindRules();
    }
}

} // namespace SSStrip
