// printf-style formatting of texts that come from the language resource library.
// Such a text is data, so it may hold any conversions: only the arguments given
// are substituted, in order, each by the conversion that asks for it. A conversion
// with no argument left, or one that asks for another kind than the argument is
// (a number for a text, a text for a number), gives nothing; "%n" and unknown
// conversions give nothing either. Flags, width and precision are kept.
#pragma once

#include <initializer_list>
#include <string>
#include <variant>

using FormatArg = std::variant<long long, std::string>;

std::string FormatResText(const std::string& format, std::initializer_list<FormatArg> args);
