// The controls every AI rule page builds its form from, each named for the
// tests and sized as the pages ask: captions, choice boxes, number boxes,
// switches framed as raised panels, and time boxes without step buttons.
#pragma once

class QComboBox;
class QLabel;
class QSpinBox;
class QTimeEdit;
class QWidget;
class ZTAlarmConfigBtn;

namespace ZtRuleForm {
QLabel* label(QWidget* page, QLabel*& slot, const char* name);
QComboBox* combo(QWidget* page, QComboBox*& slot, const char* name, int minWidth);
QSpinBox* spin(QWidget* page, QSpinBox*& slot, const char* name);
ZTAlarmConfigBtn* toggle(QWidget* page, ZTAlarmConfigBtn*& slot, const char* name);
QTimeEdit* time(QWidget* page, QTimeEdit*& slot, const char* name);
} // namespace ZtRuleForm
