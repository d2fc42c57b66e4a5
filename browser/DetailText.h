#pragma once

// The texts of the detail area that are composed rather than stored: the name
// as one line, and a birthday or anniversary with the age and the days until
// the next one. Pure functions; `today` is always handed in, never read from a
// clock here.

#include "data/OleDate.h"

#include <QString>

#include <cstdint>

struct CurrentContact;

// Whether a date is an anniversary or a birthday; the two read differently.
enum class DateKind { Anniversary, Birthday };

// The contact's title, first, middle and last name and suffix as one line.
// `nameOrder` 1 puts the last name first ("Smith Jr, Dr Ann B"); any other value
// puts the first name first ("Dr Ann B Smith Jr"). Missing parts leave no
// leading or trailing blanks, and a line that would begin with ", " (last name
// first, without last name and suffix) loses those two characters. A contact
// without any name part gives the empty text.
QString formatNameLine(const CurrentContact &contact, int nameOrder);

// An address's city, state, postal code and country (the idents of the four
// properties) joined by single blanks, empty parts included.
QString formatPlaceLine(const CurrentContact &contact, std::uint16_t city, std::uint16_t state,
                        std::uint16_t postalCode, std::uint16_t country);

// `text` without its trailing blanks (spaces only: other white space is the user's).
QString trimTrailingBlanks(QString text);

// Whole days from `today` to the next return of the date's month and day,
// today counting as 0 (so the result is 0..365). A 29 February returns on
// 1 March in a year without one.
int daysUntilNext(const CalendarDateTime &date, OleDate today);

// The date, the whole years from it to `today` (days divided by 365.25, cut
// toward zero, so a date after today gives 0 or a negative number) and the days
// until its next return, as the detail area shows them:
//   "USA":  "03/15/1970 54 yo-5 days away"   (birthday; "yr" for an anniversary)
//   other:  "15.03.1970 54 yo-5 Days away"   (birthday; the anniversary says "days")
// The empty text for no date (the year 4501) and for the year 1899 (a date that
// was never loaded).
QString formatDateLine(const CalendarDateTime &date, DateKind kind, const QString &dateStyle, OleDate today);
