#!/usr/bin/env bash
# tests/security/scan-logs.sh [--secret VALUE]... [--secrets-from JSON]... LOG...
# Fails (exit 1) when a log holds a secret of the session: a value given with --secret, any
# "access_token", "refresh_token", "code" or "token" string found in the JSON files given with
# --secrets-from (a stored session file, the local store's /__dev/outbox answer), or anything
# shaped like a JWT, which the app has no reason ever to log. Hits are reported as file:line
# with the secret masked. `--self-test` checks the scanner itself.
set -euo pipefail

if [ "${1:-}" = "--self-test" ]; then
    self=$(cd "$(dirname "$0")" && pwd)/$(basename "$0")
    dir=$(mktemp -d)
    trap 'rm -rf "$dir"' EXIT
    printf '%s\n' '{"access_token":"eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiJ1In0.c2lnbmF0dXJl","refresh_token":"r3fr3sh-t0ken-value","user":{"id":"u"}}' >"$dir/session.json"
    printf '%s\n' '[{"to":"a@b.c","code":"48151623","link":"x"}]' >"$dir/outbox.json"
    printf 'auth [info] signed in\nnet [info] POST api/checkout 200\n' >"$dir/clean.log"
    printf 'auth [info] refreshed with r3fr3sh-t0ken-value\n' >"$dir/refresh.log"
    printf 'auth [debug] verifying 48151623 for a@b.c\n' >"$dir/code.log"
    printf 'net [debug] Authorization: Bearer eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiJvdGhlciJ9.b3RoZXI\n' >"$dir/jwt.log"
    printf 'downloads [info] wrote 481516230 bytes\n' >"$dir/number.log"
    from=(--secrets-from "$dir/session.json" --secrets-from "$dir/outbox.json")
    "$self" "${from[@]}" "$dir/clean.log" "$dir/number.log" >/dev/null 2>&1 || { echo "self-test: clean logs flagged"; exit 1; }
    for log in refresh code jwt; do
        if "$self" "${from[@]}" "$dir/$log.log" >/dev/null 2>&1; then
            echo "self-test: $log.log not flagged"
            exit 1
        fi
    done
    "$self" --secret "signed" "$dir/clean.log" >/dev/null 2>&1 && { echo "self-test: --secret not used"; exit 1; }
    echo "self-test: ok"
    exit 0
fi

exec /usr/bin/python3 - "$@" <<'PY'
import json, re, sys

secrets, logs, args = set(), [], sys.argv[1:]
keys = {"access_token", "refresh_token", "code", "token"}

def collect(node):
    if isinstance(node, dict):
        for key, value in node.items():
            if key in keys and isinstance(value, str) and len(value) >= 6:
                secrets.add(value)
            collect(value)
    elif isinstance(node, list):
        for value in node:
            collect(value)

while args:
    arg = args.pop(0)
    if arg == "--secret":
        secrets.add(args.pop(0))
    elif arg == "--secrets-from":
        with open(args.pop(0), encoding="utf-8") as f:
            collect(json.load(f))
    else:
        logs.append(arg)
if not logs:
    sys.exit("usage: scan-logs.sh [--secret VALUE]... [--secrets-from JSON]... LOG...")

# A secret counts where it stands alone, not inside a longer run of the same characters.
patterns = [re.compile(r"(?<![A-Za-z0-9_-])" + re.escape(s) + r"(?![A-Za-z0-9_-])") for s in secrets if s]
jwt = re.compile(r"eyJ[A-Za-z0-9_-]{5,}\.eyJ[A-Za-z0-9_-]{5,}\.[A-Za-z0-9_-]+")
hits = 0
for log in logs:
    with open(log, encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            found = [p for p in patterns if p.search(line)] or ([jwt] if jwt.search(line) else [])
            if found:
                hits += 1
                masked = line.rstrip("\n")
                for p in patterns + [jwt]:
                    masked = p.sub("<secret>", masked)
                print(f"{log}:{number}: {masked}")
print(f"scan-logs: {len(logs)} log(s), {len(secrets)} secret(s), {hits} line(s) with a secret", file=sys.stderr)
sys.exit(1 if hits else 0)
PY
