#!/bin/sh
# The interop tests where the PHP peer or php is missing: under CI=true they fail, naming what is
# missing and where it was looked for; outside CI they skip with the same reason.
set -u
tests=${1:?the interop test binary}
filter='PhpPeerTest.*:RoundTrip.*'
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
status=0
fail() {
  echo "FAIL: $1" >&2
  printf '%s\n' "$2" | tail -n 30 >&2
  status=1
}

# No peer where it is looked for.
missing=$work/no-such-peer
out=$(CI=true ZEL_PHP_PEER_DIR=$missing "$tests" --gtest_filter="$filter" 2>&1) &&
  fail "CI=true and no peer: the run passed" "$out"
case $out in
  *"CI=true, so the interop tests must run, but the PHP kernel peer is absent: no $missing/start"*) ;;
  *) fail "CI=true and no peer: the failure does not name $missing/start" "$out" ;;
esac
out=$(unset CI; ZEL_PHP_PEER_DIR=$missing "$tests" --gtest_filter="$filter" 2>&1) ||
  fail "no CI and no peer: the run failed" "$out"
case $out in
  *"skipped: the PHP kernel peer is absent: no $missing/start"*) ;;
  *) fail "no CI and no peer: the skip does not say why" "$out" ;;
esac

# A peer, but no php on PATH.
mkdir -p "$work/peer" "$work/bin" && : > "$work/peer/start"
out=$(CI=true ZEL_PHP_PEER_DIR=$work/peer PATH=$work/bin "$tests" --gtest_filter="$filter" 2>&1) &&
  fail "CI=true and no php: the run passed" "$out"
case $out in
  *"CI=true, so the interop tests must run, but php is not installed: none on PATH ($work/bin)"*) ;;
  *) fail "CI=true and no php: the failure does not say where php was looked for" "$out" ;;
esac
exit $status
