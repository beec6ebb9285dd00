// Small text operations the door uses everywhere: number to text, proper-case names and the
// leading-digits reading of numeric texts.
#pragma once

#include <string>
#include <string_view>

namespace parly::shared {

// Decimal text of the number, without blanks ("-5", "12").
std::string NumText(int value);

// Lower case, then upper case for the first character and every character that follows an
// apostrophe, a space, a hyphen or a full stop; only a-z and A-Z change. The argument is
// changed to the result, which is also returned.
std::string ProperName(std::string& name);

// The leading number of a text: leading blanks skipped, an optional sign, then the decimal
// digits up to the first other character; no digits give 0. Values beyond int are clamped.
int LeadingNumber(std::string_view text);

}  // namespace parly::shared
