// The product codes of the product line: table A (4 codes) and table B (36 slots, slots 27 to 29
// holding one code). Codes are braced upper-case GUID texts, compared exactly.
#pragma once

extern const wchar_t* const kProductCodeTableA[4];
extern const wchar_t* const kProductCodeTableB[36];
