/*
 * Fills a 256-entry lookup table on the first call and publishes it through a global pointer;
 * later calls return at once, so repeated set-up is harmless.
 */
#include "detect/base_codes.h"

namespace Varisift {

unsigned char* baseCodeTable = nullptr;

void InitBaseCodeTable() {
  if (baseCodeTable != nullptr) return;
  // Built once and kept for the run; never freed.
  unsigned char* table = new unsigned char[256];
  // The fallback goes in first, since the assignments below overwrite single entries.
  for (int c = 0; c < 256; ++c) table[c] = 64;
  table[static_cast<unsigned char>('A')] = table[static_cast<unsigned char>('a')] = 0;
  table[static_cast<unsigned char>('C')] = table[static_cast<unsigned char>('c')] = 1;
  table[static_cast<unsigned char>('G')] = table[static_cast<unsigned char>('g')] = 2;
  table[static_cast<unsigned char>('T')] = table[static_cast<unsigned char>('t')] = 3;
  table[static_cast<unsigned char>('N')] = table[static_cast<unsigned char>('n')] = 16;
  table[static_cast<unsigned char>('*')] = 32;
  baseCodeTable = table;
}

}  // namespace Varisift
