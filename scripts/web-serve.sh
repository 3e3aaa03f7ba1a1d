#!/usr/bin/env bash
# web-serve.sh [PORT]: builds the page and serves it on 127.0.0.1, by default
# on port 8000: open http://127.0.0.1:8000/zhmi.html.
set -euo pipefail
cd "$(dirname "$0")/.."
port=${1:-8000}
[[ "$port" =~ ^[0-9]+$ ]] || { echo "web-serve.sh: the port must be a number" >&2; exit 2; }
bash scripts/setup.sh web
cmake --preset web -DZHMI_TESTS=OFF
cmake --build --preset web --target zhmi
echo "Serving http://127.0.0.1:$port/zhmi.html (Ctrl+C ends it)"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory build/web
