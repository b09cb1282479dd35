// The question before work the device cannot undo (clearing counts,
// deleting pictures or all rules, overwriting other devices' settings):
// the program's yes/cancel box, application modal.
#pragma once

class QString;

// True when the operator answered yes.
bool confirmIrreversible(const QString& text);
