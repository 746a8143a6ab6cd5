#!/usr/bin/env bash
# Builds the Debian package of Temvora, temvora_<version>_<arch>.deb, into the
# folder given as the first argument (the checkout when none is given), and
# checks it with lintian when lintian is installed (an error of it fails the
# script).
#
# The program is built for release, without the tests, in build-package/ with
# Debian's own compiler and linker flags (dpkg-buildflags); TEMVORA_PACKAGE_BUILD_DIR
# names another build folder, which is used as it is configured when it already
# is (CI packs the program it has just built and tested). CPack's DEB generator
# makes the package from the tree's install rules (cmake/Install.cmake) and lets
# dpkg-shlibdeps name the libraries the programs link.
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-.}")
build_dir=${TEMVORA_PACKAGE_BUILD_DIR:-build-package}
jobs=${TEMVORA_JOBS:-$(nproc)}

if [ ! -f "$build_dir/CMakeCache.txt" ]; then
  eval "$(dpkg-buildflags --export=sh)"
  # CMake takes no CPPFLAGS: Debian's preprocessor flags (_FORTIFY_SOURCE) go with the compiler's.
  export CFLAGS="$CFLAGS $CPPFLAGS" CXXFLAGS="$CXXFLAGS $CPPFLAGS"
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DTEMVORA_BUILD_TESTS=OFF -DTEMVORA_BUILD_BENCHMARKS=OFF
fi
cmake --build "$build_dir" -j "$jobs" --target Temvora Setvane temvora-dbtool temvora-terminal-sim \
      Pravlink Quindle Kestrup Vandrop TerminalPipe Dotwren Tiddex temvora-install-files

# Files and folders in the package as Debian keeps them, whatever the umask.
umask 022
rm -rf "$build_dir/_CPack_Packages"
(cd "$build_dir" && cpack -G DEB >/dev/null)
deb=$(ls "$build_dir"/temvora_*.deb)
mkdir -p "$out"
mv -f "$deb" "$out/"
deb="$out/$(basename "$deb")"
echo "package: $deb ($(du -k "$deb" | cut -f1) kB)"
dpkg-deb --field "$deb" Depends | tr ',' '\n' | sed 's/^ */  depends: /'

if command -v lintian >/dev/null; then
  echo "lintian:"
  lintian --info --display-info "$deb" | sed 's/^/  /' || { echo "lintian found errors in $deb" >&2; exit 1; }
fi
