#pragma once

#include <QMetaType>

// What happened to the auth state; the session that holds afterwards travels beside it.
enum class AuthChangeEvent { initialSession, signedIn, signedOut, tokenRefreshed, userUpdated };

Q_DECLARE_METATYPE(AuthChangeEvent)
