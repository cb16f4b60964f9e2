/*
 * Registers C++ list models with QML through foreign declarations, leaving the model classes
 * themselves unchanged.
 */
#pragma once

#include "BrowseModel.h"
#include "CatalogModels.h"
#include "DiscoverSections.h"
#include "LibraryModels.h"
#include "PackMembersModel.h"

#include <QtQml/qqml.h>

// The catalog's models as the screens name them; the lists themselves come from C++ only.
struct BrowseModelForeign {
    // Q_GADGET lets moc read the registration macros on this otherwise empty struct.
    Q_GADGET
    QML_FOREIGN(BrowseModel)
    QML_NAMED_ELEMENT(BrowseModel)
};

struct DiscoverSectionsForeign {
    Q_GADGET
    QML_FOREIGN(DiscoverSections)
    QML_NAMED_ELEMENT(DiscoverSections)
};

// Nameable in QML but not creatable there; the string is the message QML reports on an attempt.
struct CatalogModelsForeign {
    Q_GADGET
    QML_FOREIGN(CatalogModels)
    QML_NAMED_ELEMENT(CatalogModels)
    QML_UNCREATABLE("The app makes the one catalog.")
};

// Anonymous: QML can hold these objects as values but cannot name the type.
struct CardListModelForeign {
    Q_GADGET
    QML_FOREIGN(CardListModel)
    QML_ANONYMOUS
};

struct CardFilterModelForeign {
    Q_GADGET
    QML_FOREIGN(CardFilterModel)
    QML_ANONYMOUS
};

struct FirstRowsModelForeign {
    Q_GADGET
    QML_FOREIGN(FirstRowsModel)
    QML_ANONYMOUS
};

struct PackMembersModelForeign {
    Q_GADGET
    QML_FOREIGN(PackMembersModel)
    QML_NAMED_ELEMENT(PackMembersModel)
};

struct LibraryModelsForeign {
    Q_GADGET
    QML_FOREIGN(LibraryModels)
    QML_NAMED_ELEMENT(LibraryModels)
};
