// Upload of one certificate file (or its removal), page 823; save only.
#pragma once

#include "cstructpage.h"

class SendCertificate : public parampage::CStructPage {
public:
    SendCertificate();
    std::string QueryAll(bool) override { return "err"; }
    int SaveAll(std::string data) override;
};
