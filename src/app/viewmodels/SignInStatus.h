#pragma once

// Whether a user is signed in, for the screens that change with it.
enum class SignInStatus { signedOut, signedIn };
