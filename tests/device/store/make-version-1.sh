#!/usr/bin/env bash
# Makes version-1.db, the contacts file of a Telvane from before the sync
# state (schema version 1), which the upgrade tests open: the cards of
# version-1-cards.vcf imported by that version (a plain UID, a UID with
# VALUE=uri, a grouped one, two and an empty one, none), then an appointment
# and a task written with the sqlite3 tool.
#
#   tests/data/store/make-version-1.sh PATH-TO-A-VERSION-1-TELVANE
set -euo pipefail
telvane=${1:?usage: make-version-1.sh PATH-TO-A-VERSION-1-TELVANE}
here=$(cd "$(dirname "$0")" && pwd)
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
TELVANE_ROOT=$root "$telvane" --import "$here/version-1-cards.vcf"
sqlite3 "$root/Telvane.db" <<'SQL'
INSERT INTO appointments(subject, location, start, finish, body)
  VALUES ('Archer, Ann: lunch', 'Harbour Café', 44999.5, 44999.5625, 'Bring the plans');
INSERT INTO tasks(subject, start_date, due_date, complete, date_completed, importance, body)
  VALUES ('Dunn, Di: send the photos', 44999, 45006, 0, 949998, 2, 'The summer ones');
SQL
test "$(sqlite3 "$root/Telvane.db" 'PRAGMA user_version')" = 1
test ! -s "$root/Telvane.db-wal"
cp "$root/Telvane.db" "$here/version-1.db"
