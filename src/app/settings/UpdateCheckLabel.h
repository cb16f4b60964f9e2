#pragma once

#include <QDateTime>
#include <QString>

// The label beside "Check for Updates…": when updates were last checked, or that they are
// checked in the background when the updater is not set up or has never checked.
QString updateCheckLabel(bool updaterConfigured, const QDateTime &lastCheck, const QDateTime &now);
