/*
 * Reduces typed text to the code's digits and checks that at least six remain: "12-34 56" becomes
 * "123456", which can verify.
 */
#include "SignInCode.h"

namespace SignInCode {

QString sanitized(const QString &typed)
{
    QString digits;
    for (const QChar c : typed) {
        if (digits.size() == length)
            break;
        if (c.isDigit())
            digits.append(c);
    }
    return digits;
}

bool canVerify(const QString &code)
{
    return code.size() >= minimumLength;
}

}
