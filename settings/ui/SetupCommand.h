#pragma once

// The "Setup" command's dialog work: the Setup Defaults dialog over the
// settings in force, and the chosen settings written to the settings file.

#include "settings/AppSettings.h"

#include <QStringList>

#include <optional>

class Prompter;
class QWidget;

// Runs Setup Defaults over `settings` (its filter list offers
// `categoryNames`, the names the list builds met) and, after OK, writes the
// chosen settings to `settingsFile` as one. Gives the chosen settings once
// they are written; the caller then puts them in force. Nothing after Cancel,
// and nothing when the file could not be written: that is told, and the
// settings in force stay as they were.
std::optional<AppSettings> runSetupCommand(const AppSettings &settings, const QStringList &categoryNames,
                                           const QString &settingsFile, Prompter &prompter, QWidget *parent);
