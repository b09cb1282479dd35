// The data object of a drag inside the client (a tab, a live tile): the
// type names what the payload's address points to; adds nothing to QMimeData.
#pragma once

#include <QMimeData>

template <typename T>
class MimeData : public QMimeData
{
};
