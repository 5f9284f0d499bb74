#!/bin/sh
# The stand-in kiv, except that session-resume fails as no kiv should.
if [ "${1:-}" = session-resume ]; then
  echo "session-resume: broken on purpose" >&2
  exit 3
fi
exec "$GOLDEN_KIV_TOOL" "$@"
