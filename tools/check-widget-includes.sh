#!/usr/bin/env bash
# Logic never opens a window: a file of src/ that is not a window includes no
# widget header. docs/ARCHITECTURE.md ("Windows and logic") states the rule.
#   tools/check-widget-includes.sh [root]    prints each breach, fails on any
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

# Qt's widget headers: every class header of the QtWidgets module.
qtwidgets=""
for dir in /usr/include/*/qt6/QtWidgets /usr/include/qt6/QtWidgets; do
  [ -d "$dir" ] && qtwidgets=$dir && break
done
[ -n "$qtwidgets" ] || { echo "check-widget-includes: QtWidgets headers not found" >&2; exit 2; }
qt=$(cd "$qtwidgets" && ls | grep -E '^Q[A-Za-z0-9]+$' | paste -sd '|')

# A window by its name: what it shows is in it.
named='window|dialog|panel|page|picker|box|widget'
# Folders that are windows as a whole: the program, the frame, the settings
# windows, the window kit, the report-window kit and the charts.
folders='src/app/|src/frame/|src/settings/|src/platform/ui/|src/platform/reportwindow/|src/platform/charts/'
# Windows named otherwise, a group a line.
windows=(
  src/catalogue/registers.{h,cpp} src/catalogue/{accounts,activities,agreements,cards,classes,events,feetypes,groups,operators,otheritems,plans,products,suppliers}.cpp # register windows' configurations
  src/classes/classregister.{h,cpp} src/classes/deskmembers.cpp
  src/finance/coderange.cpp
  src/members/{fingerprintenrol,memberlistgrid,memberpick,photoarea,photocapture,suspensiongroup}.{h,cpp} src/members/addressblock.cpp # the address block's layout and picker
  src/memberstatus/querydispatcher.{h,cpp}
  src/platform/printer/pfpreview.{h,cpp} src/platform/progress/progress.cpp src/platform/report/preview.{h,cpp}
  src/platform/report/output.cpp # the screen's output is the preview, a PDF's name is asked
  src/receipts/evaluationcalendar.{h,cpp}
  src/shell/{accesslocal,application,composer}.{h,cpp}
  src/staff/{employeequery,employeesearch}.{h,cpp}
)
# Logic that still reaches a window, each with why; to be mended, never added to.
exceptions=(
  src/cashregister/closingreportlayout.cpp # the closing report tells a table it cannot read
  src/receipts/postingrecurring.cpp # the busy cursor while the payment service is asked
  src/shell/backupservice.cpp # the busy cursor while the backup copies
  src/memberstatus/statusvalues.cpp # reads the status window's header
  src/platform/printer/printfast.cpp # the fast printer's preview
  src/followup/visitors.{h,cpp} # the visitors' query is the query window's configuration
)

declare -A listed
for w in "${windows[@]}" "${exceptions[@]}"; do listed[$w]=1; done
iswindow() {
  [[ $1 =~ ^($folders) ]] && return 0
  [[ ${1##*/} =~ $named ]] && return 0
  [ -n "${listed[$1]:-}" ]
}

# Our widget headers: those that include a widget header of Qt's or of ours.
include='^\s*#\s*include\s*'
mapfile -t headers < <(find src -name '*.h' | sort)
mapfile -t widget < <(grep -lE "$include<(QtWidgets/)?($qt)(\.h)?>" "${headers[@]}" | sed 's#^src/##')
while :; do
  own=$(printf '%s\n' "${widget[@]}" | sed 's/[.]/\\./g' | paste -sd '|')
  mapfile -t more < <(grep -lE "$include\"($own)\"" "${headers[@]}" | sed 's#^src/##' \
    | grep -vxF -f <(printf '%s\n' "${widget[@]}") || true)
  [ ${#more[@]} -eq 0 ] && break
  widget+=("${more[@]}")
done

rc=0
declare -A told reaches
while IFS=: read -r f line text; do
  reaches[$f]=1
  iswindow "$f" && continue
  if [ -z "${told[$f]:-}" ]; then
    echo "$f is logic and includes a widget header: move the window's part into a window file" >&2
    told[$f]=1
  fi
  echo "    $line: $text" >&2
  rc=1
done < <(find src \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z \
  | xargs -0 grep -nE "$include(<(QtWidgets/)?($qt)(\.h)?>|\"($own)\")" || true)
for w in "${!listed[@]}"; do
  [ -f "$w" ] || { echo "check-widget-includes: $w is listed but is gone" >&2; rc=1; }
done
for w in "${exceptions[@]}"; do
  [ -z "${reaches[$w]:-}" ] && { echo "check-widget-includes: $w keeps the rule now: take it off the exceptions" >&2; rc=1; }
done
# A window named otherwise is listed only while it needs to be: it reaches a
# widget header and neither its name nor its folder says it is a window.
for w in "${windows[@]}"; do
  if [[ $w =~ ^($folders) ]] || [[ ${w##*/} =~ $named ]]; then
    echo "check-widget-includes: $w is a window by its name or folder: take it off the list" >&2; rc=1
  elif [ -z "${reaches[$w]:-}" ]; then
    echo "check-widget-includes: $w includes no widget header: it is logic, take it off the list" >&2; rc=1
  fi
done
exit $rc
