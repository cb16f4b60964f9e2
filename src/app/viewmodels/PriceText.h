#pragma once

#include "Pricing.h"

#include <QString>

// How a price reads aloud: "$2.99", or "On sale, $0.99, normally $2.99"; always in US English.
QString priceAccessibilityText(const ResolvedPrice &price);
