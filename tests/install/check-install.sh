#!/usr/bin/env bash
# Installs the build into a scratch prefix and builds the example program against the
# installed package, as another project would with find_package(ZELCommand).
set -euo pipefail
build=$1 source=$2 scratch=$3
rm -rf "$scratch"
cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
test -f "$scratch/prefix/share/man/man1/ZELCommand.1"
test -x "$scratch/prefix/bin/ZELCommand"
cmake -S "$source/examples/kernel-info" -B "$scratch/example" -DCMAKE_PREFIX_PATH="$scratch/prefix" >/dev/null
cmake --build "$scratch/example" >/dev/null
# Nothing listens on port 1: the example must report a transport failure, not crash.
if "$scratch/example/kernel-info" 127.0.0.1 1 2>"$scratch/err"; then
  echo "the example succeeded without a kernel" >&2
  exit 1
fi
grep -q "^TransportError: .*URL:http://127.0.0.1:1/soap/IZELSimpleKernel" "$scratch/err"
echo "installed package builds and runs the example"
