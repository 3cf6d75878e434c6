// Font dictionaries for test documents, one builder per kind of font object, so the
// documents that need a Type 3 font or a Type0 font with its CIDFont write them alike.
#ifndef VARDEX_TESTS_FONTDICTS_H
#define VARDEX_TESTS_FONTDICTS_H

#include <string>
#include <utility>
#include <vector>

namespace testpdf {

// One glyph of a Type 3 font: its name in Differences and CharProcs, its width in glyph
// space and the object number of its procedure.
struct Type3Glyph {
    std::string name;
    int width;
    int proc;
};

// A Type 3 font in a glyph space of a thousandth of text space (box 0 0 1000 1000) whose
// codes from `firstChar` on are `glyphs`, in order. `extra` adds entries (such as its own
// Resources) and ends with a blank when given.
std::string Type3Font(int firstChar, const std::vector<Type3Glyph>& glyphs,
                      const std::string& extra = "");

// A Type0 font in Identity-H whose CIDFont is object `descendant`. `extra` adds entries (such
// as a ToUnicode map) and ends with a blank when given.
std::string Type0Font(const std::string& baseFont, int descendant, const std::string& extra = "");

// A CIDFont of `subtype` (CIDFontType0 or CIDFontType2) with the entries given.
std::string CidFont(const std::string& subtype, const std::string& baseFont,
                    const std::string& entries);
// The CIDSystemInfo of a font whose CIDs are its own (Identity ordering).
extern const char* const kIdentitySystemInfo;

// Text shown through an Identity-H font: the string's hex digits and the W array's contents
// for CIDs with their widths, in the order shown.
struct CidRun {
    std::string hex;
    std::string w;
};
CidRun CidText(const std::vector<std::pair<unsigned, int>>& cidsAndWidths);

}  // namespace testpdf

#endif
