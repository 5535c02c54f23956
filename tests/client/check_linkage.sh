#!/bin/sh
# Fails when the tool binary maps an OpenSSL, libcurl or Qt library at start.
# Exit 77 (skipped) when no binary was built.
bin="$1"
if [ -z "$bin" ] || [ ! -x "$bin" ]; then
  echo "ZELCommand was not built; nothing to check"
  exit 77
fi
libs=$(ldd "$bin") || { echo "ldd failed on $bin"; exit 1; }
echo "$libs"
bad=$(echo "$libs" | grep -Ei 'libssl|libcrypto|libcurl|libQt|libgnutls|libnss3' || true)
if [ -n "$bad" ]; then
  echo "ZELCommand maps libraries it must not load at start:"
  echo "$bad"
  exit 1
fi
echo "OK: no OpenSSL, libcurl or Qt library"
