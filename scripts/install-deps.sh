#!/usr/bin/env bash
# Installs what building, running and testing Tarvelin needs on Debian 12,
# only when something is missing. "install-deps.sh fuzz" adds clang and its
# fuzzer and sanitizer runtimes, for scripts/fuzz.sh; "install-deps.sh slurm"
# Slurm and munge, for the one-machine cluster of scripts/slurm-test.sh.
set -euo pipefail

packages=(g++ make cmake qt6-base-dev libgl-dev libgtest-dev libbenchmark-dev fonts-noto-cjk xvfb
          xauth locales
          # the icon's PNG sizes are drawn from its SVG
          librsvg2-bin
          # the package (dpkg-shlibdeps) and the checks of the installed files
          dpkg-dev file desktop-file-utils appstream groff-base
          # tarvelin-results --collect -o sweep.nc, and ncdump to read it back
          libnetcdf-dev netcdf-bin
          # the checks of what a desktop and a shell do with them: the decks'
          # media type (xdg-mime asks File::MimeInfo), GLib's launcher, the
          # completions
          shared-mime-info xdg-utils libfile-mimeinfo-perl libglib2.0-bin bash-completion)
if [ "${1:-}" = fuzz ]; then
    packages+=(clang libclang-rt-14-dev)
fi
if [ "${1:-}" = slurm ]; then
    packages+=(slurm-wlm munge)
fi

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

as_root=()
if [ "$(id -u)" -ne 0 ]; then
    as_root=(sudo)
fi

if [ "${#missing[@]}" -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    "${as_root[@]}" apt-get update
    DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi

# The tests also run under a German locale, which writes decimals with a comma.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    "${as_root[@]}" sed -i 's/^# *\(de_DE.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    "${as_root[@]}" locale-gen
fi
