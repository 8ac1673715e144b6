#!/usr/bin/env bash
# One of the browser page's own checks in headless Chromium (web_page.mjs MODE SITE), with
# the test's npm packages installed first when they are missing.
#   tests/web/run-page-check.sh kept|restarted SITE
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
[ -d "$here/node_modules/puppeteer-core" ] || (cd "$here" && npm ci --no-audit --no-fund >/dev/null)
exec node "$here/web_page.mjs" "$1" "$2"
