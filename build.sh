#!/usr/bin/env bash
# Sets up this machine (Debian packages), builds, and then
#   ./build.sh run    starts Quorvale on its embedded database
#   ./build.sh test   runs every test, on SQLite and on a throwaway PostgreSQL server
set -euo pipefail
cd "$(dirname "$0")"
root=$PWD
what=${1:-run}
# The program the users run is optimised; the tests keep a quick build of their own.
if [ "$what" = run ]; then
  build=${QV_RUN_BUILD_DIR:-$root/build-release}
  buildtype=Release
else
  build=${QV_BUILD_DIR:-$root/build}
  buildtype=Quick
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi

packages=(build-essential cmake ninja-build ccache lld pkg-config
          qt6-base-dev qt6-base-private-dev libqt6sql6-sqlite libqt6sql6-psql libsqlite3-dev
          libgtest-dev libgmock-dev postgresql-client libpq-dev tzdata qt6-translations-l10n
          libcurl4-openssl-dev libzint-dev libzbar-dev
          qt6-multimedia-dev qt6-charts-dev libqt6opengl6-dev)
if [ "$what" = test ]; then packages+=(postgresql locales sqlite3 clang-format-14 xvfb xdotool openbox); fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

if [ ! -f "$build/CMakeCache.txt" ]; then
  compiler=()
  # The tests' tree builds in two thirds of g++'s time with clang++, where it is
  # installed; the program the users run, and the sanitizer tree, stay g++'s.
  if [ "$what" = test ] && command -v clang++ >/dev/null; then compiler=(-DCMAKE_CXX_COMPILER=clang++); fi
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=$buildtype "${compiler[@]}" >/dev/null
fi
if [ "$what" = test ]; then
  # One layout for the whole tree: a file the formatter would change fails CI.
  # Another version of the formatter lays out some lines otherwise: this one is named.
  format=clang-format-14
  "$format" --version | grep -q ' version 14\.' || { echo "$format is not version 14" >&2; exit 1; }
  find src tests tools \( -name '*.cpp' -o -name '*.h' \) -print0 | xargs -0 "$format" --dry-run --Werror
  # Logic opens no window: a file that is not a window includes no widget header.
  tools/check-widget-includes.sh
  # No include runs back up a layer.
  tools/check-layers.sh
  # Calls are posted through progress::later, and file and print dialogs made
  # only in the files library.
  tools/check-posts-and-dialogs.sh
  # Every file written goes through the file door.
  tools/check-file-writes.sh
  # The pages keep their form: a title, headings, whole tables, paired fences.
  tools/check-design-pages.sh
  # The tests' build is CI's: a compiler warning fails it.
  cmake "$build" -DQV_WERROR=ON >/dev/null
fi
# Jobs for a build: one a core, and no more than the memory free now holds
# compilers of its kind, in MB each: the largest batch took 480 under clang++,
# 700 under g++ -O3 and 1,220 under g++ with the sanitizers, each given room
# here. A compiler the out-of-memory killer took failed a whole run.
clangJobMb=800 gccJobMb=1300 sanitizedJobMb=1700
# A test takes about a hundred MB, the largest a few hundred.
testMb=300
jobsFor() { # WHAT MB_A_JOB [MB_KEPT_FOR_OTHERS]
  local cores free jobs
  cores=$(nproc)
  free=$(awk '/^MemAvailable:/ { print int($2 / 1024) }' /proc/meminfo)
  free=$((free - ${3:-0}))
  jobs=$((free / $2))
  if [ "$jobs" -lt 1 ]; then jobs=1; fi
  if [ "$jobs" -lt "$cores" ]; then
    echo "== $1 in $jobs jobs, not $cores: $((free > 0 ? free : 0)) MB of memory free for it, about $2 MB a job" >&2
  else
    jobs=$cores
  fi
  echo "$jobs"
}
target=()
jobMb=$clangJobMb
if [ "$what" = run ]; then target=(--target quorvale); fi
grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang' "$build/CMakeCache.txt" || jobMb=$gccJobMb
buildJobs=$(jobsFor "The build" "$jobMb")
cmake --build "$build" "${target[@]}" -- -j"$buildJobs" 2>&1 | grep -v '^\[' || true
test "${PIPESTATUS[0]}" -eq 0
if [ "$what" = test ]; then
  # The suite once more built with AddressSanitizer and UndefinedBehaviorSanitizer,
  # in a tree of its own (the quick flags, the same ccache). It builds beside the
  # first test passes, at the lowest priority: the tests wait on their database
  # and on the processes they start, and the build takes the cores they leave.
  # Below four cores they leave it little, and it slowed them by half: there
  # it builds after them.
  sanitized=${QV_SANITIZE_BUILD_DIR:-$root/build-asan}
  if [ ! -f "$sanitized/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$sanitized" -G Ninja -DCMAKE_BUILD_TYPE=Quick -DQV_SANITIZE=ON -DQV_WERROR=ON >/dev/null
  fi
  sanitized_log=$sanitized/build-output.txt
  sanitized_build=
  if [ "$(nproc)" -ge 4 ]; then
    # Its compilers share the memory with the tests and their server.
    sanitizedJobs=$(jobsFor "The sanitizer build beside the tests" "$sanitizedJobMb" $((($(nproc) + 1) * testMb)))
    # A group of its own, so that a run stopped early stops the whole build.
    setsid nice -n 19 cmake --build "$sanitized" -- -j"$sanitizedJobs" >"$sanitized_log" 2>&1 &
    sanitized_build=$!
    trap 'kill -- -"$sanitized_build" 2>/dev/null || true' EXIT
  fi
fi

case "$what" in
run)
  exec "$build/src/app/quorvale"
  ;;
