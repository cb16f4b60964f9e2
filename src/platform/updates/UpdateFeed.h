#pragma once

#include "ReleaseVersion.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <variant>

// The newest release as the update feed announces it: a JSON object
// {"version": "1.4.2", "build": 37, "notes": "…", "url": "https://…/zarnova_1.4.2-37_amd64.deb",
//  "signature": "<base64 Ed25519 signature of signedBytes()>"}.
struct UpdateFeed
{
    ReleaseVersion release;
    QString notes;
    QUrl url;
    QByteArray signature;

    // Signed bytes: UTF-8 of "zarnova-update-feed\n" + version + "\n" + build + "\n" + url + "\n" + notes.
    static QByteArray signedBytes(const ReleaseVersion &release, const QUrl &url, const QString &notes);
    QByteArray signedBytes() const { return signedBytes(release, url, notes); }

    // The feed in `json`, or why it is no feed: what is missing or malformed, in a sentence.
    static std::variant<UpdateFeed, QString> parse(const QByteArray &json);
};
