/*
 * Builds a request with a fresh id; only purchases set isPurchase.
 */
#include "CheckoutRequest.h"

CheckoutRequest CheckoutRequest::make(QUrl url, Kind kind)
{
    return {QUuid::createUuid(), std::move(url), kind == Kind::purchase};
}
