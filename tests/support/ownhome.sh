#!/bin/sh
# Runs one test program with a home folder of its own, made for this run and removed after it,
# so that what the program writes there (the "PDF" printer's files, the user configuration, a
# scheduler's socket) never outlives the run nor meets an earlier run's files.
#   ownhome.sh [VARIABLE=value ...] program
# The variables are set for the program alone.
home=$(mktemp -d "${TMPDIR:-/tmp}/emblaro-test.XXXXXX") || exit 1
trap 'rm -rf "$home"' EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
HOME="$home" XDG_RUNTIME_DIR="$home" CUPS_SERVER="$home/no-cups.sock" env "$@"
