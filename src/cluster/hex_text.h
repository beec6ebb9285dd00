// SPDX-License-Identifier: BSD-2-Clause
// Bytes as lower-case hex digits, two a byte: the cluster's key in its file, a machine's id.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace parly::cluster {

inline std::string HexText(std::span<const uint8_t> bytes) {
  constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(bytes.size() * 2);
  for (uint8_t byte : bytes) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0x0F];
  }
  return text;
}

}  // namespace parly::cluster
