#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when missing.
# Package names come from scripts/deps/*.txt (one or more a line, '#' starts a
# comment); scripts/deps/*.sh are run first for set-up that must come before
# the install (such as adding an architecture). Run as root, or with sudo.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi

for hook in "$ROOT"/scripts/deps/*.sh; do
  [ -e "$hook" ] || continue
  SUDO="$SUDO" bash "$hook"
done

pkgs=$(cat "$ROOT"/scripts/deps/*.txt 2>/dev/null | sed 's/#.*//' | tr -s ' \t' '\n\n' | sed '/^$/d' | sort -u)
missing=()
for p in $pkgs; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
