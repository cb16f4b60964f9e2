/*
 * Builds a data-driven Qt Test matrix that runs each client network operation against each
 * injected server or network fault, then compares what the user is shown and what state remains
 * with what that fault should produce. Each Operation bundles a path prefix to fault, a set-up
 * step, a run that returns an Outcome and a function mapping a Fault to the expected Outcome.
 * allOperations and allFaults are rebuilt in both the data slot and the test slot, and rows carry
 * only indexes into them, so both lists must be built in the same order every time. Each row gets
 * a fresh FaultRig, which is signed in if needed, prepared with retries, then faulted, run and
 * cleared before the two outcomes are compared.
 */
#include "FaultRig.h"
#include "SignInForm.h"
#include "TransportError.h"
#include "WallpaperController.h"

#include <QElapsedTimer>
#include <QTest>

#include <functional>

// Every network operation of the client against every fault a server or the network can
// produce: each cell checks what the user is told and that nothing partial is kept.

namespace {

// (32 << 20) is 33,554,432 bytes and adding 1024 gives 33,555,456, so the body lands just past the
// 32 MiB bound noted where it is injected.
constexpr qsizetype oversizedBodyBytes = (32 << 20) + 1024;

// One fault, lasting for the whole operation (retries meet it too).
struct Fault {
    // Only expiredToken never reaches the store as an injection: the test slot expires the rig's
    // access token for it instead.
    enum class Kind { none, timeout, drop, cutShort, status, notJson, oversized, expiredToken };
    Kind kind = Kind::none;
    // Set only for Kind::status; every other kind leaves it at 0, so expectations that test for
    // 401 fall through to their generic branch for transport and 200 faults.
    int status = 0;
    bool withBody = false;

    // Gives the fault half of a row name; for example {status, 404, false} gives "404 empty".
    QString name() const
    {
        switch (kind) {
        case Kind::none: return QStringLiteral("no fault");
        case Kind::timeout: return QStringLiteral("time-out");
        case Kind::drop: return QStringLiteral("dropped connection");
        case Kind::cutShort: return QStringLiteral("body cut short");
        case Kind::status: return QStringLiteral("%1 %2").arg(status).arg(withBody ? QStringLiteral("with body") : QStringLiteral("empty"));
        case Kind::notJson: return QStringLiteral("200 not JSON");
        case Kind::oversized: return QStringLiteral("200 longer than any answer");
        case Kind::expiredToken: return QStringLiteral("expired access token");
        }
        return {};
    }
    // These are the three kinds where no complete HTTP answer arrives; only download's expectation
    // tells them apart from the rest.
    bool isTransport() const { return kind == Kind::timeout || kind == Kind::drop || kind == Kind::cutShort; }
    // expiredToken counts as not failing, because every expectation below gives it the same
    // outcome as no fault, so the client is meant to get past an expired token on its own.
    bool fails() const { return kind != Kind::none && kind != Kind::expiredToken; }

