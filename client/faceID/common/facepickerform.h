// The form parts the face picture pickers share: the paging bar under the
// picture grid and the block of chosen pictures (its bar with a caption, a
// select-all box and the remove and OK buttons, over the strip).
#pragma once

class QCheckBox;
class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;
class SSToolButton;
class ztPicSelwidget;

namespace FacePickerForm {

// A 16 x 16 page button with its themed picture.
SSToolButton* pageButton(QWidget* parent, const char* name, const char* picture);

struct PageBar {
    QFrame* frame = nullptr;
    // The check box, a stretch, then the six paging widgets; extras go in before the buttons.
    QHBoxLayout* row = nullptr;
    QCheckBox* checkAll = nullptr;
    SSToolButton* first = nullptr;
    SSToolButton* prev = nullptr;
    QLineEdit* page = nullptr;
    QLabel* count = nullptr;
    SSToolButton* next = nullptr;
    SSToolButton* last = nullptr;
};
PageBar pageBar(QWidget* parent);

struct ChosenBlock {
    QLabel* caption = nullptr;
    QCheckBox* checkAll = nullptr;
    QPushButton* remove = nullptr;
    QPushButton* ok = nullptr;
    ztPicSelwidget* strip = nullptr;
};
// Adds the bar and the strip's scroll area to `lower`.
ChosenBlock chosenBlock(QWidget* parent, QVBoxLayout* lower);

} // namespace FacePickerForm
