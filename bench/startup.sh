#!/usr/bin/env bash
# Start-up beside the process floor, in one hyperfine run: an empty C program (gcc -O2),
# `ZELCommand --version`, `zelcall --version`, and the typical run `ZELCommand -Q -S Kitchen 1`
# against the simulator beside the C program replaying the same exchanges (bench/replay.c);
# each one's median and its ratio to its floor, then its page faults (perf stat), the
# programs' sizes, relative relocations and initialisers run before main.
#   bench/startup.sh [BUILD_DIR [OTHER_BUILD_DIR]]
# The build directories are Release builds (at least the targets ZELCommand, zelcall and
# zel-kernel-sim); their programs are measured stripped, as packaged. With a second build
# directory its programs run in the same hyperfine run (before/after, the second named "after").
# Needs gcc, hyperfine, perf, php (bench/record-requests.sh). RUNS sets hyperfine's runs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
builds=("${1:-$root/build}")
[[ -n "${2:-}" ]] && builds+=("$2")
work=$(mktemp -d)
sim=""
trap '[[ -n "$sim" ]] && kill "$sim" 2>/dev/null; rm -rf "$work"' EXIT
unset DISPLAY WAYLAND_DISPLAY

# The floors, and each build's programs stripped as the package strips them.
echo 'int main(void) { return 0; }' >"$work/empty.c"
gcc -O2 -o "$work/empty" "$work/empty.c"
gcc -O2 -std=c11 -D_GNU_SOURCE -o "$work/replay" "$root/bench/replay.c"
names=()
for k in "${!builds[@]}"; do
  name=$([[ ${#builds[@]} -eq 1 ]] && echo this || ([[ $k -eq 0 ]] && echo before || echo after))
  names+=("$name")
  mkdir "$work/$name"
  strip -s -R .comment -o "$work/$name/ZELCommand" "${builds[$k]}/front/ZELCommand"
  strip -s -R .comment -o "$work/$name/zelcall" "${builds[$k]}/tools/zelcall"
done

replay=("$work/replay" PORT)
while IFS=$'\t' read -r service action body; do
  replay+=("/soap/$service" "$action" "$body")
done < <("$root/bench/record-requests.sh" "$work/${names[0]}/ZELCommand" "$work")

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
"${builds[0]}/tools/zel-kernel-sim" --port "$port" >/dev/null &
sim=$!
for _ in $(seq 100); do (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break; sleep 0.05; done

# Rows: label, floor's label, command.
rows=("empty C program||$work/empty")
for name in "${names[@]}"; do
  rows+=("$name: ZELCommand --version|empty C program|$work/$name/ZELCommand --version"
         "$name: zelcall --version|empty C program|$work/$name/zelcall --version")
done
rows+=("raw-socket replay||${replay[*]//PORT/$port}")
for name in "${names[@]}"; do
  rows+=("$name: ZELCommand -Q -S Kitchen 1|raw-socket replay|$work/$name/ZELCommand -P $port -Q -S Kitchen 1")
done
commands=()
for row in "${rows[@]}"; do commands+=("${row##*|}"); done
hyperfine -N --style none --warmup 50 --runs "${RUNS:-1000}" --export-json "$work/times.json" "${commands[@]}" >/dev/null

# Page faults of each, the mean of 200 runs.
for k in "${!rows[@]}"; do
  read -ra command <<<"${commands[$k]}"
  perf stat -x, -e page-faults -r 200 -o "$work/faults.$k" "${command[@]}" >/dev/null
done

python3 - "$work" "${rows[@]}" <<'PY'
import json, statistics, sys
work, rows = sys.argv[1], [r.split("|") for r in sys.argv[2:]]
medians = {}
print(f"| | median | page faults |\n|---|---|---|")
for k, ((label, floor, _), r) in enumerate(zip(rows, json.load(open(f"{work}/times.json"))["results"])):
    medians[label] = 1000 * statistics.median(r["times"])
    faults = next(l.split(",")[0] for l in open(f"{work}/faults.{k}") if "page-faults" in l)
    ratio = f" ({medians[label] / medians[floor]:.2f}x)" if floor else ""
    print(f"| {label} | {medians[label]:.2f} ms{ratio} | {float(faults):.0f} |")
PY

# What the loader and the start-up do before main, per program.
echo
echo "| program | bytes | relative relocations | other relocations | initialisers before main |"
echo "|---|---|---|---|---|"
for k in "${!builds[@]}"; do
  for program in front/ZELCommand tools/zelcall; do
    stripped="$work/${names[$k]}/${program##*/}"
    relocs=$(readelf -rW "$stripped")
    relative=$(grep -c R_X86_64_RELATIVE <<<"$relocs" || true)
    # A packed table (.relr.dyn) holds them in bitmap words: readelf counts the places they fix.
    packed=$(awk '/\.relr\.dyn/ {words = $(NF - 1); getline; print $1 " in " words " words"}' <<<"$relocs")
    [[ -n "$packed" ]] && relative="$((relative + ${packed%% *})) (packed: ${packed#* })"
    other=$(grep -cE 'R_X86_64_(GLOB_DAT|JUMP_SLO|64|DTPMOD64|TPOFF64)' <<<"$relocs" || true)
    inits=$(nm -C "${builds[$k]}/$program" | grep -c '_GLOBAL__sub_I_' || true)
    echo "| ${names[$k]}: ${program##*/} | $(stat -c %s "$stripped") | $relative | $other | $inits |"
  done
done
