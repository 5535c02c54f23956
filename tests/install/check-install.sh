#!/usr/bin/env bash
# Installs the build into a scratch prefix and uses it as another project would with
# find_package(ZELCommand): only the public headers are there, together they compile with
# nothing but the installed package, and the example program built against it talks to the
# installed simulator through the facade.
set -euo pipefail
build=$1 source=$2 scratch=$3
rm -rf "$scratch"
prefix=$scratch/prefix
include=$prefix/include/zelcommand
cmake --install "$build" --prefix "$prefix" >/dev/null
test -f "$prefix/share/man/man1/ZELCommand.1.gz"
test -x "$prefix/bin/ZELCommand"
test -f "$include/kernel/UZELKernel.h"

# The codec, the transport and the helpers behind them are the library's own.
for internal in client/soap/SoapReader.h client/soap/SoapWriter.h client/http/HttpConnection.h client/sys/Socket.h \
                client/http/ResponseParser.h client/auth/Netrc.h client/xml/XmlText.h client/base/Base64.h \
                client/types/ValueText.h client/soap/WireText.h client/soap/SoapEnvelope.h client/base/AsciiCase.h api/ServiceAdapter.h; do
  # A name that left the sources would make this check hold by itself.
  [[ -f $source/$internal ]] || { echo "$internal is not in the sources: update this list" >&2; exit 1; }
  [[ ! -e $include/$internal ]] || { echo "an internal header is installed: $internal" >&2; exit 1; }
done

# Every installed header at once, against the installed package alone: a public header that
# includes one left out of the install list does not compile here.
headers=$scratch/headers
mkdir -p "$headers"
(cd "$include" && find . -name '*.h' | LC_ALL=C sort | sed 's|^\./\(.*\)$|#include <zelcommand/\1>|') >"$headers/all.cpp"
[[ $(wc -l <"$headers/all.cpp") -ge 20 ]] || { echo "too few installed headers:" >&2; cat "$headers/all.cpp" >&2; exit 1; }
cat >"$headers/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(all_headers LANGUAGES CXX)
find_package(ZELCommand REQUIRED)
add_library(all_headers OBJECT all.cpp)
target_link_libraries(all_headers PRIVATE ZELCommand::zelclient)
CMAKE
cmake -S "$headers" -B "$headers/build" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$headers/build" >"$headers/build.log" 2>&1 || { cat "$headers/build.log" >&2; exit 1; }

cmake -S "$source/examples/kernel-info" -B "$scratch/example" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$scratch/example" >/dev/null
# Nothing listens on port 1: the example must report a transport failure, not crash.
if "$scratch/example/kernel-info" 127.0.0.1 1 2>"$scratch/err"; then
  echo "the example succeeded without a kernel" >&2
  exit 1
fi
grep -q "^TransportError: .*URL:http://127.0.0.1:1/soap/IZELSimpleKernel" "$scratch/err"
# The installed simulator answers with its sample: the kernel's version and six variables.
source "$source/tests/support/kernel-sim.sh"
start_kernel_sim "$prefix/bin/zel-kernel-sim" "$scratch/sim.out"
"$scratch/example/kernel-info" 127.0.0.1 "$sim_port" >"$scratch/example.out"
grep -qx 'kernel version 0204' "$scratch/example.out" || { cat "$scratch/example.out" >&2; exit 1; }
[[ $(grep -c '^variable ' "$scratch/example.out") -eq 6 ]] || { cat "$scratch/example.out" >&2; exit 1; }

# The same program built without CMake, as make or meson would build it: through pkg-config.
pc_dir=$(dirname "$(find "$prefix" -name zelcommand.pc | head -1)")
[[ -f $pc_dir/zelcommand.pc ]] || { echo "no zelcommand.pc installed" >&2; exit 1; }
# shellcheck disable=SC2046  # the flags are words
c++ $(PKG_CONFIG_PATH=$pc_dir pkg-config --cflags zelcommand) "$source/examples/kernel-info/main.cpp" \
  -o "$scratch/kernel-info-pc" $(PKG_CONFIG_PATH=$pc_dir pkg-config --libs --static zelcommand)
"$scratch/kernel-info-pc" 127.0.0.1 "$sim_port" >"$scratch/example-pc.out"
cmp -s "$scratch/example.out" "$scratch/example-pc.out" || { echo "the pkg-config build answers differently" >&2; exit 1; }
echo "installed package: public headers only, they compile together, the example reaches the simulator"
echo "and builds the same through pkg-config"
