#pragma once

// The catalog's loading state as the store screens see it.
struct CatalogStatus {
    bool isLoading = false;
    bool hasLoadError = false;
    // No wallpapers are loaded.
    bool isEmpty = true;
};
