#pragma once

#include <QString>

// The e-mailed sign-in code as the sheet keeps it: digits only, at most `length` of them.
namespace SignInCode {

// Digits in the e-mail, not the six the form accepts from.
constexpr qsizetype length = 8;
constexpr qsizetype minimumLength = 6;

// Keeps the numerals of `typed` in order and cuts them to `length`: pasted dashes, spaces and
// letters disappear.
QString sanitized(const QString &typed);
bool canVerify(const QString &code);

}
