#pragma once
// One parameter of a database-engine alias (aliases.ini of the system
// configuration folder, see platform/Aliases.h).

#include <string>

// The value of the line "`paramName`=value" of the alias `aliasName`, at most
// 100 characters. Names are compared with case. Asked for "SERVER NAME", a
// "DATABASE NAME=" line also counts, since some drivers keep the path there.
// Every line is looked at and a later match wins over an earlier one.
// Never fails: an empty argument, an unknown alias, an alias without the
// parameter or an unreadable file all give the empty text.
std::string GetAliasParam(const std::string& aliasName, const std::string& paramName);
