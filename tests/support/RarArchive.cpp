#include "tests/support/RarArchive.h"

#include <cstdint>

namespace testsupport {

namespace {

uint32_t Crc32(const std::string& bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char c : bytes) {
    crc ^= c;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void Put16(std::string& out, uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// A block: the low 16 bits of the CRC-32 of everything after the CRC field.
std::string Block(const std::string& body) {
  std::string out;
  Put16(out, Crc32(body) & 0xFFFF);
  return out + body;
}

}  // namespace

std::string RarArchive(const std::vector<RarMember>& members) {
  std::string out = std::string("Rar!\x1a\x07\x00", 7);
  std::string main;
  main += '\x73';
  Put16(main, 0);   // flags
  Put16(main, 13);  // header size
  Put16(main, 0);
  Put32(main, 0);
  out += Block(main);
  for (const RarMember& m : members) {
    std::string head;
    head += '\x74';
    Put16(head, 0x8000);  // data follows the header
    Put16(head, static_cast<uint32_t>(32 + m.name.size()));
    Put32(head, static_cast<uint32_t>(m.data.size()));  // packed size
    Put32(head, static_cast<uint32_t>(m.data.size()));  // unpacked size
    head += '\x02';                                     // made on Windows
    Put32(head, Crc32(m.data));
    Put32(head, (46u << 25) | (12u << 21) | (7u << 16) | (10u << 11));  // 2026-12-07 10:00 (DOS)
    head += '\x14';                                                     // version 2.0 to extract
    head += '\x30';                                                     // stored
    Put16(head, static_cast<uint32_t>(m.name.size()));
    Put32(head, 0x20);  // archive attribute
    head += m.name;
    out += Block(head) + m.data;
  }
  std::string end;
  end += '\x7b';
  Put16(end, 0x4000);
  Put16(end, 7);
  return out + Block(end);
}

}  // namespace testsupport
