// Addresses that leave the program: only web pages go to the system's
// opener; every other scheme (file, mailto, custom handlers) is refused, so
// a page shown in the program cannot start local programs or open files.
#pragma once

#include <QUrl>

namespace ztexternalurl {

// True when the URL was handed to the system's opener.
bool open(const QUrl& url);
bool allowed(const QUrl& url);

} // namespace ztexternalurl
