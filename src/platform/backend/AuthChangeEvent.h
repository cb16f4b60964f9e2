#pragma once

#include <QMetaType>

// What happened to the auth state; the session that holds afterwards travels beside it.
enum class AuthChangeEvent { signedIn, signedOut, tokenRefreshed };

Q_DECLARE_METATYPE(AuthChangeEvent)
