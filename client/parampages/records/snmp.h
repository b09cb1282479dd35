// SNMP agent, page 825: versions, ports, communities, trap receiver and the
// two SNMPv3 users.
#pragma once

#include "cstructpage.h"

class SNMP : public parampage::CStructPage {
public:
    SNMP();
};
