#!/usr/bin/env bash
# Runs both tools once on a tiny academy, so that CI keeps them building and
# working: tiny-run.sh GENERATOR BENCHMARK sqlite|postgresql
set -euo pipefail
generate=$1 benchmark=$2 engine=$3
work=$(mktemp -d /tmp/qv-tiny.XXXXXX)
database=qv_tiny_$$_$RANDOM
created=
cleanup() {
  if [ -n "$created" ]; then
    # A benchmark killed outright (a time limit) leaves its copies: they go too.
    for db in $database $(psql -qAt -h "$QV_PG_HOST" -p "${QV_PG_PORT:-5432}" -U "${QV_PG_USER:-postgres}" -d postgres \
                            -c "SELECT datname FROM pg_database WHERE datname LIKE '${database}\\_bench%'" 2>/dev/null); do
      for force in " WITH (FORCE)" ""; do # a server before 13 has no FORCE
        psql -q -h "$QV_PG_HOST" -p "${QV_PG_PORT:-5432}" -U "${QV_PG_USER:-postgres}" -d postgres \
             -c "DROP DATABASE IF EXISTS $db$force" >/dev/null 2>&1 && break
      done
    done
  fi
  rm -rf "$work"
}
trap cleanup EXIT
if [ "$engine" = sqlite ]; then
  where=(--sqlite "$work/academy.db")
else
  if [ -z "${QV_PG_HOST:-}" ]; then
    [ -n "${QV_REQUIRE_PG:-}" ] && { echo "no PostgreSQL server given" >&2; exit 1; }
    exit 77
  fi
  psql -q -h "$QV_PG_HOST" -p "${QV_PG_PORT:-5432}" -U "${QV_PG_USER:-postgres}" -d postgres \
       -c "CREATE DATABASE $database ENCODING 'UTF8' TEMPLATE template0" >/dev/null
  created=1
  echo "Provider=PostgreSQL;Data Source=$QV_PG_HOST;Port=${QV_PG_PORT:-5432};Initial Catalog=$database;User ID=${QV_PG_USER:-postgres}" \
    > "$work/academy.udl"
  where=(--link "$work/academy.udl")
fi
if [ "$engine" = sqlite ]; then
  # A database the generator has not filled is refused, saying what to do.
  touch "$work/empty.db"
  if "$benchmark" --sqlite "$work/empty.db" --iterations 1 2>"$work/refused.txt"; then
    echo "the benchmark ran on an empty database" >&2; exit 1
  fi
  grep -q "fill an empty database with qv-generate first" "$work/refused.txt"
fi
# A fixed last day, a due day, so that the open register has receipts to reverse.
"$generate" "${where[@]}" --members 300 --active 100 --years 2 --end 2026-06-10
# What the benchmark is given is left as it was: it works on a copy.
fingerprint() {
  if [ "$engine" = sqlite ]; then
    md5sum < "$work/academy.db"
  else
    psql -qAt -h "$QV_PG_HOST" -p "${QV_PG_PORT:-5432}" -U "${QV_PG_USER:-postgres}" -d "$database" \
         -c "SELECT COUNT(*), SUM(ID) FROM RECEB" -c "SELECT COUNT(*) FROM ProcessosMes"
    psql -qAt -h "$QV_PG_HOST" -p "${QV_PG_PORT:-5432}" -U "${QV_PG_USER:-postgres}" -d postgres \
         -c "SELECT COUNT(*) FROM pg_database WHERE datname LIKE '${database}_bench%'"
  fi
}
before=$(fingerprint)
# Its copies go to a temporary folder of its own, so that one left there is seen. The
# windows open sixteen to a process, four processes at once: their figures do not matter here.
mkdir "$work/tmp"
TMPDIR=$work/tmp "$benchmark" "${where[@]}" --iterations 3 --posting-iterations 3 --window-processes 4 --windows-per-process 16 \
  --desk-windows 1 \
  | tee "$work/figures.txt"
[ "$(fingerprint)" = "$before" ] || { echo "the benchmark changed the database it was given" >&2; exit 1; }
[ -z "$(find "$work/tmp" -name 'qv-benchmark*')" ] \
  || { echo "the benchmark left its copy behind:" $(find "$work/tmp" -name 'qv-benchmark*') >&2; exit 1; }
