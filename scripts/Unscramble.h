#pragma once
// The scrambled-text rule of the passwords kept in the program and in the
// central database: a first character that is a decimal digit k, then the
// plain text with every character code raised by 3·k (mod 256).

#include <string>
#include <string_view>

// The plain text of `scrambled`: every character after the first lowered by
// 3·k, modulo 256 (codes below 3·k wrap round to the top of the code page:
// code 20 with k = 9 gives 249). A first character that is not a digit counts
// as k = 0. The empty text gives the empty text.
std::string Unscramble(std::string_view scrambled);

// The inverse, for the tools that prepare the scrambled values: `k` (0..9)
// followed by `plain` with every code raised by 3·k.
std::string Scramble(std::string_view plain, int k);
