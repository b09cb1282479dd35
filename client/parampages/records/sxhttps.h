// HTTPS with an uploaded certificate, page 827: on/off, the certificate kind
// and the certificate with its private key read from local files.
#pragma once

#include "cstructpage.h"

class SXHTTPS : public parampage::CStructPage {
public:
    SXHTTPS();
    int SaveAll(std::string data) override;
    // A file that cannot be opened, two files longer than the area, and one
    // of the two without the other.
    static constexpr int kUnopenable = 10, kTooLong = 11, kOneFile = 12;
};
