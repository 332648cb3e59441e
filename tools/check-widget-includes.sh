#!/usr/bin/env bash
# Logic never opens a window: a file of src/ that is not a window includes no
# widget header. docs/ARCHITECTURE.md ("Windows and logic") states the rule.
#   tools/check-widget-includes.sh [root]    prints each breach and what to do instead, fails on any
set -euo pipefail
export LC_ALL=C
tools=$(cd "$(dirname "$0")" && pwd)
cd "${1:-$tools/..}"

# Qt's widget headers, "Module/file": every header of the QtWidgets module,
# under its class's name or its file's (QWidget, qwidget.h), and every header
# of another module that includes one (QPrintDialog, QChartView, QVideoWidget),
# but for what the widget module's settings reach (QPrinter).
qtroot=""
for dir in /usr/include/*/qt6 /usr/include/qt6; do
  [ -d "$dir/QtWidgets" ] && qtroot=$dir && break
done
[ -n "$qtroot" ] || { echo "check-widget-includes: QtWidgets headers not found" >&2; exit 2; }
qtwidgets=$(cd "$qtroot" && find Qt* -mindepth 1 -maxdepth 1 -type f | xargs grep -HE '^\s*#\s*include\s*[<"]' | awk -F: '
  { module = $1; sub(/\/.*/, "", module); name = $0; sub(/^[^"<]*["<]/, "", name); sub(/[">].*/, "", name)
    if (name !~ /\//) name = module "/" name
    edge[$1] = edge[$1] " " name; file[$1] = 1 }
  END {
    for (f in file) if (f ~ /^QtWidgets\// && f !~ /^QtWidgets\/(qtwidgets|QtWidgetsDepends|QtWidgetsVersion)/) widget[f] = 1
    do {
      more = 0
      for (f in file) {
        if (f in widget) continue
        n = split(edge[f], to, " ")
        for (i = 1; i <= n; i++) if (to[i] in widget) { widget[f] = 1; more = 1; break }
      }
    } while (more)
    for (f in widget) print f
  }'; find QtWidgets -mindepth 1 -maxdepth 1 -type f)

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
  src/members/{memberlistgrid,memberpick,photoarea,photocapture,suspensiongroup}.{h,cpp} src/members/addressblock.cpp # the address block's layout and picker
  src/memberstatus/querydispatcher.{h,cpp}
  src/platform/printer/pfpreview.{h,cpp} src/platform/progress/{progress,gate}.cpp src/platform/report/preview.{h,cpp}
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

# Every include of every file of src/; a file of ours is a widget header when
# it includes one of Qt's or of ours, however the include is written.
mapfile -t files < <(find src -type f ! -name CMakeLists.txt ! -name '*.json' | sort)
mapfile -t widgetincludes < <("$tools/includes.sh" "${files[@]}" | qtwidgets=$qtwidgets awk -F '\t' '
  BEGIN { n = split(ENVIRON["qtwidgets"], w, "\n"); for (i = 1; i <= n; i++) { qt[w[i]] = 1; bare = w[i]; sub(/.*\//, "", bare); qt[bare] = 1 } }
  { line[NR] = $0; file[NR] = $1; kind[NR] = $3; what[NR] = $4 }
  END {
    for (i = 1; i <= NR; i++) if (kind[i] == "other" && what[i] in qt) { hit[i] = 1; widget[file[i]] = 1 }
    do {
      more = 0
      for (i = 1; i <= NR; i++)
        if (!(i in hit) && kind[i] == "ours" && what[i] in widget) { hit[i] = 1; if (!(file[i] in widget)) more = 1; widget[file[i]] = 1 }
    } while (more)
    for (i = 1; i <= NR; i++) if (i in hit) print line[i]
  }')

rc=0
declare -A told reaches
for hit in "${widgetincludes[@]}"; do
  IFS=$'\t' read -r f line kind what <<<"$hit"
  reaches[$f]=1
  iswindow "$f" && continue
  if [ -z "${told[$f]:-}" ]; then
    echo "$f is logic and includes a widget header: what it shows goes into a window of its folder (a file named for it, as *window*, *dialog* or *panel*), and the logic returns what happened for the window to tell; a message is told through MENSAGEM (core/messages.h), a question through an asker its window gives (docs/ARCHITECTURE.md, \"Windows and logic\")" >&2
    told[$f]=1
  fi
  echo "    $line: $what" >&2
  rc=1
done
for w in "${!listed[@]}"; do
  [ -f "$w" ] || { echo "check-widget-includes: $w is listed but is gone: take it off the list" >&2; rc=1; }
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
