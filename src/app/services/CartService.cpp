/*
 * Holds the cart's lines in memory and mirrors them to a compact JSON array file, read once when
 * the service is constructed and rewritten whole after each add or remove. Lines are matched by
 * kind and id; add refuses duplicates and owned items, and setItems emits itemsChanged only on a
 * real change. A file that cannot be read or decoded is logged and deleted, leaving the cart
 * empty.
 */
#include "CartService.h"

#include "AppConfig.h"
#include "AtomicFile.h"
#include "Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <variant>

namespace {

using CartOrFault = std::variant<QList<CartItem>, QString>;

// All or nothing: one line that does not decode fails the whole file.
CartOrFault decodeCart(const QByteArray &data)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(data, &parseError);
    // Reported as the parser's own message plus the byte offset where it stopped.
    if (parseError.error != QJsonParseError::NoError)
        return QStringLiteral("%1 at offset %2").arg(parseError.errorString()).arg(parseError.offset);
    if (!document.isArray())
        return QStringLiteral("the file does not hold a JSON array");

    const QJsonArray lines = document.array();
    QList<CartItem> items;
    items.reserve(lines.size());
    for (qsizetype index = 0; index < lines.size(); ++index) {
        QString fault;
        const std::optional<CartItem> item = CartItem::fromJson(lines.at(index), &fault);
        if (!item)
            return QStringLiteral("line %1: %2").arg(index + 1).arg(fault);
        items.append(*item);
    }
    return items;
}

CartOrFault readCart(const QString &path)
{
    // A pipe would block the start until someone writes to it, a device may never end.
    if (!QFileInfo(path).isFile())
        return QStringLiteral("%1 is not a regular file").arg(QFileInfo(path).fileName());
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString();
    return decodeCart(file.readAll());
}

// The fault of the write, or nothing when the file now holds `items`.
std::optional<QString> writeCart(const QString &path, const QList<CartItem> &items)
{
    const QString folder = QFileInfo(path).absolutePath();
    // mkpath also succeeds when the folder already exists, so only a failure to create it ends the
    // save.
    if (!QDir().mkpath(folder))
        return QStringLiteral("cannot create the folder %1").arg(folder);

    QJsonArray lines;
    for (const CartItem &item : items)
        lines.append(item.toJson());
    return AtomicFile::write(path, QJsonDocument(lines).toJson(QJsonDocument::Compact));
}

}

CartService::CartService(const QString &storePath, QObject *parent)
    : QObject(parent)
    , m_storePath(storePath)
{
    load();
}

QString CartService::defaultStorePath()
{
    return AppConfig::supportDirectory() + QStringLiteral("/cart.json");
}

QVariantList CartService::itemMaps() const
{
    QVariantList maps;
    maps.reserve(m_items.size());
    for (const CartItem &item : m_items)
        maps.append(item.toJson().toVariantMap());
    return maps;
}

void CartService::setOwned(const QSet<OwnedRef> &owned)
{
    if (owned == m_owned)
        return;
    m_owned = owned;
    emit ownedChanged();
}

bool CartService::contains(PurchaseKind kind, const QString &id) const
{
    return std::any_of(m_items.cbegin(), m_items.cend(), [&](const CartItem &line) {
        return line.kind == kind && line.id == id;
    });
}

void CartService::add(const CartItem &item)
{
    // m_owned stays empty until the library sets it, so before then only duplicates are refused.
    if (contains(item.kind, item.id) || m_owned.contains(OwnedRef{item.kind, item.id}))
        return;
    // Changed on a copy so that setItems can compare the old list with the new one.
    QList<CartItem> items = m_items;
    items.append(item);
    setItems(std::move(items));
    save();
}

void CartService::remove(const CartItem &item)
{
    QList<CartItem> items = m_items;
    items.removeIf([&](const CartItem &line) { return line.kind == item.kind && line.id == item.id; });
    // Saves even when nothing matched; setItems then emits nothing.
    setItems(std::move(items));
    save();
}

void CartService::setItems(QList<CartItem> items)
{
    if (items == m_items)
        return;
    m_items = std::move(items);
    emit itemsChanged();
}

void CartService::load()
{
    // No file means no cart yet: it stays empty and nothing is logged.
    if (!QFileInfo::exists(m_storePath))
        return;
    CartOrFault loaded = readCart(m_storePath);
    if (auto *items = std::get_if<QList<CartItem>>(&loaded)) {
        setItems(std::move(*items));
        return;
    }
    qCCritical(Log::app, "cart load failed, resetting: %s",
               qUtf8Printable(std::get<QString>(loaded)));
    // Deleting the unreadable file stops the same fault from being logged at every launch; the
    // next save writes a fresh file.
    QFile::remove(m_storePath);
}

void CartService::save()
{
    // A failed save is only logged; the in-memory cart keeps the change.
    if (const std::optional<QString> fault = writeCart(m_storePath, m_items))
        qCCritical(Log::app, "cart save failed: %s", qUtf8Printable(*fault));
}

void CartService::addLine(const QVariantMap &line)
{
    // Maps from the screens are decoded the same way as lines of the file, so both share one
    // validation.
    if (const auto item = CartItem::fromJson(QJsonValue::fromVariant(line)))
        add(*item);
}

void CartService::removeLine(const QVariantMap &line)
{
    if (const auto item = CartItem::fromJson(QJsonValue::fromVariant(line)))
        remove(*item);
}
