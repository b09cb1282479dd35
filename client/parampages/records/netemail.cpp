#include "netemail.h"

using namespace parampage;

namespace {

const Field kMail[] = {
    {"SMTP", 4, Kind::Text, Save::Write, 36},
    {"SendEmail", 40, Kind::Text, Save::Write, 36},
    {"SendEmailPW", 76, Kind::Text, Save::Write, 36},
    {"RecvEmail_0", 112, Kind::Text, Save::Write, 36},
    {"RecvEmail_1", 148, Kind::Text, Save::Write, 36},
    {"RecvEmail_2", 184, Kind::Text, Save::Write, 36},
    {"Port", 220, Kind::U32},
    {"EmailSwitch", 224, Kind::U8},
    {"SSLSwitch", 225, Kind::U8},
    {"intervaltime", 226, Kind::U8},
    {"username", 228, Kind::Text, Save::Write, 36},
};

} // namespace

NetEmail::NetEmail() : CStructPage(514, 264, table(kMail), Read::Buffer, true) {}
