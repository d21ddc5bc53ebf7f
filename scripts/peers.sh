#!/usr/bin/env bash
# Installs the peer programs the tests run (Claude Code CLI, an MCP server)
# into build/peers with npm. Tests find them through build/peers/node_modules.
set -euo pipefail
cd "$(dirname "$0")/.."
dest=${VANTOREL_PEERS_DIR:-build/peers}
mkdir -p "$dest"
cp tests/peers/package.json "$dest/package.json"
[ -f tests/peers/package-lock.json ] && cp tests/peers/package-lock.json "$dest/"
if [ -x "$dest/node_modules/.bin/claude" ] && cmp -s tests/peers/package.json "$dest/.installed" 2>/dev/null; then
  exit 0
fi
command -v npm >/dev/null || { echo "peers: npm is not installed"; exit 1; }
(cd "$dest" && timeout 600 npm install --no-audit --no-fund --loglevel=error)
cp tests/peers/package.json "$dest/.installed"
