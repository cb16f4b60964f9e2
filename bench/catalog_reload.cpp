// Catalog reload against the local store, next to the official JavaScript client fetching the
// same four tables from the same store: wall time per reload and decode time per row. Starts
// zn-localstore as a child process; installs @supabase/supabase-js with npm into a temporary
// folder and runs it with node.
//
//   catalog_reload [--wallpapers N] [--runs R] [--data DIR]   (a DIR seeded before is reused)

#include "LocalStoreProcess.h"

#include "AccessCredentials.h"
#include "Clock.h"
#include "JsonRows.h"
#include "LossyDecode.h"
#include "PostgrestClient.h"
#include "PreviewURLProvider.h"
#include "StoreService.h"
#include "SupabaseRepository.h"
#include "Wallpaper.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

// Both token requests answer with no token, so the benchmark runs signed out and uses only the
// publishable key.
struct SignedOut final : AccessCredentials {
    QCoro::Task<std::optional<QString>> currentAccessToken() override { co_return std::nullopt; }
    QCoro::Task<std::optional<QString>> refreshedAccessToken(const QString &) override { co_return std::nullopt; }
};

// On a machine shared with other work, the time this thread ran tells more than the wall clock.
qint64 threadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    // Seconds and nanoseconds are combined into one nanosecond count; for example, 2 s and 500 ns
    // give 2000000500.
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Takes a copy so the caller's order is kept. With an even count it returns the upper of the two
// middle values; for 4 values that is the value at index 2. The vector must not be empty.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Does two untimed reloads, then the timed ones, then parses the published wallpapers body 20
// times. It prints one JSON line, which main reads from node's output.
const char jsScript[] = R"JS(
const { createClient } = require('@supabase/supabase-js');
const [url, key, runs] = [process.argv[2], process.argv[3], Number(process.argv[4])];
// Node 20 has no WebSocket; the realtime transport is never used here.
const supabase = createClient(url, key, { auth: { persistSession: false, autoRefreshToken: false }, realtime: { transport: class {} } });
const newestFirst = { ascending: false, nullsFirst: false };
async function reload() {
  const answers = await Promise.all([
    supabase.from('app_settings').select('*').limit(1),
    supabase.from('wallpapers').select('*').eq('is_published', true).order('created_at', newestFirst),
    supabase.from('packs').select('*').eq('is_published', true).order('created_at', newestFirst),
    supabase.from('pack_wallpapers').select('*'),
  ]);
  for (const answer of answers) if (answer.error) throw new Error(answer.error.message);
  return answers[1].data.length;
}
(async () => {
  await reload(); await reload();
  const times = [];
  let rows = 0;
  for (let i = 0; i < runs; ++i) {
    const start = process.hrtime.bigint();
    rows = await reload();
    times.push(Number(process.hrtime.bigint() - start) / 1e6);
  }
  times.sort((a, b) => a - b);
  const body = await (await fetch(url + '/rest/v1/wallpapers?select=*&is_published=eq.true', { headers: { apikey: key } })).text();
  const parses = 20;
  const start = process.hrtime.bigint();
  for (let i = 0; i < parses; ++i) JSON.parse(body);
  const parseNs = Number(process.hrtime.bigint() - start) / parses / rows;
  console.log(JSON.stringify({ medianMs: times[Math.floor(times.length / 2)], rows, parseNsPerRow: parseNs }));
})().catch((e) => { console.error(e); process.exit(1); });
)JS";

}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption wallpapers(QStringLiteral("wallpapers"), QStringLiteral("Catalog size."), QStringLiteral("n"), QStringLiteral("10000"));
    const QCommandLineOption runs(QStringLiteral("runs"), QStringLiteral("Reloads timed per client."), QStringLiteral("r"), QStringLiteral("15"));
    const QCommandLineOption data(QStringLiteral("data"), QStringLiteral("Store data folder (kept, reused)."), QStringLiteral("dir"));
    parser.addOptions({wallpapers, runs, data});
    parser.addHelpOption();
    parser.process(app);
    // A non-numeric or zero value converts to 0 and is raised to 1, so there is always at least
    // one timed run.
    const int runCount = std::max(1, parser.value(runs).toInt());

    QTemporaryDir scratch;
    // Without --data, the store lives in a temporary folder that is removed when scratch goes out
    // of scope, so each run seeds again.
    const QString dataDir = parser.isSet(data) ? parser.value(data) : scratch.filePath(QStringLiteral("store"));
    LocalStoreProcess store;
    std::printf("starting the store with %s wallpapers (seeding takes a while the first time)...\n", qPrintable(parser.value(wallpapers)));
    if (!store.start({QStringLiteral("--data"), dataDir, QStringLiteral("--port"), QStringLiteral("0"),
                      QStringLiteral("--wallpapers"), parser.value(wallpapers)}))
        return 1;
    const QString base = store.base;
    const QString key = QString::fromLatin1(store.key);

    // Ours: the store service's reload, its four queries concurrent, prefetch answered at once.
    QNetworkAccessManager network;
    SignedOut credentials;
    PostgrestClient client(credentials, {QUrl(base), key, QStringLiteral("bench")}, network);
    SupabaseRepository repo(client);
    PreviewURLProvider previews([](QStringList) -> QCoro::Task<QHash<QString, QUrl>> { co_return {}; }, SystemClock::shared());
    StoreService service(repo, previews, SystemClock::shared());
    std::vector<double> reloads;
    // Starting at -2 gives two untimed warm-up reloads, matching the JavaScript script. With 15
    // runs there are 17 reloads, of which 15 are timed.
    for (int i = -2; i < runCount; ++i) {
        QElapsedTimer timer;
        timer.start();
        QCoro::waitFor(service.reload());
        if (i >= 0)
            reloads.push_back(timer.nsecsElapsed() / 1e6);
    }
    // The error is checked only once, after all reloads.
    if (service.loadError()) {
        std::fprintf(stderr, "reload failed: %s\n", qPrintable(*service.loadError()));
        return 1;
    }
    // rows is the divisor for every per-row figure below, and the count each decode must
    // reproduce.
    const qsizetype rows = service.wallpapers().size();

    PostgrestQuery wallpaperQuery = client.from(QStringLiteral("wallpapers"));
    wallpaperQuery.select(QStringLiteral("*")).eq(QStringLiteral("is_published"), true);
    // The body is fetched once, outside the timing, so the decode loop measures only decoding of
    // the same body the JavaScript side parses.
    const QByteArray body = QCoro::waitFor(client.execute(wallpaperQuery));
    const int decodes = 20;
    QElapsedTimer decodeTimer;
    decodeTimer.start();
    const qint64 decodeCpuStart = threadCpuNs();
    for (int i = 0; i < decodes; ++i) {
        const LossyArray<Wallpaper> decoded = decodeLossyArray<Wallpaper>(body);
        // A decode that yields a different row count than the reload gave makes the whole run fail
        // rather than report a skewed figure.
        if (decoded.elements.size() != rows)
            return 1;
    }
    // Total time divided by decodes and rows; for example, 400 ms for 20 decodes of 10000 rows
    // gives 400e6 / 20 / 10000 = 2000 ns, or 2 us per row.
    const double decodeNsPerRow = double(decodeTimer.nsecsElapsed()) / decodes / double(rows);
    // CPU time of this thread over the same loop, less affected by other work on a shared machine
    // than the wall clock.
    const double decodeCpuNsPerRow = double(threadCpuNs() - decodeCpuStart) / decodes / double(rows);
    // The share of the JSON parse alone.
    QElapsedTimer parseTimer;
    parseTimer.start();
    for (int i = 0; i < decodes; ++i) {
        // Parsing alone, with no conversion to Wallpaper; the gap to decodeNsPerRow is the
        // decoding cost beyond the parse.
        if (JsonRows(body).verdict() != JsonRows::Verdict::array)
            return 1;
    }
    const double parseNsPerRow = double(parseTimer.nsecsElapsed()) / decodes / double(rows);

    // Theirs: the official JavaScript client, installed for this run only.
    QTemporaryDir js;
    QFile script(js.filePath(QStringLiteral("reload.js")));
    script.open(QIODevice::WriteOnly);
    script.write(jsScript);
    script.close();
    std::printf("installing @supabase/supabase-js with npm...\n");
    QProcess npm;
    npm.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Installs into the temporary folder only; node below runs with that folder as its working
    // directory, so require finds the package there.
    npm.start(QStringLiteral("npm"), {QStringLiteral("install"), QStringLiteral("--silent"), QStringLiteral("--no-audit"),
                                      QStringLiteral("--no-fund"), QStringLiteral("--prefix"), js.path(),
                                      QStringLiteral("@supabase/supabase-js")});
    QString jsLine;
    // npm gets up to 10 minutes; if npm or node fails, jsLine stays empty and the comparison is
    // reported as not measured.
    if (npm.waitForFinished(600000) && npm.exitCode() == 0) {
        QProcess node;
        node.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        node.setWorkingDirectory(js.path());
        node.start(QStringLiteral("node"), {script.fileName(), base, key, QString::number(runCount)});
        // The node run gets up to 30 minutes; only a zero exit code is taken as a result.
        if (node.waitForFinished(1800000) && node.exitCode() == 0)
            jsLine = QString::fromUtf8(node.readAllStandardOutput()).trimmed();
    }

    std::printf("\ncatalog reload, %lld published wallpapers, %d runs each (median)\n", static_cast<long long>(rows), runCount);
    std::printf("  ours:        %8.1f ms per reload, decode %.2f us per wallpaper row (goal <= 3 us; %.2f us of CPU time), of which simdjson parse %.2f us\n",
                median(reloads), decodeNsPerRow / 1000.0, decodeCpuNsPerRow / 1000.0, parseNsPerRow / 1000.0);
    if (jsLine.isEmpty()) {
        std::printf("  supabase-js: not measured (npm or node failed)\n");
    } else {
        // The same output line carries rows, but only medianMs and parseNsPerRow are used.
        const QJsonObject js = QJsonDocument::fromJson(jsLine.toUtf8()).object();
        const double theirs = js.value(QStringLiteral("medianMs")).toDouble();
        std::printf("  supabase-js: %8.1f ms per reload, JSON.parse %.2f us per wallpaper row\n", theirs,
                    js.value(QStringLiteral("parseNsPerRow")).toDouble() / 1000.0);
        // Below 1 means ours is faster; for example, 30 ms against 40 ms gives 0.75.
        std::printf("  ratio:       ours takes %.2fx the time of supabase-js (goal < 1)\n", median(reloads) / theirs);
    }
    return 0;
}
