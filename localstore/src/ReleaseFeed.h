#pragma once

#include "HttpMessage.h"

#include <QString>

class StoreContext;

// The app's update feed, "/updates/linux.json", signed with a fixed test key as a release would
// be. Test controls ("/__dev/release") choose the offered release and can tamper with the feed
// after signing, so that its signature no longer verifies.
class ReleaseFeed
{
public:
    explicit ReleaseFeed(StoreContext &context) : m_context(context) { reset(); }

    static constexpr char path[] = "/updates/linux.json";
    // The base64 public half of the test key: a build configured with it trusts this feed.
    static QString testPublicKey();

    HttpResponse feed() const;
    // GET answers the offered release; POST {"version", "build", "notes", "url", "tampered"}
    // changes what it names (absent fields keep their value); DELETE restores the default.
    HttpResponse control(const HttpRequest &request);
    // Back to the default release, untampered.
    void reset();

private:
    QString downloadURL() const;

    StoreContext &m_context;
    QString m_version;
    int m_build = 1;
    QString m_notes;
    // Empty: a package on this store named after the version.
    QString m_url;
    bool m_tampered = false;
};
