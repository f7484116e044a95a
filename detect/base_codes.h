// The run-wide base-code table: one byte per character.  'A'/'a' 0, 'C'/'c' 1,
// 'G'/'g' 2, 'T'/'t' 3 (a base letter; the code selects its channel amplitude
// A, C, G, T), 'N'/'n' 16, '*' 32, anything else 64.
#pragma once

namespace Varisift {

// Null until InitBaseCodeTable builds it; kept for the rest of the run.
extern unsigned char* baseCodeTable;

// Builds baseCodeTable when it does not exist yet.
void InitBaseCodeTable();

}  // namespace Varisift
