/*
 * Builds a PreviewURLProvider::Signing call that posts the paths as JSON to the local store's
 * preview-urls endpoint and reads back a map from each path to its signed URL.
 */
#pragma once

#include "HttpExchange.h"
#include "PreviewURLProvider.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>

#include <stdexcept>

// The local store's preview signing call, as the web API client makes it.
inline PreviewURLProvider::Signing storeSigning(QNetworkAccessManager &network, const QString &baseURL)
{
    // network is captured by reference and must outlive every call; baseURL is copied.
    return [&network, baseURL](QStringList paths) -> QCoro::Task<QHash<QString, QUrl>> {
        QNetworkRequest request(QUrl(baseURL + QStringLiteral("/api/preview-urls")));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
        const QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("paths"), QJsonArray::fromStringList(paths)}}).toJson();
        QCoro::Task<HttpAnswer> call = exchange(network, request, "POST", body, {std::chrono::seconds(10), std::chrono::seconds(10)}, 1 << 20);
        const HttpAnswer answer = co_await std::move(call);
        // A failed status throws, which the provider treats as a failed batch.
        if (!answer.isSuccess())
            throw std::runtime_error("signing failed with HTTP " + std::to_string(answer.status));
        QHash<QString, QUrl> urls;
        // Paths missing from the urls object are missing from the hash; a body without that object
        // gives an empty hash.
        const QJsonObject signedURLs = QJsonDocument::fromJson(answer.body).object().value(QStringLiteral("urls")).toObject();
        for (auto it = signedURLs.begin(); it != signedURLs.end(); ++it)
            urls.insert(it.key(), QUrl(it.value().toString()));
        co_return urls;
    };
}
