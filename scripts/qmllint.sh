#!/usr/bin/env bash
# scripts/qmllint.sh [build-dir]: qmllint over every QML file (the views' module as
# qt_add_qml_module declares it, and the QML tests against the built module). Fails on any
# warning; src/app/views/.qmllint.ini says which kinds are only shown, and why.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
cmake --build "$build" --target all_qmllint
cd "$root/tests/qml"
/usr/lib/qt6/bin/qmllint -I "$build/src/app/views" -I "$build/tests/qml" ./*.qml
