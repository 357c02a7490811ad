#!/usr/bin/env bash
# Cross-builds Tarvelin for 64-bit Windows on Debian 12 with mingw-w64 and runs
# its tests under Wine. Not part of scripts/test.sh: the first run builds Qt.
#
# 1. Installs what is missing (mingw-w64, Wine, Xvfb, the host Qt tools).
# 2. Builds Qt's qtbase (Core, Gui, Widgets, Test, the Windows platform plugin)
#    from Debian's qt6-base source into the cache; later runs reuse it.
# 3. Builds GoogleTest from Debian's googletest source into the cache.
# 4. Builds tarvelin.exe, its tests and the other programs in build-windows/,
#    installs the programs with the DLLs they need into the program folder,
#    zips it as build-windows/tarvelin-windows.zip and makes the installer
#    build-windows/tarvelin-VERSION-win64.exe.
# 5. Runs every test executable under Wine (Xvfb, Windows platform plugin),
#    reads the results from Google Test's XML files.
# 6. Tests the installer under Wine in a prefix of its own, and the main
#    window's keyboard path with keys sent from the X side; ends with
#    "N passed, M failed" over the tests and these checks, and exits
#    non-zero when a step or a test fails.
#
# The cache is $TARVELIN_CACHE (default ~/.cache/tarvelin).
set -euo pipefail
cd "$(dirname "$0")/.."
top="$PWD"
cache="${TARVELIN_CACHE:-$HOME/.cache/tarvelin}"
build="$top/build-windows"
jobs=2  # the machines this runs on are shared; more does not help
triple=x86_64-w64-mingw32
qt_prefix="$cache/qt6-mingw"
gtest_prefix="$cache/googletest-mingw"
toolchain="$cache/mingw-w64-x86_64.cmake"
# strip writes a time into each program and DLL: this one (that of the last
# commit), so that the same sources give the same bytes and the program
# folder and the installer's hold the same files.
export SOURCE_DATE_EPOCH="${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || echo 0)}"
# No menu entries of the host's desktop for what the Windows programs install.
export WINEPREFIX="$cache/wine" WINEDEBUG=-all \
    WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

as_root=()
if [ "$(id -u)" -ne 0 ]; then
    as_root=(sudo)
fi

started=$SECONDS
phase_started=$SECONDS
times=()
phase_end() {
    if [ -n "${phase_name:-}" ]; then
        times+=("$phase_name: $((SECONDS - phase_started)) s")
    fi
    phase_name=""
}
phase() {
    phase_end
    phase_name="$1"
    phase_started=$SECONDS
    echo "== $1"
}

# The part that needs a display: every test executable under Wine, one at a
# time. Writes "passed failed" to the file named by its second argument.
if [ "${1:-}" = --tests-under-display ]; then
    results="$2"
    shift 2
    passed=0
    failed=0
    status=0
    # The first Wine start in a new prefix creates it (~20 s).
    wine wineboot --init >/dev/null 2>&1 || true
    # Wine has no Courier New, Windows's fixed-pitch font (the deck check
    # window's); Liberation Mono has its metrics.
    wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'Courier New' \
        /d 'Liberation Mono' /f >/dev/null 2>&1 || true
    attribute() { sed -n "s/.*<testsuites[^>]* $1=\"\([0-9]*\)\".*/\1/p" "$2" | head -1; }
    for test in "$@"; do
        name="$(basename "$test" .exe)"
        folder="$(dirname "$test")"
        rm -f "$folder/$name.list.xml" "$folder/$name.xml"
        # The list first: a run that dies before writing its results still
        # counts each of its tests as failed.
        (cd "$folder" && timeout -k 5 120 wine "./$name.exe" --gtest_list_tests \
            "--gtest_output=xml:$name.list.xml" >/dev/null 2>&1) || true
        listed=0
        if [ -f "$folder/$name.list.xml" ]; then
            listed="$(attribute tests "$folder/$name.list.xml")"
        fi
        code=0
        start=$SECONDS
        (cd "$folder" && timeout -k 5 3600 wine "./$name.exe" "--gtest_output=xml:$name.xml" \
            >"$name.out.txt" 2>&1) || code=$?
        if [ -f "$folder/$name.xml" ]; then
            tests="$(attribute tests "$folder/$name.xml")"
            failures="$(attribute failures "$folder/$name.xml")"
            errors="$(attribute errors "$folder/$name.xml")"
            skipped="$(grep -c '<skipped' "$folder/$name.xml" || true)"
            disabled="$(attribute disabled "$folder/$name.xml")"
            run=$((tests - ${disabled:-0} - skipped))
            bad=$((failures + ${errors:-0}))
            passed=$((passed + run - bad))
            failed=$((failed + bad))
            echo "$name: $((run - bad)) passed, $bad failed, $skipped skipped" \
                 "(exit code $code, $((SECONDS - start)) s)"
            # Each failed case with its first message.
            awk '/<testcase /{match($0, /name="[^"]*"/); n=substr($0, RSTART+6, RLENGTH-7);
                              match($0, /classname="[^"]*"/); c=substr($0, RSTART+11, RLENGTH-12)}
                 /<failure /{match($0, /message="[^"]*"/);
                             print "  FAILED " c "." n ": " substr($0, RSTART+9, RLENGTH-10)}' \
                "$folder/$name.xml" | head -40
        else
            echo "$name: no results (exit code $code after $((SECONDS - start)) s);" \
                 "its $listed listed tests count as failed"
            failed=$((failed + (listed > 0 ? listed : 1)))
        fi
        if [ "$code" -ne 0 ]; then
            status=1
        fi
    done
    echo "$passed $failed $status" >"$results"
    wineserver -w || true
    exit 0
