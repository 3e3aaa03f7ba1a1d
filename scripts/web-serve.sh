#!/usr/bin/env bash
# web-serve.sh [PORT [ADDRESS]]: builds the page and serves its folder,
# build/web/page, and nothing else, on 127.0.0.1 unless given another address,
# by default on port 8000: open http://127.0.0.1:8000/zhmi.html.
set -euo pipefail
cd "$(dirname "$0")/.."
port=${1:-8000}
address=${2:-127.0.0.1}
[[ "$port" =~ ^[0-9]+$ ]] || { echo "web-serve.sh: the port must be a number" >&2; exit 2; }
bash scripts/provision/setup.sh web
cmake --preset web -DZHMI_TESTS=OFF
cmake --build --preset web --target zhmi_page
exec python3 scripts/lib/page_server.py --address "$address" --port "$port" build/web/page
