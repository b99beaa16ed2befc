/*
 * Scramble writes digit k then each byte raised by 3·k; Unscramble reads k back from that digit
 * and lowers each later byte by 3·k, both modulo 256, so it undoes Scramble for every k from 0 to
 * 9.
 */
#include "scripts/Unscramble.h"

#include <stdexcept>

std::string Unscramble(std::string_view scrambled) {
  if (scrambled.empty()) return {};
  const char first = scrambled.front();
  // A first character that is not a digit is still dropped from the result.
  const int k = first >= '0' && first <= '9' ? first - '0' : 0;
  std::string plain;
  plain.reserve(scrambled.size() - 1);
  for (char c : scrambled.substr(1))
    plain += static_cast<char>((static_cast<unsigned char>(c) - 3 * k) & 0xFF);
  return plain;
}

std::string Scramble(std::string_view plain, int k) {
  if (k < 0 || k > 9) throw std::invalid_argument("Scramble: k must be a digit");
  std::string scrambled(1, static_cast<char>('0' + k));
  for (char c : plain) scrambled += static_cast<char>((static_cast<unsigned char>(c) + 3 * k) & 0xFF);
  return scrambled;
}
