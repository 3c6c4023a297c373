#!/usr/bin/env bash
# The include rule of the source tree, checked: a folder includes only its own
# headers and those of the folders below it, and core code (a folder's own
# files, not its ui/) includes no window header. The order, lowest first:
#   db, common, reports, masterdata, ledger,
#   setup = health = training = breeding = legacyimport (side by side),
#   app = cli = exporter (the programs; app and exporter are window code).
# Prints every include that breaks the rule and fails when there is one.
# Usage: tools/check-layers.sh [source-dir]
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

# Includes still waiting for their move, one "file include" a line. Remove a
# line once its include is gone; never add one.
#  - The month end closes the health records' charge links and makes its
#    backup; both are steps it must never skip, so they stay direct calls
#    until every program registers its subsystems' steps in one place.
#  - The owners' report console builds the current invoices (the ledger's
#    work) and the selection dialog lists horses (master data): both
#    consoles belong above the ledger. The report console opens the
#    horse reports' dialogs of training/ui directly instead of through the
#    window registry.
known_upward='
ledger/MonthEnd.cpp health/Health.h
ledger/MonthEnd.cpp setup/Backup.h
reports/ui/ReportConsole.cpp training/ui/TrainingReportConsole.h
reports/ui/ReportConsoleOwner.cpp ledger/Invoices.h
reports/ui/ReportSelectionDialog.cpp masterdata/Horses.h
'

find db common reports masterdata ledger setup health training breeding legacyimport app cli exporter \
    \( -name '*.cpp' -o -name '*.h' \) -print 2>/dev/null | sort |
    xargs awk -v known="$known_upward" '
    BEGIN {
        split("db common reports masterdata ledger", low, " ")
        for (i = 1; i <= 5; ++i) level[low[i]] = i
        split("setup health training breeding legacyimport", side, " ")
        for (i in side) level[side[i]] = 6
        level["app"] = 7; level["cli"] = 7; level["exporter"] = 7
        n = split(known, lines, "\n")
        for (i = 1; i <= n; ++i) if (lines[i] != "") allowed[lines[i]] = 1
        bad = 0
    }
    /^[ \t]*#[ \t]*include[ \t]*"/ {
        inc = $0
        sub(/^[^"]*"/, "", inc); sub(/".*$/, "", inc)
        split(FILENAME, fp, "/"); folder = fp[1]
        if (index(inc, "/") == 0) next
        split(inc, ip, "/"); target = ip[1]
        if (!(target in level)) next
        window = (FILENAME ~ /\/ui\// || folder == "app" || folder == "exporter")
        why = ""
        if (!window && inc ~ /\/ui\//) why = "core code includes a window header"
        else if (target != folder && level[target] >= level[folder])
            why = folder " includes " target ", which is not below it"
        if (why == "" || ((FILENAME " " inc) in allowed)) next
        printf "%s: #include \"%s\": %s\n", FILENAME, inc, why
        bad = 1
    }
    END { exit bad }
' || { echo "The layers are described in ARCHITECTURE.md." >&2; exit 1; }
