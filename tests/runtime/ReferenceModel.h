// A second, independent reading of the number rules, used to check StrToInt:
// a pattern match for the shape and 64-bit arithmetic for the value.
// It is slow and simple on purpose, and shares no code with the program.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace reference {

// The number the text stands for, or nothing when it is not a whole number.
std::optional<std::int32_t> StrToInt(std::string_view text);

// The message the program must show for a text that is not a whole number.
std::string NotAnIntegerMessage(std::string_view text);

}  // namespace reference
