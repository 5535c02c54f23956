#!/bin/sh
# check-completion-syntax.sh SHELL TEMPLATE COMMAND...
# Reads a completion script with its shell's -n (parse, run nothing): the template as it stands,
# and the script COMMAND writes from it. A hole in the wrong place, or a generated part that
# breaks the quoting, fails here. Exit 77 (skipped) when the shell is not installed.
set -u
shell=${1:?bash, zsh or fish} template=${2:?template}
shift 2
if ! command -v "$shell" >/dev/null 2>&1; then
  echo "skipped: $shell is not installed"
  exit 77
fi
script=$(mktemp) || exit 1
trap 'rm -f "$script"' EXIT
"$@" >"$script" || { echo "$* failed" >&2; exit 1; }
status=0
for file in "$template" "$script"; do
  if ! "$shell" -n "$file"; then
    echo "$shell -n rejects $file" >&2
    status=1
  fi
done
exit $status
