#!/usr/bin/env bash
# A whole tool run side by side (hyperfine): ZELCommand -Q -S Kitchen 1 against the simulator,
# the C program replaying the same recorded requests over kept-alive sockets (the floor), and
# curl sending them in one process with --next. Also the tool's peak resident memory and the
# system calls of the tool and of the replay (strace -f -c).
#   bench/tool-run.sh [BUILD_DIR [OTHER_BUILD_DIR]]
# With a second build directory its ZELCommand runs in the same hyperfine run (before/after).
# Needs php for recording the requests (bench/record-requests.sh, which reads PHP_PEER), hyperfine,
# curl, strace.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
other=${2:-}
work=$(mktemp -d)
pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true; rm -rf "$work"' EXIT

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
wait_port() { for _ in $(seq 100); do (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null && return 0; sleep 0.05; done; return 1; }

# 1. Record the tool's requests with the PHP peer, which keeps every request body.
replay_args=()
curl_args=()
while IFS=$'\t' read -r service action body; do
  replay_args+=("/soap/$service" "$action" "$body")
  ((${#curl_args[@]})) && curl_args+=(--next)
  curl_args+=(-s -o /dev/null -H "SOAPAction: \"$action\"" -H "Content-Type: text/xml" --data-binary "@$body"
              "http://127.0.0.1:PORT/soap/$service")
done < <("$root/bench/record-requests.sh" "$build/front/ZELCommand" "$work")
echo "recorded $((${#replay_args[@]} / 3)) requests"

# 2. Time the three against the simulator (no display: the tool shows nothing anyway).
unset DISPLAY WAYLAND_DISPLAY
sim_port=$(free_port)
"$build/tools/zel-kernel-sim" --port "$sim_port" >/dev/null &
pids+=($!)
wait_port "$sim_port"
curl_line=$(printf '%q ' curl "${curl_args[@]//PORT/$sim_port}")
commands=("$build/front/ZELCommand -P $sim_port -Q -S Kitchen 1")
[[ -n "$other" ]] && commands+=("$other/front/ZELCommand -P $sim_port -Q -S Kitchen 1")
commands+=("$build/bench/replay $sim_port ${replay_args[*]}" "$curl_line")
hyperfine -N --warmup 20 --runs "${RUNS:-500}" --export-json "$work/times.json" "${commands[@]}"
# Median and range of each, in milliseconds.
python3 - "$work/times.json" <<'PY'
import json, statistics, sys
for r in json.load(open(sys.argv[1]))["results"]:
    t = [1000 * x for x in r["times"]]
    print(f"median {statistics.median(t):.2f} ms ({min(t):.2f}-{max(t):.2f})  {r['command'].split()[0]}")
PY
/usr/bin/time -v "$build/front/ZELCommand" -P "$sim_port" -Q -S Kitchen 1 2>&1 | grep 'Maximum resident'

# 2b. The same commands taking turns, run after run: on a busy machine hyperfine's one-after-
# the-other order lets a change of load fall on one command; taking turns shares it out.
python3 - "${ROUNDS:-300}" "${commands[@]:0:${#commands[@]}-1}" <<'PY'
import resource, shlex, statistics, subprocess, sys, time
rounds, commands = int(sys.argv[1]), [shlex.split(c) for c in sys.argv[2:]]
wall, cpu = [[] for _ in commands], [[] for _ in commands]
for _ in range(rounds):
    for k, c in enumerate(commands):
        r0, t0 = resource.getrusage(resource.RUSAGE_CHILDREN), time.perf_counter()
        subprocess.run(c, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        t1, r1 = time.perf_counter(), resource.getrusage(resource.RUSAGE_CHILDREN)
        wall[k].append(1000 * (t1 - t0))
        cpu[k].append(1000 * (r1.ru_utime - r0.ru_utime + r1.ru_stime - r0.ru_stime))
f = lambda v: f"{statistics.median(v):.2f} ({min(v):.2f}-{max(v):.2f})"
for k, c in enumerate(commands):
    print(f"taking turns: wall ms {f(wall[k])}, cpu ms {f(cpu[k])}  {c[0]}")
PY

# 3. System calls of one run each (the total line of strace's summary).
syscalls() { strace -f -c -o "$work/strace" "$@" >/dev/null 2>&1; echo "$(awk '/total/ {print $4}' "$work/strace") $1"; }
syscalls "$build/front/ZELCommand" -P "$sim_port" -Q -S Kitchen 1
[[ -n "$other" ]] && syscalls "$other/front/ZELCommand" -P "$sim_port" -Q -S Kitchen 1
syscalls "$build/bench/replay" "$sim_port" "${replay_args[@]}"