    // The store's injection for requests whose path starts with `prefix`.
    QJsonObject injection(const QString &prefix) const
    {
        // Every kind starts from the same prefix and count; the kind-specific keys are added
        // below, and a fault with no "kind" key is described only by status and body.
        QJsonObject fault{{QStringLiteral("prefix"), prefix}, {QStringLiteral("count"), 8}};
        switch (kind) {
        case Kind::timeout:
            fault.insert(QStringLiteral("kind"), QStringLiteral("delay"));
            // The answer is held back for 5000 ms, far longer than the short time-outs the rig
            // runs with, so the client gives up first.
            fault.insert(QStringLiteral("delay_ms"), 5000);
            break;
        case Kind::drop: fault.insert(QStringLiteral("kind"), QStringLiteral("drop")); break;
        case Kind::cutShort: fault.insert(QStringLiteral("kind"), QStringLiteral("truncate")); break;
        case Kind::status:
            fault.insert(QStringLiteral("status"), status);
            // Names no code any client reacts to: only the status can decide.
            if (withBody)
                fault.insert(QStringLiteral("body"), QJsonObject{{QStringLiteral("code"), QStringLiteral("fault")},
                                                                 {QStringLiteral("message"), QStringLiteral("Something went wrong.")}});
            break;
        case Kind::notJson:
            fault.insert(QStringLiteral("status"), 200);
            // A 200 whose body is HTML: clients that parse the answer must reject it, while claim
            // never reads a 2xx body and download stores it as an archive.
            fault.insert(QStringLiteral("body"), QStringLiteral("<html><body>Sign in to the Wi-Fi</body></html>"));
            break;
        case Kind::oversized:
            // Past the largest bound the clients keep (catalog rows and previews, 32 MiB).
            fault.insert(QStringLiteral("status"), 200);
            // The body is oversizedBodyBytes copies of 'a', carried as a JSON string value.
            fault.insert(QStringLiteral("body"), QString(oversizedBodyBytes, u'a'));
            break;
        // These two kinds add nothing; the test slot never injects them anyway.
        case Kind::none:
        case Kind::expiredToken:
            break;
        }
        return fault;
    }
};

// The position in this list is the fault's row index: 4 basic kinds, then 5 statuses times with
// and without a body, then 3 more, 17 faults in all.
QList<Fault> allFaults()
{
    QList<Fault> faults{{Fault::Kind::none}, {Fault::Kind::timeout}, {Fault::Kind::drop}, {Fault::Kind::cutShort}};
    for (int status : {401, 403, 404, 409, 500}) {
        faults.append({Fault::Kind::status, status, true});
        faults.append({Fault::Kind::status, status, false});
    }
    faults.append({Fault::Kind::notJson});
    faults.append({Fault::Kind::oversized});
    faults.append({Fault::Kind::expiredToken});
    return faults;
}

// What the user is shown (a message, or the state a screen shows) and what stays behind.
struct Outcome {
    // The user-visible text or screen state; expected values may end in "…" to accept any
    // non-empty rest.
    QString shown;
    // A description of what persists after the operation, which is always compared exactly.
    QString kept;
};

// The factories below initialise this positionally (name, faultPrefix, signedIn, usesAccessToken),
// so reordering these fields would silently change what those operations mean.
struct Operation {
    QString name;
    QString faultPrefix;
    // When true, the rig is signed in before prepare runs.
    bool signedIn = true;
    // Whether the request carries the user's access token, so that it can have expired.
    bool usesAccessToken = true;
    // Runs before the fault is injected, so set-up requests never meet it.
    std::function<void(FaultRig &)> prepare = [](FaultRig &) {};
    std::function<Outcome(FaultRig &)> run;
    // Maps a fault to the outcome the run must produce.
    std::function<Outcome(const Fault &)> expected;
};

// Runs a task that may fail; the failure is the caller's to find in the services' state.
template <typename T>
std::exception_ptr attempt(QCoro::Task<T> &&task)
{
    // The task's exception is captured rather than allowed to fail the test row; nullptr means the
    // task finished normally.
    try {
        await(std::move(task));
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

// Spins the event loop for a fixed time so that queued signals and late callbacks land before
// state is read; each pass waits at most 10 ms for events.
void processEventsFor(std::chrono::milliseconds duration)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < duration.count())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Polls for at most 15 s; the final call to done() means a condition that turns true right at the
// deadline still counts.
bool waitUntil(const std::function<bool()> &done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 15000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// Combines the in-memory sign-in state with whether a session is persisted, for example "signed
// in, session stored".
QString sessionState(FaultRig &rig)
{
    return QStringLiteral("%1, %2").arg(rig.auth->isSignedIn() ? QStringLiteral("signed in") : QStringLiteral("signed out"),
                                       rig.storedSession().isEmpty() ? QStringLiteral("no session stored")
                                                                     : QStringLiteral("session stored"));
}

// --- The catalog's four queries, through the catalog service.

const QStringList catalogTables{QStringLiteral("app_settings"), QStringLiteral("wallpapers"), QStringLiteral("packs"),
                                QStringLiteral("pack_wallpapers")};

QString catalogState(qint64 price, int wallpapers, int packs, int members, int membersOnly)
{
    return QStringLiteral("price %1, %2 wallpapers, %3 packs, %4 pack member lists, %5 members-only")
        .arg(price).arg(wallpapers).arg(packs).arg(members).arg(membersOnly);
}

// order indexes catalogTables to pick the table whose requests are faulted, and the expectation
// uses it to work out which parts loaded before that query.
Operation catalogQuery(const QString &name, int order)
{
    Operation operation;
    operation.name = name;
    operation.faultPrefix = QStringLiteral("/rest/v1/") + catalogTables[order];
    operation.run = [](FaultRig &rig) {
        // This is not wrapped in attempt, so a reload that throws fails the row; failures must
        // surface through loadError instead.
        await(rig.catalog->reload());
        const StoreService &catalog = *rig.catalog;
        return Outcome{catalog.loadError().value_or(QString()),
                       catalogState(catalog.settings().defaultWallpaperPriceCents, int(catalog.wallpapers().size()),
                                    int(catalog.packs().size()), int(catalog.packMembers().size()),
                                    int(catalog.subscriberOnlyWallpaperIDs().size()))};
    };
    // Worked example: order 2 (packs) failing gives price 149 (order > 0), 4 wallpapers (order >
    // 1), then 0 packs, 0 member lists and 0 members-only; with order 0 failing the price expected
    // is 99.
    operation.expected = [order](const Fault &fault) {
        if (!fault.fails())
            return Outcome{QString(), catalogState(149, 4, 4, 4, 2)};
        // The parts awaited before the failing query are published; the failing one and the
        // parts derived from everything keep their previous (empty) state.
        return Outcome{QStringLiteral("Couldn't load the store. …"),
                       catalogState(order > 0 ? 149 : 99, order > 1 ? 4 : 0, order > 2 ? 4 : 0, 0, 0)};
    };
    return operation;
}

// --- The library's two queries, through a sync after a first good one (w1 owned, w2 bought since).

Operation libraryQuery(const QString &name, const QString &table, bool entitlements)
{
    // The first sync in prepare succeeds, and w2 is granted afterwards, so the faulted sync is the
    // one that would have to publish w2.
    Operation operation;
    operation.name = name;
    operation.faultPrefix = QStringLiteral("/rest/v1/") + table;
    operation.prepare = [](FaultRig &rig) {
        await(rig.library->sync());
        rig.grant(QStringLiteral("w2"));
    };
    operation.run = [](FaultRig &rig) {
        int syncsFinished = 0;
        // Counts lastSyncedChanged during the run to tell a sync that moved the timestamp from one
        // that kept it.
        QObject::connect(rig.library.get(), &LibraryService::lastSyncedChanged, [&] { ++syncsFinished; });
        await(rig.library->sync());
        // Sorted so the joined text does not depend on the order the service returns.
        QStringList owned = rig.library->ownedWallpaperIDList();
        owned.sort();
        QString shown = rig.library->syncErrorText();
        if (rig.library->needsReauth())
            shown += QStringLiteral(" [asks to sign in]");
        return Outcome{shown, QStringLiteral("owns %1, last sync %2")
                                  .arg(owned.join(u' '), syncsFinished == 0 ? QStringLiteral("kept") : QStringLiteral("moved"))};
    };
    // Failing entitlements leave only w1; failing subscriptions still show w2, because
    // entitlements were published first. Only status 401 asks to sign in; other statuses and
    // non-status faults (status 0) get refreshFailed.
    operation.expected = [entitlements](const Fault &fault) {
        if (!fault.fails())
            return Outcome{QString(), QStringLiteral("owns w1 w2, last sync moved")};
        // The entitlements are published before the subscription is awaited.
        const QString kept = entitlements ? QStringLiteral("owns w1, last sync kept") : QStringLiteral("owns w1 w2, last sync kept");
        if (fault.status == 401)
            return Outcome{LibraryService::sessionExpired + QStringLiteral(" [asks to sign in]"), kept};
        return Outcome{LibraryService::refreshFailed, kept};
    };
    return operation;
}

// --- Sign-in: the code, the link, the refresh at the next launch, the claim.

SignInForm::Requests formRequests(FaultRig &rig)
{
    // Both lambdas capture the rig by reference, so a form built from these requests must not
    // outlive the rig.
    return {[&rig](QString email) { return rig.auth->sendOTP(std::move(email)); },
            [&rig](QString email, QString code) { return rig.auth->verifyOTP(std::move(email), std::move(code)); }};
}

Operation sendCode()
{
    // Not signed in and no access token, so the expiredToken row is skipped for this operation.
    Operation operation{QStringLiteral("send code"), QStringLiteral("/auth/v1/otp"), false, false};
    operation.run = [](FaultRig &rig) {
        SignInForm form(formRequests(rig));
        form.setEmail(FaultRig::email);
        await(form.sendCodeTask());
        // The form's error text is the shown result; whatever the fault, nothing may be signed in
        // or stored.
        return Outcome{form.errorText(), sessionState(rig)};
    };
    operation.expected = [](const Fault &fault) {
        return Outcome{fault.fails() ? SignInForm::sendFailedMessage : QString(), QStringLiteral("signed out, no session stored")};
    };
    return operation;
}

Operation verifyCode()
{
    Operation operation{QStringLiteral("verify code"), QStringLiteral("/auth/v1/verify"), false, false};
    // Sends a code first so that rig.lastCode() has one to verify.
    operation.prepare = [](FaultRig &rig) { await(rig.auth->sendOTP(FaultRig::email)); };
    operation.run = [](FaultRig &rig) {
        SignInForm form(formRequests(rig));
        form.setEmail(FaultRig::email);
        form.setCode(rig.lastCode());
        await(form.verifyTask());
        // The number of claim requests shows whether a successful verify went on to claim guest
        // purchases: 1 on success, 0 on failure.
        return Outcome{form.errorText(), QStringLiteral("%1, %2 claim(s)").arg(sessionState(rig)).arg(
                                             rig.requestCount(QStringLiteral("/api/claim-purchases")))};
    };
    operation.expected = [](const Fault &fault) {
        if (!fault.fails())
            return Outcome{QString(), QStringLiteral("signed in, session stored, 1 claim(s)")};
        return Outcome{SignInForm::verifyFailedMessage, QStringLiteral("signed out, no session stored, 0 claim(s)")};
    };
    return operation;
}

Operation signInLink()
{
    Operation operation{QStringLiteral("sign-in link"), QStringLiteral("/auth/v1/token"), false, false};
    operation.prepare = [](FaultRig &rig) { await(rig.auth->sendOTP(FaultRig::email)); };
    operation.run = [](FaultRig &rig) {
        // The browser follows the mailed link; the store sends it back to the app with a code.
        const QByteArray appLink = rig.store.send("GET", rig.lastLink()).header("Location");
        rig.links->handle(QString::fromUtf8(appLink));
        // Either an error or a claim request marks the end of the sign-in attempt; the 50 ms that
        // follow let remaining state writes land.
        waitUntil([&] { return rig.links->lastError() || rig.requestCount(QStringLiteral("/api/claim-purchases")) > 0; });
        processEventsFor(std::chrono::milliseconds(50));
        return Outcome{rig.links->lastError().value_or(QString()), sessionState(rig)};
    };
    operation.expected = [](const Fault &fault) {
        if (!fault.fails())
            return Outcome{QString(), QStringLiteral("signed in, session stored")};
        return Outcome{DeepLinkHandler::signInLinkFailed, QStringLiteral("signed out, no session stored")};
    };
    return operation;
}

Operation refreshAtLaunch()
{
    Operation operation{QStringLiteral("refresh"), QStringLiteral("/auth/v1/token"), true, false};
    operation.run = [](FaultRig &rig) {
        // The persisted session is snapshotted before the token is expired, so the comparison
        // below can tell kept, removed and replaced apart.
        const QByteArray before = rig.storedSession();
        rig.expireAccessToken();
        // The next launch finds the expired session and refreshes it.
        std::unique_ptr<AuthClient> client = rig.newAuthClient();
        AuthService auth(*client, rig.network, rig.clock, FaultRig::timeouts);
        // The exception is ignored: the result is read from the AuthService and the persisted
        // session instead.
        attempt(client->currentSession());
        processEventsFor(std::chrono::milliseconds(50));
        const QByteArray after = rig.storedSession();
        // For example, a dropped connection should leave after equal to before ("stored session
        // kept"), while success writes a new session ("stored session replaced").
        return Outcome{auth.isSignedIn() ? QStringLiteral("signed in") : QStringLiteral("signed out"),
                       after == before ? QStringLiteral("stored session kept")
                           : after.isEmpty() ? QStringLiteral("stored session removed")
                                             : QStringLiteral("stored session replaced")};
    };
    operation.expected = [](const Fault &fault) {
        if (!fault.fails())
            return Outcome{QStringLiteral("signed in"), QStringLiteral("stored session replaced")};
        // Signed out for this run, but a refresh token that may still work is not thrown away.
        return Outcome{QStringLiteral("signed out"), QStringLiteral("stored session kept")};
    };
    return operation;
}

Operation claim()
{
    Operation operation{QStringLiteral("claim"), QStringLiteral("/api/claim-purchases")};
    operation.run = [](FaultRig &rig) {
        // Awaited directly, so the claim reports failure through claimErrorText rather than by
        // throwing.
        await(rig.auth->claimGuestPurchasesReporting());
        return Outcome{rig.auth->claimErrorText(), sessionState(rig)};
    };
    operation.expected = [](const Fault &fault) {
        // Only the status counts: a 2xx answer's body is never read.
        const bool failed = fault.fails() && fault.kind != Fault::Kind::notJson;
        return Outcome{failed ? AuthService::claimErrorMessage : QString(), QStringLiteral("signed in, session stored")};
    };
    return operation;
}

// --- The web API's page calls, through the checkout service; its preview signing.

Outcome pageExpected(const Fault &fault)
{
    // Worked cases: 409 gives the active-subscription text and 1 resync request, and 500 gives
    // "Checkout failed (500). Please try again."; non-status faults, including both 200 ones, get
    // the connection message.
    if (!fault.fails())
        return {QString(), QStringLiteral("page to show, 0 resync request(s)")};
    if (fault.kind != Fault::Kind::status)
        return {QStringLiteral("Couldn't reach checkout. Check your connection and try again."),
                QStringLiteral("no page, 0 resync request(s)")};
    if (fault.status == 401)
        return {QStringLiteral("Please sign in to continue."), QStringLiteral("no page, 0 resync request(s)")};
    if (fault.status == 409)
        return {QStringLiteral("You already have an active subscription."), QStringLiteral("no page, 1 resync request(s)")};
    return {QStringLiteral("Checkout failed (%1). Please try again.").arg(fault.status),
            QStringLiteral("no page, 0 resync request(s)")};
}

// The call's exception is ignored and the outcome is read from the checkout service; since no
// expectation contains ", still working", a service left busy fails the row.
Operation pageCall(const QString &name, const QString &path, std::function<QCoro::Task<>(FaultRig &)> call)
{
    Operation operation{name, path};
    operation.run = [call](FaultRig &rig) {
        attempt(call(rig));
        const CheckoutService &checkout = *rig.checkout;
        return Outcome{checkout.lastError().value_or(QString()),
                       QStringLiteral("%1%2, %3 resync request(s)")
                           .arg(checkout.pending() ? QStringLiteral("page to show") : QStringLiteral("no page"),
                                checkout.isWorking() ? QStringLiteral(", still working") : QString())
                           .arg(rig.resyncRequests)};
    };
    operation.expected = pageExpected;
    return operation;
}

// Shared by previewURLs and previewFetch so both work on the same object.
const QString previewPath = QStringLiteral("w1/landscape.jpg");

Operation previewURLs()
{
    Operation operation{QStringLiteral("preview URLs"), QStringLiteral("/api/preview-urls"), false, false};
    operation.run = [](FaultRig &rig) {
        // The cached check below shows whether a failed signing left a cache entry behind.
        const std::optional<QUrl> url = await(rig.previews->url(previewPath));
        return Outcome{url ? QStringLiteral("signed address") : QStringLiteral("no address"),
                       rig.previews->cached(previewPath) ? QStringLiteral("cached") : QStringLiteral("nothing cached")};
    };
    operation.expected = [](const Fault &fault) {
        if (!fault.fails())
            return Outcome{QStringLiteral("signed address"), QStringLiteral("cached")};
        return Outcome{QStringLiteral("no address"), QStringLiteral("nothing cached")};
    };
    return operation;
}

// --- A preview image through its signed address; an original.

Operation previewFetch()
{
    Operation operation{QStringLiteral("preview fetch"), QStringLiteral("/storage/v1/object/sign/previews/"), false, false};
    operation.run = [](FaultRig &rig) {
        // The address is signed directly through the store, and that path does not match the
        // storage prefix being faulted, so only the image fetch meets the fault.
        const QJsonObject answer =
            rig.store.send("POST", QStringLiteral("/api/preview-urls"),
                           QJsonDocument(QJsonObject{{QStringLiteral("paths"), QJsonArray{previewPath}}}).toJson())
                .object();
        const QUrl url(answer.value(QStringLiteral("urls")).toObject().value(previewPath).toString());
        auto resolve = [url]() -> QCoro::Task<std::optional<QUrl>> {
            std::optional<QUrl> resolved = url; // a copy: QCoro 0.8 moves from what co_return names
            co_return resolved;
        };
        // The image is requested at 240 with a resolver that hands back the pre-signed address;
        // files under Previews show whether anything reached the disk.
        const std::optional<QImage> image = await(rig.images->image(previewPath, 240, resolve));
        const QStringList files = rig.filesBelow(QStringLiteral("Previews"));
        return Outcome{image ? QStringLiteral("image") : QStringLiteral("no image"),
                       QStringLiteral("%1 file(s) on disk").arg(files.size())};
    };
    operation.expected = [](const Fault &fault) {
        if (!fault.fails())
            return Outcome{QStringLiteral("image"), QStringLiteral("1 file(s) on disk")};
        return Outcome{QStringLiteral("no image"), QStringLiteral("0 file(s) on disk")};
    };
    return operation;
}

Operation download()
{
    Operation operation{QStringLiteral("download"), QStringLiteral("/api/download/")};
    operation.run = [](FaultRig &rig) {
        // A thrown failure is kept and turned into the user's text below; the files, downloaded
        // flag and leftover progress are checked either way.
        const std::exception_ptr failure = attempt(rig.downloads->downloadWallpaper(QStringLiteral("w1"), QStringLiteral("w1-slug")));
        QString kept = rig.filesBelow(QStringLiteral("Wallpapers")).join(QStringLiteral(", "));
        if (kept.isEmpty())
            kept = QStringLiteral("nothing");
        if (rig.downloads->isDownloaded(QStringLiteral("w1-slug")))
            kept += QStringLiteral(" (downloaded)");
        // Progress entries left over after the call returns are reported so that an expectation
        // without them fails.
        if (!rig.downloads->progress().isEmpty())
            kept += QStringLiteral(" (progress left)");
        return Outcome{failure ? WallpaperController::friendlyDownloadFailure(failure) : QString(), kept};
    };
    operation.expected = [](const Fault &fault) {
        if (!fault.fails())
            return Outcome{QString(), QStringLiteral("w1-slug/w1-2.jpg, w1-slug/w1.jpg (downloaded)")};
        // Transport faults must leave nothing behind under Wallpapers.
        if (fault.isTransport())
            return Outcome{QStringLiteral("Download failed — check your internet connection and try again."), QStringLiteral("nothing")};
        // A complete 200 answer is kept as the archive even when it does not unpack; an original
        // goes to the disk as it arrives, so no bound applies to it.
        if (fault.kind == Fault::Kind::notJson || fault.kind == Fault::Kind::oversized)
            return Outcome{QStringLiteral("Download failed: …"), QStringLiteral("w1-slug/download.zip")};
        // Statuses without an entry, 409 and 500 here, fall back to "Download failed (HTTP n).
        // Please try again.".
        static const QHash<int, QString> texts{
            {401, QStringLiteral("Your session expired — sign in again to download this wallpaper.")},
            {403, QStringLiteral("This account doesn't own this wallpaper (or the subscription that unlocks it).")},
            {404, QStringLiteral("That download isn't available right now — please contact support.")}};
        return Outcome{texts.value(fault.status, QStringLiteral("Download failed (HTTP %1). Please try again.").arg(fault.status)),
                       QStringLiteral("nothing")};
    };
    return operation;
}

QList<Operation> allOperations()
{
    const CartItem sea{PurchaseKind::wallpaper, QStringLiteral("w2"), QStringLiteral("w2-slug"), QStringLiteral("Sea"),
                        49, true, QStringLiteral("w2/landscape.jpg")};
    Operation portal = pageCall(QStringLiteral("billing portal"), QStringLiteral("/api/portal"),
                                [](FaultRig &rig) { return rig.checkout->manageSubscription(); });
    // The portal is only reachable with a subscription, so its set-up subscribes first.
    portal.prepare = [](FaultRig &rig) { rig.subscribe(); };
    // The position in this list is the operation's row index: 17 operations in all.
    return {
        catalogQuery(QStringLiteral("settings"), 0),
        catalogQuery(QStringLiteral("wallpapers"), 1),
        catalogQuery(QStringLiteral("packs"), 2),
        catalogQuery(QStringLiteral("pack members"), 3),
        libraryQuery(QStringLiteral("entitlements"), QStringLiteral("user_wallpaper_entitlements"), true),
        libraryQuery(QStringLiteral("subscription"), QStringLiteral("subscriptions"), false),
        sendCode(),
        verifyCode(),
        signInLink(),
        refreshAtLaunch(),
        claim(),
        pageCall(QStringLiteral("checkout"), QStringLiteral("/api/checkout"),
                 [sea](FaultRig &rig) { return rig.checkout->checkout({sea}, FaultRig::email); }),
        pageCall(QStringLiteral("subscribe"), QStringLiteral("/api/subscribe"),
                 [](FaultRig &rig) { return rig.checkout->subscribe(SubscriptionPlan::monthly); }),
        portal,
        previewURLs(),
        previewFetch(),
        download(),
    };
}

// "…" at the end of an expected text stands for any non-empty rest (an error's own description).
bool matches(const QString &expected, const QString &actual)
{
    // Example: the stem of "Download failed: …" is "Download failed: ", so "Download failed: bad
    // archive" matches while the bare stem does not.
    if (!expected.endsWith(u'…'))
        return expected == actual;
    const QString stem = expected.chopped(1);
    return actual.startsWith(stem) && actual.size() > stem.size();
}

}

// The set-up before a fault runs with the rig's short time-outs, which a machine busy with other
// tests can miss: a timed-out set-up step is tried again, twice at most.
template <typename Step>
void settingUp(Step step)
{
    // Only TransportError is retried; any other exception propagates at once, and the third
    // transport failure is rethrown.
    for (int attempt = 1;; ++attempt) {
        try {
            step();
            return;
        } catch (const TransportError &) {
            if (attempt == 3)
                throw;
        }
    }
}

class FaultMatrixTest : public QObject
{
    Q_OBJECT

private slots:
    // With 17 operations and 17 faults, and the expiredToken row skipped for the 6 operations that
    // carry no access token, this gives 283 rows.
    void operationUnderFault_data()
    {
        QTest::addColumn<int>("operation");
        QTest::addColumn<int>("fault");
        const QList<Operation> operations = allOperations();
        const QList<Fault> faults = allFaults();
        for (qsizetype o = 0; o < operations.size(); ++o) {
            for (qsizetype f = 0; f < faults.size(); ++f) {
                if (faults[f].kind == Fault::Kind::expiredToken && !operations[o].usesAccessToken)
                    continue;
                const QString row = operations[o].name + QStringLiteral(" × ") + faults[f].name();
                QTest::newRow(qPrintable(row)) << int(o) << int(f);
            }
        }
    }

    void operationUnderFault()
    {
        QFETCH(int, operation);
        QFETCH(int, fault);
        // The lists are rebuilt here, so the indexes fetched from the row data are only valid
        // while both builders stay deterministic.
        const Operation op = allOperations().at(operation);
        const Fault what = allFaults().at(fault);
#ifdef __SANITIZE_ADDRESS__
        // Under AddressSanitizer Qt 6.4's network thread crashes taking apart an answer aborted
        // for its length (in ~QObject, on a connection already gone); not yet understood.
        if (what.kind == Fault::Kind::oversized)
            QSKIP("an answer aborted for its length crashes Qt's network thread under AddressSanitizer");
#endif

        // A fresh rig for each row, so faults and state never leak from one row into the next.
        FaultRig rig;
        if (op.signedIn) {
            // Signing in goes through the retry helper like the other set-up, and the check
            // confirms it worked before any fault is applied.
            settingUp([&] { rig.signIn(); });
            QVERIFY(rig.auth->isSignedIn());
        }
        settingUp([&] { op.prepare(rig); });
        // expiredToken is applied to the session itself; every other failing kind is injected at
        // the store under the operation's prefix.
        if (what.kind == Fault::Kind::expiredToken)
            rig.expireAccessToken();
        else if (what.kind != Fault::Kind::none)
            rig.injectFault(what.injection(op.faultPrefix));

        const Outcome outcome = op.run(rig);
        // Faults are cleared as soon as the run returns, before the expected outcome is built or
        // compared.
        rig.clearFaults();
        const Outcome expected = op.expected(what);
        // Shown text goes through matches so trailing "…" wildcards apply; kept state is compared
        // exactly below.
        QVERIFY2(matches(expected.shown, outcome.shown),
                 qPrintable(QStringLiteral("shown \"%1\", expected \"%2\"").arg(outcome.shown, expected.shown)));
        QCOMPARE(outcome.kept, expected.kept);
    }
};

// Runs the suite with a QCoreApplication, so no GUI application object is created.
QTEST_GUILESS_MAIN(FaultMatrixTest)
#include "FaultMatrixTest.moc"
