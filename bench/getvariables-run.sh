#!/usr/bin/env bash
# A whole `zelcall IZELVariableManager GetVariables` run against answers of 10,000 and 60,000
# variables served over loopback (variables-server): its recv-family system calls (strace), its
# CPU time (user + system) and its peak memory against the answer's size (median and range of
# RUNS runs), beside a bare pugixml parse of the same body.
#   bench/getvariables-run.sh [BUILD_DIR [OTHER_BUILD_DIR]]   (needs strace; GNU time)
# With a second build directory its zelcall is measured the same way, in the same sitting.
# COUNTS chooses the answers' sizes (default "10000 60000").
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
other=${2:-}
runs=${RUNS:-9}
counts=${COUNTS:-10000 60000}
work=$(mktemp -d)
server=""
trap '[[ -n "$server" ]] && kill "$server" 2>/dev/null; rm -rf "$work"' EXIT

measure() {
  local zelcall=$1 port=$2 bytes=$3
  local call=("$zelcall" -P "$port" IZELVariableManager GetVariables "VariableIDs=[10000,10001]")
  strace -f -c -o "$work/strace" -e trace=recvfrom,recvmsg,recv,read,readv "${call[@]}" >/dev/null 2>&1
  local recvs
  recvs=$(awk '$NF ~ /^(recvfrom|recvmsg|recv)$/ {n += $4} END {print n + 0}' "$work/strace")
  : >"$work/times"
  for _ in $(seq "$runs"); do
    /usr/bin/time -f '%U %S %M' -a -o "$work/times" "${call[@]}" >/dev/null
  done
  python3 - "$work/times" "$zelcall" "$recvs" "$bytes" <<'PY'
import statistics, sys
rows = [list(map(float, l.split())) for l in open(sys.argv[1]) if l.strip()]
body = int(sys.argv[4])
cpu = [1000 * (u + s) for u, s, _ in rows]
rss = [m / 1024 for _, _, m in rows]
f = lambda v: f"{statistics.median(v):.0f} ({min(v):.0f}-{max(v):.0f})"
ratio = statistics.median(rss) * 1024 * 1024 / body
print(f"{sys.argv[2]}: recv calls {sys.argv[3]}; cpu ms {f(cpu)}; peak RSS MiB {f(rss)} = {ratio:.2f}x the body")
PY
}

for count in $counts; do
  port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
  "$build/bench/variables-server" --count "$count" "$port" >"$work/server.out" &
  server=$!
  for _ in $(seq 600); do grep -q listening "$work/server.out" 2>/dev/null && break; sleep 0.05; done
  read -r _ _ bytes <"$work/server.out"
  echo "$count variables: answer of $bytes bytes ($((bytes / 1048576)) MiB); goal for recv calls: at most $((bytes / 32768 + 20))"
  measure "$build/tools/zelcall" "$port" "$bytes"
  [[ -n "$other" ]] && measure "$other/tools/zelcall" "$port" "$bytes"
  "$build/bench/variables-server" --count "$count" --body "$work/body.xml"
  "$build/bench/variables-server" --bare-parse "$work/body.xml"
  kill "$server" 2>/dev/null
  wait "$server" 2>/dev/null || true
  server=""
done