# No action failed: a failure prints its line and the others' figures go on.
! grep " FAILED: " "$work/figures.txt" >&2 || { echo "an action of the benchmark failed" >&2; exit 1; }
# Every action has its figures.
grep -q "member window: lookup by name prefix .* [0-9]" "$work/figures.txt"
grep -q "receipts window: open member .* [0-9]" "$work/figures.txt"
grep -q "receipt posting, 12 items .* [0-9]" "$work/figures.txt"
grep -q "operator-closing report of a busy day .* [0-9]" "$work/figures.txt"
grep -q "pending-debt list .* [0-9]" "$work/figures.txt"
grep -q "pending-debt report, every member .* [0-9]" "$work/figures.txt"
for action in "reversal: the day's receipt found" "reversal: found and posted" "shop sale of 5 items" \
              "earlier-day reversal: a cash receipt found and posted" "member save: a member's record confirmed" \
              "settlement: a part of a debt paid in cash" "month closing: the next month worked out and closed" \
              "member status window: a member's year shown" "member query: good-standing list" \
              "member query: holders and dependants" "class booking: the member's checks" \
              "follow-up: the absent list's first page" "finance: an account's statement of a day" \
              "management report: a year's billing statement" "management report: a year's processes" \
              "member query window: opened" "members' label window: opened" "member query window: a typed number found" \
              "member query window: opened and scrolled to the last member" \
              "payment journal: a call's row and its answer committed" "lock box: another desk's table waited for" \
              "access control: told of an access, nobody listening" "login beside a silent payment service" \
              "recurring card receipt, 12 instalments, 40,000 records (committed)"; do
  grep -q "$action.* [0-9]" "$work/figures.txt" || { echo "no figures for: $action" >&2; exit 1; }
done
grep -q "memory with the member, receipts and a member query window open: [0-9.]* MB" "$work/figures.txt"
grep -q "memory given back when the query window closed: [0-9.-]* MB" "$work/figures.txt"
grep -q "start-up to the login window: [0-9]* ms from the process's start" "$work/figures.txt"
# Every window opened first in a process of its own, then warm; none of their processes failed.
grep -q "Every window of the menus opened: [1-9][0-9]* windows in [0-9]* s" "$work/figures.txt"
grep -Eq "^  window TFRMALUNOS +first +[0-9.]+ ms  warm +[0-9.]+ ms" "$work/figures.txt"
! grep -q "windows whose process failed" "$work/figures.txt" || { echo "a window's process failed" >&2; exit 1; }
# The program itself, logged in, opened one window first and painted it, and its starts ended in order.
grep -Eq "^  window [A-Z]+ +first paint +[0-9.]+ ms" "$work/figures.txt"
! grep -q "did not end in order" "$work/figures.txt" || { echo "a desk's start did not end in order" >&2; exit 1; }
# A posting's median, 90th percentile and slowest run.
grep -Eq "receipt posting, 12 items \(committed\) +[0-9.]+ +[0-9.]+ +[0-9.]+ " "$work/figures.txt"
grep -q "the processes of 01/1900 to 12/2099, first run after the others (nothing kept) .* [0-9]" "$work/figures.txt"
grep -q "the processes of 01/1900 to 12/2099, first run on a fresh copy (nothing kept) .* [0-9]" "$work/figures.txt"
grep -q "the desk meanwhile: at most [0-9]* ms without answering" "$work/figures.txt"
if [ "$engine" = sqlite ]; then
  grep -q "the processes of 01/1900 to 12/2099, first run on a fresh copy read from the disk (nothing kept) .* [0-9]" \
    "$work/figures.txt"
fi
if [ "$engine" = postgresql ]; then
  # The raw statements one by one and in the exchanges ours had.
  grep -Eq "member window: lookup by number +([0-9.]+ +){5}[0-9.]+ " "$work/figures.txt"
  # Each action's round trips, and the postings timed through the delaying proxy.
  grep -q "Through a loopback proxy adding 0.50 ms to each round trip" "$work/figures.txt"
  grep -Eq "receipt posting, 12 items \(committed\) +[1-9][0-9]* +[0-9.]+ +[0-9.]+ +[0-9.]+ " "$work/figures.txt"
fi
