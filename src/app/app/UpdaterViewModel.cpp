/*
 * Presents UpdateChecker to QML: forwards its settings and signals and drives one update prompt
 * for user checks and background finds alike. Everything hangs on the build's signing key; without
 * a real key no signal is connected, the checker never starts and the getters return their
 * disabled values. User checks are numbered so that only the latest one's result replaces the
 * prompt, and dismissing or opening the download makes any check still running stale.
 */
#include "UpdaterViewModel.h"

#include "Log.h"
#include "UpdateChecker.h"

#include <QDesktopServices>
#include <QPointer>

UpdaterViewModel::UpdaterViewModel(UpdateChecker &checker, URLOpener openURL, QObject *parent)
    : QObject(parent),
      m_checker(checker),
      m_openURL(openURL ? std::move(openURL) : [](const QUrl &url) { return QDesktopServices::openUrl(url); }),
      m_isConfigured(isRealSigningKey(checker.signingKey()))
{
    if (!m_isConfigured) {
        qCCritical(Log::updates, "update checking is disabled: the build's update signing key "
                                 "(ZN_UPDATE_PUBLIC_KEY) is missing or a placeholder");
        return;
    }
    connect(&m_checker, &UpdateChecker::canCheckChanged, this, [this] { setCanCheckForUpdates(m_checker.canCheck()); });
    connect(&m_checker, &UpdateChecker::automaticallyChecksChanged, this,
            &UpdaterViewModel::automaticallyChecksForUpdatesChanged);
    connect(&m_checker, &UpdateChecker::lastCheckDateChanged, this, &UpdaterViewModel::lastUpdateCheckDateChanged);
    connect(&m_checker, &UpdateChecker::backgroundUpdateFound, this, [this](const UpdateAvailable &update) {
        show(UpdatePrompt::forOutcome(update));
    });
    // The checker starts only after the connections exist, so signals from its start reach this
    // model; canCheck is then read once for the initial value.
    m_checker.start();
    setCanCheckForUpdates(m_checker.canCheck());
}

bool UpdaterViewModel::isRealSigningKey(const std::optional<QString> &key)
{
    // A missing key, an empty key or any key beginning with "REPLACE" counts as not configured.
    return key && !key->isEmpty() && !key->startsWith(QStringLiteral("REPLACE"));
}

bool UpdaterViewModel::automaticallyChecksForUpdates() const
{
    return m_isConfigured && m_checker.automaticallyChecks();
}

void UpdaterViewModel::setAutomaticallyChecksForUpdates(bool on)
{
    if (m_isConfigured)
        m_checker.setAutomaticallyChecks(on);
}

QDateTime UpdaterViewModel::lastUpdateCheckDate() const
{
    return m_isConfigured ? m_checker.lastCheckDate() : QDateTime();
}

void UpdaterViewModel::setCanCheckForUpdates(bool can)
{
    if (can == m_canCheckForUpdates)
        return;
    m_canCheckForUpdates = can;
    emit canCheckForUpdatesChanged();
}

void UpdaterViewModel::show(UpdatePrompt prompt)
{
    // Any new prompt, a background find included, replaces the current one and shows it.
    m_prompt = std::move(prompt);
    m_isPromptShown = true;
    emit promptChanged();
}

void UpdaterViewModel::checkForUpdates()
{
    qCInfo(Log::updates, "user requested update check");
    // A second click while the first check runs raises the counter to 2, so the first check's
    // result, tagged 1, is dropped.
    const quint64 check = ++m_userCheck;
    show(UpdatePrompt::checkingNow());
    // Self, the task and the number are parameters, not captures, so the coroutine frame holds its
    // own copies; captures would die with the temporary lambda.
    [](QPointer<UpdaterViewModel> self, QCoro::Task<UpdateCheckOutcome> checking, quint64 check) -> QCoro::Task<> {
        const UpdateCheckOutcome outcome = co_await checking;
        // Shown only if the model lives, the prompt is still up and no newer check or dismissal
        // intervened.
        if (self && self->m_isPromptShown && check == self->m_userCheck)
            self->show(UpdatePrompt::forOutcome(outcome));
    }(this, m_checker.check(), check);
}

void UpdaterViewModel::dismissPrompt()
{
    // Raised even when no prompt shows, so a running check can never reopen a dismissed prompt.
    ++m_userCheck;
    if (!m_isPromptShown)
        return;
    m_isPromptShown = false;
    emit promptChanged();
}

void UpdaterViewModel::openDownload()
{
    // The download link opens only for an update-available prompt; every kind of prompt is
    // dismissed.
    if (m_prompt.kind == UpdatePrompt::Kind::updateAvailable)
        m_openURL(m_prompt.downloadURL);
    dismissPrompt();
}
