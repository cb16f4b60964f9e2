/*
 * Answers the two entitlement queries by forwarding each to the backend repository, which is held
 * by reference and so must outlive this object.
 */
#pragma once

#include "EntitlementQueries.h"
#include "SupabaseRepository.h"

// The library's two queries, asked of the backend repository.
class RepositoryEntitlements : public EntitlementQueries
{
public:
    explicit RepositoryEntitlements(SupabaseRepository &repo) : m_repo(repo) {}

    QCoro::Task<QStringList> entitlements() override { return m_repo.entitlements(); }
    QCoro::Task<std::optional<Subscription>> activeSubscription() override { return m_repo.activeSubscription(); }

private:
    SupabaseRepository &m_repo;
};
