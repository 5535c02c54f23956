#!/bin/sh
# The library's layers point one way: client/ (the SOAP runtime) includes nothing of the
# kernel's services or above, api/ nothing of the facade or above; the kernel's side of the
# codec (server/) sees only client/, and the library sees nothing of it. Also catches a way around
# the include roots: a relative path that climbs out of the layer's folder.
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
check client 'api|kernel|server|tools|front|ui|tests|bench|fuzz|examples'
check api 'kernel|server|tools|front|ui|tests|bench|fuzz|examples'
check kernel 'server|tools|front|ui|tests|bench|fuzz|examples'
check server 'api|kernel|tools|front|ui|tests|bench|fuzz|examples'
exit $status
