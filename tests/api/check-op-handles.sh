#!/bin/sh
# A typed call that fits its operation handle compiles; one with a wrong argument type, a
# missing argument, a wrong result type or a handle missing from its service's list does not.
set -u
compiler=$1 includes=$2 probe=$3
compile() { "$compiler" -std=c++20 -fsyntax-only -I"$includes" "$@" "$probe" 2>&1; }
compile >/dev/null || { echo "the fitting call does not compile:" >&2; compile >&2; exit 1; }
for variant in ZEL_PROBE_WRONG_TYPE ZEL_PROBE_TOO_FEW ZEL_PROBE_WRONG_RESULT ZEL_PROBE_UNLISTED; do
  if compile -D$variant >/dev/null; then
    echo "$variant compiles, but must not" >&2
    exit 1
  fi
done
echo "calls through operation handles are checked by the compiler"
