/*
 * Checks a bare CFF font program and wraps it as an OpenType font file. ReadCffProgram walks the
 * header, the first four INDEXes and the first Top DICT to fill a CffProgram record: glyph count,
 * units per em, bounding box and, for CID-keyed programs, a CID-to-glyph map. WriteCffAsOpenType
 * derives one set of metrics from that record and builds the sfnt tables around the unchanged CFF
 * bytes. It then assembles them behind a directory with the head checksum, and writes the file
 * only if the font engine counts the same glyphs in the result. SfntTable finds a table by tag in
 * any sfnt.
 */
#include "Resources/Fonts/CffOpenType.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "Resources/Fonts/FontEng.h"
#include "Resources/ResData.h"
#include "Resources/Fonts/SfntTables.h"

namespace {

uint16_t Be16(const unsigned char* p)
{
    return (uint16_t)(p[0] << 8 | p[1]);
}

uint32_t Be32(const unsigned char* p)
{
    return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
}

// A CFF INDEX at `pos`: `count` items whose offsets (1-based, `offSize` bytes each) follow
// the header; `end` is where the INDEX ends.
struct CffIndex {
    unsigned count = 0;
    unsigned offSize = 0;
    size_t offsets = 0;  // position of the offset array
    size_t data = 0;     // position of the byte before the first item
    size_t end = 0;
};

// The offSize-byte big-endian value at p: with size 3, bytes 01 02 03 give 0x010203.
uint32_t OffsetAt(const unsigned char* p, unsigned size)
{
    uint32_t v = 0;
    for (unsigned i = 0; i < size; i++)
        v = v << 8 | p[i];
    return v;
}

// Checks the whole offset array: it starts at 1, never falls and ends inside the data.
bool ReadIndex(const unsigned char* d, size_t n, size_t pos, CffIndex* ix)
{
    // An INDEX needs at least its two-byte count; an empty one is only that count, with no offSize
    // and no offsets.
    if (pos > n || n - pos < 2)
        return false;
    ix->count = Be16(d + pos);
    if (ix->count == 0) {
        ix->end = pos + 2;
        return true;
    }
    if (n - pos < 3)
        return false;
    ix->offSize = d[pos + 2];
    if (ix->offSize < 1 || ix->offSize > 4)
        return false;
    ix->offsets = pos + 3;
    // The offset array holds count + 1 entries; 64-bit so that 65536 entries of 4 bytes cannot
    // overflow before the comparison.
    const uint64_t arrayBytes = ((uint64_t)ix->count + 1) * ix->offSize;
    if (arrayBytes > n - ix->offsets)
        return false;
    // Offsets are 1-based, so data sits one byte before the first item. With pos 0, count 2 and
    // offSize 1, the offsets start at 3 and data is 5. Offsets 1, 4, 6 then give items at bytes
    // 6..8 and 9..10, and end is 11.
    ix->data = ix->offsets + (size_t)arrayBytes - 1;
    uint32_t prev = 1;
    for (unsigned i = 0; i <= ix->count; i++) {
        const uint32_t off = OffsetAt(d + ix->offsets + (size_t)i * ix->offSize, ix->offSize);
        if ((i == 0 && off != 1) || off < prev)
            return false;
        prev = off;
    }
    // The last offset marks the end of the final item and must still fall inside the data.
    if (prev > n - ix->data)
        return false;
    ix->end = ix->data + prev;
    return true;
}

// Item k of a checked INDEX.
void IndexItem(const unsigned char* d, const CffIndex& ix, unsigned k, size_t* start, size_t* len)
{
    // No checks here: ReadIndex has already proved every offset in range and rising, so k must
    // only be below count.
    const uint32_t a = OffsetAt(d + ix.offsets + (size_t)k * ix.offSize, ix.offSize);
    const uint32_t b = OffsetAt(d + ix.offsets + (size_t)(k + 1) * ix.offSize, ix.offSize);
    *start = ix.data + a;
    *len = b - a;
}

// The Top DICT entries the package needs.
struct TopDict {
    // -1 stands for no CharStrings operator, which ReadCffProgram refuses; 0.001 is the default
    // FontMatrix scale, meaning 1000 units.
    double charStrings = -1;
    double charset = 0;
    bool ros = false;
    bool firstIsRos = false;
    double fontMatrix0 = 0.001;
    double bbox[4] = {0, 0, 0, 0};
};

// A real number: nibbles up to the end nibble 0xf. False past the data.
bool ReadReal(const unsigned char* d, size_t end, size_t* pos, double* out)
{
    // The nibbles are built up as text and handed to strtod; past 64 characters the rest is still
    // consumed, but the value becomes 0.
    std::string text;
    for (;;) {
        if (*pos >= end)
            return false;
        const unsigned char b = d[(*pos)++];
        for (int half = 0; half < 2; half++) {
            const unsigned nib = half == 0 ? b >> 4 : b & 0xF;
            if (nib == 0xF) {
                *out = text.size() < 64 ? strtod(text.c_str(), nullptr) : 0.0;
                if (!std::isfinite(*out))
                    *out = 0.0;
                return true;
            }
            if (text.size() < 64) {
                // Nibbles a to e are the point, E, E-, a reserved nibble read as nothing, and the
                // minus sign; the bytes 1A 5F read as 1.5.
                static const char* const kNibble[] = {"0", "1", "2", "3", "4", "5",  "6", "7",
                                                      "8", "9", ".", "E", "E-", "",  "-", ""};
                text += kNibble[nib];
            }
        }
    }
}

bool ReadTopDict(const unsigned char* d, size_t start, size_t len, TopDict* top)
{
    // Operands pile up until an operator byte clears them; more than 48 pending operands fail the
    // read.
    enum { MAX_OPERANDS = 48 };
    double ops[MAX_OPERANDS];
    int n = 0;
    bool first = true;
    const size_t end = start + len;
    size_t pos = start;
    while (pos < end) {
        const unsigned b0 = d[pos++];
        double v;
        // Bytes 0 to 21 are operators, and 12 escapes a second byte: 12 7 (FontMatrix) becomes
        // 1207 and 12 30 (ROS) becomes 1230. CharStrings and charset take their last operand,
        // FontBBox its last four, and FontMatrix the first of its six.
        if (b0 <= 21) {
            unsigned op = b0;
            if (b0 == 12) {
                if (pos >= end)
                    return false;
                op = 1200 + d[pos++];
            }
            if (op == 17 && n >= 1)
                top->charStrings = ops[n - 1];
            else if (op == 15 && n >= 1)
                top->charset = ops[n - 1];
            else if (op == 5 && n >= 4)
                for (int i = 0; i < 4; i++)
                    top->bbox[i] = ops[n - 4 + i];
            else if (op == 1207 && n >= 6)
                top->fontMatrix0 = ops[n - 6];
            else if (op == 1230) {
                top->ros = true;
                // ROS marks a CID-keyed program only when it is the Top DICT's first operator.
                top->firstIsRos = first;
            }
            first = false;
            n = 0;
            continue;
        }
        // Operand encodings: 28 is a signed 16-bit value, 29 a signed 32-bit value, and 30 a real.
        // 32..246 is one byte biased by 139, so 139 is 0. 247..254 use two bytes: 247 0 is 108,
        // and 254 255 is -(3·256 + 255 + 108) = -1131.
        if (b0 == 28) {
            if (end - pos < 2)
                return false;
            v = (int16_t)Be16(d + pos);
            pos += 2;
        } else if (b0 == 29) {
            if (end - pos < 4)
                return false;
            v = (int32_t)Be32(d + pos);
            pos += 4;
        } else if (b0 == 30) {
            if (!ReadReal(d, end, &pos, &v))
                return false;
        } else if (b0 >= 32 && b0 <= 246) {
            v = (int)b0 - 139;
        } else if (b0 >= 247 && b0 <= 254) {
            if (pos >= end)
                return false;
            const int w = (int)(b0 >= 251 ? b0 - 251 : b0 - 247) * 256 + d[pos++] + 108;
            v = b0 >= 251 ? -w : w;
        } else {
            return false;  // reserved byte
        }
        if (n >= MAX_OPERANDS)
            return false;
        ops[n++] = v;
    }
    return n == 0;  // operands without their operator
}

// The CID of every glyph of a CID-keyed program, from its charset (glyph 0 is CID 0).
bool ReadCharset(const unsigned char* d, size_t n, size_t pos, int numGlyphs,
                 std::vector<uint16_t>* cidToGid)
{
    // All 65536 CIDs start on glyph 0, so CIDs the charset never names fall on glyph 0; a CID
    // named twice keeps its first glyph.
    cidToGid->assign(65536, 0);
    if (pos >= n)
        return false;
    const unsigned format = d[pos++];
    int gid = 1;
    auto name = [&](unsigned cid) {
        if ((*cidToGid)[cid] == 0)
            (*cidToGid)[cid] = (uint16_t)gid;
        gid++;
    };
    // Format 0 lists one two-byte CID for each glyph after glyph 0, and the whole list is
    // bounds-checked once before the loop.
    if (format == 0) {
        if ((uint64_t)(numGlyphs - 1) * 2 > n - pos)
            return false;
        while (gid < numGlyphs)
            name(Be16(d + pos + 2 * (size_t)(gid - 1)));
        return true;
    }
    if (format != 1 && format != 2)
        return false;
    // Formats 1 and 2 give ranges of a first CID and a count of further CIDs (one byte in format
    // 1, two in format 2). Range 100, 2 names the next three glyphs as CIDs 100, 101 and 102;
    // ranges are read until every glyph has its CID.
    const size_t rangeBytes = format == 1 ? 3 : 4;
    while (gid < numGlyphs) {
        if (n - pos < rangeBytes)
            return false;
        const unsigned firstCid = Be16(d + pos);
        const unsigned left = format == 1 ? d[pos + 2] : Be16(d + pos + 2);
        pos += rangeBytes;
        for (unsigned k = 0; k <= left && gid < numGlyphs; k++) {
            // A range running past CID 65535 would index beyond the 65536-entry map.
            if (firstCid + k > 0xFFFF)
                return false;
            name(firstCid + k);
        }
    }
    return true;
}

using Out = SfntOut;

// Saturates to the signed 16-bit range, rounds, and returns the two's-complement bits: 40000 gives
// 0x7FFF and -1.6 gives 0xFFFE. NaN gives 0x8000 (-32768), because the first comparison fails.
unsigned Clamp16(double v)
{
    if (!(v > -32768))
        v = -32768;
    if (v > 32767)
        v = 32767;
    return (unsigned)(int)std::lround(v) & 0xFFFF;
}

// The name records' text: the PDF font name in printable ASCII, cut to what a PostScript
// name may hold.
std::string NameText(const char* fontName)
{
    std::string s;
    // Spaces, control bytes and bytes above 0x7E become underscores, so "My Font" gives "My_Font".
    for (const char* p = fontName ? fontName : ""; *p && s.size() < 63; p++)
        s += (*p > ' ' && *p < 0x7F) ? *p : '_';
    return s.empty() ? std::string("Font") : s;
}

std::vector<unsigned char> NameTable(const std::string& name)
{
    // Four Windows Unicode records (platform 3, encoding 1, US English) for family, subfamily,
    // full and PostScript name, IDs 1, 2, 4 and 6. String storage starts at 54: the 6-byte header
    // plus four 12-byte records.
    const std::string style = "Regular";
    const std::string* texts[4] = {&name, &style, &name, &name};
    const unsigned ids[4] = {1, 2, 4, 6};
    Out o;
    o.u16(0);
    o.u16(4);
    o.u16(6 + 4 * 12);
    unsigned offset = 0;
    for (int i = 0; i < 4; i++) {
        o.u16(3);
        o.u16(1);
        o.u16(0x0409);
        o.u16(ids[i]);
        o.u16(2 * (unsigned)texts[i]->size());
        o.u16(offset);
        offset += 2 * (unsigned)texts[i]->size();
    }
    // Each ASCII character becomes a UTF-16 big-endian unit with a zero high byte. For "Font" the
    // records point at 0, 8, 22 and 30, with lengths 8, 14, 8 and 8.
    for (const std::string* t : texts)
        for (char c : *t)
            o.u16((unsigned char)c);
    return o.b;
}

// The numbers the wrapper's tables are made of, from what the program says of itself.
struct WrapMetrics {
    unsigned glyphs;
    unsigned upem;
    int bbox[4];
    unsigned ascent;
    unsigned descent;
    unsigned advance;  // the one advance every glyph gets
    unsigned lastCode;  // the highest code the character map and OS/2 name
};

WrapMetrics MetricsOf(const CffProgram& prog)
{
    WrapMetrics m;
    // The only caller has checked numGlyphs between 1 and 65535, which keeps glyphs - 1 and the
    // 16-bit table fields in range.
    m.glyphs = (unsigned)prog.numGlyphs;
    m.upem = (unsigned)prog.unitsPerEm;
    const int* bb = prog.bbox;
    for (int i = 0; i < 4; i++)
        m.bbox[i] = bb[i];
    // Missing bounds fall back to shares of the em: 1000 units and an all-zero box give ascent
    // 800, descent 200 and advance 1000. A box of 0 -250 600 900 gives 900, 250 and 600.
    m.ascent = bb[3] > 0 ? (unsigned)bb[3] : m.upem * 4 / 5;
    m.descent = bb[1] < 0 ? (unsigned)-bb[1] : m.upem / 5;
    m.advance = bb[2] > bb[0] ? (unsigned)(bb[2] - bb[0]) : m.upem;
    // Codes stay below 0xFFFF; a program of 300 glyphs maps codes 0 to 299.
    m.lastCode = m.glyphs - 1 < 0xFFFE ? m.glyphs - 1 : 0xFFFE;
    return m;
}

std::vector<unsigned char> Os2Of(const WrapMetrics& m)
{
    SfntOs2 f;
    f.avgCharWidth = m.advance / 2;
    f.weightClass = 400;
    f.fsType = 0;                    // installable
    f.unicodeRange1 = 0;
    f.fsSelection = 0x40;            // regular
    f.firstChar = 0;
    f.lastChar = m.lastCode;
    f.typoAscender = (int)m.ascent;
    f.typoDescender = -(int)m.descent;
    f.typoLineGap = 0;
    f.winAscent = m.ascent;
    f.winDescent = m.descent;
    f.xHeight = m.ascent / 2;
    f.capHeight = m.ascent;
    return Os2Table(f);              // sub- and superscript, strikeout: left to the reader
}

std::vector<unsigned char> HeadOf(const WrapMetrics& m)
{
    Out head;
    // AssembleSfnt patches checkSumAdjustment at byte 8 of this table, so the two 4-byte fields
    // before it must keep their size.
    head.u32(0x00010000);
    head.u32(0x00010000);            // fontRevision
    head.u32(0);                     // checkSumAdjustment, set once the font is assembled
    head.u32(0x5F0F3CF5);
    head.u16(0x000B);                // flags
    head.u16(m.upem);
    head.zeros(16);                  // created, modified
    // Box corners go in as 16-bit two's complement: -250 is written 0xFF06.
    for (int i = 0; i < 4; i++)
        head.u16((unsigned)m.bbox[i] & 0xFFFF);
    head.u16(0);                     // macStyle
    head.u16(8);                     // lowestRecPPEM
    head.u16(2);                     // fontDirectionHint
    // The wrapper has no loca table; the field is written as 0.
    head.u16(0);                     // indexToLocFormat
    head.u16(0);                     // glyphDataFormat
    return head.b;
}

std::vector<unsigned char> HheaOf(const WrapMetrics& m)
{
    Out hhea;
    hhea.u32(0x00010000);
    hhea.u16(m.ascent);
    // The descender goes in as a negative value: descent 200 is written 0xFF38.
    hhea.u16((unsigned)-(int)m.descent & 0xFFFF);
    hhea.u16(0);                     // lineGap
    hhea.u16(m.advance);             // advanceWidthMax
    hhea.u16((unsigned)m.bbox[0] & 0xFFFF);
    hhea.u16(0);                     // minRightSideBearing
    hhea.u16((unsigned)m.bbox[2] & 0xFFFF);
    hhea.u16(1);                     // caretSlopeRise
    hhea.u16(0);
    hhea.u16(0);
    hhea.zeros(8);
    hhea.u16(0);                     // metricDataFormat
    // With one long metric, hmtx holds that single advance and then bare left side bearings for
    // the other glyphs.
    hhea.u16(1);                     // numberOfHMetrics
    return hhea.b;
}

// The runs carry every advance; one metric serves all glyphs.
std::vector<unsigned char> HmtxOf(const WrapMetrics& m)
{
    // One advance and bearing pair, then a zero 2-byte bearing for each other glyph: 300 glyphs
    // give 4 + 598 bytes.
    Out hmtx;
    hmtx.u16(m.advance);
    hmtx.u16(0);
    hmtx.zeros(2 * (size_t)(m.glyphs - 1));
    return hmtx.b;
}

std::vector<unsigned char> MaxpOf(const WrapMetrics& m)
{
    Out maxp;
    // Version 0.5, the six-byte maxp of CFF outlines: version and glyph count only.
    maxp.u32(0x00005000);
    maxp.u16(m.glyphs);
    return maxp.b;
}

std::vector<unsigned char> PostTable()
{
    Out post;
    // Version 3.0 carries no glyph names. After underline position -100 and thickness 50 come
    // isFixedPitch and the four memory fields, as 20 zero bytes.
    post.u32(0x00030000);
    post.u32(0);                     // italicAngle
    post.u16((unsigned)-100 & 0xFFFF);
    post.u16(50);
    post.zeros(20);
    return post.b;
}

struct Table {
    const char* tag;
    std::vector<unsigned char> data;
};

// Every table of the wrapper, in tag order as the directory wants them.
std::vector<Table> WrapperTables(const unsigned char* cff, size_t length, const char* fontName,
                                     const WrapMetrics& m)
{
    std::vector<Table> tables;
    tables.push_back({"CFF ", std::vector<unsigned char>(cff, cff + length)});
    tables.push_back({"OS/2", Os2Of(m)});
    // Runs address glyphs by index; the symbol map keeps code c on glyph c for readers that
    // look for one.
    tables.push_back({"cmap", IdentitySymbolCmap(m.lastCode)});
    tables.push_back({"head", HeadOf(m)});
    tables.push_back({"hhea", HheaOf(m)});
    tables.push_back({"hmtx", HmtxOf(m)});
    tables.push_back({"maxp", MaxpOf(m)});
    tables.push_back({"name", NameTable(NameText(fontName))});
    tables.push_back({"post", PostTable()});
    return tables;
}

// The OpenType font of `tables`: the directory, then each table on a 4-byte boundary, and
// the head table's checkSumAdjustment over the whole. False when the font would outgrow
// its 32-bit offsets.
bool AssembleSfnt(const std::vector<Table>& tables, std::vector<unsigned char>* out)
{
    // The directory header holds the table count, then searchRange, entrySelector and rangeShift,
    // derived from the power of two PowerOfTwoBelow gives and its log2.
    const unsigned count = (unsigned)tables.size();
    unsigned power, log2;
    PowerOfTwoBelow(count, &power, &log2);
    Out font;
    font.u32(0x4F54544F);            // 'OTTO'
    font.u16(count);
    font.u16(16 * power);
    font.u16(log2);
    font.u16(16 * count - 16 * power);
    // Tables start after the 12-byte header and 16 bytes per record, so at 156 for nine tables.
    // Each next offset is rounded up to a multiple of 4, so a 6-byte table takes 8.
    uint64_t offset = 12 + 16 * (uint64_t)count;
    size_t headAt = 0;
    for (const Table& t : tables) {
        font.b.insert(font.b.end(), t.tag, t.tag + 4);
        font.u32(SfntChecksum(t.data.data(), t.data.size()));
        font.u32((uint32_t)offset);
        font.u32((uint32_t)t.data.size());
        // headAt records where head lands, so the adjustment can be patched once the whole font
        // has been checksummed.
        if (strcmp(t.tag, "head") == 0)
            headAt = (size_t)offset;
        offset += (t.data.size() + 3) / 4 * 4;
    }
    // Offsets are stored as 32-bit values, so anything past 0x7FFFFFFF is refused before table
    // data is appended.
    if (offset > 0x7FFFFFFFu)
        return false;
    for (const Table& t : tables) {
        font.b.insert(font.b.end(), t.data.begin(), t.data.end());
        // Zero padding to the next 4-byte boundary, matching the offsets computed above: a 6-byte
        // table gets 2 bytes.
        font.zeros((4 - t.data.size() % 4) % 4);
    }
    // The font's checksum, taken while checkSumAdjustment is still 0, is subtracted from
    // 0xB1B0AFBA and stored big-endian at byte 8 of head.
    const uint32_t adjust = 0xB1B0AFBAu - SfntChecksum(font.b.data(), font.b.size());
    font.b[headAt + 8] = (unsigned char)(adjust >> 24);
    font.b[headAt + 9] = (unsigned char)(adjust >> 16);
    font.b[headAt + 10] = (unsigned char)(adjust >> 8);
    font.b[headAt + 11] = (unsigned char)adjust;
    *out = std::move(font.b);
    return true;
}

}  // namespace

