#pragma once

#include "ToastState.h"

#include <QtQml/qqml.h>

// The screens' toast state, on the system clock.
struct ToastForeign {
    Q_GADGET
    QML_FOREIGN(ToastState)
    QML_NAMED_ELEMENT(ToastState)
};
