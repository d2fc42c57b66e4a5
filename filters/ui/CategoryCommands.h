#pragma once

// The category filter's dialog work: the several-category choice.

#include <QStringList>

class Prompter;
class QWidget;

// Runs Select Multi-Category over `names` (every category name the list
// builds met) with `selected` preselected; gives the names chosen, in the
// dialog's order. Empty after Cancel or when nothing was chosen.
QStringList chooseCategoriesInDialog(const QStringList &names, const QStringList &selected, Prompter &prompter,
                                     QWidget *parent);
