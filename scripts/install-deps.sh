#!/usr/bin/env bash
# Installs what Temvora needs to build, test and run on Debian 12.
set -euo pipefail

# fonts-wqy-zenhei carries WenQuanYi Zen Hei Mono too, whose Latin letters and
# blanks are half a Chinese character wide: bill lines laid out by GBK bytes print
# in it and line up (fonts-noto-cjk's Noto Sans Mono CJK SC serves where present).
packages=(
  build-essential cmake ninja-build ccache pkg-config git lld
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-psql qt6-serialport-dev libgl-dev
  libsodium-dev libicu-dev libzint-dev libxlsxwriter-dev libfreexl-dev libzip-dev libsqlite3-dev libpq-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  postgresql-15 sqlite3 poppler-utils python3 python3-openpyxl
  fonts-wqy-zenhei qt6-translations-l10n libcups2-dev zbar-tools
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
