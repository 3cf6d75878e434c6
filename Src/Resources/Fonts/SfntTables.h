// Pieces shared by the writers that build sfnt (TrueType or OpenType) fonts: big-endian table
// building and the symbol character map they give fonts that need one.
#ifndef VARDEX_RESOURCES_FONTS_SFNTTABLES_H
#define VARDEX_RESOURCES_FONTS_SFNTTABLES_H

#include <cstddef>
#include <cstdint>
#include <vector>

// The units per em that readers accept in a head table (FreeType refuses a font outside them).
enum { SFNT_MIN_UNITS_PER_EM = 16, SFNT_MAX_UNITS_PER_EM = 16384 };

// Appends big-endian fields to a table under construction.
struct SfntOut {
    std::vector<unsigned char> b;
    void u8(unsigned v) { b.push_back((unsigned char)v); }
    void u16(unsigned v)
    {
        b.push_back((unsigned char)(v >> 8));
        b.push_back((unsigned char)v);
    }
    void u32(uint32_t v)
    {
        u16(v >> 16);
        u16(v & 0xFFFF);
    }
    void zeros(size_t k) { b.insert(b.end(), k, 0); }
};

// Sum of the big-endian 32-bit words of a table, its last word padded with zeros.
uint32_t SfntChecksum(const unsigned char* data, size_t length);

// The largest power of two at most `n` (n >= 1) and its base-2 logarithm, for the binary
// search fields of a table directory or a format 4 character map.
void PowerOfTwoBelow(unsigned n, unsigned* power, unsigned* log2);

// The fields of a version 3 OS/2 table that the writers choose; the rest are zeros.
struct SfntOs2 {
    unsigned avgCharWidth = 0;
    unsigned weightClass = 400;
    unsigned fsType = 0;
    unsigned scriptsAndStrikeout[10] = {};  // ySubscriptXSize up to yStrikeoutPosition
    uint32_t unicodeRange1 = 0;
    unsigned fsSelection = 0;
    unsigned firstChar = 0;
    unsigned lastChar = 0;
    int typoAscender = 0;
    int typoDescender = 0;
    int typoLineGap = 0;
    unsigned winAscent = 0;
    unsigned winDescent = 0;
    unsigned xHeight = 0;
    unsigned capHeight = 0;
};
std::vector<unsigned char> Os2Table(const SfntOs2& fields);

// A cmap table with one Windows symbol (3,0) subtable of format 4 that maps every code from
// 0 to `last` (at most 0xFFFE; the closing segment owns 0xFFFF) to the glyph of that index.
std::vector<unsigned char> IdentitySymbolCmap(unsigned last);

#endif
