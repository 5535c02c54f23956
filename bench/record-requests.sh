#!/usr/bin/env bash
# Records the requests of the typical tool run, ZELCommand -Q -S Kitchen 1, with the PHP kernel
# peer (which keeps every request body) and prints one line per exchange: the service, the
# SOAPAction and the file holding the request's body, separated by tabs.
#   bench/record-requests.sh ZELCOMMAND WORK_DIR
# The bodies stay under WORK_DIR/peer/requests. PHP_PEER names the PHP kernel peer's directory
# when it is not ../shared/peers/php-kernel beside the checkout. Used by tool-run.sh and
# startup.sh.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
zelcommand=$1
work=$2
peer=${PHP_PEER:-"$root/../shared/peers/php-kernel"}
pid=""
trap '[[ -n "$pid" ]] && kill "$pid" 2>/dev/null || true' EXIT

cat >"$work/data.json" <<'JSON'
{"version": 516, "variables": [{"id": 12345, "name": "Kitchen", "type": "vtBoolean", "value": false}],
 "scripts": []}
JSON
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
"$peer/start" "$port" "$work/data.json" "$work/peer" >/dev/null 2>&1 &
pid=$!
for _ in $(seq 100); do (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break; sleep 0.05; done
env -u DISPLAY -u WAYLAND_DISPLAY "$zelcommand" -P "$port" -Q -S Kitchen 1
python3 -c '
import json, sys
for line in open(sys.argv[1]):
    c = json.loads(line)
    print(c["service"], c["soapaction"].strip("\""), sys.argv[2] + "/" + c["request"] + ".xml", sep="\t")' \
  "$work/peer/calls.jsonl" "$work/peer/requests"
