#include "newnetemail.h"

using namespace parampage;

namespace {

const Field kMail[] = {
    {"EnReceivePasswd", 4, Kind::U8, Save::Zeroed, 3},
    {"StreamType", 7, Kind::U8},
    {"SMTP", 8, Kind::Text, Save::Write, 128},
    {"SendEmail", 136, Kind::Text, Save::Write, 128},
    {"SendEmailPW", 264, Kind::Text, Save::Write, 128},
    {"RecvEmail_0", 392, Kind::Text, Save::Write, 128},
    {"RecvEmail_1", 520, Kind::Text, Save::Write, 128},
    {"RecvEmail_2", 648, Kind::Text, Save::Write, 128},
    {"Port", 776, Kind::U32},
    {"EmailSwitch", 780, Kind::U8},
    {"SSLSwitch", 781, Kind::U8},
    {"intervaltime", 782, Kind::U8},
    {"username", 784, Kind::Text, Save::Write, 128},
};

} // namespace

NewNetEmail::NewNetEmail() : CStructPage(813, 912, table(kMail), Read::Buffer, true) {}
