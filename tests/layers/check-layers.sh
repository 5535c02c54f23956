#!/bin/sh
# The library's layers point one way: client/ (the SOAP runtime) includes nothing of the
# kernel's services or above, api/ nothing of the facade or above; the kernel's side of the
# codec (server/) sees only client/, and the library sees nothing of it. Also catches a way around
# the include roots: a relative path that climbs out of the layer's folder. cli/, the command-line
# code front/ and tools/ share, stands below both and includes none of the project's folders;
# access/, the access by name that they share, stands on the library and below both (it reads
# numbers by cli/'s integer rule).
set -u
root=${1:?source directory}
status=0
check() {
  folder=$1 forbidden=$2
  hits=$(grep -nE "^[[:space:]]*#[[:space:]]*include[[:space:]]*\"(($forbidden)/|\.\./)" \
    "$root/$folder"/*.h "$root/$folder"/*.cpp 2>/dev/null)
  if [ -n "$hits" ]; then
    echo "$folder/ includes against the direction of the layers:" >&2
    echo "$hits" >&2
    status=1
  fi
}
check client 'api|kernel|access|server|cli|tools|front|ui|tests|bench|fuzz|examples'
check api 'kernel|access|server|cli|tools|front|ui|tests|bench|fuzz|examples'
check kernel 'access|server|cli|tools|front|ui|tests|bench|fuzz|examples'
check server 'api|kernel|access|cli|tools|front|ui|tests|bench|fuzz|examples'
# The programs' shared command-line code, under front/ and tools/: the standard library only.
check cli 'client|api|kernel|access|server|tools|front|ui|tests|bench|fuzz|examples'
# Access by name, shared by front/ and tools/: the library below it, nothing of the programs.
check access 'server|tools|front|ui|tests|bench|fuzz|examples'

# A class named ahead of its definition ("class TZELRio;") points at the folder that defines it
# as much as an include does, though no include root stops it.
check_names() {
  folder=$1 above=$2
  for name in $(sed -nE 's/^[[:space:]]*(class|struct)[[:space:]]+([A-Za-z_][A-Za-z0-9_]*)[[:space:]]*;.*/\2/p' \
                  "$root/$folder"/*.h "$root/$folder"/*.cpp | sort -u); do
    for up in $above; do
      hits=$(grep -lE "^[[:space:]]*(class|struct)[[:space:]]+$name([[:space:]]+final)?[[:space:]]*[:{]" \
        "$root/$up"/*.h 2>/dev/null)
      if [ -n "$hits" ]; then
        echo "$folder/ names $name, a class of $up/, against the direction of the layers" >&2
        status=1
      fi
    done
  done
}
check_names client 'api kernel server'
check_names api 'kernel'

# Above the runtime, the library uses only the runtime's installed headers (ZEL_PUBLIC_HEADERS
# in kernel/CMakeLists.txt): the codec, the transport and their helpers are the runtime's own.
public=$(sed -n 's|^[[:space:]]*\(client/[A-Za-z0-9_]*\.h\)[[:space:]]*$|\1|p' "$root/kernel/CMakeLists.txt")
if [ -z "$public" ]; then
  echo "no client/ headers on ZEL_PUBLIC_HEADERS in kernel/CMakeLists.txt: update this check" >&2
  status=1
fi
for folder in api kernel; do
  for file in "$root/$folder"/*.h "$root/$folder"/*.cpp; do
    for header in $(sed -n 's|^[[:space:]]*#[[:space:]]*include[[:space:]]*"\(client/[^"]*\)".*|\1|p' "$file"); do
      case " $(echo $public) " in
        *" $header "*) ;;
        *)
          echo "$folder/$(basename "$file") includes $header, which is internal to the runtime" >&2
          status=1
          ;;
      esac
    done
  done
done
exit $status
