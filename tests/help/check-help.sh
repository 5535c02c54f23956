#!/bin/sh
# Compares a program's --help with its golden copy; with --update, writes the copy anew from
# the program (the target help-golden does that for every program).
# usage: check-help.sh [--update] GOLDEN PROGRAM
set -eu
update=false
if [ "$1" = --update ]; then
  update=true
  shift
fi
golden=$1
program=$2
actual=$(mktemp)
trap 'rm -f "$actual"' EXIT
# The text is the same in every locale that has the characters: take one that has them all.
LC_ALL=C.UTF-8 "$program" --help >"$actual"
if $update; then
  cat "$actual" >"$golden"
  echo "wrote $golden"
  exit 0
fi
if ! diff -u "$golden" "$actual"; then
  echo "$(basename "$program") --help differs from $golden (lines with - are the copy's, + the program's)." >&2
  echo "When the change is meant, write the copies anew: cmake --build build --target help-golden" >&2
  exit 1
fi
