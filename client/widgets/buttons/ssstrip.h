// The image-strip mechanism shared by SSToolButton, SSPushButton and
// SSRadioButton: a strip of equal slices side by side (or stacked) becomes
// style sheet rules, one per interaction state, each showing one slice as
// the middle part of a border image.
#pragma once

#include <QString>

namespace SSStrip {

// The slices of the picture at path, "top right bottom left" each, joined by
// ":". direction 1 cuts from the top edge down, 2 from the bottom up, 3 from
// the left edge rightwards, 4 from the right edge leftwards; any other
// direction gives one slice of four zeros. A slice size of 0 or less cuts
// nothing.
QString slices(const QString& path, int direction, int sliceSize);

// Slice k of a slice list (counted from 0); an empty text beyond its end.
QString slice(const QString& list, int k);

// The rule template with the image path in %1 and the slice text in %2,
// filled in one pass (a path holding "%2" stays as written).
QString rule(const char* tmpl, const QString& path, const QString& sliceText);

// The rule lists of one kind: for each letter of the kind's entry the
// template and the slice number relative to the first slice. Empty for a
// kind that changes nothing. Letters: N normal, U unchecked, H hover,
// P pressed, C checked, D disabled.
struct Entry {
    char letter;
    int offset;
};
struct KindRules {
    int count = 0;
    Entry entries[6];
};
KindRules toolKind(int kind);
KindRules pushKind(int kind);
KindRules radioKind(int kind);

} // namespace SSStrip
