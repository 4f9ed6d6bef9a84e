#!/usr/bin/env bash
# Installs every Debian 12 package the system needs to build, run and test.
# Runs as root directly, or through sudo for a normal user.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-charts-dev qt6-serialport-dev libqt6svg6 qt6-qpa-plugins
  qt6-translations-l10n
  postgresql-15 postgresql-client-15 libpq-dev
  libssl-dev openssl libxml2-dev libxml2-utils libxmlsec1-dev xmlsec1
  libcurl4-openssl-dev zlib1g-dev libqrencode-dev nlohmann-json3-dev libzip-dev
  poppler-utils zbar-tools faketime fonts-liberation2
  cups-client p7zip-full unzip
  libqt6opengl6-dev
  xvfb xauth util-linux procps
  locales
)

missing=()
for p in "${PACKAGES[@]}"; do
  # no pipe into grep -q: under pipefail a reader that stops early can fail the writer
  estado="$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)"
  [[ "$estado" == *"install ok installed"* ]] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends "${missing[@]}"
