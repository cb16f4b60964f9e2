#pragma once

#include "RawEnum.h"
#include "Wallpaper.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QSizeF>
#include <QString>
#include <QUrl>
#include <QVariantList>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class DownloadService;
class QSettings;
class WallpaperEngine;

// The one way the application changes the desktop picture: makes sure the original is on disk,
// picks the file for the main screen's shape, applies it on this Space or on all Spaces, and
// turns what happened into one short message. Also undoes the last all-Spaces change.
class WallpaperController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(Scope scope READ scope WRITE setScope NOTIFY scopeChanged)
    Q_PROPERTY(QString lastOutcome READ lastOutcomeText NOTIFY lastOutcomeChanged)
    Q_PROPERTY(bool hasOutcome READ hasOutcome NOTIFY lastOutcomeChanged)
    Q_PROPERTY(bool canUndo READ canUndo NOTIFY canUndoChanged)
    Q_PROPERTY(bool isApplying READ isApplying NOTIFY isApplyingChanged)

public:
    enum class Scope { thisSpace, allSpaces };
    Q_ENUM(Scope)

    static inline const QString scopeKey = QStringLiteral("zn.defaultScope");

    // The main screen's size in points, none without a screen.
    using MainScreenSize = std::function<std::optional<QSizeF>()>;

    // `settings` holds the stored default scope.
    WallpaperController(DownloadService &downloads, std::unique_ptr<WallpaperEngine> engine,
                        MainScreenSize mainScreenSize, std::unique_ptr<QSettings> settings, QObject *parent = nullptr);
    ~WallpaperController() override;

    Scope scope() const { return m_scope; }
    // Also stores the choice as the default for later runs.
    void setScope(Scope scope);
    std::optional<QString> lastOutcome() const { return m_lastOutcome; }
    QString lastOutcomeText() const { return m_lastOutcome.value_or(QString()); }
    bool hasOutcome() const { return m_lastOutcome.has_value(); }
    bool canUndo() const { return m_canUndo; }
    bool isApplying() const { return m_running > 0; }

    // None of these throws: every failure ends in lastOutcome.
    QCoro::Task<> downloadAndSet(QString wallpaperId, QString slug);
    QCoro::Task<> setWallpaper(std::optional<QUrl> landscape, std::optional<QUrl> portrait);
    QCoro::Task<> surpriseMe(QList<Wallpaper> wallpapers);
    QCoro::Task<> setPreviousWallpaper();

    // What the screens call: they do not await, and QML cannot hold a coroutine's task.
    Q_INVOKABLE void startDownloadAndSet(QString wallpaperId, QString slug);
    // `records` are wallpaper records as the screens hold them.
    Q_INVOKABLE void startSurpriseMe(QVariantList records);
    Q_INVOKABLE void startSetPreviousWallpaper();

    static QString friendlyDownloadFailure(const std::exception_ptr &error);

signals:
    void scopeChanged();
    void lastOutcomeChanged();
    void canUndoChanged();
    void isApplyingChanged();

private:
    std::optional<QUrl> pickOrientation(const std::optional<QUrl> &landscape, const std::optional<QUrl> &portrait) const;
    void setLastOutcome(const QString &text);
    void refreshCanUndo();
    // Counts a running operation for isApplying while it lives.
    class Running;

    DownloadService &m_downloads;
    std::shared_ptr<WallpaperEngine> m_engine;  // shared with the background work of an apply
    MainScreenSize m_mainScreenSize;
    std::unique_ptr<QSettings> m_settings;
    Scope m_scope = Scope::thisSpace;
    std::optional<QString> m_lastOutcome;
    bool m_canUndo = false;
    int m_running = 0;
};

template <>
struct RawValues<WallpaperController::Scope> {
    static constexpr const char *names[] = {"thisSpace", "allSpaces"};
};