test)
  pgbin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
  tmp=$(mktemp -d /tmp/quorvale-pg.XXXXXX)
  runas=()
  if [ "$(id -u)" -eq 0 ]; then
    # PostgreSQL refuses to run as root.
    chown postgres "$tmp"
    runas=(runuser -u postgres --)
  fi
  stop_pg() {
    kill -- -"$sanitized_build" 2>/dev/null || true
    "${runas[@]}" "$pgbin/pg_ctl" -D "$tmp/data" -m immediate stop >/dev/null 2>&1 || true
    rm -rf "$tmp"
  }
  trap stop_pg EXIT
  "${runas[@]}" "$pgbin/initdb" -D "$tmp/data" -U postgres -A trust -E UTF8 --locale=C.UTF-8 --no-sync >/dev/null
  "${runas[@]}" "$pgbin/pg_ctl" -D "$tmp/data" -l "$tmp/server.log" -w \
    -o "-k $tmp -c listen_addresses='' -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=300" start >/dev/null

  export QV_PG_HOST="$tmp" QV_PG_PORT=5432 QV_PG_USER=postgres QV_REQUIRE_PG=1
  # Brazilian local time, where the system is used: date handling must not
  # depend on the machine being on UTC.
  export TZ=America/Sao_Paulo
  # The users' machines are Brazilian: every test runs under their locale as
  # well as under the neutral one, so no conversion may lean on either.
  if ! locale -a 2>/dev/null | grep -qi '^pt_BR\.utf-\?8$'; then
    $sudo sed -i 's/^# *\(pt_BR.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    grep -q '^pt_BR.UTF-8 UTF-8' /etc/locale.gen || echo 'pt_BR.UTF-8 UTF-8' | $sudo tee -a /etc/locale.gen >/dev/null
    $sudo locale-gen >/dev/null
  fi
  rc=0
  # Below four cores, two tests a core: many wait on their server, on a program
  # they started or on a time of their own, and one a core left a fifth of the
  # cores idle. On more, two a core made a pass longer: its longest test, the
  # tools' run on a tiny academy, got less of the machine.
  jobs=$(nproc)
  if [ "$jobs" -lt 4 ]; then jobs=$((2 * jobs)); fi
  for lang in C.UTF-8 pt_BR.UTF-8; do
    echo "== Tests under LANG=$lang"
    LANG=$lang LC_ALL= ctest --test-dir "$build" --output-on-failure -j"$jobs" || rc=1
  done
  built=0
  if [ -n "$sanitized_build" ]; then
    wait "$sanitized_build" || built=$?
  else
    cmake --build "$sanitized" -- -j"$(jobsFor "The sanitizer build" "$sanitizedJobMb")" >"$sanitized_log" 2>&1 || built=$?
  fi
  grep -v '^\[' "$sanitized_log" || true
  if [ "$built" -ne 0 ]; then
    echo "== The sanitizer build failed" >&2
    exit 1
  fi
  # One engine and one locale are enough to meet undefined behaviour, memory
  # errors and leaks, which fail the test that ran into them. Only leaks of
  # Qt's own are let by (tests/support/leaks-qt.supp).
  echo "== Tests under AddressSanitizer and UndefinedBehaviorSanitizer (SQLite, LANG=pt_BR.UTF-8)"
  LANG=pt_BR.UTF-8 LC_ALL= ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    LSAN_OPTIONS=suppressions=$root/tests/support/leaks-qt.supp:print_suppressions=0 \
    ctest --test-dir "$sanitized" --output-on-failure -j"$(nproc)" -E '\.postgresql$|^app\.serverfaults$' || rc=1
  exit $rc
  ;;
*)
  echo "usage: $0 [run|test]" >&2
  exit 2
  ;;
esac
