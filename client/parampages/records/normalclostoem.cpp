#include "normalclostoem.h"

using namespace parampage;

namespace {

const Field kMail[] = {
    {"SMTP", 4, Kind::Text, Save::Write, 36},
    {"SendEmail", 40, Kind::Text, Save::Write, 36},
    {"SendEmailPW", 76, Kind::Text, Save::Write, 36},
    {"RecvEmail", 112, Kind::Text, Save::Write, 36},
    {"Port", 220, Kind::U32},
    {"SSLSwitch", 224, Kind::U8},
    {"EmailSwitch", 225, Kind::U8},
};

} // namespace

NormalCloStoEm::NormalCloStoEm() : CStructPage(564, 240, table(kMail), Read::Buffer, false) {}
