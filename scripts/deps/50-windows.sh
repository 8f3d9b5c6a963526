#!/usr/bin/env bash
# Wine's 32-bit part is an i386 package: add the architecture before the
# install, whose own apt-get update then reads its package lists.
set -euo pipefail
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  ${SUDO:-} dpkg --add-architecture i386
fi
