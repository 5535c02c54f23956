# Sourced by the test scripts: start_kernel_sim PROGRAM OUTFILE starts the simulator on a free
# loopback port with its built-in sample, sets sim_port, and stops it when the script exits.
start_kernel_sim() {
  local program=$1 out=$2
  # Made here, not by the background job's redirection: a read before that job has run must find
  # the file (a failed read ends a script that runs under set -e).
  : >"$out"
  "$program" --port 0 >>"$out" 2>&1 &
  sim_pid=$!
  trap 'kill "$sim_pid" 2>/dev/null || true; wait "$sim_pid" 2>/dev/null || true' EXIT
  sim_port=""
  for _ in $(seq 200); do
    sim_port=$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$out")
    [[ -n $sim_port ]] && return 0
    sleep 0.05
  done
  echo "the simulator did not start:" >&2
  cat "$out" >&2
  return 1
}
