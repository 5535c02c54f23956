#!/bin/sh
# Fails when a program started again and again (ZELCommand, zelcall) loads the shared C++
# runtime or libgcc_s: each is a library more for the loader at every start, and both programs
# link them in.
# Exit 77 (skipped) when a program was not built, or was built with a sanitizer (whose runtime
# brings those libraries along).
[ $# -gt 0 ] || { echo "no program built; nothing to check"; exit 77; }
status=0
for bin in "$@"; do
  [ -x "$bin" ] || { echo "$bin was not built; nothing to check"; exit 77; }
  libs=$(ldd "$bin") || { echo "ldd failed on $bin"; exit 1; }
  if echo "$libs" | grep -Eq 'lib[at]san|libubsan'; then
    echo "$bin is built with a sanitizer; nothing to check"
    exit 77
  fi
  echo "$bin:"
  echo "$libs"
  bad=$(echo "$libs" | grep -E 'libstdc\+\+|libgcc_s' || true)
  if [ -n "$bad" ]; then
    echo "$bin loads libraries it must not load at start:"
    echo "$bad"
    status=1
  fi
done
[ $status -eq 0 ] && echo "OK: neither the shared C++ runtime nor libgcc_s"
exit $status
