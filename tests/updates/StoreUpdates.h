#pragma once

#include "FakeClock.h"
#include "StoreFixture.h"
#include "UpdateChecker.h"

#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

// An update checker of the local store's release feed, its clock in the test's hands and its
// settings in a temporary file. The key is the one the tests' build configured, unless given.
struct StoreUpdates
{
    explicit StoreUpdates(ReleaseVersion installed,
                          std::optional<QString> signingKey = QStringLiteral(ZN_UPDATE_PUBLIC_KEY))
    {
        UpdateChecker::Config config{UpdateChecker::feedURL(QUrl(store.store().baseUrl())), std::move(signingKey),
                                     std::move(installed)};
        config.timeouts = {std::chrono::seconds(2), std::chrono::seconds(5)};
        checker = std::make_unique<UpdateChecker>(network, clock, settings(), config);
    }

    std::unique_ptr<QSettings> settings() const
    {
        return std::make_unique<QSettings>(dir.filePath(QStringLiteral("Zarnova.conf")), QSettings::IniFormat);
    }

    // What the feed offers from now on; see ReleaseFeed::control.
    void offer(const QJsonObject &release)
    {
        QCOMPARE(store.send("POST", QStringLiteral("/__dev/release"), QJsonDocument(release).toJson()).status, 200);
    }

    void injectFault(const QJsonObject &fault)
    {
        QCOMPARE(store.send("POST", QStringLiteral("/__dev/faults"), QJsonDocument(fault).toJson()).status, 201);
    }

    int feedRequests()
    {
        return store.send("GET", QStringLiteral("/__dev/requests")).object().value(QStringLiteral("/updates/linux.json")).toInt();
    }

    StoreFixture store;
    QTemporaryDir dir;
    QNetworkAccessManager network;
    FakeClock clock;
    std::unique_ptr<UpdateChecker> checker;
};
