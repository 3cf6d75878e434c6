/*
 * Builds the text of PDF font dictionaries and CID text runs as strings, with each indirect
 * reference written as "N 0 R" from the object numbers the caller gives.
 */
#include "FontDicts.h"

#include <cstdio>

namespace testpdf {

const char* const kIdentitySystemInfo =
    "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>";

std::string Type3Font(int firstChar, const std::vector<Type3Glyph>& glyphs, const std::string& extra)
{
    std::string widths, names, procs;
    for (const Type3Glyph& g : glyphs) {
        // Widths are joined by single blanks with none leading; each name gets its own leading
        // blank, so the Differences array reads "firstChar /a /b".
        widths += (widths.empty() ? "" : " ") + std::to_string(g.width);
        names += " /" + g.name;
        procs += "/" + g.name + " " + std::to_string(g.proc) + " 0 R ";
    }
    // For example, first code 97 with two glyphs gives 98; an empty list gives firstChar - 1.
    const int lastChar = firstChar + (int)glyphs.size() - 1;
    // `extra` sits just before the closing ">>", so it needs its own trailing blank.
    return "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 0] "
           "/FirstChar " + std::to_string(firstChar) + " /LastChar " + std::to_string(lastChar) +
           " /Widths [" + widths + "] /Encoding << /Differences [" + std::to_string(firstChar) + names +
           "] >> /CharProcs << " + procs + ">> " + extra + ">>";
}

std::string Type0Font(const std::string& baseFont, int descendant, const std::string& extra)
{
    return "<< /Type /Font /Subtype /Type0 /BaseFont /" + baseFont +
           " /Encoding /Identity-H /DescendantFonts [" + std::to_string(descendant) + " 0 R] " +
           extra + ">>";
}

std::string CidFont(const std::string& subtype, const std::string& baseFont, const std::string& entries)
{
    return "<< /Type /Font /Subtype /" + subtype + " /BaseFont /" + baseFont + " " + entries + " >>";
}

CidRun CidText(const std::vector<std::pair<unsigned, int>>& cidsAndWidths)
{
    CidRun run;
    for (const auto& [cid, width] : cidsAndWidths) {
        char buf[8];
        // Masking to 16 bits keeps four digits plus the terminator inside buf; 0x10064 writes
        // "0064".
        snprintf(buf, sizeof buf, "%04X", cid & 0xFFFF);
        run.hex += buf;
        // CID 100 with width 500 adds "100 [500] " beside the hex "0064".
        run.w += std::to_string(cid) + " [" + std::to_string(width) + "] ";
    }
    return run;
}

}  // namespace testpdf