bool ReadCffProgram(const unsigned char* d, size_t n, CffProgram* out)
{
    // The header needs major version 1 and a header size (byte 2) of at least 4 that lies within
    // the data; the Name INDEX starts at that size.
    if (!d || n < 4 || d[0] != 1 || d[2] < 4 || d[2] > n)
        return false;
    CffIndex names, tops, strings, globals, charStrings;
    // The Name, Top DICT, String and Global Subr INDEXes follow one another; each must parse, and
    // the first two must hold at least one item.
    if (!ReadIndex(d, n, d[2], &names) || names.count < 1 || !ReadIndex(d, n, names.end, &tops) ||
        tops.count < 1 || !ReadIndex(d, n, tops.end, &strings) ||
        !ReadIndex(d, n, strings.end, &globals))
        return false;
    size_t topStart, topLen;
    // Only the first Top DICT is read, so a CFF holding several fonts is taken as its first.
    IndexItem(d, tops, 0, &topStart, &topLen);
    TopDict top;
    if (!ReadTopDict(d, topStart, topLen, &top))
        return false;
    // The CharStrings offset must lie inside the data, and that INDEX's item count becomes the
    // glyph count.
    if (!(top.charStrings > 0 && top.charStrings < (double)n) ||
        !ReadIndex(d, n, (size_t)top.charStrings, &charStrings) || charStrings.count < 1)
        return false;

    out->numGlyphs = (int)charStrings.count;
    out->cidKeyed = top.ros && top.firstIsRos;
    out->unitsPerEm = 1000;
    // unitsPerEm is the reciprocal of the FontMatrix scale: 0.001 gives 1000 and 0.00048828125
    // gives 2048. Results outside the sfnt limits keep 1000.
    if (top.fontMatrix0 > 0) {
        const double upem = std::round(1.0 / top.fontMatrix0);
        if (upem >= SFNT_MIN_UNITS_PER_EM && upem <= SFNT_MAX_UNITS_PER_EM)
            out->unitsPerEm = (int)upem;
    }
    for (int i = 0; i < 4; i++)
        out->bbox[i] = (int)(int16_t)Clamp16(top.bbox[i]);
    // Cleared first, so a program that is not CID-keyed carries no map.
    out->cidToGid.reset();
    if (out->cidKeyed) {
        // Charset offsets 0 to 2 stand for predefined charsets rather than data, so they are
        // refused along with offsets outside the data.
        if (!(top.charset > 2 && top.charset < (double)n))
            return false;
        auto map = std::make_shared<std::vector<uint16_t>>();
        if (!ReadCharset(d, n, (size_t)top.charset, out->numGlyphs, map.get()))
            return false;
        out->cidToGid = map;
    }
    return true;
}

