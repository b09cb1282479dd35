#include "ztfaceid.h"

#include "cxmllanguage.h"

#include <QLabel>

ZTFaceID::ZTFaceID(DeviceIteminfo*, QWidget* parent) : ZtTitleOnlyPage(651, parent) {}

void ZTFaceID::setFaceSearch(bool face)
{
    m_bFaceSearch = face;
    titleLabel()->setText(LoadStringFromID(face ? 651 : 1238));
}
