/*
 * Builds the generic pieces of sfnt tables: the table checksum, the binary-search header values, a
 * complete version 3 OS/2 table from chosen fields, and a fixed identity symbol cmap. Each table
 * builder fills an SfntOut and returns its bytes.
 */
#include "Resources/Fonts/SfntTables.h"

uint32_t SfntChecksum(const unsigned char* p, size_t n)
{
    uint32_t s = 0;
    for (size_t i = 0; i < n; i += 4) {
        uint32_t word = 0;
        for (size_t k = 0; k < 4; k++)
            word = word << 8 | (i + k < n ? p[i + k] : 0);
        s += word;
    }
    return s;
}

void PowerOfTwoBelow(unsigned n, unsigned* power, unsigned* log2)
{
    *power = 1;
    *log2 = 0;
    // For n = 5 this stops at power 4 and log2 2; n = 0 or 1 leaves 1 and 0.
    while (*power * 2 <= n) {
        *power *= 2;
        (*log2)++;
    }
}

std::vector<unsigned char> Os2Table(const SfntOs2& f)
{
    SfntOut o;
    o.u16(3);                   // version
    o.u16(f.avgCharWidth);
    o.u16(f.weightClass);
    o.u16(5);                   // usWidthClass: medium
    o.u16(f.fsType);
    for (unsigned v : f.scriptsAndStrikeout)
        o.u16(v);
    o.u16(0);                   // sFamilyClass
    o.zeros(10);                // panose
    o.u32(f.unicodeRange1);
    o.zeros(12);                // ulUnicodeRange2-4
    o.zeros(4);                 // achVendID
    o.u16(f.fsSelection);
    o.u16(f.firstChar);
    o.u16(f.lastChar);
    // Signed fields go out as 16-bit two's complement, so -425 becomes 0xFE57.
    o.u16((unsigned)f.typoAscender & 0xFFFF);
    o.u16((unsigned)f.typoDescender & 0xFFFF);
    o.u16((unsigned)f.typoLineGap & 0xFFFF);
    o.u16(f.winAscent);
    o.u16(f.winDescent);
    o.u32(0);                   // ulCodePageRange1
    o.u32(0);                   // ulCodePageRange2
    o.u16(f.xHeight);
    o.u16(f.capHeight);
    o.u16(0);                   // usDefaultChar
    o.u16(32);                  // usBreakChar
    o.u16(0);                   // usMaxContext
    return o.b;
}

std::vector<unsigned char> IdentitySymbolCmap(unsigned last)
{
    if (last > 0xFFFE)
        last = 0xFFFE;
    SfntOut o;
    o.u16(0);  // version
    o.u16(1);  // one subtable
    o.u16(3);  // Windows
    o.u16(0);  // symbol
    o.u32(12);
    o.u16(4);   // format
    o.u16(32);  // length
    o.u16(0);   // language
    o.u16(4);   // segCountX2
    o.u16(4);   // searchRange
    o.u16(1);   // entrySelector
    o.u16(0);   // rangeShift
    // The first segment covers codes 0 to last with delta 0, so each code is its own glyph. The
    // second holds 0xFFFF alone with delta 1, which wraps to glyph 0.
    o.u16(last);
    o.u16(0xFFFF);
    o.u16(0);  // reservedPad
    o.u16(0);
    o.u16(0xFFFF);
    o.u16(0);  // idDelta
    o.u16(1);
    o.u16(0);  // idRangeOffset
    o.u16(0);
    return o.b;
}
