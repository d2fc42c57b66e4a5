#!/usr/bin/env bash
# Makes version-2.db, the contacts file of a Telvane from before the list
# forms (schema version 2), which the upgrade tests open: the cards of
# version-1-cards.vcf imported by that version, one contact changed, one
# deleted and a sync account added with the sqlite3 tool (the triggers stamp
# them), then an appointment and a task.
#
#   tests/device/store/make-version-2.sh PATH-TO-A-VERSION-2-TELVANE
set -euo pipefail
telvane=${1:?usage: make-version-2.sh PATH-TO-A-VERSION-2-TELVANE}
here=$(cd "$(dirname "$0")" && pwd)
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
TELVANE_ROOT=$root "$telvane" --import "$here/version-1-cards.vcf"
sqlite3 "$root/Telvane.db" <<'SQL'
UPDATE contacts SET props = props WHERE oid = 2;
DELETE FROM contacts WHERE oid = 5;
INSERT INTO sync_accounts(base_url, user_name, addressbook_url) VALUES ('https://dav.example.org/', 'ann', 'https://dav.example.org/ann/book/');
INSERT INTO appointments(subject, location, start, finish, body)
  VALUES ('Archer, Ann: lunch', 'Harbour Café', 44999.5, 44999.5625, 'Bring the plans');
INSERT INTO tasks(subject, start_date, due_date, complete, date_completed, importance, body)
  VALUES ('Dunn, Di: send the photos', 44999, 45006, 0, 949998, 2, 'The summer ones');
SQL
test "$(sqlite3 "$root/Telvane.db" 'PRAGMA user_version')" = 2
test ! -s "$root/Telvane.db-wal"
cp "$root/Telvane.db" "$here/version-2.db"
