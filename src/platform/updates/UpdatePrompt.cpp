/*
 * Maps each update-check outcome, plus the in-progress state, to the title, sentence, release
 * notes and download address that the update dialog shows.
 */
#include "UpdatePrompt.h"

UpdatePrompt UpdatePrompt::checkingNow()
{
    return {Kind::checking, QStringLiteral("Checking for Updates…"), QString(), QString(), QUrl()};
}

UpdatePrompt UpdatePrompt::forOutcome(const UpdateCheckOutcome &outcome)
{
    if (const auto *upToDate = std::get_if<UpToDate>(&outcome)) {
        return {Kind::upToDate, QStringLiteral("You’re up to date"),
                QStringLiteral("Zarnova %1 is the newest version available.").arg(upToDate->installed.displayText()),
                QString(), QUrl()};
    }
    if (const auto *available = std::get_if<UpdateAvailable>(&outcome)) {
        const UpdateFeed &feed = available->feed;
        return {Kind::updateAvailable, QStringLiteral("A new version of Zarnova is available"),
                QStringLiteral("Zarnova %1 is now available. Download the package to install it.").arg(feed.release.displayText()),
                feed.notes, feed.url};
    }
    // The other two alternatives have already returned above, so this is a refusal; its own
    // message becomes the sentence, with no notes or download.
    const auto &refusal = std::get<UpdateRefused>(outcome);
    return {Kind::refused, QStringLiteral("Update check failed"), refusal.message, QString(), QUrl()};
}
