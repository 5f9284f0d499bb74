#!/bin/sh
# Runs the suite against the stand-in kiv, or against KIV_WRAPPER (a path
# in the test's runfiles) when that is set.
set -eu
tool=$GOLDEN_KIV_TOOL
if [ -n "${KIV_WRAPPER:-}" ]; then
  tool=$PWD/${KIV_WRAPPER#./}
fi
KIV_BINARY=$tool
export KIV_BINARY
exec "$GOLDEN_KIV_SUITE" "$@"
