#pragma once

#include "StoreFixture.h"

#include <QTemporaryDir>

// For a process that builds the app's whole service graph: its folders in a throwaway home and
// every address and key pointing at the local store. Call before the services are built.
inline void useTemporaryHome(const QTemporaryDir &home)
{
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_CACHE_HOME", home.filePath(QStringLiteral("cache")).toUtf8());
}

inline void useStore(const StoreFixture &store)
{
    qputenv("ZN_SITE_URL", store.url(QString()).toUtf8());
    qputenv("ZN_SUPABASE_URL", store.url(QString()).toUtf8());
    qputenv("ZN_SUPABASE_ANON_KEY", store.publishableKey().toUtf8());
    qputenv("ZN_SUPABASE_REF", StoreOptions().projectRef.toUtf8());
}
