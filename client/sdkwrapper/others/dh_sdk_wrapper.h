/*
 * The Dahua devices (vendor 2). There is no Dahua SDK behind them:
 * every slot of the table answers the dispatch's "not supported" result
 * (null for a device or session handle, -1 or 0 as qt_backend.h lists),
 * calls no callback and ignores its arguments. A device of this vendor
 * therefore never logs in and never opens a session.
 */
#pragma once

#include "qt_backend.h"

inline constexpr qt_backend dh_backend{};
