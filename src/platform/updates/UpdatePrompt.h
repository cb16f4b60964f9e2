#pragma once

#include "UpdateCheckOutcome.h"

#include <QString>
#include <QUrl>

// What the update dialog says about a check: a title, a sentence, and for a newer release its
// notes and download.
struct UpdatePrompt
{
    enum class Kind { checking, upToDate, updateAvailable, refused };
    Kind kind = Kind::checking;
    QString title;
    QString message;
    QString releaseNotes;
    QUrl downloadURL;

    static UpdatePrompt checkingNow();
    static UpdatePrompt forOutcome(const UpdateCheckOutcome &outcome);
};
