// Precompiled for every source of the client library (and the client tests,
// which reuse it): the Qt headers nearly every page includes.
#pragma once

#include <QtCore>
#include <QtGui>
#include <QtNetwork>
#include <QtSql>
#include <QtWidgets>
