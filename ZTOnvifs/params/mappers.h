// The mapper class of each kind.
#pragma once

#include "params/CZTParamBase.h"

std::unique_ptr<CZTParamBase> make_mapper(ParamKind kind, int width, int height);
