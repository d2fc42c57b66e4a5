#pragma once

// The name a new card is put under in an address book, made from the
// contact's UID alone, so that a request sent again after a lost answer asks
// for the same name and meets the card it stored (412 on If-None-Match: *).

#include <QString>

namespace carddav {

// "<uid>.vcf" when the UID is 1 to 200 characters of A-Z, a-z, 0-9, '-',
// '_', '.' and '@' that does not begin with '.'; else "<40 hex digits of the
// SHA-1 of the UID's UTF-8>.vcf". The same UID always gives the same name.
QString resourceNameForUid(const QString &uid);

} // namespace carddav
