#pragma once

#include "UpdatePrompt.h"

#include <QDateTime>
#include <QObject>
#include <QUrl>

#include <functional>
#include <optional>

class UpdateChecker;

// The updater as the screens see it: whether updating is configured at all (decided once),
// whether a check can start now, the automatic-check setting, the last check date, and the
// dialog of a check the user started (or of an update a background check found).
class UpdaterViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isConfigured READ isConfigured CONSTANT)
    Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates NOTIFY canCheckForUpdatesChanged)
    Q_PROPERTY(bool automaticallyChecksForUpdates READ automaticallyChecksForUpdates
               WRITE setAutomaticallyChecksForUpdates NOTIFY automaticallyChecksForUpdatesChanged)
    Q_PROPERTY(QDateTime lastUpdateCheckDate READ lastUpdateCheckDate NOTIFY lastUpdateCheckDateChanged)
    Q_PROPERTY(bool isPromptShown READ isPromptShown NOTIFY promptChanged)
    Q_PROPERTY(bool promptIsChecking READ promptIsChecking NOTIFY promptChanged)
    Q_PROPERTY(bool promptOffersUpdate READ promptOffersUpdate NOTIFY promptChanged)
    Q_PROPERTY(QString promptTitle READ promptTitle NOTIFY promptChanged)
    Q_PROPERTY(QString promptMessage READ promptMessage NOTIFY promptChanged)
    Q_PROPERTY(QString releaseNotes READ releaseNotes NOTIFY promptChanged)
    Q_PROPERTY(QUrl downloadURL READ downloadURL NOTIFY promptChanged)
public:
    using URLOpener = std::function<bool(const QUrl &)>;

    // Starts `checker` only when its signing key is a real one; opens downloads with `openURL`
    // (the desktop's browser by default).
    explicit UpdaterViewModel(UpdateChecker &checker, URLOpener openURL = {}, QObject *parent = nullptr);

    // A key is real unless absent, empty, or the placeholder of unconfigured builds.
    static bool isRealSigningKey(const std::optional<QString> &key);

    bool isConfigured() const { return m_isConfigured; }
    bool canCheckForUpdates() const { return m_canCheckForUpdates; }
    bool automaticallyChecksForUpdates() const;
    void setAutomaticallyChecksForUpdates(bool on);
    QDateTime lastUpdateCheckDate() const;

    bool isPromptShown() const { return m_isPromptShown; }
    UpdatePrompt::Kind promptKind() const { return m_prompt.kind; }
    bool promptIsChecking() const { return m_prompt.kind == UpdatePrompt::Kind::checking; }
    bool promptOffersUpdate() const { return m_prompt.kind == UpdatePrompt::Kind::updateAvailable; }
    QString promptTitle() const { return m_prompt.title; }
    QString promptMessage() const { return m_prompt.message; }
    QString releaseNotes() const { return m_prompt.releaseNotes; }
    QUrl downloadURL() const { return m_prompt.downloadURL; }

    // Logs the request, then checks and shows the dialog; the button guards when it may run.
    Q_INVOKABLE void checkForUpdates();
    // Closes the dialog; a check still running is not shown when it ends.
    Q_INVOKABLE void dismissPrompt();
    // Opens the offered package's download in the browser and closes the dialog.
    Q_INVOKABLE void openDownload();

signals:
    void canCheckForUpdatesChanged();
    void automaticallyChecksForUpdatesChanged();
    void lastUpdateCheckDateChanged();
    void promptChanged();

private:
    void setCanCheckForUpdates(bool can);
    void show(UpdatePrompt prompt);

    UpdateChecker &m_checker;
    URLOpener m_openURL;
    const bool m_isConfigured;
    bool m_canCheckForUpdates = false;
    bool m_isPromptShown = false;
    UpdatePrompt m_prompt;
    // Counts user-started checks, so a dismissed one's answer does not pop up later.
    quint64 m_userCheck = 0;
};
