/*
 * Gives the static maker pointer its one definition, starting null.
 */
#include "simpplayback.h"

simpPlayback* (*simpPlayback::s_make)(QWidget* parent) = nullptr;