fi

phase "Packages"
packages=(g++-mingw-w64-x86-64-posix wine64 wine xvfb xauth dpkg-dev cmake ninja-build
          qt6-base-dev qt6-base-dev-tools googletest librsvg2-bin fonts-noto-cjk fonts-liberation zip
          # the program's icon (.ico), the installer, and a window manager and
          # keys from the X side for the keyboard path
          icoutils nsis openbox xdotool)
missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done
# Qt's sources come with apt-get source, which needs a deb-src entry.
if ! grep -qs '^Types:.*deb-src' /etc/apt/sources.list.d/*.sources &&
   ! grep -qs '^deb-src ' /etc/apt/sources.list /etc/apt/sources.list.d/*.list; then
    echo "Adding deb-src entries beside the deb ones"
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
        "${as_root[@]}" sed -i 's/^Types: deb$/Types: deb deb-src/' /etc/apt/sources.list.d/debian.sources
    else
        sed -n 's/^deb /deb-src /p' /etc/apt/sources.list |
            "${as_root[@]}" tee /etc/apt/sources.list.d/tarvelin-deb-src.list >/dev/null
    fi
    "${as_root[@]}" apt-get update
elif [ "${#missing[@]}" -gt 0 ]; then
    "${as_root[@]}" apt-get update
fi
if [ "${#missing[@]}" -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y "${missing[@]}"
fi

mkdir -p "$cache"
# Qt's toolchain file loads this one by its path: keep it in the cache, and
# copy it only when changed (a new time would reconfigure the Qt build).
cmp -s cmake/mingw-w64-x86_64.cmake "$toolchain" || cp cmake/mingw-w64-x86_64.cmake "$toolchain"

# The host Qt's version is the one cross-built: moc, rcc and uic come from it.
qt_version="$(dpkg-query -W -f='${Version}' qt6-base-dev)"
qt_options=(
    -DCMAKE_BUILD_TYPE=Release
    -DQT_HOST_PATH=/usr
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
    -DQT_QMAKE_TARGET_MKSPEC=win32-g++
    -DBUILD_SHARED_LIBS=ON
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF
    -DFEATURE_pkg_config=OFF
    -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF
    # No OpenGL at all; dynamicgl would otherwise stay on and fail to build.
    -DINPUT_opengl=no -DFEATURE_opengl=OFF -DFEATURE_dynamicgl=OFF
    -DFEATURE_vulkan=OFF
    -DFEATURE_printsupport=OFF -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF
    -DFEATURE_testlib=ON
    # Debian's source has no wintab.h, nor has mingw-w64.
    -DFEATURE_tabletevent=OFF
    # Direct2D stays on: the Windows plugin's DirectWrite fonts need it.
    -DFEATURE_direct2d1_1=OFF
)
qt_stamp="$qt_version ${qt_options[*]} $(md5sum <"$toolchain")"
if [ "$(cat "$qt_prefix/tarvelin-qt.stamp" 2>/dev/null)" != "$qt_stamp" ]; then
    phase "Qt $qt_version for Windows (about 30 minutes on 2 cores)"
    mkdir -p "$cache/src"
    source_dir="$(find "$cache/src" -maxdepth 1 -type d -name 'qt6-base-*' | head -1)"
    if [ -z "$source_dir" ] || [ ! -f "$source_dir/CMakeLists.txt" ]; then
        (cd "$cache/src" && apt-get source qt6-base)
        source_dir="$(find "$cache/src" -maxdepth 1 -type d -name 'qt6-base-*' | head -1)"
    fi
    cmake -G Ninja -S "$source_dir" -B "$cache/build-qtbase" \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$qt_prefix" "${qt_options[@]}"
    nice -n 10 cmake --build "$cache/build-qtbase" --parallel "$jobs"
    cmake --install "$cache/build-qtbase"
    echo "$qt_stamp" >"$qt_prefix/tarvelin-qt.stamp"
else
    echo "Qt for Windows: reusing $qt_prefix"
fi

gtest_version="$(dpkg-query -W -f='${Version}' googletest)"
gtest_stamp="$gtest_version $(md5sum <"$toolchain")"
if [ "$(cat "$gtest_prefix/tarvelin-gtest.stamp" 2>/dev/null)" != "$gtest_stamp" ]; then
    phase "GoogleTest $gtest_version for Windows"
    rm -rf "$cache/build-googletest"
    cmake -G Ninja -S /usr/src/googletest -B "$cache/build-googletest" \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$gtest_prefix" -DBUILD_GMOCK=OFF -Dgtest_disable_pthreads=ON
    cmake --build "$cache/build-googletest" --parallel "$jobs"
    cmake --install "$cache/build-googletest"
    echo "$gtest_stamp" >"$gtest_prefix/tarvelin-gtest.stamp"
else
    echo "GoogleTest for Windows: reusing $gtest_prefix"
fi

phase "Tarvelin for Windows"
# mingw-w64's GCC 12 warns wrongly about std::string's operator+ at -O2 and
# above (-Wrestrict, GCC bug 105329); every other warning stays on.
TARVELIN_QT_MINGW="$qt_prefix" TARVELIN_GTEST_MINGW="$gtest_prefix" cmake --preset windows
cmake --build "$build" --parallel "$jobs"

phase "The program folder, its zip and the installer"
# What the install rules put in place: tarvelin.exe with the Qt parts it
# needs, the command-line tools in bin/, the licence and the README
# (cmake/windows_runtime.cmake puts the DLLs beside the programs).
program="$build/tarvelin"
rm -rf "$program" "$build"/tarvelin-windows.zip "$build"/tarvelin-*-win64.exe
cmake --install "$build" --prefix "$program" --strip >/dev/null
[ -f "$program/tarvelin.exe" ] || { echo "tarvelin.exe was not installed" >&2; exit 1; }
(cd "$build" && zip -qr tarvelin-windows.zip tarvelin)
ls -l "$build/tarvelin-windows.zip"
(cd "$build" && unzip -l tarvelin-windows.zip | awk 'NR > 3 && $4 { print "  " $4 }' | grep -v '/$')
# The installer, from the same install rules (resources/package.cmake).
(cd "$build" && cpack -G NSIS >/dev/null)
installer="$(ls "$build"/tarvelin-*-win64.exe)"
ls -l "$installer"

# Each test executable in a folder of its own with the DLLs beside it.
runtime_search="$qt_prefix/bin;/usr/lib/gcc/$triple/12-posix;/usr/$triple/lib"
tests=()
for exe in core_tests results_tests run_tests cli_tests deck_command_tests results_command_tests \
    run_command_tests app_tests gui_tests; do
    found="$(find "$build/tests" -name "$exe.exe" | head -1)"
    folder="$build/wine-tests/$exe"
    rm -rf "$folder"
    mkdir -p "$folder"
    cp "$found" "$folder/"
    plugins=""
    if [ "$exe" = gui_tests ]; then
        plugins="$qt_prefix/plugins"
    fi
    cmake "-DFOLDER=$folder" "-DSEARCH=$runtime_search" "-DOBJDUMP=$triple-objdump" \
          "-DQT_PLUGINS=$plugins" -P cmake/windows_runtime.cmake
    tests+=("$folder/$exe.exe")
done

phase "Tests under Wine"
results="$build/wine-tests/results.txt"
rm -f "$results"
wineserver -k 2>/dev/null || true
# The Windows platform plugin, on a virtual X display.
xvfb-run -a -s "-screen 0 1280x1024x24" \
    bash "$0" --tests-under-display "$results" "${tests[@]}"
read -r passed failed status <"$results"

# Adds the counts a checking script wrote ("passed failed") to the totals.
add_results() {
    local script_passed script_failed
    if read -r script_passed script_failed <"$2" 2>/dev/null; then
        passed=$((passed + script_passed))
        failed=$((failed + script_failed))
    else
        echo "$1 gave no results"
        failed=$((failed + 1))
    fi
}

phase "The installer under Wine"
# In a Wine prefix of its own, made anew: the installer starts from a clean system.
rm -f "$build/wine-tests/installer.txt"
xvfb-run -a -s "-screen 0 1280x1024x24" \
    bash tests/program/windows_installer.sh "$installer" "$program" tests/decks/user_profile_2c.tp5 \
    "$cache/wine-installer" "$build/wine-tests/installer.txt"
add_results "The installer's test" "$build/wine-tests/installer.txt"

phase "The main window's keyboard path under Wine"
rm -f "$build/wine-tests/keyboard.txt"
xvfb-run -a -s "-screen 0 1280x1024x24" \
    bash tests/program/windows_keyboard.sh "$program" "$build/wine-tests/keyboard" \
    "$build/wine-tests/keyboard.txt"
add_results "The keyboard path's test" "$build/wine-tests/keyboard.txt"

phase_end
echo "Times:"
printf '  %s\n' "${times[@]}"
echo "  total: $((SECONDS - started)) s"
echo "$passed passed, $failed failed"
if [ "$failed" -ne 0 ] || [ "$status" -ne 0 ]; then
    exit 1
fi