const unsigned char* SfntTable(const unsigned char* s, size_t n, const char* tag, size_t* len)
{
    if (!s || n < 12)
        return nullptr;
    // numTables sits at byte 4, and each 16-byte record after the 12-byte header holds tag,
    // checksum, offset and length.
    const unsigned count = Be16(s + 4);
    if (12 + (uint64_t)count * 16 > n)
        return nullptr;
    for (unsigned i = 0; i < count; i++) {
        const unsigned char* r = s + 12 + 16 * (size_t)i;
        const uint64_t off = Be32(r + 8), l = Be32(r + 12);
        // The first record with a matching tag and a table inside the data wins; a matching record
        // that overruns is passed over. *len is set only when a table is found.
        if (memcmp(r, tag, 4) == 0 && off + l <= n) {
            *len = (size_t)l;
            return s + off;
        }
    }
    return nullptr;
}

int WriteCffAsOpenType(const char* path, const unsigned char* cff, size_t length,
                       const char* fontName, const CffProgram& prog, bool* refused)
{
    // refused lets the caller tell a rejected font from a failed write, whose result is returned
    // as is.
    auto refuse = [refused] {
        if (refused)
            *refused = true;
        return -1;
    };
    // Offsets in the font are 32-bit.
    if (!path || !cff || length == 0 || length > 0x7FFF0000u || prog.numGlyphs < 1 ||
        prog.numGlyphs > 0xFFFF)
        return refuse();
    // The checks above keep the glyph count between 1 and maxp's 16-bit limit, which MetricsOf and
    // HmtxOf rely on.
    const WrapMetrics m = MetricsOf(prog);
    std::vector<unsigned char> font;
    if (!AssembleSfnt(WrapperTables(cff, length, fontName, m), &font))
        return refuse();
    // What readers will do with it: open it and find every glyph.
    if (FontProgramGlyphs(font.data(), font.size()) != (long)m.glyphs)
        return refuse();
    return WriteResourceFile(path, font.data(), font.size());
}
