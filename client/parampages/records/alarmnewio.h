// Alarm inputs, newer layout, page 808: per channel one 3632-byte record of
// three inputs (the recorder's own input, then the first and the second input
// of the IP camera on that channel). With C records, JSON element a is input
// a / C of record a % C: the recorder's inputs first, then the cameras'.
#pragma once

#include "crecordpage.h"

#include <vector>

class AlarmNewIO : public parampage::CRecordPage {
public:
    static constexpr int kSize = 3632, kInputs = 3;

    AlarmNewIO();
    std::string QueryAll(bool defaults) override;
    std::string QueryOne(int) override { return "err"; }
    int SaveAll(std::string data) override;

private:
    std::vector<parampage::Field> m_input[kInputs];
};
