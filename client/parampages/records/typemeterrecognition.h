// Meter reading, page 724: one 48-byte record per channel, the meter's
// rectangle and the calibration of its scale.
#pragma once

#include "crecordpage.h"

class TypeMeterRecognition : public parampage::CRecordPage {
public:
    TypeMeterRecognition();
};
