#pragma once

#include <QString>
#include <QUrl>

// Where the backend project lives and the publishable key every request carries.
struct BackendEndpoint {
    QUrl projectURL;        // https://<ref>.supabase.co
    QString publishableKey; // not a secret of the user
    QString projectRef;     // names the stored session: "sb-" + ref + "-auth-token"
};
